/*
 * Carries data bits through precoder, physical channel and equalizer to samples on the detector
 * trellis's scale, and on to Viterbi decisions. The constructor fixes the design and the trellis;
 * after that Chunk makes the samples of a random block, Run adds detection to it, and Through
 * takes given data and returns noisy and clean samples side by side. The const methods write only
 * to the scratch or block, so calls running at once each need their own scratch.
 */
#include "labengine/physical/chain.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <string>
#include <utility>

#include "labengine/errors.h"
#include "labengine/model/channel.h"
#include "labengine/physical/channel_kernels.h"
#include "labengine/physical/symbols.h"
#include "labengine/random/random.h"

namespace vorlund::lab {

namespace {

// The design's target on bits, checked against the variant before the trellis is built on it.
Trellis DetectorTrellis(const Design& design, const std::string& name, const Variant& variant) {
  if (variant.detector != DetectorKind::kViterbi)
    throw InputError("the physical channel is detected by the Viterbi only");
  Target target = BitTarget(design.target, name);
  CheckVariant(target, variant);
  return {std::move(target), variant.precoder};
}

}  // namespace

// Members are initialised in their declaration order: the trellis and target_sum_ read design_, so
// it must stay declared before them.
PhysicalChain::PhysicalChain(const DesignParameters& parameters, const Variant& variant)
    : channel_(parameters.channel),
      design_(DesignEqualizer(parameters)),
      variant_(variant),
      detector_trellis_(DetectorTrellis(design_, parameters.target.name, variant)),
      target_sum_(std::accumulate(design_.target.begin(), design_.target.end(), 0.0)) {}

double PhysicalChain::noise_sigma() const {
  return std::sqrt(design_.noise_mse + design_.jitter_mse) / 2.0;
}

Refusal PhysicalChain::SlicerRefusal() const {
  return "no slicer is defined for equalized samples";
}

void PhysicalChain::Chunk(std::uint64_t seed, std::uint64_t chunk, std::size_t bits,
                          ChainScratch& scratch) const {
  const auto memory = static_cast<std::size_t>(detector_trellis_.memory());
  const std::size_t length = bits + memory;
  const auto delay = static_cast<std::size_t>(design_.delay);

  scratch.data.resize(length);
  // Cleared in full because the scratch is reused. The memory zeros after the data bring the
  // trellis back to state 0, and the delay zeros after those let the equalizer's late output cover
  // the last samples. With 100 bits, memory 2 and delay 10, 112 bits are written and 102 samples
  // detected.
  scratch.written.assign(length + delay, 0);
  RandomBits(seed, chunk, 0, std::span(scratch.data).first(bits));
  Precode(detector_trellis_, std::span<const std::uint8_t>(scratch.data).first(bits),
          std::span(scratch.written).first(bits));
  // Fills the tail of data with the bits that belong to the zeros written there, which depend on
  // the precoder.
  Unprecode(detector_trellis_, std::span<const std::uint8_t>(scratch.written).first(length), scratch.data);

  scratch.received.resize(length + delay);
  channel_.Readback(scratch.written, seed, chunk, scratch.received);

  // Detector sample k is the equalizer's output at k + d.
  scratch.detected.resize(length);
  Equalize(design_.equalizer, scratch.received, delay, scratch.detected);
  // Symbols are 2c - 1, so a response on symbols is twice the one on bits less the target's sum.
  // For coefficients 1, 0.5 and bits 1, 0: 2 * 1 - 1.5 = 0.5.
  for (double& sample : scratch.detected) sample = BitSample(sample, target_sum_);
}

ChainBlock PhysicalChain::Through(std::span<const std::uint8_t> data, std::uint64_t seed) const {
  const std::size_t length = data.size() + static_cast<std::size_t>(detector_trellis_.memory());
  const auto delay = static_cast<std::size_t>(design_.delay);
  ChainBlock block;
  block.written.assign(length + delay, 0);
  Precode(detector_trellis_, data, std::span(block.written).first(data.size()));
  const PhysicalParameters& p = channel_.parameters();
  // An infinite head SNR gives sigma 0, so this channel adds neither noise nor jitter at the same
  // density.
  const PhysicalChannel quiet(
      {.density = p.density, .jitter = 0.0, .head_snr_db = std::numeric_limits<double>::infinity()});
  std::vector<double> received(length + delay);
  for (auto [through, out] : {std::pair{&channel_, &block.noisy}, std::pair{&quiet, &block.clean}}) {
    through->Readback(block.written, seed, 0, received);
    out->resize(length);
    Equalize(design_.equalizer, received, delay, *out);
    for (double& sample : *out) sample = BitSample(sample, target_sum_);
  }
  // The delay zeros served only the equalizer; the block keeps one written bit per sample.
  block.written.resize(length);
  const double sigma = noise_sigma();
  block.unit_noise.resize(length);
  for (std::size_t k = 0; k < length; ++k)
    block.unit_noise[k] = sigma > 0.0 ? (block.noisy[k] - block.clean[k]) / sigma : 0.0;
  return block;
}

void PhysicalChain::Run(std::uint64_t seed, std::uint64_t chunk, std::size_t bits,
                        ChainScratch& scratch) const {
  Chunk(seed, chunk, bits, scratch);
  scratch.decided.resize(scratch.detected.size());
  // The zero-state ending relies on the zeros Chunk writes after the data.
  Detect(detector_trellis_, variant_.detector, scratch.detected, Termination::kZeroState, scratch.viterbi,
         scratch.decided);
}

}  // namespace vorlund::lab
