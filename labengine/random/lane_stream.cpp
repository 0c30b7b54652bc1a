/*
 * Advances sixteen generators held in one state array, either many lanes at a time with Highway or
 * lane by lane in plain C++. The part before HWY_ONCE is compiled again for each SIMD target, and
 * the rest once, where Words and Normals dispatch to the variant for the running CPU. Both ways
 * load the state, advance it and store it back, so calls of either kind can follow one another on
 * one stream.
 */
#include "labengine/random/lane_stream.h"

#include <stdexcept>
#include <string>

#include "labengine/random/random_reference.h"

#undef HWY_TARGET_INCLUDE
// foreach_target.h includes this path again for each further target, so it must name this very
// file.
#define HWY_TARGET_INCLUDE "labengine/random/lane_stream.cpp"
#include "hwy/foreach_target.h"  // IWYU pragma: keep

#include "hwy/highway.h"
#include "labengine/random/xoshiro_lanes-inl.h"

HWY_BEFORE_NAMESPACE();
namespace vorlund::lab::HWY_NAMESPACE {

void Words(uint32_t* HWY_RESTRICT state, uint32_t* HWY_RESTRICT out, size_t steps) {
  StreamWords(state, LaneStream::kLanes, out, steps);
}

void Normals(uint32_t* HWY_RESTRICT state, float* HWY_RESTRICT out, size_t blocks) {
  StreamNormals(state, LaneStream::kLanes, out, blocks);
}

}  // namespace vorlund::lab::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace vorlund::lab {

HWY_EXPORT(Words);
HWY_EXPORT(Normals);

namespace {

// A size of 0 passes, and the calls then draw nothing.
void CheckMultiple(std::size_t size, std::size_t unit, const char* what) {
  if (size % unit != 0)
    throw std::invalid_argument(std::string(what) + ": " + std::to_string(size) + " is not a multiple of " +
                                std::to_string(unit));
}

// The state is stored by word, not by lane: lane 5 is entries 5, 21, 37 and 53.
reference::Xoshiro128 LoadLane(const std::array<std::uint32_t, LaneStream::kStateWords>& state,
                               std::size_t lane) {
  constexpr std::size_t k = LaneStream::kLanes;
  return {state[lane], state[k + lane], state[2 * k + lane], state[3 * k + lane]};
}

void StoreLane(const reference::Xoshiro128& g, std::size_t lane,
               std::array<std::uint32_t, LaneStream::kStateWords>& state) {
  constexpr std::size_t k = LaneStream::kLanes;
  state[lane] = g.s0;
  state[k + lane] = g.s1;
  state[2 * k + lane] = g.s2;
  state[3 * k + lane] = g.s3;
}

}  // namespace

LaneStream::LaneStream(std::uint64_t seed, std::uint64_t chunk, std::uint32_t stream) {
  for (std::uint32_t lane = 0; lane < kLanes; ++lane)
    StoreLane(reference::SeedLane(seed, chunk, stream, lane), lane, state_);
}

void LaneStream::Words(std::span<std::uint32_t> out) {
  CheckMultiple(out.size(), kWordsPerStep, "LaneStream::Words");
  HWY_DYNAMIC_DISPATCH(Words)(state_.data(), out.data(), out.size() / kWordsPerStep);
}

void LaneStream::Normals(std::span<float> out) {
  CheckMultiple(out.size(), kNormalsPerBlock, "LaneStream::Normals");
  HWY_DYNAMIC_DISPATCH(Normals)(state_.data(), out.data(), out.size() / kNormalsPerBlock);
}

// Steps count per lane, so Skip(3) passes 48 words or one block of 32 normals; the cost grows
// linearly with steps.
void LaneStream::Skip(std::uint64_t steps) {
  for (std::size_t lane = 0; lane < kLanes; ++lane) {
    reference::Xoshiro128 g = LoadLane(state_, lane);
    for (std::uint64_t i = 0; i < steps; ++i) g.Next();
    StoreLane(g, lane, state_);
  }
}

void LaneStream::WordsReference(std::span<std::uint32_t> out) {
  CheckMultiple(out.size(), kWordsPerStep, "LaneStream::WordsReference");
  for (std::size_t lane = 0; lane < kLanes; ++lane) {
    reference::Xoshiro128 g = LoadLane(state_, lane);
    for (std::size_t i = lane; i < out.size(); i += kLanes) out[i] = g.Next();
    StoreLane(g, lane, state_);
  }
}

void LaneStream::NormalsReference(std::span<float> out) {
  CheckMultiple(out.size(), kNormalsPerBlock, "LaneStream::NormalsReference");
  for (std::size_t lane = 0; lane < kLanes; ++lane) {
    reference::Xoshiro128 g = LoadLane(state_, lane);
    for (std::size_t row = 0; row < out.size(); row += kNormalsPerBlock) {
      // Drawn in separate statements: as call arguments their order would be unspecified, and
      // NormalPair uses each word differently.
      const std::uint32_t w1 = g.Next();
      const std::uint32_t w2 = g.Next();
      const std::uint32_t w3 = g.Next();
      const auto [first, second] = reference::NormalPair(w1, w2, w3);
      // Lane 5 of the second block, row 32, fills out[37] and out[53].
      out[row + lane] = first;
      out[row + kLanes + lane] = second;
    }
    StoreLane(g, lane, state_);
  }
}

}  // namespace vorlund::lab
#endif  // HWY_ONCE
