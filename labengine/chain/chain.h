#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "labengine/detect/detectors.h"
#include "labengine/errors.h"
#include "labengine/model/trellis.h"

namespace vorlund::lab {

class ChunkLanes;

// Reused from chunk to chunk, so a sweep allocates once per thread.
struct ChainScratch {
  std::vector<std::uint8_t> data;     // the chunk's data bits, then its tail's
  std::vector<std::uint8_t> written;  // the chain's own: written bits, with what else it needs past them
  std::vector<double> received;       // the chain's own: samples before the detector's
  std::vector<double> detected;       // the detector's samples, as long as data
  std::vector<std::uint8_t> decided;
  ViterbiScratch viterbi;
  std::vector<std::vector<double>> lane_samples;  // one block per lane for ChunkLanes
  std::vector<std::vector<std::uint8_t>> lane_data;
};

// A block of given data bits through a chain, followed by the trellis's memory in tail bits that write
// zeros (all n + m long): the written bits, the detector's samples without noise (what the chain leaves of
// the interference stays in them), with the noise of chunk 0 of the seed's stream, and what the noise adds
// over noise_sigma(), so that a picture can redraw the noise at another scale.
struct ChainBlock {
  std::vector<std::uint8_t> written;
  std::vector<double> clean;
  std::vector<double> noisy;
  std::vector<double> unit_noise;
};

// One read channel from data bits to the detector's samples: the ideal channel (the target's samples plus
// white noise) or the physical one (the head, its jitter and noise, the equalizer). Sweeps, pictures and
// detectors take a Chain and never ask which one it is. Every chunk is a pure function of (seed, chunk):
// data bits from the seed's stream, written through the trellis's precoder, then m tail bits that bring the
// written bits back to zero. A chain is built valid and runs unchecked.
class Chain {
 public:
  virtual ~Chain() = default;

  // The detector's trellis: its target (on 0/1 bits) and the precoder the data went through.
  virtual const Trellis& trellis() const = 0;
  // The spread the noise gives a detector sample, in the trellis's scale: the ideal channel's sigma, the
  // physical one's noise and jitter after the equalizer (what is left of the interference not counted).
  virtual double noise_sigma() const = 0;
  // Nothing when the threshold detector can slice this chain's samples, else why not.
  virtual Refusal SlicerRefusal() const = 0;

  // Chunk `chunk` of `bits` counted data bits: scratch.data (bits + m, the tail's data bits last) and
  // scratch.detected (the detector's noisy samples, as long).
  virtual void Chunk(std::uint64_t seed, std::uint64_t chunk, std::size_t bits,
                     ChainScratch& scratch) const = 0;

  // Given data bits, with the noise of chunk 0 of `seed`'s stream.
  virtual ChainBlock Through(std::span<const std::uint8_t> data, std::uint64_t seed) const = 0;

  // Chunks chunks[j] side by side through the Viterbi in the lanes (built on this chain's trellis), each of
  // `bits` counted bits: afterwards the lanes hold each chunk's true and decided data bits and BitErrors.
  // By default each chunk's samples come from Chunk.
  virtual void RunLanes(std::uint64_t seed, std::span<const std::uint64_t> chunks, std::size_t bits,
                        ChunkLanes& lanes, ChainScratch& scratch) const;
};

}  // namespace vorlund::lab
