// The fixture of whole runs in batch mode: a fresh temporary directory for each test, where
// the program runs with its keys piped in (see run_program.h) and leaves its files.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/run_program.h"

namespace vornex {

class BatchRunTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Runs the program in the test's directory with `keys` as all of its input and
  // `environment` ("NAME=value") added to the test's own.
  ProgramResult run(const std::string& keys, std::vector<std::string> environment = {}) const;
  // The same in `directory`.
  ProgramResult run_in(const std::filesystem::path& directory, const std::string& keys) const;
  // The path of `name` in the test's directory.
  std::filesystem::path at(const std::string& name) const { return dir_ / name; }

  std::filesystem::path dir_;
};

}  // namespace vornex
