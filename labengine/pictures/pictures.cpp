#include "labengine/pictures/pictures.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <string>
#include <utility>

#include "labengine/errors.h"
#include "labengine/model/noise.h"
#include "labengine/physical/chain.h"
#include "labengine/physical/channel_kernels.h"
#include "labengine/random/random.h"

namespace vorlund::lab {

namespace {

// Samples further than this from a waveform point are left out of the eye diagram's sinc sum.
constexpr std::size_t kEyeReachBits = 128;

// Band-limits two sample sequences of one length at once. At tau = c + phi, sin(pi tau) = (-1)^c sin(pi phi)
// and (-1)^j = (-1)^c (-1)^(j - c), so a point is sin(pi phi) / pi times sum_d s_{c+d} (-1)^d / (phi - d):
// for each phase one FIR over the samples, in the equalizer's SIMD code, without a division or a sine per
// point. `second` may be empty.
void BandLimit(std::span<const double> first, std::span<const double> second, int points_per_bit,
               std::size_t reach_bits, std::vector<double>& first_wave, std::vector<double>& second_wave) {
  if (points_per_bit < 1) throw InputError("a waveform needs at least one point per bit");
  const auto per_bit = static_cast<std::size_t>(points_per_bit);
  const std::size_t samples = first.size();
  const std::size_t reach = std::min(reach_bits, samples);
  first_wave.assign(samples * per_bit, 0.0);
  second_wave.assign(second.empty() ? 0 : first_wave.size(), 0.0);
  // Tap i weighs sample c + reach - i; zeros past the end stand for the samples that are not there.
  std::vector<double> taps(2 * reach + 1);
  std::vector<double> padded(samples + reach, 0.0);
  std::vector<double> sums(samples);
  for (auto [in, wave] : {std::pair{first, &first_wave}, std::pair{second, &second_wave}}) {
    if (in.empty()) continue;
    std::copy(in.begin(), in.end(), padded.begin());
    for (std::size_t centre = 0; centre < samples; ++centre) (*wave)[centre * per_bit] = in[centre];
    for (std::size_t phase = 1; phase < per_bit; ++phase) {
      const double phi = static_cast<double>(phase) / points_per_bit;
      for (std::size_t i = 0; i < taps.size(); ++i) {
        const double d = static_cast<double>(reach) - static_cast<double>(i);
        taps[i] = (i % 2 == 0 ? 1.0 : -1.0) * (reach % 2 == 0 ? 1.0 : -1.0) / (phi - d);
      }
      Equalize(taps, padded, reach, sums);
      const double scale = std::sin(std::numbers::pi * phi) / std::numbers::pi;
      for (std::size_t centre = 0; centre < samples; ++centre)
        (*wave)[centre * per_bit + phase] = scale * sums[centre];
    }
  }
}

}  // namespace

std::vector<double> BandLimitedWave(std::span<const double> samples, int points_per_bit,
                                    std::size_t reach_bits) {
  std::vector<double> wave;
  std::vector<double> none;
  BandLimit(samples, {}, points_per_bit, reach_bits, wave, none);
  return wave;
}

ReadbackBlock MakeReadback(const Chain& chain, std::span<const std::uint8_t> data, std::uint64_t seed) {
  if (data.size() > static_cast<std::size_t>(kMaxTrellisBits))
    throw InputError("a readback block holds at most " + std::to_string(kMaxTrellisBits) + " bits, not " +
                     std::to_string(data.size()));
  // The written block followed by m zeros: its last samples still ring into the picture.
  const ChainBlock through = chain.Through(data, seed);
  ReadbackBlock block;
  block.sigma = chain.noise_sigma();
  block.data.assign(data.begin(), data.end());
  block.written.assign(through.written.begin(),
                       through.written.begin() + static_cast<std::ptrdiff_t>(data.size()));
  // A block is short enough for the whole sinc sum.
  BandLimit(through.clean, through.noisy, block.points_per_bit, through.clean.size(), block.clean_wave,
            block.noisy_wave);
  const auto first = [&data](const std::vector<double>& samples) {
    return std::vector<double>(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(data.size()));
  };
  block.clean_samples = first(through.clean);
  block.noisy_samples = first(through.noisy);

  // Where no slicer fits, the view shows the Viterbi only.
  const Trellis& trellis = chain.trellis();
  if (!chain.SlicerRefusal()) {
    block.threshold_decisions.resize(data.size());
    ThresholdDetect(trellis, block.noisy_samples, block.threshold_decisions);
  }
  block.trellis = ViterbiTrellis(trellis, block.noisy_samples, Termination::kBestState);
  block.viterbi_decisions = block.trellis.decided_data();
  return block;
}

EyeWave MakeEyeWave(const Chain& chain, std::uint64_t seed, std::size_t bits, int points_per_bit) {
  if (points_per_bit < 1) throw InputError("an eye diagram needs at least one point per bit");
  std::vector<std::uint8_t> data(bits);
  RandomBits(seed, 0, 0, data);
  // The written block is followed by zeros, so its last m samples still ring into the picture.
  const ChainBlock through = chain.Through(data, seed);
  EyeWave wave;
  wave.points_per_bit = points_per_bit;
  const std::size_t points = bits * static_cast<std::size_t>(points_per_bit);
  BandLimit(through.clean, through.unit_noise, points_per_bit, kEyeReachBits, wave.clean, wave.unit_noise);
  wave.clean.resize(points);
  wave.unit_noise.resize(points);
  return wave;
}

EyeDiagram MakeEyeDiagram(const Chain& chain, std::uint64_t seed, std::size_t bits, int points_per_bit,
                          int span_bits) {
  if (span_bits < 1 || span_bits % 2 != 0)
    throw InputError("an eye diagram spans an even number of bits, at least 2");
  if (bits < static_cast<std::size_t>(span_bits) + 1)
    throw InputError("an eye diagram needs more bits than its span");
  const double sigma = chain.noise_sigma();
  const EyeWave wave = MakeEyeWave(chain, seed, bits, points_per_bit);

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
