// The line on standard error for each error number: its wording with the file it
// concerns, or without one; the causes of error 70 told apart; where to run instead for a
// work file; and always exactly one line.
#include "driver/failure_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/files/dos_errors.h"

namespace vornex {
namespace {

TEST(FailureLine, SaysTheErrorAndTheFileItConcerns) {
  struct Case {
    int16_t number;
    std::string name;
    int dos_code;
    std::string line;
  };
  const std::vector<Case> cases = {
      {53, "bank.txt", dos_file_not_found, "vornex: error 53: the program cannot find bank.txt"},
      {53, "", 0, "vornex: error 53: the program cannot find a file"},
      {61, "papers.txt", dos_disk_full,
       "vornex: error 61: the disk is full: papers.txt cannot grow"},
      {61, "", 0, "vornex: error 61: the disk is full"},
      {62, "bank.txt", 0, "vornex: error 62: bank.txt has nothing left to read"},
      {63, "KOVLAB1.DAT", 0, "vornex: error 63: KOVLAB1.DAT would pass 4 GiB"},
      {64, "*.txt", 0, "vornex: error 64: *.txt is not the name of one file (it holds * or ?)"},
      {67, "bank.txt", dos_too_many_open_files,
       "vornex: error 67: too many open files to open bank.txt"},
      {76, "no/papers.txt", dos_path_not_found,
       "vornex: error 76: a folder in the path of no/papers.txt does not exist"},
      {75, "papers", dos_access_denied,
       "vornex: error 75: papers cannot be opened: access is denied, or it is a folder"},
      {7, "", 0, "vornex: error 7: out of memory"},
      {6, "", 0, "vornex: error 6: a number above 32767 or below -32768 was typed"},
      {244, "COM1:", 0, "vornex: error 244: COM1: is a serial port, which the program cannot read"},
      // Error 70's causes.
      {70, "KOVLAB1.DAT", dos_lock_violation,
       "vornex: error 70: KOVLAB1.DAT is used by another run in this folder (run it in a "
       "folder you can write)"},
      {70, "papers.txt", dos_lock_violation, "vornex: error 70: papers.txt is used by another run"},
      {70, ".", dos_lock_violation, "vornex: error 70: another run is working in this folder"},
      {70, "KOVLAB1.IDX", dos_write_protected,
       "vornex: error 70: KOVLAB1.IDX cannot be written: the file system is read-only (run it "
       "in a folder you can write)"},
      {70, "papers.txt", dos_write_protected,
       "vornex: error 70: papers.txt cannot be written: the file system is read-only"},
      {70, "old/KOVLAB1.DAT", 0,
       "vornex: error 70: old/KOVLAB1.DAT is a work file's name (KOVLAB1.DAT, KOVLAB1.IDX): "
       "choose another name"},
      // A bank named as a work file is the name's fault, not the folder's.
      {70, "KOVLAB1.DAT", 0,
       "vornex: error 70: KOVLAB1.DAT is a work file's name (KOVLAB1.DAT, KOVLAB1.IDX): "
       "choose another name"},
      {70, "", 0, "vornex: error 70: a file is in use or cannot be written"},
      {70, "bank.txt", output_is_an_input,
       "vornex: error 70: bank.txt is the bank, or the file standard output goes to: choose "
       "another name"},
      {75, "KOVLAB1.DAT", dos_access_denied,
       "vornex: error 75: KOVLAB1.DAT cannot be opened: access is denied, or it is a folder "
       "(run it in a folder you can write)"},
      // No wording of its own: the number, and the file when it is known.
      {72, "bank.txt", 23, "vornex: error 72: bank.txt"},
      {52, "", 0, "vornex: error 52"},
      // A line end in a name would break the line: it is shown as the escape the way out
      // gives every other control byte (platform/text_output).
      {53, "two\nlines\r.txt", 0, "vornex: error 53: the program cannot find two\\x0Alines\r.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const FailureLine line = failure_line(c.number, {c.name, c.dos_code});
    EXPECT_EQ(line.text(), c.line + "\n");
  }
}

TEST(FailureLine, TheLongestNameStillEndsTheLine) {
  const std::string name(255, 'n');
  const FailureLine line = failure_line(70, {name, dos_sharing_violation});
  EXPECT_EQ(line.text(), "vornex: error 70: " + name + " is in use\n");
  // A name that would not fit (the program never cuts one below 255) is cut, not the end.
  const std::string longer(600, 'x');
  const std::string cut(failure_line(53, {longer, 0}).text());
  EXPECT_TRUE(cut.ends_with("xx\n"));
  EXPECT_EQ(cut.find('\n'), cut.size() - 1);
}

}  // namespace
}  // namespace vornex
