#include "papers/selection.h"

#include <algorithm>
#include <bit>

#include "services/numbers.h"

namespace vornex {

void size_selection_table(SelectionTable& table, int32_t questions_per_test) {
  const std::size_t wanted = static_cast<std::size_t>(std::max(2000, questions_per_test)) + 1;
  if (table.slots.size() < wanted) table.slots.resize(wanted, 0);
}

namespace {

// Where each drawn value stands: for every value, a list of its slots in increasing order,
// linked through the slots. A slot's value and its link lie side by side, since a redraw
// needs both. Slot 0 holds no question: it takes the link a value's first slot would
// otherwise need a test to skip.
struct Slot {
  int32_t value = 0;
  int32_t next = 0;  // the next slot with the same value, or 0
};

struct Group {
  int32_t first = 0;  // 0: no slot has held the value
  int32_t last = 0;
};

// Groups found by value in a table indexed by value, for values few enough for that to
// cost little memory.
class GroupsByValue {
 public:
  GroupsByValue(int32_t values, int32_t /*slots*/)
      : store_(static_cast<std::size_t>(values) + 1), groups_(store_.data()) {}
  Group& operator()(int32_t value) { return groups_[value]; }
  void prefetch(int32_t value) const { __builtin_prefetch(groups_ + value, 1); }

 private:
  std::vector<Group> store_;
  Group* groups_;
};

// Groups found by value in an open-addressing table with linear probing, for values too
// many to index. A value stays in the table once drawn, but never outnumbers the slots: the
// first slot of a value is never redrawn, since only a slot with an earlier equal one is.
// So a table of twice as many entries as slots never fills past half.
class GroupsByHash {
 public:
  GroupsByHash(int32_t /*values*/, int32_t slots)
      : store_(std::bit_ceil(static_cast<uint32_t>(slots) * 2u | 16u)),
        entries_(store_.data()),
        mask_(static_cast<uint32_t>(store_.size()) - 1),
        shift_(32 - std::countr_zero(static_cast<uint32_t>(store_.size()))) {}
  Group& operator()(int32_t value) {
    uint32_t i = (static_cast<uint32_t>(value) * 0x9E3779B1u) >> shift_;
    while (entries_[i].value != value) {
      if (entries_[i].value == 0) {
        entries_[i].value = value;
        break;
      }
      i = (i + 1) & mask_;
    }
    return entries_[i].group;
  }
  void prefetch(int32_t) const {}

 private:
  struct Entry {
    int32_t value = 0;  // 0: free
    Group group;
  };
  std::vector<Entry> store_;
  Entry* entries_;
  uint32_t mask_;
  int shift_;
};

// The slots still to take their turn, as a bit per slot in three levels: a bit per word
// of the level below tells which words hold any. A pass takes them in increasing order;
// a slot marked at or before the one being served waits for the next pass. Bit `end`
// (one past the last slot) stays marked, so that a search always ends; bit 0 may be
// marked too, and is never taken.
class PendingSlots {
 public:
  explicit PendingSlots(int32_t slots) : end_(slots + 1) {
    const std::size_t words = static_cast<std::size_t>(end_) / 64 + 1;
    const std::size_t middle = words / 64 + 1;
    const std::size_t top = middle / 64 + 1;
    store_.assign(words + middle + top, 0);
    words_ = store_.data();
    middle_ = words_ + words;
    top_ = middle_ + middle;
    add(end_);
  }
  int32_t end() const { return end_; }

  void add(int32_t slot) {
    const auto s = static_cast<uint32_t>(slot);
    words_[s >> 6] |= uint64_t{1} << (s & 63);
    middle_[s >> 12] |= uint64_t{1} << ((s >> 6) & 63);
    top_[s >> 18] |= uint64_t{1} << ((s >> 12) & 63);
  }
  // Takes the lowest marked slot at or after `from` (at least 1); end() when there is none.
  int32_t take_from(int32_t from) {
    auto w = static_cast<uint32_t>(from) >> 6;
    uint64_t bits = words_[w] & (~uint64_t{0} << (from & 63));
    if (bits == 0) {
      uint32_t m = w >> 6;
      uint64_t words = middle_[m] & (~uint64_t{1} << (w & 63));
      if (words == 0) {
        uint32_t t = m >> 6;
        uint64_t middles = top_[t] & (~uint64_t{1} << (m & 63));
        while (middles == 0) middles = top_[++t];
        m = t * 64 + static_cast<uint32_t>(std::countr_zero(middles));
        words = middle_[m];
      }
      w = m * 64 + static_cast<uint32_t>(std::countr_zero(words));
      bits = words_[w];
    }
    const auto slot = static_cast<int32_t>(w * 64 + static_cast<uint32_t>(std::countr_zero(bits)));
    if (slot == end_) return slot;
    words_[w] &= ~(uint64_t{1} << (slot & 63));
    if (words_[w] == 0) {
      middle_[w >> 6] &= ~(uint64_t{1} << (w & 63));
      if (middle_[w >> 6] == 0) top_[w >> 12] &= ~(uint64_t{1} << ((w >> 6) & 63));
    }
    return slot;
  }

 private:
  int32_t end_;
  std::vector<uint64_t> store_;
  uint64_t* words_;
  uint64_t* middle_;
  uint64_t* top_;
};

// The same draws, in the same order, as whole passes of pairwise comparisons: in a pass,
// slot j takes its value v once, and every later slot equal to v at that moment is
// redrawn, in slot order; passes repeat until one finds no equal pair. Instead of
// comparing every pair, a pass serves only the slots j that may have a later equal slot,
// in increasing order. A slot gains a later equal only when a redraw lands after it; it is
// marked then, and served in this pass if its turn is still to come, else in the next.
template <class Groups>
void fill_with(SelectionTable& table, int32_t question_total, int32_t questions_per_test) {
  const int32_t count = questions_per_test;
  Groups groups(question_total, count);
  std::vector<Slot> slot_store(static_cast<std::size_t>(count) + 1);
  Slot* const slots = slot_store.data();
  PendingSlots pending(count);
  QuestionDraws draws(question_total);

  for (int32_t i = 1; i <= count; ++i) {
    const int32_t value = draws.draw();
    Group& g = groups(value);
    slots[i].value = value;
    slots[g.last].next = i;
    if (g.first == 0) g.first = i;
    pending.add(g.last);
    g.last = i;
  }

  const int32_t end = pending.end();
  int32_t j = 0;  // the slot being served
  for (;;) {
    j = pending.take_from(j + 1);
    if (j == end) {  // the pass is over; the next starts from the first marked slot
      j = pending.take_from(1);
      if (j == end) break;
    }
    int32_t k = slots[j].next;
    if (k == 0) continue;
    const int32_t v = slots[j].value;
    // The later slots equal to v follow j in its list; each is redrawn once, in order.
    // `prev` is the slot before k in that list: j, or the last one redrawn to v again.
    int32_t prev = j;
    do {
      const int32_t after = slots[k].next;
      const int32_t w = draws.draw();
      // The value after this one is known already: its group is fetched while this
      // redraw is booked.
      groups.prefetch(draws.upcoming());
      slots[k].value = w;
      if (w == v) {  // k keeps its place; prev still has a later equal
        pending.add(prev);
        prev = k;
        k = after;
        continue;
      }
      slots[prev].next = after;
      if (after == 0) groups(v).last = prev;
      Group& g = groups(w);
      int32_t before;  // the last slot before k with value w, or 0
      if (g.last < k) {
        before = g.last;
        slots[before].next = k;
        if (before == 0) g.first = k;
        g.last = k;
        slots[k].next = 0;
      } else {  // k lands inside the list: walk to its place
        before = 0;
        int32_t* link = &g.first;
        while (*link < k) {
          before = *link;
          link = &slots[before].next;
        }
        slots[k].next = *link;
        *link = k;
        pending.add(k);
      }
      pending.add(before);
      k = after;
    } while (k != 0);
  }

  for (int32_t i = 1; i <= count; ++i) table.slots[static_cast<std::size_t>(i)] = slots[i].value;
}

}  // namespace

void fill_distinct(SelectionTable& table, int32_t question_total, int32_t questions_per_test) {
  if (questions_per_test < 1) return;
  if (question_total / 4 <= questions_per_test) {
    fill_with<GroupsByValue>(table, question_total, questions_per_test);
  } else {
    fill_with<GroupsByHash>(table, question_total, questions_per_test);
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
