// A place in the program's source: the file and line a call was written at.
//
// Taken from the compiler's builtins as default arguments, so a function that takes a
// SourcePosition defaulted to SourcePosition::current() learns where its caller stands.
// gcc and clang both provide them, whatever the C++ library.
#pragma once

#include <cstdint>

namespace vornex {

class SourcePosition {
 public:
  static constexpr SourcePosition current(const char* file = __builtin_FILE(),
                                          uint32_t line = __builtin_LINE()) noexcept {
    return SourcePosition(file, line);
  }

  constexpr const char* file_name() const noexcept { return file_; }
  constexpr uint32_t line() const noexcept { return line_; }

 private:
  constexpr SourcePosition(const char* file, uint32_t line) noexcept : file_(file), line_(line) {}

  const char* file_;
  uint32_t line_;
};

}  // namespace vornex
