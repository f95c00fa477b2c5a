// Question selection: the distinct question numbers of one paper, in paper order.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace vornex {

// Slot i (from 1) holds question i of the current paper; slot 0 is never used.
struct SelectionTable {
  std::vector<int32_t> slots;
  // The clock tick of the last reseed in this run, if any.
  std::optional<uint32_t> seed_tick;
};

// At least 2001 slots, or questions_per_test + 1 when that is more, all 0.
void size_selection_table(SelectionTable& table, int32_t questions_per_test);

// Reseeds for the clock tick count `ticks` (unless the clock has not ticked since the last
// reseed, so that papers made within one tick still differ), then draws questions_per_test
// numbers in 1..question_total and redraws later duplicates until all are distinct.
void select_questions(SelectionTable& table, uint32_t ticks, int32_t question_total,
                      int32_t questions_per_test);

// The draws and elimination passes alone, on the current random state.
void fill_distinct(SelectionTable& table, int32_t question_total, int32_t questions_per_test);

}  // namespace vornex
