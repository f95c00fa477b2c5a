// An output file that another program makes longer while the run writes its papers: the
// run's papers stand where they belong, and nothing the other program wrote past them is
// cut off when the run gives back the disk blocks it reserved.
#include <gtest/gtest.h>

#include <string>

#include "support/batch_fixture.h"
#include "support/equal_papers.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace vornex {
namespace {

constexpr const char* keys = equal_papers_keys;

class ExtendedOutput : public BatchRunTest {};

TEST_F(ExtendedOutput, KeepsTheLargerSize) {
  write_file_bytes(at("bank.txt"), bank_of_equal_questions());
  const ProgramResult alone = run(keys);
  ASSERT_EQ(alone.exit_status, 0) << alone.output;
  const std::string papers = read_file_bytes(at("out.txt"));

  for (const char* name : {"out.txt", "KOVLAB1.DAT", "KOVLAB1.IDX"})
    std::filesystem::remove(at(name));
  // As the third paper reads the clock, 3 MB are added to the output through another
  // handle: more than the run's own papers.
  const std::filesystem::path log = at("shim.log");
  const ProgramResult r =
      run(keys,
          {std::string("LD_PRELOAD=") + VORNEX_FAULT_SHIM, "ASAN_OPTIONS=verify_asan_link_order=0",
           "VORNEX_FAULT_CALL=clock", "VORNEX_FAULT_NTH=3", "VORNEX_FAULT_ACTION=extend",
           "VORNEX_FAULT_EXTEND=" + at("out.txt").string(), "VORNEX_FAULT_EXTEND_BY=3000000",
           "VORNEX_FAULT_LOG=" + log.string()});
  ASSERT_EQ(r.exit_status, 0) << r.output;
  const std::string logged = read_file_bytes(log);
  ASSERT_TRUE(logged.starts_with("extended ")) << logged;
  const std::size_t extended = std::stoul(logged.substr(9));
  ASSERT_GT(extended, papers.size());

  const std::string out = read_file_bytes(at("out.txt"));
  EXPECT_EQ(out.size(), extended) << "the run's own size is " << papers.size();
  EXPECT_TRUE(out.starts_with(papers)) << "the papers are not where they belong";
  EXPECT_EQ(out.find_first_not_of('#', papers.size()), std::string::npos);
}

}  // namespace
}  // namespace vornex
