#pragma once

#include <cstddef>
#include <cstdint>

#include "labengine/model/trellis.h"

namespace vorlund::lab {

// What the per-instruction-set lane Viterbi reads (lane_viterbi-inl.h): the trellis's tables and the run's
// buffers, as plain pointers and counts. Buffers hold one entry per lane side by side.
struct LanePlan {
  int memory = 0;
  int states = 0;
  const double* coefficients = nullptr;
  std::uint64_t feedback = 0;  // the precoder's taps, as Trellis::feedback
  const double* levels = nullptr;
  int level_count = 0;
  const std::uint8_t* level_into = nullptr;  // [2 * s + b], as Trellis::LevelInto
  std::size_t lanes = 0;
  std::size_t steps = 0;               // trellis steps, the tail included
  std::uint64_t* survivors = nullptr;  // [k * ceil(states / 8) + s / 8], byte s % 8: lane bits
  std::uint64_t* decided = nullptr;    // packed: bit k of lane j is bit k % 64 of word (k / 64) * lanes + j
  std::uint64_t* errors = nullptr;     // per lane
};

// The plan's trellis part.
inline LanePlan TrellisPlan(const Trellis& trellis) {
  LanePlan p;
  p.memory = trellis.memory();
  p.states = trellis.states();
  p.coefficients = trellis.target().coefficients.data();
  p.feedback = trellis.feedback();
  p.levels = trellis.levels().data();
  p.level_count = static_cast<int>(trellis.levels().size());
  p.level_into = trellis.level_into().data();
  return p;
}

inline constexpr std::size_t kNormalSegment = 1024;  // normals per lane generated at a time

// The chain's own part: its streams and what it counts against.
struct ChainPlan {
  std::size_t data_bits = 0;
  double sigma = 0.0;
  std::uint32_t* stream_state = nullptr;  // bit streams, then noise streams (see ChainSource)
  std::uint32_t* words = nullptr;         // [word][lane], words_per_lane rows: the data bits
  std::size_t words_per_lane = 0;
  float* normals = nullptr;        // [k % kNormalSegment][lane]
  std::uint64_t* truth = nullptr;  // the data bits, packed as LanePlan::decided
};

}  // namespace vorlund::lab
