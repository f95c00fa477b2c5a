// The dialog: the question bank's name on row 3, then how many questions per paper, how
// many papers and which output file on rows 5, 6 and 7.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vornex {

// The prompts. A number's prompt is shown followed by "? " (services/line_editor.h).
inline constexpr std::string_view bank_name_prompt = "Test Questions file name :";
inline constexpr std::string_view questions_per_test_prompt = "No. of questions per test";
inline constexpr std::string_view test_count_prompt = "No. of tests";
inline constexpr std::string_view output_name_prompt = "Output File Name: ";

struct RunParameters {
  int16_t questions_per_test = 0;
  int16_t test_count = 0;
  std::string output_name;
};

// Asks on row 3 until the name typed is not blank; returns it exactly as typed.
std::string ask_bank_name();

// Asks the three questions on rows 5, 6 and 7, each until it is answered acceptably.
// Refusals are silent: the same prompt appears again at the same place.
RunParameters ask_run_parameters(int32_t question_total);

}  // namespace vornex
