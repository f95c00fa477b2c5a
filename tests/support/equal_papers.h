// A bank whose papers have the same bytes whichever questions are drawn, for tests that
// compare a run's output with another run's byte for byte: every question is the same one
// line, and 2000 of them make papers of about 210 KB.
#pragma once

#include <string>

namespace vornex {

inline std::string bank_of_equal_questions() {
  std::string bank;
  for (int i = 0; i < 2001; ++i) bank += "Q same line\r\n\r\n";
  return bank + "Q same line\r\n";
}

// Five papers of all 2000 questions of that bank, from bank.txt to out.txt.
inline constexpr const char* equal_papers_keys = "bank.txt\n2000\n5\nout.txt\n";

}  // namespace vornex
