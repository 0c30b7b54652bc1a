#include "labengine/pictures/pictures.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <string>

#include "labengine/errors.h"
#include "labengine/model/noise.h"
#include "labengine/random/random.h"

namespace vorlund::lab {

namespace {

// Samples further than this from a waveform point are left out of the eye diagram's sinc sum.
constexpr std::size_t kEyeReachBits = 128;

void CheckSigma(double sigma) {
  if (!(sigma > 0.0) || std::isinf(sigma)) throw InputError("a noise sigma must be positive and finite");
}

}  // namespace

ReadbackBlock MakeReadback(const Trellis& trellis, std::span<const std::uint8_t> data, double sigma,
                           std::uint64_t seed) {
  if (data.size() > static_cast<std::size_t>(kMaxTrellisBits))
    throw InputError("a readback block holds at most " + std::to_string(kMaxTrellisBits) + " bits, not " +
                     std::to_string(data.size()));
  CheckSigma(sigma);
  ReadbackBlock block;
  block.sigma = sigma;
  block.data.assign(data.begin(), data.end());
  block.written = WrittenBits(trellis, data);
  block.clean_samples.resize(data.size());
  NoiselessSamples(trellis, block.written, block.clean_samples);
  block.clean_wave = ReadbackWaveform(trellis, block.written, block.points_per_bit);
  block.noisy_wave.resize(block.clean_wave.size());
  AddNoise(block.clean_wave, block.sigma, seed, 0, 0, block.noisy_wave);
  block.noisy_samples.resize(data.size());
  for (std::size_t k = 0; k < data.size(); ++k)
    block.noisy_samples[k] = block.noisy_wave[k * static_cast<std::size_t>(block.points_per_bit)];

  // Where no slicer fits, the view shows the Viterbi only.
  if (!VariantRefusal(trellis.target(), {DetectorKind::kThreshold, trellis.precoder()})) {
    block.threshold_decisions.resize(data.size());
    ThresholdDetect(trellis, block.noisy_samples, block.threshold_decisions);
  }
  block.trellis = ViterbiTrellis(trellis, block.noisy_samples, Termination::kBestState);
  block.viterbi_decisions = block.trellis.decided_data();
  return block;
}

EyeWave MakeEyeWave(const Trellis& trellis, std::uint64_t seed, std::size_t bits, int points_per_bit) {
  if (points_per_bit < 1) throw InputError("an eye diagram needs at least one point per bit");
  std::vector<std::uint8_t> data(bits);
  RandomBits(seed, 0, 0, data);
  // The written block is followed by zeros, so its last m samples still ring into the picture.
  std::vector<std::uint8_t> written = WrittenBits(trellis, data);
  written.resize(bits + static_cast<std::size_t>(trellis.memory()), 0);
  std::vector<double> y(written.size());
  NoiselessSamples(trellis, written, y);

  // The waveform of the whole block at every point, with a bounded sinc sum.
  EyeWave wave;
  wave.points_per_bit = points_per_bit;
  const auto per_bit = static_cast<std::size_t>(points_per_bit);
  wave.clean.resize(bits * per_bit);
  for (std::size_t p = 0; p < wave.clean.size(); ++p) {
    if (p % per_bit == 0) {
      wave.clean[p] = y[p / per_bit];
      continue;
    }
    const double tau = static_cast<double>(p) / points_per_bit;
    const std::size_t centre = p / per_bit;
    const std::size_t first = centre > kEyeReachBits ? centre - kEyeReachBits : 0;
    const std::size_t last = std::min(y.size(), centre + kEyeReachBits + 1);
    double sum = 0.0;
    for (std::size_t j = first; j < last; ++j) {
      const double term = y[j] / (tau - static_cast<double>(j));
      sum += j % 2 == 0 ? term : -term;
    }
    wave.clean[p] = std::sin(std::numbers::pi * tau) / std::numbers::pi * sum;
  }
  wave.unit_noise.resize(wave.clean.size());
  RandomNormals(seed, 0, 0, wave.unit_noise);
  return wave;
}

EyeDiagram MakeEyeDiagram(const Trellis& trellis, double sigma, std::uint64_t seed, std::size_t bits,
                          int points_per_bit, int span_bits) {
  if (span_bits < 1 || span_bits % 2 != 0)
    throw InputError("an eye diagram spans an even number of bits, at least 2");
  if (bits < static_cast<std::size_t>(span_bits) + 1)
    throw InputError("an eye diagram needs more bits than its span");
  CheckSigma(sigma);  // MakeEyeWave checks the points per bit
  const EyeWave wave = MakeEyeWave(trellis, seed, bits, points_per_bit);

  EyeDiagram eye;
  eye.points_per_trace = span_bits * points_per_bit + 1;
  const auto per_bit = static_cast<std::size_t>(points_per_bit);
  const std::size_t half = static_cast<std::size_t>(span_bits / 2) * per_bit;
  eye.values.reserve((bits - static_cast<std::size_t>(span_bits)) *
                     static_cast<std::size_t>(eye.points_per_trace));
  for (std::size_t k = static_cast<std::size_t>(span_bits / 2);
       k + static_cast<std::size_t>(span_bits / 2) < bits; ++k) {
    const std::size_t from = k * per_bit - half;
    for (std::size_t i = from; i < from + static_cast<std::size_t>(eye.points_per_trace); ++i)
      eye.values.push_back(wave.clean[i] + sigma * wave.unit_noise[i]);
  }
  return eye;
}

std::vector<double> MagnitudeResponse(const Target& target, int points) {
  if (points < 2) throw InputError("a frequency response needs at least 2 points");
  std::vector<double> magnitude(static_cast<std::size_t>(points));
  for (int p = 0; p < points; ++p) {
    const double f = 0.5 * p / (points - 1);
    std::complex<double> sum = 0.0;
    for (std::size_t i = 0; i < target.coefficients.size(); ++i)
      sum += target.coefficients[i] * std::polar(1.0, -2.0 * std::numbers::pi * f * static_cast<double>(i));
    magnitude[static_cast<std::size_t>(p)] = std::abs(sum);
  }
  return magnitude;
}

}  // namespace vorlund::lab
