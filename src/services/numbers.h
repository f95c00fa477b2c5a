// Reals, their conversion to 16-bit integers and the clock-seeded random sequence.
#pragma once

#include <cstdint>

#include "services/real.h"

namespace vornex {

// Rounds to the nearest integer (ties to even) and stores it in `target` when it
// fits in 16 bits; otherwise leaves `target` alone and leaves error 6 pending.
void round_to_integer(Real x, int16_t& target);

// The random state: all ones at program start.
extern uint32_t random_state;

// Advances the random sequence and returns its next 31-bit value s (0 to 2^31 - 1).
uint32_t next_random_bits();

// The random state that restarts the sequence at a given clock tick count.
uint32_t seed_for_ticks(uint32_t ticks);

// The step of the random sequence: state * 134775813 + 1, modulo 2^32.
inline constexpr uint32_t random_multiplier = 134775813u;  // 0x08088405

// Question numbers in 1..question_total drawn from the random sequence, each computed
// exactly in integers: 1 + ((question_total * s) >> 31). The draws run on a copy of the random
// state, for loops that draw many: the state stays in a register, and the number the next draw
// gives is known one draw ahead, so that what it will touch can be fetched early. The destructor
// stores the state back, as if each draw had advanced it.
class QuestionDraws {
 public:
  explicit QuestionDraws(int32_t question_total)
      : total_(question_total), ahead_(step(random_state)), upcoming_(of(ahead_)) {}
  QuestionDraws(const QuestionDraws&) = delete;
  QuestionDraws& operator=(const QuestionDraws&) = delete;
  // The state after the last draw is the one before `ahead_`: the step undone with the
  // inverse of the multiplier modulo 2^32.
  ~QuestionDraws() { random_state = (ahead_ - 1u) * inverse_multiplier; }

  // What the next draw() returns.
  int32_t upcoming() const { return upcoming_; }
  int32_t draw() {
    const int32_t question = upcoming_;
    ahead_ = step(ahead_);
    upcoming_ = of(ahead_);
    return question;
  }

 private:
  static constexpr uint32_t inverse_multiplier = 3645876429u;  // 0xD94FA8CD
  static_assert(random_multiplier * inverse_multiplier == 1u);

  static uint32_t step(uint32_t state) { return state * random_multiplier + 1u; }
  // 1 + ((question_total * s) >> 31) for the 31-bit value s of `state`.
  int32_t of(uint32_t state) const {
    return static_cast<int32_t>(1 + ((total_ * (state >> 1)) >> 31));
  }

  int64_t total_;
  uint32_t ahead_;  // the state after the next draw
  int32_t upcoming_;
};

}  // namespace vornex
