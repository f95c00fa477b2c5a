#include "papers/selection.h"

#include <algorithm>
#include <bit>
#include <utility>

#include "services/numbers.h"

namespace vornex {

void size_selection_table(SelectionTable& table, int32_t questions_per_test) {
  const std::size_t wanted = static_cast<std::size_t>(std::max(2000, questions_per_test)) + 1;
  if (table.slots.size() < wanted) table.slots.resize(wanted, 0);
}

namespace {

// Where each drawn value stands: for every value, a list of its slots in increasing order,
// linked through the slots from a head found by value. A slot's value and its link
// lie side by side, since a redraw needs both. A list ends in `no_slot`, above every slot
// number, so that a walk to a slot's place stops without a test of its own.
struct Slot {
  int32_t value;
  int32_t next;  // the next slot with the same value, or no_slot
};
constexpr int32_t no_slot = INT32_MAX;

// Heads found by value in a table indexed by value, for values few enough for that to
// cost little memory.
class HeadsByValue {
 public:
  HeadsByValue(int32_t values, int32_t /*slots*/)
      : store_(static_cast<std::size_t>(std::max(values, 1)) + 1, no_slot), heads_(store_.data()) {}
  int32_t& operator()(int32_t value) { return heads_[value]; }
  void prefetch(int32_t value) const { __builtin_prefetch(heads_ + value, 1); }

 private:
  std::vector<int32_t> store_;
  int32_t* heads_;
};

// Heads found by value in an open-addressing table with linear probing, for values too
// many to index. A value stays in the table once drawn, but never outnumbers the slots: the
// first slot of a value is never redrawn, since only a slot with an earlier equal one is.
// So a table of twice as many entries as slots never fills past half.
class HeadsByHash {
 public:
  HeadsByHash(int32_t /*values*/, int32_t slots)
      : store_(std::bit_ceil(static_cast<uint32_t>(slots) * 2u | 16u)),
        entries_(store_.data()),
        mask_(static_cast<uint32_t>(store_.size()) - 1),
        shift_(32 - std::countr_zero(static_cast<uint32_t>(store_.size()))) {}
  int32_t& operator()(int32_t value) {
    uint32_t i = (static_cast<uint32_t>(value) * 0x9E3779B1u) >> shift_;
    while (entries_[i].value != value) {
      if (entries_[i].value == 0) {
        entries_[i] = {value, no_slot};
        break;
      }
      i = (i + 1) & mask_;
    }
    return entries_[i].head;
  }
  void prefetch(int32_t) const {}

 private:
  struct Entry {
    int32_t value = 0;  // 0: free
    int32_t head = 0;
  };
  std::vector<Entry> store_;
  Entry* entries_;
  uint32_t mask_;
  int shift_;
};

// The same draws, in the same order, as whole passes of pairwise comparisons: in a pass,
// slot j takes its value v once, and every later slot equal to v at that moment is
// redrawn, in slot order; passes repeat until one finds no equal pair. Instead of
// comparing every pair, a pass serves only the slots j that may have a later equal slot,
// in increasing order. A slot gains a later equal only when a redraw lands after it; it is
// marked then, to be served in this pass if its turn is still to come, else in the next.
template <class Heads>
void fill_with(SelectionTable& table, int32_t question_total, int32_t questions_per_test) {
  const int32_t count = questions_per_test;
  const int32_t end = count + 1;
  Heads heads(question_total, count);
  std::vector<Slot> slot_store(static_cast<std::size_t>(end));
  Slot* const slots = slot_store.data();
  QuestionDraws draws(question_total);

  // The marks of this pass and of the next, each a bit per slot with a bit per word of
  // them telling which words hold any. Bit `end` stays marked in both, so that a search
  // always ends. This pass's marks are read in increasing order, and the words behind
  // are cleared on the way, so that they are blank again for the pass after next. The
  // marks of the word being read are held in `rest`.
  const std::size_t word_count = static_cast<std::size_t>(end) / 64 + 1;
  const std::size_t summary_count = word_count / 64 + 1;
  std::vector<uint64_t> mark_store(2 * (word_count + summary_count), 0);
  uint64_t* this_words = mark_store.data();
  uint64_t* this_summary = this_words + word_count;
  uint64_t* next_words = this_summary + summary_count;
  uint64_t* next_summary = next_words + word_count;
  const auto set = [](uint64_t* words, uint64_t* summary, int32_t slot) {
    const auto s = static_cast<uint32_t>(slot);
    words[s >> 6] |= uint64_t{1} << (s & 63);
    summary[s >> 12] |= uint64_t{1} << ((s >> 6) & 63);
  };
  set(this_words, this_summary, end);
  set(next_words, next_summary, end);

  for (int32_t i = 1; i <= count; ++i) slots[i].value = draws.draw();
  // The lists built from the last slot back, each slot put at the head of its value's.
  for (int32_t i = count; i >= 1; --i) {
    int32_t& head = heads(slots[i].value);
    slots[i].next = head;
    head = i;
    if (slots[i].next != no_slot) set(this_words, this_summary, i);
  }

  uint32_t w = 0;  // the word being read
  uint64_t rest = this_words[0];
  // The next slot of this pass, or end.
  const auto take = [&]() {
    if (rest == 0) {
      this_words[w] = 0;
      uint32_t s = w >> 6;
      uint64_t words = this_summary[s] & (~uint64_t{1} << (w & 63));
      while (words == 0) {
        this_summary[s] = 0;
        words = this_summary[++s];
      }
      w = s * 64 + static_cast<uint32_t>(__builtin_ctzll(words));
      rest = this_words[w];
    }
    const auto slot = static_cast<int32_t>(w * 64 + static_cast<uint32_t>(__builtin_ctzll(rest)));
    rest &= rest - 1;
    return slot;
  };

  int32_t j = 0;  // the slot being served
  // Marks slot p to be served in this pass (p after j) or the next (p at least 1).
  const auto mark_this = [&](int32_t p) {
    const auto s = static_cast<uint32_t>(p);
    if (s >> 6 == w) {
      rest |= uint64_t{1} << (s & 63);
    } else {
      set(this_words, this_summary, p);
    }
  };
  const auto mark = [&](int32_t p) {
    if (p > j) {
      mark_this(p);
    } else {
      set(next_words, next_summary, p);
    }
  };

  // The later slots equal to j's value v follow j in its list; each is redrawn once, in
  // order. `prev` is the slot before k in that list: j, or the last one redrawn to v.
  int32_t prev = 0;
  int32_t k = no_slot;
  for (;;) {
    while (k == no_slot) {  // j has had its turn: on to the next
      j = take();
      if (j == end) {  // the pass is over: the next starts
        this_words[w] = 0;
        this_summary[w >> 6] = 0;
        set(this_words, this_summary, end);
        std::swap(this_words, next_words);
        std::swap(this_summary, next_summary);
        w = 0;
        rest = this_words[0];
        j = take();
        if (j == end) goto done;
      }
      k = slots[j].next;
      prev = j;
    }
    const int32_t q = draws.draw();
    // The value after this one is known already: its head is fetched while this redraw
    // is booked.
    heads.prefetch(draws.upcoming());
    slots[k].value = q;
    slots[prev].next = slots[k].next;
    // k goes to its place in the list of q, after `before` (0: at the head).
    int32_t before = 0;
    int32_t* link = &heads(q);
    for (int32_t at; (at = *link) < k; link = &slots[at].next) before = at;
    slots[k].next = *link;
    *link = k;
    if (before == prev) prev = k;  // redrawn to v: k keeps its place
    // before has gained a later equal, and so has k when it landed inside the list.
    if (slots[k].next != no_slot) mark_this(k);
    if (before != 0) mark(before);
    k = slots[prev].next;
  }
done:
  for (int32_t i = 1; i <= count; ++i) table.slots[static_cast<std::size_t>(i)] = slots[i].value;
}

}  // namespace

void fill_distinct(SelectionTable& table, int32_t question_total, int32_t questions_per_test) {
  if (questions_per_test < 1) return;
  if (question_total / 4 <= questions_per_test) {
    fill_with<HeadsByValue>(table, question_total, questions_per_test);
  } else {
    fill_with<HeadsByHash>(table, question_total, questions_per_test);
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
