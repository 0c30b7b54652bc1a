#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stop_token>
#include <vector>

#include "labengine/chain/chain.h"
#include "labengine/detect/detectors.h"
#include "labengine/detect/events.h"
#include "labengine/detect/theory.h"
#include "labengine/model/snr.h"
#include "labengine/model/target.h"
#include "labengine/model/trellis.h"
#include "labengine/physical/design.h"
#include "labengine/simd/chunk_lanes.h"
#include "labengine/sweep/shard.h"
#include "labengine/sweep/tally.h"

namespace vorlund::lab {

inline constexpr std::uint64_t kDefaultMinErrors = 100;
inline constexpr std::uint64_t kDefaultMinEvents = 100;  // the command line's and the window's default
inline constexpr std::uint64_t kDefaultMaxBits = 100'000'000;
inline constexpr std::uint64_t kDefaultChunkBits = 1 << 16;
inline constexpr std::uint64_t kMaxChunkBits = 1 << 22;  // bounds a thread's Viterbi survivors to 32 MiB

// What a BER sweep simulates. Each point (one SNR, one variant) runs chunks 0, 1, 2, ... of chunk_bits
// data bits (the last chunk of max_bits may be shorter). A chunk starts from the zero state, draws its
// bits and noise from the stream of (seed, chunk index) (see random.h; every point reuses the same bits
// and normals, scaled by its sigma, which its SNR gives under snr_definition), and is terminated by m tail
// bits that are not counted. A point stops
// after the first chunk at which its bit errors reach min_errors and its error events min_events, or after
// max_bits. Chunks are summed in index order, so the counts do not depend on the number of threads. The
// events are what makes a BER's interval narrow (errors come in bursts), so a point that should be known
// to a stated width stops on events; min_events = 1 stops on bit errors alone.
//
// On the physical channel (physical set) every SNR is a head SNR (model/snr.h) and each point is also at one
// user density; the point's equalizer and target are designed for its density and SNR (physical/design.h)
// and the chunk runs the PhysicalChain with the stream of (seed, chunk index). A fixed target is the same at
// every point; a generalized one (gpr M) is each point's own: PointDesign's target mapped to bits
// (physical/symbols.h).
struct PhysicalSweep {
  std::vector<double> user_densities;  // the channel runs at Dc = Du / rate
  double rate = 1.0;
  double jitter = 0.0;  // sigma_j / T
  int equalizer_taps = kDefaultEqualizerTaps;
  friend bool operator==(const PhysicalSweep&, const PhysicalSweep&) = default;
};

struct SweepParameters {
  TargetChoice target = Pr4();  // generalized on the physical channel only
  std::vector<double> snr_db;
  SnrDefinition snr_definition = SnrDefinition::kUnit;      // the physical channel's SNRs are head SNRs
  std::vector<Variant> variants = std::vector<Variant>(1);  // one default Variant; a braced list trips GCC 12
  std::uint64_t seed = 1;
  std::uint64_t min_errors = kDefaultMinErrors;
  std::uint64_t min_events = 1;
  std::uint64_t max_bits = kDefaultMaxBits;
  std::uint64_t chunk_bits = kDefaultChunkBits;
  std::optional<PhysicalSweep> physical;  // the Lorentzian channel; unset: the ideal channel
  friend bool operator==(const SweepParameters&, const SweepParameters&) = default;
};

// The points of a sweep in order: SNRs outermost, then user densities (physical channel only), then variants.
struct PlannedPoint {
  double snr_db = 0.0;
  double user_density = 0.0;  // 0 on the ideal channel
  Variant variant;
};
std::size_t PointCount(const SweepParameters& parameters);
PlannedPoint PlanOf(const SweepParameters& parameters, std::size_t index);

// The noise of a point: its SNR under the sweep's definition, or on the physical channel its head SNR at
// its density.
double PointSigma(const SweepParameters& parameters, const PlannedPoint& point);

// The design of a point on the physical channel.
DesignParameters PointDesign(const SweepParameters& parameters, const PlannedPoint& point);

// Throws InputError, before anything runs, for: a target breaking its invariants, no SNRs, an SNR NaN or
// infinite, no variants, a variant that does not fit the target, min_errors < 1, min_events < 1,
// max_bits < 1, chunk_bits outside [1, kMaxChunkBits]; on the physical channel also a density, jitter, rate
// or tap count the design refuses, no densities, a detector other than the Viterbi; a generalized target on
// the ideal channel, or with the target precoder (which needs integers).
void CheckSweepParameters(const SweepParameters& parameters);

std::uint64_t TotalChunks(const SweepParameters& parameters);  // ceil(max_bits / chunk_bits)
std::uint64_t ChunkDataBits(const SweepParameters& parameters, std::uint64_t chunk);  // counted bits of it

// What one chunk yields: a tally of one chunk.
using ChunkCounts = PointTally;

// The sweep's stop rule for a point of a shard whose range holds range_chunks chunks.
StopRule SweepStopRule(const SweepParameters& parameters, std::uint64_t range_chunks);

// Per-thread storage reused from chunk to chunk.
struct ChunkScratch {
  ChainScratch chain;
  std::optional<ChunkLanes> lanes;  // the Viterbi's chunks, one per SIMD lane
};

// The chain of a point: the ideal channel at the point's sigma, or the physical one designed for its density
// and SNR, each through the point's precoder. Parameters are assumed checked.
std::unique_ptr<const Chain> PointChain(const SweepParameters& parameters, const PlannedPoint& point);

// The kernel: one chunk of one point through its chain and detector, a pure function of its arguments.
ChunkCounts RunChunk(const SweepParameters& parameters, const Chain& chain, DetectorKind detector,
                     std::uint64_t chunk, ChunkScratch& scratch);

// Chunks a worker takes at a time: one per SIMD lane of ChunkLanes (1 where the machine has no SIMD).
std::size_t ChunkBatchSize();

// Chunks first_chunk .. first_chunk + out.size() - 1 into out, each exactly what RunChunk gives for it: the
// Viterbi's chunks of equal length side by side in the SIMD lanes (only the last chunk of max_bits may be
// shorter), other detectors chunk by chunk.
void RunChunkBatch(const SweepParameters& parameters, const Chain& chain, DetectorKind detector,
                   std::uint64_t first_chunk, std::span<ChunkCounts> out, ChunkScratch& scratch);

// A point's tally and what it was: its SNR, density, variant and the target its detector ran on.
struct PointResult : PointTally {
  double snr_db = 0.0;
  double sigma = 0.0;         // PointSigma
  double user_density = 0.0;  // physical channel only
  Variant variant;
  Target target;  // what its Viterbi ran on: the sweep's, or the point's own design
  PointEnd end = PointEnd::kBitLimit;

  bool partial() const { return end == PointEnd::kCancelled; }
  double ber() const;               // bit_errors / bits, 0 when no bits
  double errors_per_event() const;  // bit_errors / events, 0 when no events
  // 95 %, EventClopperPearson (kEventIntervalMethod); [0, 1] when no bits.
  Interval confidence() const;
};

struct SweepResult {
  SweepParameters parameters;
  std::vector<Shard> shards;        // the shards summed here: one for a plain run; after a merge, fewer than
                                    // shards.front().count when some are missing
  std::vector<PointResult> points;  // point i: PlanOf(parameters, i)
  bool partial = false;             // cancelled: some points are missing or cut short
};

// A point as the time-left estimate (results/time_left.h) reads it.
struct PointProgress {
  std::uint64_t chunks = 0;  // summed
  std::uint64_t bit_errors = 0;
  std::uint64_t events = 0;
  double busy_seconds = 0.0;  // the workers' time on its summed chunks
  bool done = false;
};

struct SweepProgress {
  std::uint64_t chunks_done = 0;
  std::uint64_t chunks_total = 0;  // upper bound: points stopping at their error target need fewer
  std::size_t points_done = 0;
  std::size_t points_total = 0;
  StopRule stop;                      // when each point is done
  std::size_t snr_stride = 1;         // points i and i + snr_stride differ only in their SNR, the next one up
  std::vector<PointProgress> points;  // in the plan's order
};

inline constexpr int kMaxThreads = 256;

// Callbacks run on the thread that called RunSweep, between chunks: progress at most every 100 ms and
// after each point, then the point itself. Points run side by side; each is reported, in the plan's order,
// once it and every point before it are done.
struct SweepControl {
  std::function<void(const SweepProgress&)> on_progress;
  std::function<void(const PointResult&)> on_point;  // each point as it finishes
  std::stop_token stop;                              // checked between chunks; a stopped sweep is partial
  int threads = 0;                                   // 0: one per hardware thread; at most kMaxThreads
};

// Runs every point of the shard's chunk range on one pool of workers. A stopped sweep is partial and holds
// the plan's points up to the last one that counted anything, those not done marked cancelled. In a sharded
// run each shard applies min_errors to its own chunks; shards that ran every chunk of their range merge into
// exactly the counts of the unsharded run. Throws InputError (CheckSweepParameters, CheckShard, a thread
// count outside [0, kMaxThreads]) before anything runs.
SweepResult RunSweep(const SweepParameters& parameters, const Shard& shard = {},
                     const SweepControl& control = {});

}  // namespace vorlund::lab
