#include "papers/dialog.h"

#include "services/console.h"
#include "services/line_editor.h"
#include "services/numbers.h"

namespace vornex {

std::string ask_bank_name() {
  for (;;) {
    locate(3, 1);
    std::string name = prompt_line("Test Questions file name :");
    if (!is_blank(name)) return name;
  }
}

RunParameters ask_run_parameters(int32_t question_total) {
  RunParameters p;
  // An answer that does not fit 16 bits leaves the earlier value and error 6 pending;
  // the first number shown after the dialog reports it.
  do {
    locate(5, 1);
    round_to_integer(prompt_number("No. of questions per test"), p.questions_per_test);
  } while (p.questions_per_test == 0 || int32_t{p.questions_per_test} > question_total);
  do {
    locate(6, 1);
    round_to_integer(prompt_number("No. of tests"), p.test_count);
  } while (p.test_count <= 0);
  do {
    locate(7, 1);
    p.output_name = prompt_line("Output File Name: ");
  } while (is_blank(p.output_name));
  return p;
}

}  // namespace vornex
