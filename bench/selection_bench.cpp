// Selecting one paper: the reference pairwise passes against the method the program uses.
#include <benchmark/benchmark.h>

#include "papers/pairwise_pass_selection.h"
#include "papers/selection.h"
#include "services/numbers.h"

namespace vornex {
namespace {

// Arguments: question_total, questions_per_test.
void BM_pairwise_passes(benchmark::State& state) {
  const auto total = static_cast<int32_t>(state.range(0));
  const auto count = static_cast<int32_t>(state.range(1));
  std::vector<int32_t> slots(static_cast<std::size_t>(count) + 1);
  uint32_t seed = 1;
  for (auto _ : state) {
    random_state = seed_for_ticks(seed++);
    pairwise_pass_fill_distinct(slots, total, count);
    benchmark::DoNotOptimize(slots.data());
  }
}

void BM_select_questions(benchmark::State& state) {
  const auto total = static_cast<int32_t>(state.range(0));
  const auto count = static_cast<int32_t>(state.range(1));
  SelectionTable table;
  size_selection_table(table, count);
  uint32_t seed = 1;
  for (auto _ : state) {
    random_state = seed_for_ticks(seed++);
    fill_distinct(table, total, count);
    benchmark::DoNotOptimize(table.slots.data());
  }
}

BENCHMARK(BM_pairwise_passes)
    ->Args({40, 40})
    ->Args({1000, 100})
    ->Args({2000, 2000})
    ->Args({5000, 5000})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_select_questions)
    ->Args({40, 40})
    ->Args({1000, 100})
    ->Args({2000, 2000})
    ->Args({5000, 5000})
    ->Args({32767, 32767})
    ->Unit(benchmark::kMillisecond);
// Small papers from banks of every size.
BENCHMARK(BM_select_questions)
    ->Args({10000, 100})
    ->Args({32767, 1000})
    ->Args({1000000, 100})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vornex
