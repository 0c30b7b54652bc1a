#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "labengine/model/target.h"

namespace vorlund::lab {

struct LanePlan;

// The sweep's work on many chunks at once: each SIMD lane of doubles carries one chunk through bits,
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

  ChunkLanes(const Target& target, bool precoder);

  // Chunks chunks[j] (chunks.size() <= Lanes()) of the stream of `seed`, each with data_bits counted bits.
  // Throws InputError for an empty or over-long list, data_bits of 0, or a precoder on an even h0.
  void RunChain(std::uint64_t seed, std::span<const std::uint64_t> chunks, std::size_t data_bits,
                double sigma);

  // The detector alone on given samples: received[j] (equal lengths) ends in the zero state; the decided
  // data bits of all its samples come back in the same packed form (no truth; errors count decided ones).
  void Detect(std::span<const std::span<const double>> received);

  const Target& target() const { return target_; }
  bool precoder() const { return precoder_; }
  std::size_t lanes_used() const { return lanes_used_; }
  std::uint64_t BitErrors(std::size_t lane) const { return errors_[lane]; }
  bool DecidedBit(std::size_t lane, std::size_t k) const { return WordBit(decided_, lane, k); }
  bool TrueBit(std::size_t lane, std::size_t k) const { return WordBit(truth_, lane, k); }
  // Bits 0 .. out.size() - 1 of a lane, one 0/1 per byte.
  void DecidedBits(std::size_t lane, std::span<std::uint8_t> out) const { Unpack(decided_, lane, out); }
  void TrueBits(std::size_t lane, std::span<std::uint8_t> out) const { Unpack(truth_, lane, out); }

 private:
  bool WordBit(const std::vector<std::uint64_t>& words, std::size_t lane, std::size_t k) const {
    return (words[(k / 64) * lanes_ + lane] >> (k % 64)) & 1u;
  }
  void Unpack(const std::vector<std::uint64_t>& words, std::size_t lane, std::span<std::uint8_t> out) const;
  // Sizes the buffers for `steps` trellis steps and describes the target, the buffers and the counts to
  // the per-instruction-set code.
  LanePlan Prepare(std::size_t data_bits, std::size_t steps);

  Target target_;
  bool precoder_;
  std::size_t lanes_;
  std::size_t lanes_used_ = 0;
  std::vector<double> levels_;               // the distinct noiseless samples of the trellis branches
  std::vector<std::uint8_t> branch_level_;   // [2 * s + b]: level of the branch into s from predecessor b
  std::vector<std::uint32_t> stream_state_;  // per lane: bit stream state, then noise stream state
  std::vector<std::uint32_t> words_;         // per lane: the data bits' 32-bit words
  std::vector<float> normals_;               // per lane: one segment of normals
  std::vector<double> samples_;              // Detect's samples, [k * lanes + j]
  std::vector<std::uint64_t> survivors_;     // byte s of step k: bit j says lane j chose predecessor 1
  std::vector<std::uint64_t> decided_;
  std::vector<std::uint64_t> truth_;
  std::vector<std::uint64_t> errors_;
};

}  // namespace vorlund::lab
