#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "labengine/chain/chain.h"
#include "labengine/detect/detectors.h"
#include "labengine/physical/design.h"

namespace vorlund::lab {

// The whole physical read channel for one point of a sweep, designed once and then run on chunk after
// chunk: data bits (stream of (seed, chunk) as in the ideal channel) through the variant's precoder, the
// Lorentzian channel with its jitter and noise, the MMSE equalizer, and the Viterbi on the designed target.
// The Viterbi's branch metric is the squared distance, the maximum-likelihood one for white noise; the
// equalized noise is coloured, so it is not the best detector here, only the usual one.
class PhysicalChain final : public Chain {
 public:
  // Designs the equalizer and target (DesignEqualizer) and checks the variant against the designed target
  // (InputError); the detector must be the Viterbi.
  PhysicalChain(const DesignParameters& parameters, const Variant& variant);

  const Design& design() const { return design_; }
  const PhysicalChannel& channel() const { return channel_; }
  const Variant& variant() const { return variant_; }

  const Trellis& trellis() const override { return detector_trellis_; }
  // sqrt(noise MSE + jitter MSE) / 2 of the design: the trellis's scale is half the equalizer's output
  // (BitSample).
  double noise_sigma() const override;
  Refusal SlicerRefusal() const override;
  void Chunk(std::uint64_t seed, std::uint64_t chunk, std::size_t bits, ChainScratch& scratch) const override;
  // The noisy samples carry the channel's jitter and noise, the clean ones neither; unit_noise is what both
  // add over noise_sigma() (all zero where that is).
  ChainBlock Through(std::span<const std::uint8_t> data, std::uint64_t seed) const override;

  // Chunk `chunk` with `bits` counted data bits through the chain and its scalar Viterbi: the true data bits
  // in scratch.data and the decided ones in scratch.decided (both bits + memory long; the first `bits`
  // count).
  void Run(std::uint64_t seed, std::uint64_t chunk, std::size_t bits, ChainScratch& scratch) const;

 private:
  PhysicalChannel channel_;
  Design design_;
  Variant variant_;
  Trellis detector_trellis_;
  double target_sum_ = 0.0;
};

}  // namespace vorlund::lab
