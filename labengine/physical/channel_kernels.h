#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "labengine/random/random.h"

namespace vorlund::lab {

// The physical chain's two loops, in SIMD code chosen at run time. Sums keep the plain loops' order, no
// multiply-add is fused and every lane computes its sample as the plain loop does, so results are the same to
// the bit on every instruction set: shards of one sweep may run on different machines.

// sin(pi t) and cos(pi t): reduced to t = k + r, |r| <= 1/2, then Taylor series in x = pi r to x^21 and x^22
// (the first terms left out stay below 1e-17), multiplies and adds only, so AddJitteredTransitions' vector
// form rounds alike.
void SinCosPi(double t, double& sine, double& cosine);

// The band-limited pulse of pulse.h at m - Delta, u = m - Delta, R(u) = 1 / (a^2 + u^2):
//   p(m - Delta) = (a^2 - (-1)^m (a^2 E cos(pi Delta) + a E sin(pi Delta) u)) R(u).
// The numerator is exact everywhere. R is divided out exactly for |m| <= kExactOffsets; beyond, where R is
// smooth and small, it is its Taylor series about m to Delta^2, as long as |Delta| <= kSeriesJitter (a
// transition jittered further is exact throughout). Divides, multiplies and adds then share the work; the
// series leaves out at most SeriesBound() of a sample.
inline constexpr int kExactOffsets = 12;
inline constexpr double kSeriesJitter = 0.5;
// The series' tables hold m = -(span + kSeriesPad) .. span + kSeriesPad, zero for |m| > span.
inline constexpr int kSeriesPad = 16;

// The series' coefficients of Delta^0, Delta^1, Delta^2, one table after the other, entry m at
// m + span + kSeriesPad of each, zero for |m| <= kExactOffsets and |m| > span.
std::vector<double> SeriesTerms(double a, int span);

// The most the series leaves out of one sample, whatever the transitions: the sum over kExactOffsets < |m|
// <= span of the numerator's bound a^2 (1 + E) + a E (|m| + d) times the remainder's bound
// 4 d^3 / (a^2 + (|m| - d)^2)^(5/2), d = kSeriesJitter (|R'''(t)| <= 24 / (a^2 + t^2)^(5/2)).
double SeriesBound(double a, double tail, int span);

// The pulse's constants for AddJitteredTransitions.
struct JitteredPulse {
  int span = 0;
  double a2 = 0.0;                // a^2
  double a = 0.0;                 // a
  double tail = 0.0;              // E
  const double* terms = nullptr;  // SeriesTerms(a, span)
};

// For each transition of `written` (bit k differs from bit k - 1, bit -1 being 0) before `transitions_end`,
// in order: Delta = jitter * (the next normal of `jitter_normals`), then out[n] += b p(n - k - Delta) for
// |n - k| <= span within out, b = +1 for a rising transition and -1 for a falling one, p as above (span at
// least kExactOffsets + kSeriesPad).
void AddJitteredTransitions(const JitteredPulse& pulse, double jitter, std::span<const std::uint8_t> written,
                            std::size_t transitions_end, NormalSequence& jitter_normals,
                            std::span<double> out);

// out[k] = z_{k+delay}, z_n = sum_i f_i r_{n-i} over i = 0 .. min(n, taps - 1), summed from i = 0 up;
// received holds at least out.size() + delay samples.
void Equalize(std::span<const double> equalizer, std::span<const double> received, std::size_t delay,
              std::span<double> out);

}  // namespace vorlund::lab
