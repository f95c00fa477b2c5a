#include "support/batch_fixture.h"

#include <utility>

#include "support/temp_dir.h"

namespace vornex {

void BatchRunTest::SetUp() {
  dir_ = make_temp_dir();
}

void BatchRunTest::TearDown() {
  remove_temp_dir(dir_);
}

ProgramResult BatchRunTest::run(const std::string& keys,
                                std::vector<std::string> environment) const {
  ProgramRun r;
  r.directory = dir_;
  r.input = keys;
  r.environment = std::move(environment);
  return run_program(r);
}

ProgramResult BatchRunTest::run_in(const std::filesystem::path& directory,
                                   const std::string& keys) const {
  ProgramRun r;
  r.directory = directory;
  r.input = keys;
  return run_program(r);
}

}  // namespace vornex
