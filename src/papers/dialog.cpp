#include "papers/dialog.h"

#include <string>

#include "papers/given_answers.h"
#include "services/blank_text.h"
#include "services/console.h"
#include "services/line_editor.h"
#include "services/numbers.h"

namespace vornex {

namespace {

// What the bank holds, for a refused number of questions.
std::string bank_size_text(int32_t question_total) {
  if (question_total <= 0) return "the bank has no questions";
  if (question_total == 1) return "the bank has 1 question";
  return "the bank has " + std::to_string(question_total) + " questions";
}

}  // namespace

std::string ask_bank_name() {
  const GivenAnswers& given = given_answers();
  // A given name is never blank: the command line refuses a blank one.
  if (given.bank_name) {
    locate(3, 1);
    return answer_line(bank_name_prompt, *given.bank_name);
  }
  for (;;) {
    locate(3, 1);
    std::string name = prompt_line(bank_name_prompt);
    if (!is_blank(name)) return name;
  }
}

RunParameters ask_run_parameters(int32_t question_total) {
  const GivenAnswers& given = given_answers();
  RunParameters p;
  // An answer that does not fit 16 bits leaves the earlier value and error 6 pending;
  // the first number shown after the dialog reports it. A given number is a whole number
  // from 1 to 32767 (the command line refuses any other), so it fits.
  if (given.questions_per_test) {
    locate(5, 1);
    round_to_integer(answer_number(questions_per_test_prompt, *given.questions_per_test),
                     p.questions_per_test);
    if (int32_t{p.questions_per_test} > question_total)
      refuse_given_answer("--questions", *given.questions_per_test, bank_size_text(question_total));
  } else {
    do {
      locate(5, 1);
      round_to_integer(prompt_number(questions_per_test_prompt), p.questions_per_test);
    } while (p.questions_per_test == 0 || int32_t{p.questions_per_test} > question_total);
  }
  if (given.test_count) {
    locate(6, 1);
    round_to_integer(answer_number(test_count_prompt, *given.test_count), p.test_count);
  } else {
    do {
      locate(6, 1);
      round_to_integer(prompt_number(test_count_prompt), p.test_count);
    } while (p.test_count <= 0);
  }
  if (given.output_name) {
    locate(7, 1);
    p.output_name = answer_line(output_name_prompt, *given.output_name);
  } else {
    do {
      locate(7, 1);
      p.output_name = prompt_line(output_name_prompt);
    } while (is_blank(p.output_name));
  }
  return p;
}

}  // namespace vornex
