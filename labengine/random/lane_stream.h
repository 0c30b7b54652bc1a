#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace vorlund::lab {

// The machine behind the engine's random stream (random.h): kLanes xoshiro128++ generators side by side,
// each seeded from (seed, chunk, stream, lane) through SplitMix64. Word i of the stream is lane i % kLanes
// at its step i / kLanes, so the values do not depend on the SIMD width that computes them. Normal block b
// takes steps 3b, 3b+1 and 3b+2 of every lane and gives normals 32b + lane and 32b + 16 + lane (the two of
// the lane's Box-Muller pair). The SIMD code (best instruction set chosen at run time) and the plain
// reference produce the same bits.
class LaneStream {
 public:
  static constexpr std::size_t kLanes = 16;
  static constexpr std::size_t kWordsPerStep = kLanes;
  static constexpr std::size_t kNormalsPerBlock = 2 * kLanes;
  static constexpr std::size_t kStepsPerNormalBlock = 3;
  static constexpr std::size_t kStateWords = 64;  // four per lane
  // The largest |normal| the stream can give: sqrt(2 ln 2^48).
  static constexpr double kLargestNormal = 8.1574;

  LaneStream(std::uint64_t seed, std::uint64_t chunk, std::uint32_t stream);

  // The next out.size() words; out.size() must be a multiple of kWordsPerStep (std::invalid_argument).
  void Words(std::span<std::uint32_t> out);
  // The next out.size() normals; out.size() must be a multiple of kNormalsPerBlock (std::invalid_argument).
  void Normals(std::span<float> out);
  // Advances every lane by `steps` steps (the words of `steps` * kWordsPerStep, unseen).
  void Skip(std::uint64_t steps);

  // The same stream, one value at a time in plain C++: the statement tests and benchmarks compare against.
  void WordsReference(std::span<std::uint32_t> out);
  void NormalsReference(std::span<float> out);

  static_assert(kStateWords == 4 * kLanes);
  // state()[w * kLanes + lane]: word w (0..3) of the lane's xoshiro128++ state.
  const std::array<std::uint32_t, kStateWords>& state() const { return state_; }

 private:
  std::array<std::uint32_t, kStateWords> state_;
};

}  // namespace vorlund::lab
