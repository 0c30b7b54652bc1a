#include "labengine/physical/channel_kernels.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <numbers>

// foreach_target.h includes this file once per instruction set; the terms are defined once.
#ifndef VORLUND_CHANNEL_KERNELS_TERMS
#define VORLUND_CHANNEL_KERNELS_TERMS
namespace vorlund::lab {
namespace {

// Highest power first, for Horner's rule in x^2.
constexpr double kSineTerms[] = {1.0 / 51090942171709440000.0,
                                 -1.0 / 121645100408832000.0,
                                 1.0 / 355687428096000.0,
                                 -1.0 / 1307674368000.0,
                                 1.0 / 6227020800.0,
                                 -1.0 / 39916800.0,
                                 1.0 / 362880.0,
                                 -1.0 / 5040.0,
                                 1.0 / 120.0,
                                 -1.0 / 6.0,
                                 1.0 / 1.0};
constexpr double kCosineTerms[] = {-1.0 / 1124000727777607680000.0,
                                   1.0 / 2432902008176640000.0,
                                   -1.0 / 6402373705728000.0,
                                   1.0 / 20922789888000.0,
                                   -1.0 / 87178291200.0,
                                   1.0 / 479001600.0,
                                   -1.0 / 3628800.0,
                                   1.0 / 40320.0,
                                   -1.0 / 720.0,
                                   1.0 / 24.0,
                                   -1.0 / 2.0,
                                   1.0 / 1.0};

}  // namespace
}  // namespace vorlund::lab
#endif

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "labengine/physical/channel_kernels.cpp"
#include "hwy/foreach_target.h"  // IWYU pragma: keep

#include "hwy/highway.h"

HWY_BEFORE_NAMESPACE();
namespace vorlund::lab::HWY_NAMESPACE {

namespace hn = hwy::HWY_NAMESPACE;
using D = hn::ScalableTag<double>;

// One transition's jittered pulse, shared by its vector and plain forms so both round alike.
struct Transition {
  double b;
  double delta;
  double even_cos;
  double even_sin;
  double a2;

  double At(double offset, double sign) const {
    const double u = offset - delta;
    return b * (a2 - sign * (even_cos + even_sin * u)) / (a2 + u * u);
  }
};

// SinCosPi on a vector of times, the same operations in the same order.
HWY_INLINE void SinCosPiVector(hn::Vec<D> t, hn::Vec<D>& sine, hn::Vec<D>& cosine) {
  const D d;
  const auto k = hn::Round(t);
  const auto r = hn::Sub(t, k);
  const auto half = hn::Mul(k, hn::Set(d, 0.5));
  const auto sign = hn::Sub(hn::Set(d, 1.0), hn::Mul(hn::Set(d, 4.0), hn::Sub(half, hn::Floor(half))));
  const auto x = hn::Mul(hn::Set(d, std::numbers::pi), r);
  const auto x2 = hn::Mul(x, x);
  auto s = hn::Set(d, kSineTerms[0]);
  for (std::size_t i = 1; i < std::size(kSineTerms); ++i)
    s = hn::Add(hn::Set(d, kSineTerms[i]), hn::Mul(x2, s));
  auto c = hn::Set(d, kCosineTerms[0]);
  for (std::size_t i = 1; i < std::size(kCosineTerms); ++i)
    c = hn::Add(hn::Set(d, kCosineTerms[i]), hn::Mul(x2, c));
  sine = hn::Mul(sign, hn::Mul(x, s));
  cosine = hn::Mul(sign, c);
}

void AddJitteredTransitions(const JitteredPulse& pulse, double jitter, std::span<const std::uint8_t> written,
                            std::size_t transitions_end, NormalSequence& jitter_normals,
                            std::span<double> out) {
  const D d;
  const std::size_t lanes = hn::Lanes(d);
  const auto span = static_cast<std::size_t>(pulse.span);
  const std::size_t taps = 2 * span + 1;
  const std::size_t vector_taps = taps / lanes * lanes;
  const std::size_t samples = out.size();
  if (samples == 0) return;
  const auto a2 = hn::Set(d, pulse.a2);
  // Transitions a block at a time, so their sines and cosines are vectors too.
  constexpr std::size_t kBlock = 64;
  HWY_ALIGN double where[kBlock];
  HWY_ALIGN double sign_of[kBlock];
  HWY_ALIGN double delta_of[kBlock];
  HWY_ALIGN double even_cos_of[kBlock];
  HWY_ALIGN double even_sin_of[kBlock];
  const double cos_scale = pulse.a2 * pulse.tail;
  const double sin_scale = pulse.a * pulse.tail;
  std::uint8_t previous = 0;
  std::size_t k = 0;
  while (k < transitions_end) {
    std::size_t count = 0;
    for (; k < transitions_end && count < kBlock; ++k) {
      const std::uint8_t bit = written[k];
      if (bit == previous) continue;
      previous = bit;
      where[count] = static_cast<double>(k);
      sign_of[count] = bit ? 1.0 : -1.0;
      delta_of[count] = jitter * jitter_normals.Next();
      ++count;
    }
    std::fill(delta_of + count, delta_of + kBlock, 0.0);
    // cos(pi (m - Delta)) = (-1)^m cos(pi Delta), sin(pi (m - Delta)) = -(-1)^m sin(pi Delta).
    for (std::size_t j = 0; j < kBlock; j += lanes) {
      hn::Vec<D> sine, cosine;
      SinCosPiVector(hn::Load(d, delta_of + j), sine, cosine);
      hn::Store(hn::Mul(hn::Set(d, cos_scale), cosine), d, even_cos_of + j);
      hn::Store(hn::Mul(hn::Set(d, sin_scale), sine), d, even_sin_of + j);
    }
    for (std::size_t j = 0; j < count; ++j) {
      const auto at_bit = static_cast<std::size_t>(where[j]);
      const Transition t{.b = sign_of[j],
                         .delta = delta_of[j],
                         .even_cos = even_cos_of[j],
                         .even_sin = even_sin_of[j],
                         .a2 = pulse.a2};
      if (at_bit < span || at_bit + span >= samples) {
        // Near the block's edges, only the samples inside it.
        const std::size_t first = at_bit < span ? 0 : at_bit - span;
        const std::size_t last = std::min(at_bit + span, samples - 1);
        for (std::size_t n = first; n <= last; ++n) {
          const std::size_t i = n + span - at_bit;
          out[n] += t.At(pulse.offsets[i], pulse.signs[i]);
        }
        continue;
      }
      double* at = out.data() + (at_bit - span);
      const auto b = hn::Set(d, t.b);
      const auto delta_v = hn::Set(d, t.delta);
      const auto even_cos = hn::Set(d, t.even_cos);
      const auto even_sin = hn::Set(d, t.even_sin);
      for (std::size_t i = 0; i < vector_taps; i += lanes) {
        const auto u = hn::Sub(hn::LoadU(d, pulse.offsets + i), delta_v);
        const auto shape =
            hn::Sub(a2, hn::Mul(hn::LoadU(d, pulse.signs + i), hn::Add(even_cos, hn::Mul(even_sin, u))));
        const auto value = hn::Div(hn::Mul(b, shape), hn::Add(a2, hn::Mul(u, u)));
        hn::StoreU(hn::Add(hn::LoadU(d, at + i), value), d, at + i);
      }
      for (std::size_t i = vector_taps; i < taps; ++i) at[i] += t.At(pulse.offsets[i], pulse.signs[i]);
    }
  }
}

void Equalize(std::span<const double> equalizer, std::span<const double> received, std::size_t delay,
              std::span<double> out) {
  const D d;
  const std::size_t lanes = hn::Lanes(d);
  const std::size_t taps = equalizer.size();
  const double* f = equalizer.data();
  const double* r = received.data();
  const std::size_t length = out.size();
  // Until the equalizer's span is full, the plain sum over the samples there are.
  const std::size_t full = std::min(length, taps - 1 > delay ? taps - 1 - delay : 0);
  const auto plain = [&](std::size_t k) {
    const std::size_t n = k + delay;
    double z = 0.0;
    for (std::size_t i = 0; i < taps && i <= n; ++i) z += f[i] * r[n - i];
    out[k] = z;
  };
  for (std::size_t k = 0; k < full; ++k) plain(k);
  std::size_t k = full;
  for (; k + lanes <= length; k += lanes) {
    const double* newest = r + k + delay;
    auto z = hn::Zero(d);
    for (std::size_t i = 0; i < taps; ++i)
      z = hn::Add(z, hn::Mul(hn::Set(d, f[i]), hn::LoadU(d, newest - i)));
    hn::StoreU(z, d, out.data() + k);
  }
  for (; k < length; ++k) plain(k);
}

}  // namespace vorlund::lab::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace vorlund::lab {

void SinCosPi(double t, double& sine, double& cosine) {
  const double k = std::nearbyint(t);
  const double r = t - k;
  const double half = k * 0.5;
  const double sign = 1.0 - 4.0 * (half - std::floor(half));
  const double x = std::numbers::pi * r;
  const double x2 = x * x;
  double s = kSineTerms[0];
  for (std::size_t i = 1; i < std::size(kSineTerms); ++i) s = kSineTerms[i] + x2 * s;
  double c = kCosineTerms[0];
  for (std::size_t i = 1; i < std::size(kCosineTerms); ++i) c = kCosineTerms[i] + x2 * c;
  sine = sign * (x * s);
  cosine = sign * c;
}

HWY_EXPORT(AddJitteredTransitions);
HWY_EXPORT(Equalize);

void AddJitteredTransitions(const JitteredPulse& pulse, double jitter, std::span<const std::uint8_t> written,
                            std::size_t transitions_end, NormalSequence& jitter_normals,
                            std::span<double> out) {
  HWY_DYNAMIC_DISPATCH(AddJitteredTransitions)(pulse, jitter, written, transitions_end, jitter_normals, out);
}

void Equalize(std::span<const double> equalizer, std::span<const double> received, std::size_t delay,
              std::span<double> out) {
  HWY_DYNAMIC_DISPATCH(Equalize)(equalizer, received, delay, out);
}

}  // namespace vorlund::lab
#endif  // HWY_ONCE
