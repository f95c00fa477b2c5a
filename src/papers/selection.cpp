#include "papers/selection.h"

#include <algorithm>
#include <functional>
#include <queue>
#include <unordered_map>

#include "platform/clock.h"
#include "services/numbers.h"

namespace vornex {

void size_selection_table(SelectionTable& table, int32_t questions_per_test) {
  const std::size_t wanted = static_cast<std::size_t>(std::max(2000, questions_per_test)) + 1;
  if (table.slots.size() < wanted) table.slots.resize(wanted, 0);
}

namespace {

// Where each drawn value stands: for every value, a list of its slots in increasing
// order, linked through the slots. Values drawn more than once are noted, since only they
// can start a redraw.
struct Placement {
  struct Group {
    int32_t first = 0;  // 0: no slot holds the value
    int32_t size = 0;
  };
  // Groups by value: a table indexed by value when the values are few enough for that to
  // cost little memory, otherwise a hash table.
  std::vector<Group> by_value;
  std::unordered_map<int32_t, Group> by_hash;
  std::vector<int32_t> next;      // next[slot]: the next slot with the same value, or 0
  std::vector<int32_t> repeated;  // values that reached two slots (some may be back to one)

  Placement(int32_t slots, int32_t values) : next(static_cast<std::size_t>(slots) + 1, 0) {
    if (values / 4 <= slots) {
      by_value.resize(static_cast<std::size_t>(values) + 1);
    } else {
      by_hash.reserve(static_cast<std::size_t>(slots) * 2);
    }
  }

  Group& group(int32_t value) {
    return by_value.empty() ? by_hash[value] : by_value[static_cast<std::size_t>(value)];
  }

  void add(int32_t value, int32_t slot) {
    Group& g = group(value);
    int32_t* link = &g.first;
    while (*link != 0 && *link < slot) link = &next[*link];
    next[slot] = *link;
    *link = slot;
    if (++g.size == 2) repeated.push_back(value);
  }
  void remove(int32_t value, int32_t slot) {
    Group& g = group(value);
    int32_t* link = &g.first;
    while (*link != slot) link = &next[*link];
    *link = next[slot];
    --g.size;
  }
  // The last slot before `slot` (which holds `value`) with the same value, or 0.
  int32_t last_before(int32_t value, int32_t slot) {
    int32_t before = 0;
    for (int32_t at = group(value).first; at != slot; at = next[at]) before = at;
    return before;
  }
};

}  // namespace

// The same draws, in the same order, as whole passes of pairwise comparisons: in a pass,
// slot j takes its value v once, and every later slot equal to v at that moment is
// redrawn, in slot order; passes repeat until one finds no equal pair. Instead of
// comparing every pair, a pass visits only the slots j that have a later equal slot, in
// increasing order, and a redraw adds the slots it makes equal to a later one.
void fill_distinct(SelectionTable& table, int32_t question_total, int32_t questions_per_test) {
  if (questions_per_test < 1) return;
  std::vector<int32_t>& slot = table.slots;
  Placement placed(questions_per_test, question_total);
  for (int32_t i = 1; i <= questions_per_test; ++i) {
    slot[i] = draw_question(question_total);
    placed.add(slot[i], i);
  }
  std::priority_queue<int32_t, std::vector<int32_t>, std::greater<>> pending;
  std::vector<int32_t> repeated;
  while (!placed.repeated.empty()) {
    repeated.swap(placed.repeated);
    for (int32_t value : repeated) {
      Placement::Group& g = placed.group(value);
      if (g.size < 2) continue;
      placed.repeated.push_back(value);  // still repeated; checked again next pass
      for (int32_t at = g.first; placed.next[at] != 0; at = placed.next[at]) pending.push(at);
    }
    repeated.clear();
    if (pending.empty()) break;
    int32_t done = 0;  // slots up to here have had their turn in this pass
    while (!pending.empty()) {
      const int32_t j = pending.top();
      pending.pop();
      if (j <= done) continue;
      done = j;
      const int32_t v = slot[j];
      for (int32_t k = placed.next[j]; k != 0;) {
        const int32_t after = placed.next[k];
        placed.remove(v, k);
        const int32_t w = draw_question(question_total);
        slot[k] = w;
        placed.add(w, k);
        // k may now have a later equal slot, and the slot of w before k may have gained one.
        if (placed.next[k] != 0) pending.push(k);
        const int32_t before = placed.last_before(w, k);
        if (before > j) pending.push(before);
        k = after;
      }
    }
  }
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
