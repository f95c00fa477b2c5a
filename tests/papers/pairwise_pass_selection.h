// The reference selection by pairwise passes: the draws, then whole passes of pairwise
// comparisons, each equal pair redrawn, until one pass finds no equal pair. The fast
// selection must match it draw for draw.
#pragma once

#include <cstdint>
#include <vector>

#include "services/numbers.h"
#include "support/test_numbers.h"

namespace vornex {

inline void pairwise_pass_fill_distinct(std::vector<int32_t>& slot, int32_t question_total,
                                        int32_t questions_per_test) {
  for (int32_t i = 1; i <= questions_per_test; ++i) slot[i] = draw_question(question_total);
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

}  // namespace vornex
