// The answers given on the command line. Each is taken at its prompt as if it had been
// typed there and ended with Enter; a prompt without one is asked as usual. A given answer
// cannot be asked again, so one that its prompt refuses ends the run.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vornex {

// Exit status of a run ended by a given answer that its prompt refuses (EX_DATAERR).
inline constexpr int refused_answer_exit_status = 65;

struct GivenAnswers {
  std::optional<std::string> bank_name;
  // The numbers as their text: the screen shows them as given.
  std::optional<std::string> questions_per_test;
  std::optional<std::string> test_count;
  std::optional<std::string> output_name;
};

// The process-wide answers, filled by the command line before the run starts.
GivenAnswers& given_answers();

// Ends the run for a refused given answer: the work files go, standard error gets
// "vornex: OPTION VALUE: WHY", and the program ends with refused_answer_exit_status.
[[noreturn]] void refuse_given_answer(std::string_view option, std::string_view value,
                                      std::string_view why);

}  // namespace vornex
