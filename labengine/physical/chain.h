#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "labengine/detect/detectors.h"
#include "labengine/physical/design.h"

namespace vorlund::lab {

// Reused from chunk to chunk, so a sweep allocates once per thread.
struct PhysicalScratch {
  std::vector<std::uint8_t> data;     // the chunk's data bits, then its tail's
  std::vector<std::uint8_t> written;  // with zeros past the tail for the equalizer's delay
  std::vector<double> received;
  std::vector<double> detected;  // the detector's samples
  std::vector<std::uint8_t> decided;
  ViterbiScratch viterbi;
};

// The whole physical read channel for one point of a sweep, designed once and then run on chunk after
// chunk: data bits (stream of (seed, chunk) as in the ideal channel) through the variant's precoder, the
// Lorentzian channel with its jitter and noise, the MMSE equalizer, and the Viterbi on the designed target.
// The Viterbi's branch metric is the squared distance, the maximum-likelihood one for white noise; the
// equalized noise is coloured, so it is not the best detector here, only the usual one.
class PhysicalChain {
 public:
  // Designs the equalizer and target (DesignEqualizer) and checks the variant against the designed target
  // (InputError); the detector must be the Viterbi.
  PhysicalChain(const DesignParameters& parameters, const Variant& variant);

  const Design& design() const { return design_; }
  const Target& detector_target() const { return detector_target_; }
  const Trellis& detector_trellis() const { return detector_trellis_; }
  const PhysicalChannel& channel() const { return channel_; }
  const Variant& variant() const { return variant_; }

  // Chunk `chunk` with `bits` counted data bits, then the target's memory in tail bits that bring the
  // written bits to zero. Leaves the true data bits in scratch.data and the decided ones in scratch.decided
  // (both bits + memory long; the first `bits` count).
  void Run(std::uint64_t seed, std::uint64_t chunk, std::size_t bits, PhysicalScratch& scratch) const;

  // The detector's samples of a chunk (the chain without its Viterbi), for the lane detector.
  void Samples(std::uint64_t seed, std::uint64_t chunk, std::size_t bits, PhysicalScratch& scratch) const;

  // The chain for given data bits, followed by the target's memory in zero written bits: the written bits
  // (data.size() + memory), the detector's samples with the noise and jitter of (seed, 0), and the same
  // written bits' samples without noise or jitter, which keep what the equalizer leaves of the
  // interference.
  struct Block {
    std::vector<std::uint8_t> written;
    std::vector<double> noisy;
    std::vector<double> clean;
  };
  Block Through(std::span<const std::uint8_t> data, std::uint64_t seed) const;

 private:
  PhysicalChannel channel_;
  Design design_;
  Variant variant_;
  Target detector_target_;
  Trellis detector_trellis_;
  double target_sum_ = 0.0;
};

}  // namespace vorlund::lab
