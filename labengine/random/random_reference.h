// The random stream stated one value at a time, in plain C++: the statement the SIMD code in
// xoshiro_lanes-inl.h is tested against. Both use only +, -, *, /, sqrt and integer operations, which IEEE
// 754 rounds the same way on every instruction set, so (compiled without contraction into fused
// multiply-adds) they agree bit for bit.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <utility>

namespace vorlund::lab::reference {

// One xoshiro128++ generator: four words of state.
struct Xoshiro128 {
  std::uint32_t s0, s1, s2, s3;

  std::uint32_t Next() {
    const std::uint32_t result = std::rotl(s0 + s3, 7) + s0;
    const std::uint32_t t = s1 << 9;
    s2 ^= s0;
    s3 ^= s1;
    s1 ^= s2;
    s0 ^= s3;
    s2 ^= t;
    s3 = std::rotl(s3, 11);
    return result;
  }
};

inline std::uint64_t Mix64(std::uint64_t z) {
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

inline constexpr std::uint64_t kGolden = 0x9E3779B97F4A7C15ULL;

// Logical lane `lane` of the stream (seed, chunk, purpose): SplitMix64 outputs of a key that mixes all three.
inline Xoshiro128 SeedLane(std::uint64_t seed, std::uint64_t chunk, std::uint32_t purpose,
                           std::uint32_t lane) {
  const std::uint64_t key = Mix64(Mix64(Mix64(seed + kGolden) ^ chunk) + kGolden * (purpose + 1));
  const std::uint64_t a = Mix64(key + kGolden * (2 * std::uint64_t{lane} + 1));
  const std::uint64_t b = Mix64(key + kGolden * (2 * std::uint64_t{lane} + 2));
  Xoshiro128 g{static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(a >> 32),
               static_cast<std::uint32_t>(b), static_cast<std::uint32_t>(b >> 32)};
  if ((g.s0 | g.s1 | g.s2 | g.s3) == 0) g.s0 = 1;  // the one state xoshiro cannot leave
  return g;
}

// Constants shared with the SIMD code, so both round the same decimal the same way.
inline constexpr float kSqrt2 = 1.41421356237309504880f;
inline constexpr float kLn2High =
    0.693145751953125f;  // few mantissa bits: e * kLn2High is exact for |e| < 256
inline constexpr float kLn2Low = 1.42860676533018704e-06f;
inline constexpr float kAngleStep = static_cast<float>(0.78539816339744830962 / 8388608.0);  // pi/4 / 2^23

// -ln u for u in (0, 1]: u = 2^e m with m in (sqrt(1/2), sqrt(2)], ln m from the series of
// atanh((m-1)/(m+1)).
inline float MinusLog(float u) {
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(u);
  std::int32_t e = static_cast<std::int32_t>(bits >> 23) - 127;
  float m = std::bit_cast<float>((bits & 0x7FFFFFu) | 0x3F800000u);
  if (m > kSqrt2) {
    m = m * 0.5f;
    e = e + 1;
  }
  const float f = m - 1.0f;
  const float s = f / (2.0f + f);
  const float z = s * s;
  float poly = 2.0f / 9.0f;
  poly = poly * z + 2.0f / 7.0f;
  poly = poly * z + 2.0f / 5.0f;
  poly = poly * z + 2.0f / 3.0f;
  poly = poly * z + 2.0f;
  const float ef = static_cast<float>(e);
  return -(ef * kLn2High + (ef * kLn2Low + s * poly));
}

// Two independent standard normals from three words (Box-Muller). The radius takes 47 bits: u is the float
// nearest to a point of a grid of step 2^-47 offset by half a step, so u >= 2^-48 and |z| reaches 8.16 (the
// normal's mass beyond is 3e-16) with no thinning below. The angle takes 23 bits within an eighth of the
// circle and 3 bits for the eighth (swap and two signs).
inline std::pair<float, float> NormalPair(std::uint32_t w1, std::uint32_t w2, std::uint32_t w3) {
  const float high = static_cast<float>(static_cast<std::int32_t>(w1 >> 8));
  const float low = static_cast<float>(static_cast<std::int32_t>(w2 >> 9));
  const float x = high + (low + 0.5f) * 0x1p-23f;
  const float u = x * 0x1p-24f;
  const float radius = std::sqrt(2.0f * MinusLog(u));

  const float y = (static_cast<float>(static_cast<std::int32_t>(w3 & 0x7FFFFFu)) + 0.5f) * kAngleStep;
  const float t = y * y;
  float sine = 1.0f / 362880.0f;
  sine = sine * t + -1.0f / 5040.0f;
  sine = sine * t + 1.0f / 120.0f;
  sine = sine * t + -1.0f / 6.0f;
  sine = sine * t + 1.0f;
  sine = sine * y;
  float cosine = -1.0f / 3628800.0f;
  cosine = cosine * t + 1.0f / 40320.0f;
  cosine = cosine * t + -1.0f / 720.0f;
  cosine = cosine * t + 1.0f / 24.0f;
  cosine = cosine * t + -0.5f;
  cosine = cosine * t + 1.0f;

  const bool swap = (w3 >> 23) & 1u;
  const float a = radius * (swap ? sine : cosine);
  const float b = radius * (swap ? cosine : sine);
  const std::uint32_t sign_a = (w3 << 7) & 0x80000000u;
  const std::uint32_t sign_b = (w3 << 6) & 0x80000000u;
  return {std::bit_cast<float>(std::bit_cast<std::uint32_t>(a) ^ sign_a),
          std::bit_cast<float>(std::bit_cast<std::uint32_t>(b) ^ sign_b)};
}

}  // namespace vorlund::lab::reference
