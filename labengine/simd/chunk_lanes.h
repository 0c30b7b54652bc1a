#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "labengine/model/trellis.h"
#include "labengine/simd/lane_plan.h"

namespace vorlund::lab {

// The sweep's Viterbi on many chunks at once: each SIMD lane of doubles carries one chunk through bits,
// precoder, target, noise, Viterbi (add-compare-select across the lanes) and error counting. Per lane it does
// exactly the arithmetic of the scalar chain (RandomBits, Precode, NoiselessSamples, AddNoise, ViterbiDetect
// with the zero-state termination), so its decisions and counts are those of RunChunk for the same chunk.
//
// A chunk of data_bits counted bits is followed by m tail bits that write zeros. Decided and true data bits
// come back packed: bit k of lane j is bit k % 64 of word (k / 64) * Lanes() + j.
class ChunkLanes {
 public:
  // Chunks per call with the instruction set chosen at run time (1 when no SIMD is available).
  static std::size_t Lanes();

  // InputError for a trellis without memory.
  explicit ChunkLanes(Trellis trellis);

  // Chunks chunks[j] (chunks.size() <= Lanes()) of the stream of `seed`, each with data_bits counted bits.
  // Throws InputError for an empty or over-long list or data_bits of 0.
  void RunChain(std::uint64_t seed, std::span<const std::uint64_t> chunks, std::size_t data_bits,
                double sigma);

  // The detector alone on samples another chain made (the physical channel's): received[j] (equal lengths,
  // at most Lanes() of them) ends in the zero state; the decided data bits of all its samples come back in
  // the same packed form. With truth (one block of data bits per received block, as long) the true bits are
  // packed beside them and BitErrors counts the lane's errors over all its samples; without, it counts
  // decided ones. InputError for an empty, over-long or ragged list.
  void Detect(std::span<const std::span<const double>> received,
              std::span<const std::span<const std::uint8_t>> truth = {});

  const Trellis& trellis() const { return trellis_; }
  std::uint64_t BitErrors(std::size_t lane) const { return errors_[lane]; }
  bool DecidedBit(std::size_t lane, std::size_t k) const { return WordBit(decided_, lane, k); }
  bool TrueBit(std::size_t lane, std::size_t k) const { return WordBit(truth_, lane, k); }
  // Bits 0 .. out.size() - 1 of a lane, one 0/1 per byte.
  void DecidedBits(std::size_t lane, std::span<std::uint8_t> out) const { Unpack(decided_, lane, out); }
  void TrueBits(std::size_t lane, std::span<std::uint8_t> out) const { Unpack(truth_, lane, out); }
  // The packed words of all lanes, in the layout above.
  std::span<const std::uint64_t> DecidedWords() const { return decided_; }
  std::span<const std::uint64_t> TrueWords() const { return truth_; }

 private:
  bool WordBit(const std::vector<std::uint64_t>& words, std::size_t lane, std::size_t k) const {
    return (words[(k / 64) * lanes_ + lane] >> (k % 64)) & 1u;
  }
  void Unpack(const std::vector<std::uint64_t>& words, std::size_t lane, std::span<std::uint8_t> out) const;
  // Sizes the buffers for `steps` trellis steps; the plan of the trellis and the buffers.
  LanePlan Prepare(std::size_t steps);

  Trellis trellis_;
  std::size_t lanes_;
  std::vector<std::uint32_t> stream_state_;  // per lane: bit stream state, then noise stream state
  std::vector<std::uint32_t> words_;         // per lane: the data bits' 32-bit words
  std::vector<float> normals_;               // per lane: one segment of normals
  std::vector<double> samples_;              // Detect's samples, [k * lanes + j]
  std::vector<std::uint64_t> survivors_;     // byte s of step k: bit j says lane j chose incoming branch 1
  std::vector<std::uint64_t> decided_;
  std::vector<std::uint64_t> truth_;
  std::vector<std::uint64_t> errors_;
};

}  // namespace vorlund::lab
