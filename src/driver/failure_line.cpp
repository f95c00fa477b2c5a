#include "driver/failure_line.h"

#include <algorithm>

#include "indexing/work_files.h"
#include "platform/files/dos_errors.h"
#include "services/error_numbers.h"
#include "services/errors.h"

namespace vornex {

namespace {

// Access denied: no permission for the file or its folder, or the name is a folder.
constexpr int16_t error_access_denied = 75;

// What an error number means, with the name where "{}" stands, and without a name.
struct Wording {
  int16_t number;
  std::string_view named;  // empty: the error never concerns a known file
  std::string_view unnamed;
};

constexpr Wording wordings[] = {
    {5, "", "the screen is smaller than 8 rows or 35 columns"},
    {6, "", "a number above 32767 or below -32768 was typed"},
    {7, "", "out of memory"},
    {15, "a line of {} is longer than 32,750 bytes", "a line is longer than 32,750 bytes"},
    {53, "the program cannot find {}", "the program cannot find a file"},
    {54, "{} is a device, not a file", "a device was given as a file"},
    {57, "an input/output error on {}", "an input/output error"},
    {61, "the disk is full: {} cannot grow", "the disk is full"},
    {62, "{} has nothing left to read", "a line was read with nothing left to read"},
    {63, "{} would pass 4 GiB", "a file would pass 4 GiB"},
    {64, "{} is not the name of one file (it holds * or ?)", "a file name is empty"},
    {67, "too many open files to open {}", "too many open files"},
    {70, "{} is in use or cannot be written", "a file is in use or cannot be written"},
    {75, "{} cannot be opened: access is denied, or it is a folder",
     "a file cannot be opened: access is denied"},
    {76, "a folder in the path of {} does not exist", "a folder in a path does not exist"},
    {244, "{} is a serial port, which the program cannot read", "a serial port was named"},
};

// Error 70 says which of its causes it was: the DOS code of the failed call tells a lock
// from a read-only disk, and none at all means the program refused the name itself.
std::string_view in_use_wording(const ErrorSubject& subject, bool work_file) {
  if (subject.name == ".") return "another run is working in this folder";
  switch (subject.dos_code) {
    case 0:
      return "{} is a work file's name (KOVLAB1.DAT, KOVLAB1.IDX): choose another name";
    case output_is_an_input:
      return "{} is the bank, or the file standard output goes to: choose another name";
    case dos_write_protected:
      return "{} cannot be written: the file system is read-only";
    case dos_lock_violation:
      return work_file ? "{} is used by another run in this folder" : "{} is used by another run";
    case dos_sharing_violation:
      return work_file ? "{} is used by another run in this folder, or something else stands "
                         "under its name"
                       : "{} is in use";
    default:
      return "{} is in use or cannot be written";
  }
}

}  // namespace

void FailureLine::add(std::string_view part) {
  const std::size_t n = std::min(part.size(), capacity - 1 - length_);
  std::copy_n(part.data(), n, text_ + length_);
  length_ += n;
}

void FailureLine::finish() {
  text_[length_++] = '\n';
}

void FailureLine::add_name(std::string_view name) {
  // The text goes out through the one edge that shows every byte a terminal acts on as
  // \xNN, but for the line end, which would end the line here: the name's own is shown
  // the same way.
  for (const char c : name) add(c == '\n' ? std::string_view("\\x0A") : std::string_view(&c, 1));
}

void FailureLine::add_number(int64_t n) {
  char digits[24];
  char* at = digits + sizeof digits;
  uint64_t magnitude = n < 0 ? 0 - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
  do {
    *--at = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (n < 0) *--at = '-';
  add({at, static_cast<std::size_t>(digits + sizeof digits - at)});
}

FailureLine failure_line(int16_t number, const ErrorSubject& subject) {
  FailureLine line;
  line.add("vornex: error ");
  line.add_number(number);
  const bool named = !subject.name.empty();
  const bool work_file =
      subject.name == work_data_file_name || subject.name == work_index_file_name;
  std::string_view wording;
  if (number == error_permission_denied && named) {
    wording = in_use_wording(subject, work_file);
  } else {
    for (const Wording& w : wordings) {
      if (w.number != number) continue;
      wording = named && !w.named.empty() ? w.named : w.unnamed;
    }
  }
  if (wording.empty()) {
    // A number with no wording of its own: the number, and the file if it is known.
    if (named) {
      line.add(": ");
      line.add_name(subject.name);
    }
  } else {
    line.add(": ");
    const std::size_t at = wording.find("{}");
    if (at == std::string_view::npos) {
      line.add(wording);
    } else {
      line.add(wording.substr(0, at));
      line.add_name(subject.name);
      line.add(wording.substr(at + 2));
    }
  }
  // A work file that is in use or may not be written is the folder's doing, not the
  // user's names: another folder is the way out.
  const bool folder_to_blame =
      (number == error_permission_denied && subject.dos_code != 0) || number == error_access_denied;
  if (work_file && folder_to_blame) line.add(" (run it in a folder you can write)");
  line.finish();
  return line;
}

}  // namespace vornex
