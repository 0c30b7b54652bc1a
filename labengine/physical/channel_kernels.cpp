#include "labengine/physical/channel_kernels.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <numbers>
#include <stdexcept>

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

// One transition: where, which way, its jitter, and its numerator's constants (-1)^m aside:
// even_cos = a^2 E cos(pi Delta), even_sin = a E sin(pi Delta).
struct Transition {
  std::size_t at = 0;
  double b = 0.0;
  double delta = 0.0;
  double even_cos = 0.0;
  double even_sin = 0.0;
};

// The series' three tables of R's Taylor coefficients, each at m = 0.
struct SeriesTables {
  explicit SeriesTables(const JitteredPulse& pulse) {
    const std::size_t table = 2 * static_cast<std::size_t>(pulse.span + kSeriesPad) + 1;
    term0 = pulse.terms + pulse.span + kSeriesPad;
    term1 = term0 + table;
    term2 = term1 + table;
  }
  const double* term0;
  const double* term1;
  const double* term2;
};

// The transitions of written[k ..) before `end`, at most `count_max` of them, with their jitter drawn in
// order and their sines and cosines computed a vector at a time. Returns how many; k and previous move on.
HWY_INLINE std::size_t NextTransitions(const JitteredPulse& pulse, double jitter,
                                       std::span<const std::uint8_t> written, std::size_t end, std::size_t& k,
                                       std::uint8_t& previous, NormalSequence& jitter_normals,
                                       Transition* transitions, std::size_t count_max) {
  const D d;
  const std::size_t lanes = hn::Lanes(d);
  constexpr std::size_t kMost = 64;
  HWY_ALIGN double delta_of[kMost] = {};
  HWY_ALIGN double even_cos_of[kMost];
  HWY_ALIGN double even_sin_of[kMost];
  std::size_t count = 0;
  for (; k < end && count < std::min(count_max, kMost); ++k) {
    const std::uint8_t bit = written[k];
    if (bit == previous) continue;
    previous = bit;
    transitions[count] = {.at = k, .b = bit ? 1.0 : -1.0};
    delta_of[count] = jitter * jitter_normals.Next();
    ++count;
  }
  // cos(pi (m - Delta)) = (-1)^m cos(pi Delta), sin(pi (m - Delta)) = -(-1)^m sin(pi Delta).
  for (std::size_t j = 0; j < count; j += lanes) {
    hn::Vec<D> sine, cosine;
    SinCosPiVector(hn::Load(d, delta_of + j), sine, cosine);
    hn::Store(hn::Mul(hn::Set(d, pulse.a2 * pulse.tail), cosine), d, even_cos_of + j);
    hn::Store(hn::Mul(hn::Set(d, pulse.a * pulse.tail), sine), d, even_sin_of + j);
  }
  for (std::size_t j = 0; j < count; ++j) {
    transitions[j].delta = delta_of[j];
    transitions[j].even_cos = even_cos_of[j];
    transitions[j].even_sin = even_sin_of[j];
  }
  return count;
}

// A transition's span sample by sample, each as its vector lane computes it: near the block's edges, and
// for every transition where the lanes are odd in number.
void AddSpanPlain(const JitteredPulse& pulse, const SeriesTables& series, const Transition& t,
                  std::span<double> out) {
  const auto span = static_cast<std::size_t>(pulse.span);
  const bool all_exact = std::abs(t.delta) > kSeriesJitter;
  const std::size_t first = t.at < span ? 0 : t.at - span;
  const std::size_t last = std::min(t.at + span, out.size() - 1);
  for (std::size_t n = first; n <= last; ++n) {
    const auto m = static_cast<std::ptrdiff_t>(n) - static_cast<std::ptrdiff_t>(t.at);
    const double sign = (m & 1) ? -1.0 : 1.0;
    const double u = static_cast<double>(m) - t.delta;
    const double shape = t.b * (pulse.a2 - sign * (t.even_sin * u + t.even_cos));
    if (all_exact || std::abs(m) <= kExactOffsets) {
      out[n] += shape / (u * u + pulse.a2);
    } else {
      const double reciprocal = (series.term2[m] * t.delta + series.term1[m]) * t.delta + series.term0[m];
      out[n] += shape * reciprocal;
    }
  }
}

// A transition's span in `vectors` whole vectors from `start`, a multiple of the lanes, with the same
// samples as AddSpanPlain's.
HWY_INLINE void AddSpanVectors(const JitteredPulse& pulse, const SeriesTables& series, const Transition& t,
                               std::size_t start, std::size_t vectors, double* out) {
  const D d;
  const std::size_t lanes = hn::Lanes(d);
  HWY_ALIGN double signs[kSeriesPad];
  for (std::size_t i = 0; i < std::size(signs); ++i) signs[i] = (i & 1) ? -1.0 : 1.0;
  // b p = (b a^2 - (-1)^m b (even_cos + even_sin u)) R(u) for m = n - k, u = m - Delta; (-1)^m is
  // (-1)^lane times (-1)^(start - k), both folded into the constants: sign changes round alike before or
  // after the sum, so each lane is the plain loop's sample to the bit, whatever the number of lanes.
  const double fold = ((t.at - start) & 1) ? -t.b : t.b;
  const auto alternate = hn::Load(d, signs);
  const auto num = hn::Set(d, t.b * pulse.a2);
  const auto even_cos = hn::Mul(alternate, hn::Set(d, fold * t.even_cos));
  const auto even_sin = hn::Mul(alternate, hn::Set(d, fold * t.even_sin));
  const auto a2 = hn::Set(d, pulse.a2);
  const auto delta = hn::Set(d, t.delta);
  const auto step = hn::Set(d, static_cast<double>(lanes));
  const auto shape = [&](hn::Vec<D> u) { return hn::Sub(num, hn::Add(hn::Mul(even_sin, u), even_cos)); };
  const auto exact = [&](hn::Vec<D> u) { return hn::Div(shape(u), hn::Add(hn::Mul(u, u), a2)); };
  const auto add = [&](std::size_t i, hn::Vec<D> value) {
    hn::StoreU(hn::Add(hn::LoadU(d, out + i * lanes), value), d, out + i * lanes);
  };
  // Lane 0 of vector i is at offset m0 + i lanes; m is exact, u = m - Delta rounded once.
  const auto m0 = static_cast<std::ptrdiff_t>(start) - static_cast<std::ptrdiff_t>(t.at);
  auto m = hn::Add(hn::Iota(d, 0.0), hn::Set(d, static_cast<double>(m0)));
  if (std::abs(t.delta) > kSeriesJitter) {
    // The first and last vectors reach past the span.
    const auto reach = hn::Set(d, static_cast<double>(pulse.span));
    for (std::size_t i = 0; i < vectors; ++i, m = hn::Add(m, step))
      add(i, hn::IfThenElseZero(hn::Le(hn::Abs(m), reach), exact(hn::Sub(m, delta))));
    return;
  }
  // The series' tables are zero past the span, which cuts the window's ends.
  const auto lanes_signed = static_cast<std::ptrdiff_t>(lanes);
  const auto with_series = [&](std::size_t i, hn::Vec<D> u) {
    const std::ptrdiff_t first = m0 + static_cast<std::ptrdiff_t>(i) * lanes_signed;
    auto reciprocal =
        hn::Add(hn::Mul(hn::LoadU(d, series.term2 + first), delta), hn::LoadU(d, series.term1 + first));
    reciprocal = hn::Add(hn::Mul(reciprocal, delta), hn::LoadU(d, series.term0 + first));
    return hn::Mul(shape(u), reciprocal);
  };
  // Vectors with every lane within kExactOffsets of the transition are exact; those with some lanes
  // within take, lane by lane, the exact value there and the series elsewhere.
  const auto exact_from = static_cast<std::size_t>((-m0 - kExactOffsets) / lanes_signed);
  const auto exact_to = static_cast<std::size_t>((kExactOffsets - m0) / lanes_signed);
  const auto near = hn::Set(d, static_cast<double>(kExactOffsets));
  const auto mixed = [&](std::size_t i, hn::Vec<D> at) {
    const auto u = hn::Sub(at, delta);
    add(i, hn::IfThenElse(hn::Le(hn::Abs(at), near), exact(u), with_series(i, u)));
  };
  std::size_t i = 0;
  for (; i < exact_from; ++i, m = hn::Add(m, step)) add(i, with_series(i, hn::Sub(m, delta)));
  mixed(i, m);
  for (++i, m = hn::Add(m, step); i < exact_to; ++i, m = hn::Add(m, step)) add(i, exact(hn::Sub(m, delta)));
  mixed(i, m);
  for (++i, m = hn::Add(m, step); i < vectors; ++i, m = hn::Add(m, step))
    add(i, with_series(i, hn::Sub(m, delta)));
}

void AddJitteredTransitions(const JitteredPulse& pulse, double jitter, std::span<const std::uint8_t> written,
                            std::size_t transitions_end, NormalSequence& jitter_normals,
                            std::span<double> out) {
  const D d;
  const std::size_t lanes = hn::Lanes(d);
  const auto span = static_cast<std::size_t>(pulse.span);
  if (lanes > static_cast<std::size_t>(kSeriesPad) || pulse.span < kExactOffsets + kSeriesPad)
    throw std::logic_error("AddJitteredTransitions: span or lanes out of its range");
  if (out.empty()) return;
  // With an odd number of lanes (-1)^m does not repeat from vector to vector: the plain loop only.
  const bool plain_only = lanes % 2 != 0;
  // Each transition's window starts at a multiple of the lanes from out[0], so its vectors sit where the
  // previous transition's did and a load finds its store whole.
  const std::size_t vectors = (2 * span + 2 * lanes - 1) / lanes;
  const SeriesTables series(pulse);
  constexpr std::size_t kBlock = 64;
  Transition block[kBlock];
  std::uint8_t previous = 0;
  std::size_t k = 0;
  while (k < transitions_end) {
    const std::size_t count =
        NextTransitions(pulse, jitter, written, transitions_end, k, previous, jitter_normals, block, kBlock);
    for (std::size_t j = 0; j < count; ++j) {
      const Transition& t = block[j];
      const std::size_t start = t.at < span ? 0 : (t.at - span) / lanes * lanes;
      if (plain_only || t.at < span || start + vectors * lanes > out.size())
        AddSpanPlain(pulse, series, t, out);
      else
        AddSpanVectors(pulse, series, t, start, vectors, out.data() + start);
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
  // Four output vectors at a time: each tap's broadcast serves four, and four sums wait on the adder at once.
  for (; k + 4 * lanes <= length; k += 4 * lanes) {
    const double* newest = r + k + delay;
    auto z0 = hn::Zero(d);
    auto z1 = hn::Zero(d);
    auto z2 = hn::Zero(d);
    auto z3 = hn::Zero(d);
    for (std::size_t i = 0; i < taps; ++i) {
      const auto tap = hn::Set(d, f[i]);
      z0 = hn::Add(z0, hn::Mul(tap, hn::LoadU(d, newest - i)));
      z1 = hn::Add(z1, hn::Mul(tap, hn::LoadU(d, newest + lanes - i)));
      z2 = hn::Add(z2, hn::Mul(tap, hn::LoadU(d, newest + 2 * lanes - i)));
      z3 = hn::Add(z3, hn::Mul(tap, hn::LoadU(d, newest + 3 * lanes - i)));
    }
    hn::StoreU(z0, d, out.data() + k);
    hn::StoreU(z1, d, out.data() + k + lanes);
    hn::StoreU(z2, d, out.data() + k + 2 * lanes);
    hn::StoreU(z3, d, out.data() + k + 3 * lanes);
  }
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

std::vector<double> SeriesTerms(double a, int span) {
  const std::size_t reach = static_cast<std::size_t>(span) + static_cast<std::size_t>(kSeriesPad);
  const std::size_t table = 2 * reach + 1;
  std::vector<double> terms(3 * table, 0.0);
  const double a2 = a * a;
  for (int m = -span; m <= span; ++m) {
    if (std::abs(m) <= kExactOffsets) continue;
    const double x = m;
    const double r = 1.0 / (a2 + x * x);
    const auto at = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(reach) + m);
    // R(m - Delta) = R(m) - Delta R'(m) + Delta^2 R''(m) / 2 - ...
    terms[at] = r;
    terms[table + at] = 2.0 * x * r * r;
    terms[2 * table + at] = (3.0 * x * x - a2) * r * r * r;
  }
  return terms;
}

double SeriesBound(double a, double tail, int span) {
  const double d = kSeriesJitter;
  double bound = 0.0;
  for (int m = kExactOffsets + 1; m <= span; ++m) {
    const double nearest = m - d;
    const double numerator = a * a * (1.0 + tail) + a * tail * (m + d);
    bound += 2.0 * numerator * 4.0 * d * d * d / std::pow(a * a + nearest * nearest, 2.5);
  }
  return bound;
}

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
