#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "labengine/random/random.h"

namespace vorlund::lab {

// The physical chain's two loops, in SIMD code chosen at run time. Each gives exactly, bit for bit, what
// its plain loop gives (no multiply-add is fused, sums keep their order), whichever instruction set runs.

// sin(pi t) and cos(pi t): reduced to t = k + r, |r| <= 1/2, then Taylor series in x = pi r to x^21 and x^22
// (the first terms left out stay below 1e-17), multiplies and adds only, so AddJitteredTransitions' vector
// form rounds alike.
void SinCosPi(double t, double& sine, double& cosine);

// The band-limited pulse of pulse.h at m - Delta for m = -span .. span: its constants and the span's offsets
// m and signs (-1)^m, 2 span + 1 of each.
struct JitteredPulse {
  int span = 0;
  double a2 = 0.0;    // a^2
  double a = 0.0;     // a
  double tail = 0.0;  // E
  const double* offsets = nullptr;
  const double* signs = nullptr;
};

// For each transition of `written` (bit k differs from bit k - 1, bit -1 being 0) before `transitions_end`,
// in order: Delta = jitter * (the next normal of `jitter_normals`), then out[n] += b p(n - k - Delta) for
// |n - k| <= span within out, b = +1 for a rising transition and -1 for a falling one, with
// p(m - Delta) = b (a^2 - (-1)^m (a^2 E cos(pi Delta) + a E sin(pi Delta) (m - Delta))) / (a^2 + (m -
// Delta)^2).
void AddJitteredTransitions(const JitteredPulse& pulse, double jitter, std::span<const std::uint8_t> written,
                            std::size_t transitions_end, NormalSequence& jitter_normals,
                            std::span<double> out);

// out[k] = z_{k+delay}, z_n = sum_i f_i r_{n-i} over i = 0 .. min(n, taps - 1), summed from i = 0 up;
// received holds at least out.size() + delay samples.
void Equalize(std::span<const double> equalizer, std::span<const double> received, std::size_t delay,
              std::span<double> out);

}  // namespace vorlund::lab
