#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <span>
#include <vector>

#include "labengine/model/precoder.h"
#include "labengine/model/target.h"

namespace vorlund::lab {

// The finite-state machine of a target and a precoder, built once and then only read: the channel, both
// detectors, the lane Viterbi, the distance figures and the pictures take their rules from here.
//
// A state is the last m written bits, newest in bit 0. From state s, writing bit c leads to
// ((s << 1) | c) mod 2^m and gives the noiseless sample h0 c + sum_{i>=1} hi (bit i-1 of s). Every state has
// two incoming branches b = 0, 1: from (s >> 1) | (b << (m - 1)), writing s & 1 (with no memory: from the one
// state, writing b). Blocks start in state 0.
class Trellis {
 public:
  // Throws InputError with the precoder's refusal when it does not apply. The target is taken as valid
  // (MakeTarget's invariants).
  Trellis(Target target, Precoder precoder);

  const Target& target() const { return target_; }
  Precoder precoder() const { return precoder_; }
  int memory() const { return memory_; }
  int states() const { return 1 << memory_; }

  int NextState(int state, int written) const { return ((state << 1) | written) & (states() - 1); }
  double Output(int state, int written) const { return output_[Index(state, written)]; }

  // Incoming branch b of a state: its origin, the bit it writes, its noiseless sample.
  int From(int state, int b) const { return memory_ == 0 ? 0 : (state >> 1) | (b << (memory_ - 1)); }
  int WrittenInto(int state, int b) const { return memory_ == 0 ? b : state & 1; }
  double OutputInto(int state, int b) const { return Output(From(state, b), WrittenInto(state, b)); }

  // The distinct branch samples, and which of them each incoming branch gives: a branch metric per level
  // serves every branch with that sample.
  std::span<const double> levels() const { return levels_; }
  int LevelInto(int state, int b) const { return level_into_[Index(state, b)]; }
  std::span<const std::uint8_t> level_into() const {
    return {level_into_.data(), 2 * static_cast<std::size_t>(states())};
  }

  // Bit i - 1 set when c_{k-i} feeds back into the precoder (i >= 1); 0 without a precoder.
  std::uint64_t feedback() const { return feedback_; }
  // The written bit of data bit a_k, and back, given the written history (bit i - 1: c_{k-i}).
  std::uint8_t Precode(std::uint8_t data, std::uint64_t history) const { return data ^ Parity(history); }
  std::uint8_t Unprecode(std::uint8_t written, std::uint64_t history) const {
    return written ^ Parity(history);
  }

  friend bool operator==(const Trellis& a, const Trellis& b) {
    return a.target_ == b.target_ && a.precoder_ == b.precoder_;
  }

 private:
  static int Index(int state, int bit) { return 2 * state + bit; }
  std::uint8_t Parity(std::uint64_t history) const {
    return static_cast<std::uint8_t>(std::popcount(history & feedback_) & 1);
  }

  Target target_;
  Precoder precoder_;
  int memory_;
  std::uint64_t feedback_ = 0;
  std::array<double, 2 * kMaxStates> output_{};            // [2 * state + written]
  std::array<std::uint8_t, 2 * kMaxStates> level_into_{};  // [2 * state + b]
  std::vector<double> levels_;
};

}  // namespace vorlund::lab
