// An output file that another program appends to or cuts while the run writes its papers:
// the run stops before its next block would write over the other program's bytes, or
// leave a hole of zeros past a cut, and ends with 75 and a line on standard error. What
// the run had written stays, and so does what the other program did.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "support/batch_fixture.h"
#include "support/equal_papers.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/wine_runs.h"

namespace vornex {
namespace {

constexpr const char* keys = equal_papers_keys;

class ChangedOutput : public BatchRunTest {
 protected:
  // The papers of a run left alone; then a run in which, as the third paper reads the
  // clock, another program does `action` to the output.
  ProgramResult run_changed(const std::string& action, const std::string& setting) {
    write_file_bytes(at("bank.txt"), bank_of_equal_questions());
    const ProgramResult alone = run(keys);
    EXPECT_EQ(alone.exit_status, 0) << alone.output;
    papers_ = read_file_bytes(at("out.txt"));
    for (const char* name : {"out.txt", "KOVLAB1.DAT", "KOVLAB1.IDX"})
      std::filesystem::remove(at(name));
    const ProgramResult r =
        run(keys, {std::string("LD_PRELOAD=") + VORNEX_FAULT_SHIM,
                   "ASAN_OPTIONS=verify_asan_link_order=0", "VORNEX_FAULT_CALL=clock",
                   "VORNEX_FAULT_NTH=3", "VORNEX_FAULT_ACTION=" + action,
                   "VORNEX_FAULT_EXTEND=" + at("out.txt").string(), setting,
                   "VORNEX_FAULT_LOG=" + at("shim.log").string()});
    EXPECT_EQ(r.exit_status, 75) << r.output;
    EXPECT_NE(r.errors.find("vornex: out.txt was changed by another program while the papers "
                            "were written"),
              std::string::npos)
        << r.errors;
    return r;
  }

  std::string papers_;  // what the run alone writes
};

TEST_F(ChangedOutput, BytesAppendedByAnotherProgramAreKept) {
  VORNEX_NEEDS_FAULT("clock");
  run_changed("extend", "VORNEX_FAULT_EXTEND_BY=3000000");
  const std::string logged = read_file_bytes(at("shim.log"));
  ASSERT_TRUE(logged.starts_with("extended ")) << logged;
  const std::size_t extended = std::stoul(logged.substr(9));
  const std::string out = read_file_bytes(at("out.txt"));
  ASSERT_EQ(out.size(), extended);
  // The run's papers up to where it was, then every byte of the other program's.
  const std::size_t own = extended - 3000000;
  EXPECT_LT(own, papers_.size());
  EXPECT_EQ(out.substr(0, own), papers_.substr(0, own));
  EXPECT_EQ(out.find_first_not_of('#', own), std::string::npos);
}

TEST_F(ChangedOutput, ACutLeavesNoHole) {
  VORNEX_NEEDS_FAULT("clock");
  run_changed("cut", "VORNEX_FAULT_CUT_TO=100");
  const std::string out = read_file_bytes(at("out.txt"));
  EXPECT_EQ(out, papers_.substr(0, 100));
}

// Where no lock of any kind can be had, nothing keeps a second run off the output: the run
// says so, once however many papers it writes, and goes on.
TEST_F(ChangedOutput, AnOutputThatCannotBeLockedIsSaidOnce) {
  VORNEX_NEEDS_FAULT("locks");
  write_file_bytes(at("bank.txt"), bank_of_equal_questions());
  const ProgramResult r =
      run(keys, {std::string("LD_PRELOAD=") + VORNEX_FAULT_SHIM,
                 "ASAN_OPTIONS=verify_asan_link_order=0", "VORNEX_FAULT_CALL=locks",
                 "VORNEX_FAULT_NTH=1", "VORNEX_FAULT_ERRNO=" + std::to_string(ENOLCK)});
  EXPECT_EQ(r.exit_status, 0) << r.output;
  EXPECT_EQ(r.errors,
            "vornex: the output file cannot be locked here; another run may write it at the same "
            "time\n");
}

}  // namespace
}  // namespace vornex
