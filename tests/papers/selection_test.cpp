// Drawing the distinct questions of a paper.
#include "papers/selection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <numeric>
#include <vector>

#include "papers/pairwise_pass_selection.h"
#include "services/numbers.h"
#include "support/test_numbers.h"

namespace vornex {
namespace {

std::vector<int32_t> paper(const SelectionTable& table, int32_t questions_per_test) {
  return {table.slots.begin() + 1, table.slots.begin() + 1 + questions_per_test};
}

SelectionTable new_table(int32_t questions_per_test = 0) {
  SelectionTable table;
  size_selection_table(table, questions_per_test);
  return table;
}

TEST(Selection, FiveOfFiveAtMidnight) {
  SelectionTable table = new_table();
  select_questions(table, 0, 5, 5);
  EXPECT_EQ(paper(table, 5), (std::vector<int32_t>{1, 4, 5, 2, 3}));
}

TEST(Selection, FourOfTenAtTick18) {
  SelectionTable table = new_table();
  select_questions(table, 18, 10, 4);
  EXPECT_EQ(paper(table, 4), (std::vector<int32_t>{6, 7, 8, 5}));
}

TEST(Selection, TheFirstDrawsComeInSlotOrder) {
  // Pass by pass, the first draws are 1 1 5 2 2 from state 0.
  random_state = 0;
  std::vector<int32_t> draws;
  for (int i = 0; i < 5; ++i) draws.push_back(draw_question(5));
  EXPECT_EQ(draws, (std::vector<int32_t>{1, 1, 5, 2, 2}));
}

TEST(Selection, AllQuestionsOfTheBankMakeAPermutation) {
  for (uint32_t tick : {0u, 1u, 77u, 1000000u}) {
    SelectionTable table = new_table();
    select_questions(table, tick, 60, 60);
    std::vector<int32_t> got = paper(table, 60);
    std::sort(got.begin(), got.end());
    std::vector<int32_t> all(60);
    std::iota(all.begin(), all.end(), 1);
    EXPECT_EQ(got, all) << "tick " << tick;
  }
}

TEST(Selection, BankOfOneQuestion) {
  SelectionTable table = new_table();
  select_questions(table, 5, 1, 1);
  EXPECT_EQ(paper(table, 1), (std::vector<int32_t>{1}));
}

TEST(Selection, NegativeCountDrawsNothing) {
  SelectionTable table = new_table();
  table.slots[1] = 9;
  random_state = 1234;
  select_questions(table, 3, 10, -4);
  EXPECT_EQ(table.slots[1], 9);
  EXPECT_EQ(random_state, seed_for_ticks(3));
}

TEST(Selection, MoreThan2000QuestionsPerPaperFit) {
  SelectionTable table = new_table(2500);
  ASSERT_GE(table.slots.size(), 2501u);
  select_questions(table, 9, 3000, 2500);
  std::vector<int32_t> got = paper(table, 2500);
  std::sort(got.begin(), got.end());
  EXPECT_EQ(std::adjacent_find(got.begin(), got.end()), got.end());
  EXPECT_GE(got.front(), 1);
  EXPECT_LE(got.back(), 3000);
}

TEST(Selection, PapersWithinOneTickDrawOnAndDiffer) {
  SelectionTable table = new_table();
  select_questions(table, 18, 10, 4);
  const auto first = paper(table, 4);
  select_questions(table, 18, 10, 4);
  const auto second = paper(table, 4);
  EXPECT_NE(first, second);
  // A new tick reseeds as usual: the same paper as a fresh start at that tick.
  select_questions(table, 19, 10, 4);
  SelectionTable fresh = new_table();
  select_questions(fresh, 19, 10, 4);
  EXPECT_EQ(paper(table, 4), paper(fresh, 4));
}

// The fast selection must leave the same table and the same random state as the pairwise
// passes, for any state and any sizes.
TEST(Selection, MatchesThePairwisePassesDrawForDraw) {
  struct Sizes {
    int32_t question_total;
    int32_t questions_per_test;
  };
  const Sizes sizes[] = {{1, 1},   {2, 2},   {3, 2},     {5, 5},       {10, 4},    {10, 10},
                         {40, 40}, {40, 39}, {100, 100}, {100, 50},    {300, 300}, {1000, 30},
                         {7, 1},   {64, 64}, {250, 249}, {100000, 200}};
  uint32_t state = 0x9E3779B9u;
  for (const Sizes& size : sizes) {
    for (int round = 0; round < 60; ++round) {
      state = state * 1664525u + 1013904223u;  // a spread of starting states
      std::vector<int32_t> expected(static_cast<std::size_t>(size.questions_per_test) + 1, 0);
      random_state = state;
      pairwise_pass_fill_distinct(expected, size.question_total, size.questions_per_test);
      const uint32_t expected_state = random_state;

      SelectionTable table = new_table(size.questions_per_test);
      random_state = state;
      fill_distinct(table, size.question_total, size.questions_per_test);
      ASSERT_EQ(paper(table, size.questions_per_test),
                std::vector<int32_t>(expected.begin() + 1, expected.end()))
          << size.question_total << " " << size.questions_per_test << " state " << state;
      ASSERT_EQ(random_state, expected_state);
    }
  }
}

// The fast selection against the pairwise passes from one state: the same table and the
// same random state afterwards.
void expect_same_as_pairwise_passes(uint32_t state, int32_t question_total,
                                    int32_t questions_per_test) {
  std::vector<int32_t> expected(static_cast<std::size_t>(questions_per_test) + 1, 0);
  random_state = state;
  pairwise_pass_fill_distinct(expected, question_total, questions_per_test);
  const uint32_t expected_state = random_state;

  SelectionTable table = new_table(questions_per_test);
  random_state = state;
  fill_distinct(table, question_total, questions_per_test);
  ASSERT_EQ(paper(table, questions_per_test),
            std::vector<int32_t>(expected.begin() + 1, expected.end()))
      << question_total << " " << questions_per_test << " state " << state;
  ASSERT_EQ(random_state, expected_state);
}

// A bank's size and a paper's.
struct PaperSizes {
  int32_t question_total;
  int32_t questions_per_test;
};

// Each of `sizes` from `rounds` starting states, spread from `state`.
void expect_same_as_pairwise_passes(uint32_t state, std::initializer_list<PaperSizes> sizes,
                                    int rounds) {
  for (const PaperSizes& size : sizes) {
    for (int round = 0; round < rounds; ++round) {
      state = state * 1664525u + 1013904223u;
      expect_same_as_pairwise_passes(state, size.question_total, size.questions_per_test);
      if (::testing::Test::HasFatalFailure()) return;
    }
  }
}

// Either side of the size at which values are found by hash rather than in a table by
// value (403 of 100 by value, 404 of 100 by hash).
TEST(Selection, MatchesThePairwisePassesAtTheHashThreshold) {
  expect_same_as_pairwise_passes(0x6C078965u, {{403, 100}, {404, 100}}, 60);
}

// Papers of more than 4096 questions, whose slots still to serve lie far apart.
TEST(Selection, MatchesThePairwisePassesOnLongPapers) {
  expect_same_as_pairwise_passes(0x2545F491u, {{20000, 5000}, {20004, 5000}, {1000000, 9000}}, 2);
}

}  // namespace
}  // namespace vornex
