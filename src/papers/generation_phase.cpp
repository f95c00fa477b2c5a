#include "papers/generation_phase.h"

#include "indexing/indexer.h"
#include "indexing/work_files.h"
#include "papers/dialog.h"
#include "papers/paper_clock.h"
#include "papers/paper_writer.h"
#include "papers/selection.h"
#include "services/console.h"
#include "services/files.h"

namespace vornex {

void run_generation_phase() {
  SelectionTable table;
  size_selection_table(table, 0);
  index_question_bank(ask_bank_name());
  const int32_t question_total = count_questions();
  const RunParameters p = ask_run_parameters(question_total);
  size_selection_table(table, p.questions_per_test);

  int16_t paper_number = 0;
  do {
    select_questions(table, paper_clock_ticks(), question_total, p.questions_per_test);
    ++paper_number;
    write_paper(paper_number, table, p.questions_per_test, p.output_name);
  } while (paper_number != p.test_count);
  // The output file holds its gathered writes over from one question to the next: they go to
  // the file now and on to stable storage, and a failure is reported before the papers
  // are called saved.
  sync_appended_files();
  end_line();
  print_text("Test papers generated and saved in ");
  print_text(p.output_name);
  end_line();
}

}  // namespace vornex
