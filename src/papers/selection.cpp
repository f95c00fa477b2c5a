#include "papers/selection.h"

#include <algorithm>
#include <bit>
#include <unordered_map>

#include "services/numbers.h"

namespace vornex {

void size_selection_table(SelectionTable& table, int32_t questions_per_test) {
  const std::size_t wanted = static_cast<std::size_t>(std::max(2000, questions_per_test)) + 1;
  if (table.slots.size() < wanted) table.slots.resize(wanted, 0);
}

namespace {

// Where each drawn value stands: for every value, a list of its slots in increasing
// order, linked through the slots. Values drawn more than once are noted, since only they
// can start a redraw. A slot's value and its link lie side by side, since a redraw needs
// both. Groups are found by value in a table indexed by value when the values are few
// enough for that to cost little memory (`by_value`), otherwise in a hash table; the choice
// is made once, outside the loop.
template <bool by_value_table>
struct Placement {
  struct Group {
    int32_t first = 0;  // 0: no slot holds the value
    int32_t last = 0;
    bool repeated() const { return first != last; }
  };
  std::vector<Group> by_value;
  std::unordered_map<int32_t, Group> by_hash;
  struct Slot {
    int32_t value = 0;
    int32_t next = 0;  // the next slot with the same value, or 0
  };
  std::vector<Slot> slots;        // by slot number, from 1
  std::vector<int32_t> repeated;  // values that reached two slots (some may be back to one)

  Placement(int32_t count, int32_t values) : slots(static_cast<std::size_t>(count) + 1) {
    if constexpr (by_value_table) {
      by_value.resize(static_cast<std::size_t>(values) + 1);
    } else {
      by_hash.reserve(static_cast<std::size_t>(count) * 2);
    }
  }

  void prefetch(int32_t value) {
    if constexpr (by_value_table) __builtin_prefetch(&by_value[static_cast<std::size_t>(value)]);
  }

  Group& group(int32_t value) {
    if constexpr (by_value_table) {
      return by_value[static_cast<std::size_t>(value)];
    } else {
      return by_hash[value];
    }
  }

  // Returns the last slot before `slot` with the same value, or 0.
  int32_t add(int32_t value, int32_t slot) {
    Group& g = group(value);
    Slot& s = slots[static_cast<std::size_t>(slot)];
    s.value = value;
    if (g.first == 0) {
      g.first = g.last = slot;
      s.next = 0;
      return 0;
    }
    if (!g.repeated()) repeated.push_back(value);
    if (g.last < slot) {  // the common case: no walk through the list
      const int32_t before = g.last;
      slots[static_cast<std::size_t>(before)].next = slot;
      s.next = 0;
      g.last = slot;
      return before;
    }
    int32_t before = 0;
    int32_t* link = &g.first;
    while (*link < slot) {
      before = *link;
      link = &slots[static_cast<std::size_t>(before)].next;
    }
    s.next = *link;
    *link = slot;
    return before;
  }
  // Removes `slot`, which follows slot `before` in the list of `value`.
  void remove_after(int32_t value, int32_t before, int32_t slot) {
    Slot& s = slots[static_cast<std::size_t>(slot)];
    slots[static_cast<std::size_t>(before)].next = s.next;
    if (s.next == 0) group(value).last = before;
    s.next = 0;
  }
  int32_t next(int32_t slot) const { return slots[static_cast<std::size_t>(slot)].next; }
};

}  // namespace

namespace {

// The slots still to take their turn in the current pass, as one bit per slot, with one
// bit per word of them telling which words hold any: a pass takes them in increasing
// order, new ones always lie after the slot being served, and late passes, which hold a
// slot or two, find them without a walk over every slot.
class PendingSlots {
 public:
  explicit PendingSlots(int32_t slots)
      : words_(static_cast<std::size_t>(slots) / 64 + 1, 0), summary_(words_.size() / 64 + 1, 0) {}

  void add(int32_t slot) {
    const auto w = static_cast<std::size_t>(slot) >> 6;
    const uint64_t bit = uint64_t{1} << (slot & 63);
    count_ += (words_[w] & bit) == 0 ? 1 : 0;
    words_[w] |= bit;
    summary_[w >> 6] |= uint64_t{1} << (w & 63);
  }
  bool empty() const { return count_ == 0; }
  // Takes the lowest pending slot at or after `from` (one is known to be there).
  int32_t take_from(int32_t from) {
    std::size_t w = static_cast<std::size_t>(from) >> 6;
    uint64_t bits = words_[w] & (~uint64_t{0} << (from & 63));
    if (bits == 0) {
      // The next word that holds any, after w.
      std::size_t s = (w + 1) >> 6;
      uint64_t words = summary_[s] & (~uint64_t{0} << ((w + 1) & 63));
      while (words == 0) words = summary_[++s];
      w = s * 64 + static_cast<std::size_t>(std::countr_zero(words));
      bits = words_[w];
    }
    const int32_t slot = static_cast<int32_t>(w * 64) + std::countr_zero(bits);
    words_[w] &= ~(uint64_t{1} << (slot & 63));
    if (words_[w] == 0) summary_[w >> 6] &= ~(uint64_t{1} << (w & 63));
    --count_;
    return slot;
  }

 private:
  std::vector<uint64_t> words_;
  std::vector<uint64_t> summary_;
  int32_t count_ = 0;
};

// The same draws, in the same order, as whole passes of pairwise comparisons: in a pass,
// slot j takes its value v once, and every later slot equal to v at that moment is
// redrawn, in slot order; passes repeat until one finds no equal pair. Instead of
// comparing every pair, a pass visits only the slots j that have a later equal slot, in
// increasing order, and a redraw adds the slots it makes equal to a later one.
template <bool by_value_table>
void fill_with(SelectionTable& table, int32_t question_total, int32_t questions_per_test) {
  Placement<by_value_table> placed(questions_per_test, question_total);
  for (int32_t i = 1; i <= questions_per_test; ++i) placed.add(draw_question(question_total), i);
  PendingSlots pending(questions_per_test);
  std::vector<int32_t> repeated;
  while (!placed.repeated.empty()) {
    repeated.swap(placed.repeated);
    for (int32_t value : repeated) {
      const auto& g = placed.group(value);
      if (!g.repeated()) continue;
      placed.repeated.push_back(value);  // still repeated; checked again next pass
      for (int32_t at = g.first; placed.next(at) != 0; at = placed.next(at)) pending.add(at);
    }
    repeated.clear();
    if (pending.empty()) break;
    int32_t j = 0;  // slots up to here have had their turn in this pass
    while (!pending.empty()) {
      j = pending.take_from(j + 1);
      const int32_t v = placed.slots[static_cast<std::size_t>(j)].value;
      // The later slots equal to v follow j in its list; each is redrawn once, in order.
      // `prev` is the slot before k in that list: j, or the last one redrawn to v again.
      int32_t prev = j;
      for (int32_t k = placed.next(j); k != 0;) {
        const int32_t after = placed.next(k);
        placed.remove_after(v, prev, k);
        const int32_t w = draw_question(question_total);
        // The value after this one is known already: its group is fetched while this
        // redraw is booked.
        placed.prefetch(next_question(question_total));
        const int32_t before = placed.add(w, k);
        if (w == v) prev = k;
        // k may now have a later equal slot, and the slot of w before k may have gained one.
        if (placed.next(k) != 0) pending.add(k);
        if (before > j) pending.add(before);
        k = after;
      }
    }
  }
  for (int32_t i = 1; i <= questions_per_test; ++i) {
    table.slots[static_cast<std::size_t>(i)] = placed.slots[static_cast<std::size_t>(i)].value;
  }
}

}  // namespace

void fill_distinct(SelectionTable& table, int32_t question_total, int32_t questions_per_test) {
  if (questions_per_test < 1) return;
  if (question_total / 4 <= questions_per_test) {
    fill_with<true>(table, question_total, questions_per_test);
  } else {
    fill_with<false>(table, question_total, questions_per_test);
  }
}

void select_questions(SelectionTable& table, uint32_t ticks, int32_t question_total,
                      int32_t questions_per_test) {
  if (table.seed_tick != ticks) {
    random_state = seed_for_ticks(ticks);
    table.seed_tick = ticks;
  }
  fill_distinct(table, question_total, questions_per_test);
}

}  // namespace vornex
