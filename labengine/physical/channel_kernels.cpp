#include "labengine/physical/channel_kernels.h"

#include <algorithm>
#include <cmath>
#include <numbers>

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
  std::uint8_t previous = 0;
  for (std::size_t k = 0; k < transitions_end; ++k) {
    const std::uint8_t bit = written[k];
    if (bit == previous) continue;
    previous = bit;
    // cos(pi (m - Delta)) = (-1)^m cos(pi Delta), sin(pi (m - Delta)) = -(-1)^m sin(pi Delta).
    const double delta = jitter * jitter_normals.Next();
    const Transition t{.b = bit ? 1.0 : -1.0,
                       .delta = delta,
                       .even_cos = pulse.a2 * pulse.tail * std::cos(std::numbers::pi * delta),
                       .even_sin = pulse.a * pulse.tail * std::sin(std::numbers::pi * delta),
                       .a2 = pulse.a2};
    if (k < span || k + span >= samples) {
      // Near the block's edges, only the samples inside it.
      const std::size_t first = k < span ? 0 : k - span;
      const std::size_t last = std::min(k + span, samples - 1);
      for (std::size_t n = first; n <= last; ++n) {
        const std::size_t i = n + span - k;
        out[n] += t.At(pulse.offsets[i], pulse.signs[i]);
      }
      continue;
    }
    double* at = out.data() + (k - span);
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
