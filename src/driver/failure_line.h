// The line on standard error that tells a script why a run failed, beside the screen that
// tells the user: "vornex: error 53: the program cannot find bank.txt". It names the file
// or folder the error concerns when the error services know it, and for a work file that
// cannot be written or is in use says where to run instead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "services/errors.h"

namespace vornex {

// One line with its line end, made in storage of its own: the line for an error raised
// because memory ran out needs no memory.
class FailureLine {
 public:
  std::string_view text() const { return {text_, length_}; }

  void add(std::string_view part);
  // A file's name as it was given, a line end in it shown as "\x0A" so that the line
  // stays one line (every other byte a terminal acts on is escaped on the way out).
  void add_name(std::string_view name);
  void add_number(int64_t n);
  // The line end, for which room is always kept.
  void finish();

 private:
  // "vornex: error -32768: " and the longest wording with a name of 255 characters.
  static constexpr std::size_t capacity = 512;
  char text_[capacity];
  std::size_t length_ = 0;
};

// The line for error `number` that concerns `subject`.
FailureLine failure_line(int16_t number, const ErrorSubject& subject);

}  // namespace vornex
