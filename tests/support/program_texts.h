// The program's own screen texts, taken from its code, for the screens the tests expect:
// a change of the version or of a wording changes the program, not the tests.
#pragma once

#include <cstdint>
#include <string>

#include "driver/error_trap.h"
#include "driver/main_flow.h"
#include "papers/dialog.h"

namespace vornex {

// The banner as row 1 shows it.
inline const std::string banner_row = banner_text;
// The first line of --version: the program's name and the version the build gives it.
inline const std::string version_row = std::string("vornex ") + VORNEX_VERSION_TEXT;
// The prompts as they stand before the answer; a number's prompt with its "? ".
inline const std::string bank_prompt = std::string(bank_name_prompt);
inline const std::string questions_prompt = std::string(questions_per_test_prompt) + "? ";
inline const std::string tests_prompt = std::string(test_count_prompt) + "? ";
inline const std::string output_prompt = std::string(output_name_prompt);

// The trap's row for error `n`: its text and the number, as the screen shows it (trailing
// blanks removed).
std::string trap_row(int16_t n);
// The trap's three rows for a file not found, each ended by a line feed.
std::string not_found_rows();

}  // namespace vornex
