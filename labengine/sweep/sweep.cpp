/*
 * Simulates a grid of points in chunks and sums the error counts of each point until a stop rule
 * ends it. The calling thread checks the parameters, lays out the points and starts a pool whose
 * workers run batches of chunks, which may finish in any order. It then takes the chunks back in
 * index order and consults the stop rule after each one it adds, which keeps the totals
 * independent of the thread count. Workers and caller meet in the pool's bookkeeping, behind one
 * mutex.
 */
#include "labengine/sweep/sweep.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <iterator>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "labengine/chain/ideal_chain.h"
#include "labengine/errors.h"
#include "labengine/model/channel.h"
#include "labengine/model/noise.h"
#include "labengine/model/precoder.h"
#include "labengine/model/snr.h"
#include "labengine/physical/chain.h"
#include "labengine/random/random.h"

namespace vorlund::lab {

namespace {

// Bit errors, events and examples of a chunk's decided data bits against the truth, given as bytes or as
// a lane of ChunkLanes (counted without unpacking).
template <class Bits>
ChunkCounts CountChunk(const SweepParameters& parameters, int memory, std::uint64_t chunk, std::size_t bits,
                       const Bits& truth, const Bits& decided) {
  ChunkCounts counts;
  counts.bits = bits;
  counts.chunks = 1;
  // The product is the position of the chunk's first data bit within the whole point, the same
  // offset ChunkDataBits works from, so it does not depend on the shard or the batch.
  const ErrorTally tally = CountErrorEvents(truth, decided, memory, chunk * parameters.chunk_bits,
                                            counts.histogram, counts.examples, kKeptExampleEvents);
  counts.bit_errors = tally.bit_errors;
  counts.event_error_squares = tally.event_error_squares;
  return counts;
}

ChunkCounts CountChunk(const SweepParameters& parameters, int memory, std::uint64_t chunk,
                       std::span<const std::uint8_t> truth, std::span<const std::uint8_t> decided) {
  // The extra size argument selects the template above; without it this overload would call
  // itself.
  return CountChunk(parameters, memory, chunk, truth.size(), truth, decided);
}

// Words of the lanes are interleaved: a lane's first word is at index `lane` and its next one
// Lanes() further on, hence the offset and the stride in both views.
ChunkCounts CountLane(const SweepParameters& parameters, int memory, std::uint64_t chunk,
                      const ChunkLanes& lanes, std::size_t lane, std::size_t bits) {
  return CountChunk(parameters, memory, chunk, bits,
                    PackedBits{lanes.TrueWords().subspan(lane), lanes.Lanes(), bits},
                    PackedBits{lanes.DecidedWords().subspan(lane), lanes.Lanes(), bits});
}

// A chunk's counts and the worker time it took, its share of its batch's.
struct ReadyChunk {
  ChunkCounts counts;
  double seconds = 0.0;
};

// One pool of workers for the whole sweep. Workers take work items (a point, a batch of its chunks) from
// the earliest point of the plan that has room in its look-ahead; the calling thread sums each point's
// chunks in index order, so where a point stops and what it counts are those of a single thread. A point
// starts with a look-ahead of one batch, which doubles while the point keeps going: points that stop after
// a few chunks waste little, and points run side by side. Memory stays bounded by the look-aheads.
class SweepPool {
 public:
  // The parameters are kept by reference, so they must outlive the pool. A look-ahead can grow to
  // two batches per thread: with batches of 8 and 4 threads, 64 chunks.
  SweepPool(const SweepParameters& parameters, ChunkRange range, int threads)
      : parameters_(parameters),
        range_(range),
        batch_(ChunkBatchSize()),
        most_window_(2 * batch_ * static_cast<std::uint64_t>(threads)),
        points_(PointCount(parameters)) {
    for (std::size_t i = 0; i < points_.size(); ++i) {
      const PlannedPoint plan = PlanOf(parameters, i);
      points_[i].detector = plan.variant.detector;
      points_[i].chain = PointChain(parameters, plan);
      points_[i].next = points_[i].wanted = range.first;
      points_[i].window = 1;  // most low-SNR points need one chunk
      // With an empty range the point is born done, so no worker takes it and TakeReady never
      // waits for it.
      points_[i].done = range.first == range.last;
    }
    // The threads start last because the loop above fills the points without the lock, and a
    // worker may read them at once.
    for (int t = 0; t < threads; ++t) workers_.emplace_back([this] { Work(); });
  }

  // Also covers an exception thrown by a caller's callback: without the abandon flag, workers
  // waiting for room would never wake and the join would hang.
  ~SweepPool() { Abandon(); }
  SweepPool(const SweepPool&) = delete;
  SweepPool& operator=(const SweepPool&) = delete;

  // The chunks that follow each unfinished point's last one summed, as far as they are ready, waiting for
  // at least one; ready[i] holds point i's, in index order. False when `stop` is requested first.
  bool TakeReady(std::vector<std::vector<ReadyChunk>>& ready, const std::stop_token& stop) {
    // The caller must still have an unfinished point, or nothing would end the wait but a stop or
    // a failure. Chunks that finished ahead of a missing one do not count as ready.
    std::unique_lock lock(mutex_);
    const auto any_ready = [&] {
      return failure_ || std::any_of(points_.begin(), points_.end(), [](const Point& point) {
               return !point.done && point.finished.contains(point.wanted);
             });
    };
    if (!ready_.wait(lock, stop, any_ready)) return false;
    // A worker's exception resurfaces here on the calling thread, even if good chunks are waiting.
    if (failure_) std::rethrow_exception(failure_);
    ready.assign(points_.size(), {});
    for (std::size_t i = 0; i < points_.size(); ++i) {
      Point& point = points_[i];
      if (point.done) continue;
      // Stops at the first gap. If 5 is wanted and 5, 6 and 8 are finished, 5 and 6 are handed
      // over, 7 becomes the wanted chunk and 8 stays in the map until 7 arrives.
      for (auto found = point.finished.find(point.wanted); found != point.finished.end();
           found = point.finished.find(point.wanted)) {
        ready[i].push_back(std::move(found->second));
        point.finished.erase(found);
        ++point.wanted;
      }
      // A point that keeps going earns a longer look-ahead.
      if (!ready[i].empty()) point.window = std::min(most_window_, 2 * point.window);
    }
    // Moving `wanted` and widening the window can both open room, so waiting workers must look
    // again.
    room_.notify_all();
    return true;
  }

  // What point i's detector runs on.
  const Target& PointTarget(std::size_t i) const { return points_[i].chain->trellis().target(); }

  // Point i needs no more chunks.
  void Finish(std::size_t i) {
    // Marking the point done also makes a worker still busy with one of its batches throw that
    // batch away. Other workers are woken to look for room elsewhere.
    const std::lock_guard lock(mutex_);
    points_[i].done = true;
    points_[i].finished.clear();
    room_.notify_all();
  }

  // Ends the pool's work and may be called twice, as the second call finds no threads left. The
  // lock has to be released before the join, since workers need the mutex to see the flag or to
  // store their batch. A batch already running is completed first.
  void Abandon() {
    {
      const std::lock_guard lock(mutex_);
      abandoned_ = true;
      room_.notify_all();
    }
    workers_.clear();  // joins
  }

 private:
  // Chunk numbers here are those of the whole point, not relative to the shard's range. While the
  // point runs, wanted <= next <= wanted + window, and the keys of `finished` lie in [wanted,
  // next); a number in that span without an entry is still being computed.
  struct Point {
    DetectorKind detector = DetectorKind::kViterbi;
    std::unique_ptr<const Chain> chain;
    std::uint64_t next = 0;    // the first chunk no worker has taken
    std::uint64_t wanted = 0;  // the first chunk not yet summed
    std::uint64_t window = 0;  // chunks that may be taken past `wanted`
    bool done = false;
    std::map<std::uint64_t, ReadyChunk> finished;
  };

  // The earliest point in the plan with a chunk to take and room for it; nullptr when none has.
  Point* PointWithRoom() {
    // Call with the mutex held. The pointer stays valid after unlocking because the vector is not
    // resized once the workers run.
    for (Point& point : points_)
      if (!point.done && point.next < range_.last && point.next < point.wanted + point.window) return &point;
    return nullptr;
  }

  // Each worker loops over three steps: claim a batch under the lock, run it unlocked, then store
  // the counts under the lock. The scratch lives as long as the worker, so its buffers are reused
  // from batch to batch. An exception ends this worker and is kept for TakeReady; letting it leave
  // the thread would terminate the program.
  void Work() {
    ChunkScratch scratch;
    try {
      while (true) {
        std::vector<ChunkCounts> batch;
        std::uint64_t first = 0;
        Point* point = nullptr;
        {
          std::unique_lock lock(mutex_);
          // The predicate also picks the point, so the choice and the claim below happen under one
          // hold of the lock.
          room_.wait(lock, [&] { return abandoned_ || (point = PointWithRoom()) != nullptr; });
          if (abandoned_) return;
          first = point->next;
          // Claims up to the nearest of the range's end, a full batch and the look-ahead. A fresh
          // point with a window of 1 gives out one chunk; once that is summed, the window of 2
          // lets two more go. PointWithRoom ensures at least one chunk, so the division by the
          // batch size below is sound.
          point->next = std::min({range_.last, point->next + batch_, point->wanted + point->window});
          batch.resize(point->next - first);
        }
        // The point's detector and chain never change, so they are read without the lock.
        const auto started = std::chrono::steady_clock::now();
        RunChunkBatch(parameters_, *point->chain, point->detector, first, batch, scratch);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count() /
            static_cast<double>(batch.size());
        const std::lock_guard lock(mutex_);
        // The caller may have finished the point while the batch ran; its map was cleared then and
        // must not be filled again.
        if (point->done) continue;
        for (std::size_t i = 0; i < batch.size(); ++i)
          point->finished.emplace(first + i, ReadyChunk{std::move(batch[i]), seconds});
        ready_.notify_all();
      }
    } catch (...) {
      const std::lock_guard lock(mutex_);
      // The first failure wins; later ones are dropped.
      if (!failure_) failure_ = std::current_exception();
      ready_.notify_all();
    }
  }

  const SweepParameters& parameters_;
  ChunkRange range_;
  std::uint64_t batch_;
  std::uint64_t most_window_;
  std::mutex mutex_;  // guards everything below but the workers
  std::vector<Point> points_;
  bool abandoned_ = false;
  std::condition_variable room_;
  // The `_any` variant is needed because TakeReady's wait takes a stop token, which
  // std::condition_variable does not support.
  std::condition_variable_any ready_;
  std::exception_ptr failure_;
  std::vector<std::jthread> workers_;  // last: joined before the members they use go
};

}  // namespace

// Throws on the first problem found and returns nothing. Later code leans on these checks: PlanOf
// takes an index modulo the variant count, RunSweep divides by the number of SNR values and
// TotalChunks divides by the chunk size, so none of them may be zero.
void CheckSweepParameters(const SweepParameters& parameters) {
  const TargetChoice& target = parameters.target;
  if (target.generalized() && !parameters.physical)
    throw InputError("the generalized target " + target.name +
                     " is designed by the physical channel's equalizer; the ideal channel needs a fixed one");
  if (target.generalized_length < 0 || target.generalized_length > kMaxGeneralizedLength ||
      (target.generalized() && target.generalized_length < kMinGeneralizedLength))
    throw InputError("a generalized target has 3 to 7 coefficients");
  // The result is discarded here and in the loop below; the calls are made for the errors they
  // raise, before any work starts. An ideal-channel sweep may ask for the fixed target there
  // because the first check has turned generalized ones away.
  if (!target.generalized()) (void)target.fixed();
  if (parameters.snr_db.empty()) throw InputError("the sweep has no SNR values");
  for (const double snr_db : parameters.snr_db) {
    if (parameters.physical)
      (void)SigmaFromSnrDb(snr_db);
    else
      (void)SigmaFromSnr(snr_db, parameters.snr_definition, target.fixed());
  }
  if (parameters.variants.empty()) throw InputError("the sweep has no detector variants");
  for (const Variant& variant : parameters.variants) CheckVariant(target, variant);
  if (parameters.min_errors < 1) throw InputError("the error target must be at least 1");
  if (parameters.min_events < 1) throw InputError("the event target must be at least 1");
  if (parameters.max_bits < 1) throw InputError("the bit count must be at least 1");
  if (parameters.chunk_bits < 1) throw InputError("the chunk size must be at least 1 bit");
  if (parameters.chunk_bits > kMaxChunkBits)
    throw InputError("the chunk size must be at most " + std::to_string(kMaxChunkBits) + " bits");
  if (!parameters.physical) return;
  if (parameters.snr_definition != SnrDefinition::kUnit)
    throw InputError("the physical channel's SNR is the head SNR; the " +
                     std::string(SnrDefinitionName(parameters.snr_definition)) +
                     " definition is the ideal channel's");
  const PhysicalSweep& physical = *parameters.physical;
  if (physical.user_densities.empty()) throw InputError("the sweep has no densities");
  // Written as a negation so that a NaN rate, for which both comparisons are false, is rejected
  // too. PointDesign divides by the rate, so this must come before the density loop.
  if (!(physical.rate > 0.0 && physical.rate <= 1.0)) throw InputError("the code rate must lie in (0, 1]");
  for (const Variant& variant : parameters.variants)
    if (variant.detector != DetectorKind::kViterbi)
      throw InputError("the physical channel is detected by the Viterbi only");
  for (const double density : physical.user_densities) {
    // NaN needs its own test, as `density <= 0.0` is false for it.
    if (std::isnan(density)) throw InputError("a density is not a number");
    if (density <= 0.0) throw InputError("a density must be positive");
    // One SNR per density is enough to try the design, since the SNR values were checked one by
    // one above. PointDesign does not read the variant, so a default one will do.
    CheckDesignParameters(PointDesign(parameters, {parameters.snr_db.front(), density, Variant{}}));
  }
}

std::size_t PointCount(const SweepParameters& parameters) {
  const std::size_t densities = parameters.physical ? parameters.physical->user_densities.size() : 1;
  return parameters.snr_db.size() * densities * parameters.variants.size();
}

// The variant changes fastest, then the density, then the SNR. With 3 variants and 2 densities,
// index 10 gives variant 1, density 1 (10 / 3 = 3, 3 % 2) and SNR 1 (3 / 2). For the ideal channel
// the density count is 1 and the user density keeps its default.
PlannedPoint PlanOf(const SweepParameters& parameters, std::size_t index) {
  const std::size_t variants = parameters.variants.size();
  const std::size_t densities = parameters.physical ? parameters.physical->user_densities.size() : 1;
  PlannedPoint point;
  point.variant = parameters.variants[index % variants];
  point.snr_db = parameters.snr_db[index / variants / densities];
  if (parameters.physical)
    point.user_density = parameters.physical->user_densities[index / variants % densities];
  return point;
}

double PointSigma(const SweepParameters& parameters, const PlannedPoint& point) {
  // The channel sees the coded density: a user density of 2.0 at rate 0.8 becomes 2.5. PointDesign
  // makes the same conversion, and the two must agree.
  if (parameters.physical) return ChannelSigma(point.snr_db, point.user_density / parameters.physical->rate);
  return SigmaFromSnr(point.snr_db, parameters.snr_definition, parameters.target.fixed());
}

DesignParameters PointDesign(const SweepParameters& parameters, const PlannedPoint& point) {
  // `value()` throws when the sweep has no physical part, so this is for physical sweeps alone.
  const PhysicalSweep& physical = parameters.physical.value();
  return {.channel = {.density = point.user_density / physical.rate,
                      .jitter = physical.jitter,
                      .head_snr_db = point.snr_db},
          .equalizer_taps = physical.equalizer_taps,
          .target = parameters.target,
          .delay = std::nullopt};
}

std::uint64_t TotalChunks(const SweepParameters& parameters) {
  // Rounds up without adding to `max_bits`, which could wrap. For 10 bits in chunks of 4 this is 2
  // + 1 = 3.
  return parameters.max_bits / parameters.chunk_bits +
         (parameters.max_bits % parameters.chunk_bits != 0 ? 1 : 0);
}

std::uint64_t ChunkDataBits(const SweepParameters& parameters, std::uint64_t chunk) {
  const std::uint64_t first = chunk * parameters.chunk_bits;
  // In the same example, chunks 0 and 1 hold 4 bits, chunk 2 holds the remaining 2, and a chunk
  // past the end holds 0 instead of wrapping below zero.
  return first >= parameters.max_bits ? 0 : std::min(parameters.chunk_bits, parameters.max_bits - first);
}

std::unique_ptr<const Chain> PointChain(const SweepParameters& parameters, const PlannedPoint& point) {
  if (parameters.physical)
    return std::make_unique<PhysicalChain>(PointDesign(parameters, point), point.variant);
  return std::make_unique<IdealChain>(Trellis(parameters.target.fixed(), point.variant.precoder),
                                      PointSigma(parameters, point));
}

ChunkCounts RunChunk(const SweepParameters& parameters, const Chain& chain, DetectorKind detector,
                     std::uint64_t chunk, ChunkScratch& scratch) {
  const auto bits = static_cast<std::size_t>(ChunkDataBits(parameters, chunk));
  ChainScratch& s = scratch.chain;
  chain.Chunk(parameters.seed, chunk, bits, s);
  // The detector decides on the full detected sequence, which can run past the data; just the
  // first `bits` decisions are compared with the truth.
  s.decided.resize(s.detected.size());
  Detect(chain.trellis(), detector, s.detected, Termination::kZeroState, s.viterbi, s.decided);
  return CountChunk(parameters, chain.trellis().memory(), chunk,
                    std::span<const std::uint8_t>(s.data).first(bits),
                    std::span<const std::uint8_t>(s.decided).first(bits));
}

StopRule SweepStopRule(const SweepParameters& parameters, std::uint64_t range_chunks) {
  // The error and event targets are not divided among shards: each shard aims for the full numbers
  // within its own chunks.
  return {
      .min_errors = parameters.min_errors, .min_events = parameters.min_events, .most_chunks = range_chunks};
}

std::size_t ChunkBatchSize() {
  return ChunkLanes::Lanes();
}

// Fills out[i] with the counts of chunk first_chunk + i. Viterbi on a trellis with memory runs
// several chunks side by side in lanes; other detectors, a memoryless trellis or a single-lane
// build fall back to one chunk at a time.
void RunChunkBatch(const SweepParameters& parameters, const Chain& chain, DetectorKind detector,
                   std::uint64_t first_chunk, std::span<ChunkCounts> out, ChunkScratch& scratch) {
  const Trellis& trellis = chain.trellis();
  if (detector != DetectorKind::kViterbi || trellis.memory() < 1 || ChunkLanes::Lanes() == 1) {
    for (std::size_t i = 0; i < out.size(); ++i)
      out[i] = RunChunk(parameters, chain, detector, first_chunk + i, scratch);
    return;
  }
  // The lanes are tied to a trellis, so they are rebuilt just when the worker moves to a point
  // with a different one.
  if (!scratch.lanes || scratch.lanes->trellis() != trellis) scratch.lanes.emplace(trellis);
  ChunkLanes& lanes = *scratch.lanes;
  std::vector<std::uint64_t> chunks;
  for (std::size_t i = 0; i < out.size();) {
    const auto bits = static_cast<std::size_t>(ChunkDataBits(parameters, first_chunk + i));
    chunks.clear();
    // Lanes in one run share a bit count, so a shorter last chunk gets a run of its own: sizes 4,
    // 4, 2 become runs of two and one. The first test always matches itself, so the outer loop
    // advances.
    while (chunks.size() < lanes.Lanes() && i + chunks.size() < out.size() &&
           ChunkDataBits(parameters, first_chunk + i + chunks.size()) == bits)
      chunks.push_back(first_chunk + i + chunks.size());
    chain.RunLanes(parameters.seed, chunks, bits, lanes, scratch.chain);
    for (std::size_t j = 0; j < chunks.size(); ++j) {
      // A lane without bit errors has no events to find, so its counts are filled in directly and
      // the search is skipped.
      if (lanes.BitErrors(j) == 0) {
        out[i + j] = ChunkCounts{};
        out[i + j].bits = bits;
        out[i + j].chunks = 1;
        continue;
      }
      out[i + j] = CountLane(parameters, trellis.memory(), chunks[j], lanes, j, bits);
    }
    i += chunks.size();
  }
}

double PointResult::ber() const {
  // A point that ran no bits reports 0 rather than NaN.
  return bits == 0 ? 0.0 : static_cast<double>(bit_errors) / static_cast<double>(bits);
}

double PointResult::errors_per_event() const {
  return events() == 0 ? 0.0 : static_cast<double>(bit_errors) / static_cast<double>(events());
}

Interval PointResult::confidence() const {
  return bits == 0 ? Interval{} : EventClopperPearson(bit_errors, bits, event_error_squares);
}

// Validates first, then starts the pool and sums chunks until the points are done or a stop is
// requested. Both callbacks run on the calling thread, so a slow one delays the summing, and with
// it the growth of the look-aheads.
SweepResult RunSweep(const SweepParameters& parameters, const Shard& shard, const SweepControl& control) {
  CheckSweepParameters(parameters);
  CheckShard(shard);
  if (control.threads < 0 || control.threads > kMaxThreads)
    throw InputError("a sweep runs on 0 (one per hardware thread) to " + std::to_string(kMaxThreads) +
                     " threads, not " + std::to_string(control.threads));
  const int threads = control.threads > 0
                          ? control.threads
                          : std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
  const ChunkRange range = ShardChunks(shard, TotalChunks(parameters));

  SweepResult result;
  result.parameters = parameters;
  result.shards = {shard};
  SweepProgress progress;
  progress.points_total = PointCount(parameters);
  // Starts as the worst case, with each point using the whole range; finish() lowers it. With 100
  // chunks in the range, a point that stops after 12 takes 88 off.
  progress.chunks_total = progress.points_total * (range.last - range.first);
  progress.stop = SweepStopRule(parameters, range.last - range.first);
  // Points that share one SNR are adjacent in the plan; this is how many there are, densities
  // times variants.
  progress.snr_stride = progress.points_total / parameters.snr_db.size();
  progress.points.resize(progress.points_total);

  using Clock = std::chrono::steady_clock;
  Clock::time_point last_report = Clock::now();
  const auto report = [&](bool always) {
    if (!control.on_progress) return;
    const Clock::time_point now = Clock::now();
    if (!always && now - last_report < std::chrono::milliseconds(100)) return;
    last_report = now;
    control.on_progress(progress);
  };

  std::vector<PointResult> points(progress.points_total);
  std::vector<bool> done(points.size(), false);
  for (std::size_t i = 0; i < points.size(); ++i) {
    const PlannedPoint plan = PlanOf(parameters, i);
    points[i].snr_db = plan.snr_db;
    points[i].sigma = PointSigma(parameters, plan);
    points[i].user_density = plan.user_density;
    points[i].variant = plan.variant;
  }
  const std::uint64_t range_chunks = range.last - range.first;
  // Points are reported in the plan's order, each once it and every point before it are done.
  std::size_t reported = 0;
  const auto finish = [&](std::size_t i, PointEnd end) {
    points[i].end = end;
    done[i] = true;
    // Chunks the point did not need leave the estimate.
    progress.chunks_total -= range_chunks - points[i].chunks;
    ++progress.points_done;
    progress.points[i].done = true;
  };
  SweepPool pool(parameters, range, threads);
  // Needs no lock: the chains were built before the workers started and are not changed.
  for (std::size_t i = 0; i < points.size(); ++i) points[i].target = pool.PointTarget(i);
  // An empty range leaves nothing to run.
  for (std::size_t i = 0; i < points.size(); ++i)
    if (const std::optional<PointEnd> end = progress.stop.End(points[i])) finish(i, *end);
  std::vector<std::vector<ReadyChunk>> ready;
  while (reported < points.size()) {
    // Points may finish out of order, so a done point waits here until those before it are done.
    while (reported < points.size() && done[reported]) {
      report(true);
      if (control.on_point) control.on_point(points[reported]);
      ++reported;
    }
    if (reported == points.size()) break;
    if (control.stop.stop_requested() || !pool.TakeReady(ready, control.stop)) break;
    for (std::size_t i = 0; i < points.size(); ++i) {
      for (const ReadyChunk& chunk : ready[i]) {
        // Chunks handed over beyond the stopping one are dropped. If 5, 6 and 7 are ready and the
        // rule is met at 6, 7 is not counted, just as if the chunks had been run one by one.
        if (done[i]) break;
        points[i] += chunk.counts;
        ++progress.chunks_done;
        PointProgress& seen = progress.points[i];
        seen.chunks = points[i].chunks;
        seen.bit_errors = points[i].bit_errors;
        seen.events = points[i].events();
        seen.busy_seconds += chunk.seconds;
        if (const std::optional<PointEnd> end = progress.stop.End(points[i])) finish(i, *end);
      }
      // TakeReady leaves the list of a done point empty, so the pool is told once, in the round
      // where the point ended.
      if (done[i] && !ready[i].empty()) pool.Finish(i);
    }
    report(false);
  }
  // After an early stop the unfinished points still offer work, so the workers are told to quit
  // here.
  pool.Abandon();

  result.partial = reported < points.size();
  if (result.partial) {
    // The plan's prefix up to the last point that summed anything; unfinished points there were cut short.
    std::size_t kept = points.size();
    while (kept > 0 && points[kept - 1].chunks == 0 && !done[kept - 1]) --kept;
    // Take six points where 0 and 3 are done, 1 has some chunks, and 2, 4 and 5 have none. The
    // first four are kept, with 1 and 2 marked cancelled. Point 3 stays in the result although
    // on_point never saw it.
    for (std::size_t i = 0; i < kept; ++i)
      if (!done[i]) points[i].end = PointEnd::kCancelled;
    points.resize(kept);
  }
  result.points = std::move(points);
  return result;
}

}  // namespace vorlund::lab
