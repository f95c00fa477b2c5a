// A run killed outright (SIGKILL, as by a crash) while it writes its papers: the output
// file holds the bytes the run had produced, in order, short by at most the one block it
// was gathering.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "support/batch_fixture.h"
#include "support/equal_papers.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/wine_runs.h"

namespace vornex {
namespace {

constexpr const char* keys = equal_papers_keys;
constexpr std::size_t block = 4096;

class KilledRun : public BatchRunTest {};

TEST_F(KilledRun, LosesAtMostTheBlockItWasGathering) {
  VORNEX_NEEDS_FAULT("clock");
  write_file_bytes(at("bank.txt"), bank_of_equal_questions());
  const ProgramResult whole = run(keys);
  ASSERT_EQ(whole.exit_status, 0) << whole.output;
  const std::string papers = read_file_bytes(at("out.txt"));
  // Killed as the fourth paper reads the clock for its questions: three papers are done.
  const std::size_t done = papers.find("Test Paper No.  4 ");
  ASSERT_NE(done, std::string::npos);
  ASSERT_GT(done, 100 * block);

  for (const char* name : {"out.txt", "KOVLAB1.DAT", "KOVLAB1.IDX"})
    std::filesystem::remove(at(name));
  const ProgramResult killed =
      run(keys,
          {std::string("LD_PRELOAD=") + VORNEX_FAULT_SHIM, "ASAN_OPTIONS=verify_asan_link_order=0",
           "VORNEX_FAULT_CALL=clock", "VORNEX_FAULT_NTH=4", "VORNEX_FAULT_ACTION=kill"});
  ASSERT_EQ(killed.signal, SIGKILL) << killed.output;
  const std::string left = read_file_bytes(at("out.txt"));
  EXPECT_LE(left.size(), done);
  EXPECT_GE(left.size() + block, done) << "more than one block lost";
  EXPECT_TRUE(papers.starts_with(left)) << "the bytes on the disk are not the papers'";
}

}  // namespace
}  // namespace vornex
