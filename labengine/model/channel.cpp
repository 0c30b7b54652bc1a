#include "labengine/model/channel.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "labengine/errors.h"

namespace vorlund::lab {

namespace {

void CheckSizes(std::size_t in, std::size_t out) {
  if (in != out) throw InputError("input and output blocks differ in length");
}

}  // namespace

void Precode(const Trellis& trellis, std::span<const std::uint8_t> data, std::span<std::uint8_t> written) {
  CheckSizes(data.size(), written.size());
  // Without feedback the written bits are the data; the parity per bit costs a library call on plain x86-64.
  if (trellis.feedback() == 0) {
    if (data.data() != written.data()) std::copy(data.begin(), data.end(), written.begin());
    return;
  }
  std::uint64_t history = 0;
  for (std::size_t k = 0; k < data.size(); ++k) {
    written[k] = trellis.Precode(data[k], history);
    history = (history << 1) | written[k];
  }
}

void Unprecode(const Trellis& trellis, std::span<const std::uint8_t> written, std::span<std::uint8_t> data) {
  CheckSizes(written.size(), data.size());
  if (trellis.feedback() == 0) {
    if (data.data() != written.data()) std::copy(written.begin(), written.end(), data.begin());
    return;
  }
  std::uint64_t history = 0;
  for (std::size_t k = 0; k < written.size(); ++k) {
    const std::uint8_t bit = written[k];  // read first: data may be written itself
    data[k] = trellis.Unprecode(bit, history);
    history = (history << 1) | bit;
  }
}

void NoiselessSamples(const Trellis& trellis, std::span<const std::uint8_t> written, std::span<double> out) {
  CheckSizes(written.size(), out.size());
  int state = 0;
  for (std::size_t k = 0; k < written.size(); ++k) {
    out[k] = trellis.Output(state, written[k]);
    state = trellis.NextState(state, written[k]);
  }
}

std::vector<std::uint8_t> WrittenBits(const Trellis& trellis, std::span<const std::uint8_t> data) {
  std::vector<std::uint8_t> written(data.size());
  Precode(trellis, data, written);
  return written;
}

double TargetPulse(const Target& target, double tau) {
  double sum = 0.0;
  for (std::size_t i = 0; i < target.coefficients.size(); ++i) {
    const double x = tau - static_cast<double>(i);
    const double sinc = x == 0.0 ? 1.0 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x);
    sum += target.coefficients[i] * sinc;
  }
  return sum;
}

std::vector<double> ReadbackWaveform(const Trellis& trellis, std::span<const std::uint8_t> written,
                                     int points_per_bit) {
  if (points_per_bit < 1) throw InputError("a waveform needs at least one point per bit");
  // sum_k c_k pulse(tau - k) = sum_j y_j sinc(tau - j) over the samples including the m the tail adds.
  const std::size_t samples = written.size() + static_cast<std::size_t>(trellis.memory());
  std::vector<std::uint8_t> padded(written.begin(), written.end());
  padded.resize(samples, 0);
  std::vector<double> y(samples);
  NoiselessSamples(trellis, padded, y);

  const auto per_bit = static_cast<std::size_t>(points_per_bit);
  std::vector<double> wave(samples * per_bit, 0.0);
  for (std::size_t p = 0; p < wave.size(); ++p) {
    if (p % per_bit == 0) {
      wave[p] = y[p / per_bit];  // sinc is exactly 1 at its own instant and 0 at every other one
      continue;
    }
    const double tau = static_cast<double>(p) / points_per_bit;
    // sinc(tau - j) = (-1)^j sin(pi tau) / (pi (tau - j)), so one sine serves the whole point.
    const double sine = std::sin(std::numbers::pi * tau) / std::numbers::pi;
    double sum = 0.0;
    for (std::size_t j = 0; j < samples; ++j) {
      if (y[j] == 0.0) continue;
      const double term = y[j] / (tau - static_cast<double>(j));
      sum += j % 2 == 0 ? term : -term;
    }
    wave[p] = sine * sum;
  }
  return wave;
}

}  // namespace vorlund::lab
