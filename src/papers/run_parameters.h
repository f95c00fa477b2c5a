// The run parameters dialog: how many questions per paper, how many papers, which file.
#pragma once

#include <cstdint>
#include <string>

namespace vornex {

struct RunParameters {
  int16_t questions_per_test = 0;
  int16_t test_count = 0;
  std::string output_name;
};

// The number of whole index records in the work index file (created empty if missing).
int32_t count_questions();

// Asks the three questions on rows 5, 6 and 7, each until it is answered acceptably.
// Refusals are silent: the same prompt appears again at the same place.
RunParameters ask_run_parameters(int32_t question_total);

}  // namespace vornex
