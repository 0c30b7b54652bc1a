/*
 * Simulates the ideal channel: data bits are precoded, turned into the target's samples and given
 * white noise. Chunk draws its own data while Through takes the caller's, and both append zero
 * written bits as the tail.
 */
#include "labengine/chain/ideal_chain.h"

#include <cmath>
#include <utility>
#include <vector>

#include "labengine/model/channel.h"
#include "labengine/model/noise.h"
#include "labengine/random/random.h"
#include "labengine/simd/chunk_lanes.h"

namespace vorlund::lab {

IdealChain::IdealChain(Trellis trellis, double sigma) : trellis_(std::move(trellis)), sigma_(sigma) {
  // Written as a negated comparison so that NaN is refused too.
  if (!(sigma > 0.0) || std::isinf(sigma)) throw InputError("a noise sigma must be positive and finite");
}

Refusal IdealChain::SlicerRefusal() const {
  return VariantRefusal(trellis_.target(), {DetectorKind::kThreshold, trellis_.precoder()});
}

void IdealChain::Chunk(std::uint64_t seed, std::uint64_t chunk, std::size_t bits,
                       ChainScratch& scratch) const {
  const std::size_t length = bits + static_cast<std::size_t>(trellis_.memory());
  scratch.data.resize(length);
  // Zeroing the whole length also sets the tail, since Precode fills only the first `bits`
  // entries.
  scratch.written.assign(length, 0);
  RandomBits(seed, chunk, 0, std::span(scratch.data).first(bits));
  Precode(trellis_, std::span<const std::uint8_t>(scratch.data).first(bits),
          std::span(scratch.written).first(bits));
  // Needs the finished written bits, so it comes after Precode.
  Unprecode(trellis_, scratch.written, scratch.data);  // the tail's data bits are whatever keeps c at zero

  scratch.detected.resize(length);
  NoiselessSamples(trellis_, scratch.written, scratch.detected);
  AddNoise(scratch.detected, sigma_, seed, chunk, 0, scratch.detected);
}

ChainBlock IdealChain::Through(std::span<const std::uint8_t> data, std::uint64_t seed) const {
  ChainBlock block;
  block.written = WrittenBits(trellis_, data);
  block.written.resize(data.size() + static_cast<std::size_t>(trellis_.memory()), 0);
  block.clean.resize(block.written.size());
  NoiselessSamples(trellis_, block.written, block.clean);
  block.noisy.resize(block.clean.size());
  AddNoise(block.clean, sigma_, seed, 0, 0, block.noisy);
  block.unit_noise.resize(block.clean.size());
  // Same seed, chunk 0 and stream position as the noise above, so these are the normals behind
  // `noisy`, before scaling by sigma.
  RandomNormals(seed, 0, 0, block.unit_noise);
  return block;
}

void IdealChain::RunLanes(std::uint64_t seed, std::span<const std::uint64_t> chunks, std::size_t bits,
                          ChunkLanes& lanes, ChainScratch& /*scratch*/) const {
  // The lanes get sigma and the chunk numbers instead of samples, so scratch is not needed.
  lanes.RunChain(seed, chunks, bits, sigma_);
}

}  // namespace vorlund::lab
