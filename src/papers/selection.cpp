#include "papers/selection.h"

#include <algorithm>

#include "platform/clock.h"
#include "services/numbers.h"

namespace vornex {

void size_selection_table(SelectionTable& table, int32_t questions_per_test) {
  const std::size_t wanted = static_cast<std::size_t>(std::max(2000, questions_per_test)) + 1;
  if (table.slots.size() < wanted) table.slots.resize(wanted, 0);
}

void fill_distinct(SelectionTable& table, int32_t question_total, int32_t questions_per_test) {
  std::vector<int32_t>& slot = table.slots;
  for (int32_t i = 1; i <= questions_per_test; ++i) slot[i] = draw_question(question_total);
  // Each pass keeps the first of every equal pair and redraws the later one, comparing
  // the later slots with the value slot j had when its turn came.
  int32_t duplicates;
  do {
    duplicates = 0;
    for (int32_t j = 1; j <= questions_per_test; ++j) {
      const int32_t v = slot[j];
      for (int32_t k = j + 1; k <= questions_per_test; ++k) {
        if (slot[k] == v) {
          ++duplicates;
          slot[k] = draw_question(question_total);
        }
      }
    }
  } while (duplicates > 0);
}

void select_questions_at_tick(SelectionTable& table, uint32_t ticks, int32_t question_total,
                              int32_t questions_per_test) {
  if (table.seed_tick != ticks) {
    random_state = seed_for_ticks(ticks);
    table.seed_tick = ticks;
  }
  fill_distinct(table, question_total, questions_per_test);
}

void select_questions(SelectionTable& table, int32_t question_total, int32_t questions_per_test) {
  select_questions_at_tick(table, clock_ticks(), question_total, questions_per_test);
}

}  // namespace vornex
