#pragma once

#include <cstdint>
#include <span>

#include "labengine/chain/chain.h"
#include "labengine/model/trellis.h"

namespace vorlund::lab {

// The ideal channel: the detector's samples are the target's noiseless samples of the written bits plus
// white Gaussian noise of sigma (model/snr.h gives it from an SNR), one normal of the seed's stream per
// sample. Its Viterbi lanes run the whole chain fused in SIMD (ChunkLanes::RunChain).
class IdealChain final : public Chain {
 public:
  // InputError for a sigma that is not positive and finite.
  IdealChain(Trellis trellis, double sigma);

  const Trellis& trellis() const override { return trellis_; }
  double noise_sigma() const override { return sigma_; }
  Refusal SlicerRefusal() const override;
  void Chunk(std::uint64_t seed, std::uint64_t chunk, std::size_t bits, ChainScratch& scratch) const override;
  ChainBlock Through(std::span<const std::uint8_t> data, std::uint64_t seed) const override;
  void RunLanes(std::uint64_t seed, std::span<const std::uint64_t> chunks, std::size_t bits,
                ChunkLanes& lanes, ChainScratch& scratch) const override;

 private:
  Trellis trellis_;
  double sigma_;
};

}  // namespace vorlund::lab
