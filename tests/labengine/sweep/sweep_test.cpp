/*
 * Runs whole sweeps through RunSweep and compares their counts, since noise makes single figures
 * hard to predict but equal parameters must count equally. Most tests start from SmallSweep,
 * change a few fields, and run the sweep again with other threads, shards, SNR definitions or
 * instruction sets. ExpectSameCounts then compares the results, after MergeShards where the run
 * was split. The rest check what is refused, what the callbacks report, what a cancelled run
 * returns and how a point derives its figures.
 */
#include "labengine/sweep/sweep.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <stop_token>
#include <string>

#include "labengine/errors.h"
#include "labengine/results/results.h"
#include "tests/labengine/every_target.h"
#include "tests/labengine/same_counts.h"

namespace vorlund::lab {
namespace {

using testing::ExpectSameCounts;

// Two SNRs by two variants give four points, ordered by SNR: indexes 0 and 1 are at 6 dB, 2 and 3
// at 16 dB. Tests rely on this order, and on the first point reaching 300 errors while the third
// runs out of bits first.
SweepParameters SmallSweep() {
  SweepParameters parameters;
  parameters.target = Pr4();
  parameters.snr_db = {6.0, 16.0};
  parameters.variants = {{DetectorKind::kViterbi, Precoder::kTarget},
                         {DetectorKind::kThreshold, Precoder::kOff}};
  parameters.seed = 42;
  parameters.min_errors = 300;
  parameters.max_bits = 200'000;
  parameters.chunk_bits = 4096;
  return parameters;
}

// One pool runs every point: a point that stops early and one that runs to its bit limit, side by side,
// count the same on any number of workers, and the shards' merge is the whole run on any number too.
TEST(SweepTest, CountsDoNotDependOnThreadsOrShards) {
  SweepParameters stopping = SmallSweep();
  stopping.chunk_bits = 1000;
  stopping.min_events = 40;
  SweepParameters every_chunk = stopping;
  // No count reaches this target, so the bit limit alone ends a point: 30,001 bits in chunks of
  // 1000 are 31 chunks, the last holding a single bit.
  every_chunk.min_errors = std::numeric_limits<std::uint64_t>::max();
  every_chunk.max_bits = 30'001;
  for (const SweepParameters& parameters : {stopping, every_chunk}) {
    SweepControl one;
    one.threads = 1;
    const SweepResult reference = RunSweep(parameters, {}, one);
    for (const int threads : {2, 3}) {
      SCOPED_TRACE(threads);
      SweepControl control;
      control.threads = threads;
      ExpectSameCounts(reference, RunSweep(parameters, {}, control));
      // Only the sweep without a reachable error target is split. An early stop depends on the
      // errors counted so far, and a shard counts just its own chunks, so its stopping point need
      // not match the whole run's.
      if (parameters.min_errors != every_chunk.min_errors) continue;
      std::vector<SweepResult> parts;
      for (const char* shard : {"1/3", "2/3", "3/3"})
        parts.push_back(RunSweep(parameters, ParseShard(shard), control));
      ExpectSameCounts(reference, MergeShards(parts));
    }
  }
}

TEST(SweepTest, CountsDoNotDependOnThreads) {
  SweepControl one;
  one.threads = 1;
  SweepControl two;
  two.threads = 2;
  const SweepResult single = RunSweep(SmallSweep(), {}, one);
  const SweepResult dual = RunSweep(SmallSweep(), {}, two);
  ExpectSameCounts(single, dual);
  // Both endings occur, so the error target's stopping point is compared too.
  EXPECT_EQ(single.points[0].end, PointEnd::kErrorTarget);
  EXPECT_EQ(single.points[2].end, PointEnd::kBitLimit);
  EXPECT_GE(single.points[0].bit_errors, 300u);
  // The limit is met exactly, not rounded up to a whole chunk: 48 chunks of 4096 bits make
  // 196,608, and a 49th supplies the other 3,392.
  EXPECT_EQ(single.points[2].bits, 200'000u);
  EXPECT_FALSE(single.partial);
}

TEST(SweepTest, MergedShardsEqualTheWholeRun) {
  SweepParameters parameters = SmallSweep();
  parameters.min_errors = std::numeric_limits<std::uint64_t>::max();  // every chunk of every shard runs
  parameters.max_bits = 100'001;                                      // the last chunk is short
  const SweepResult whole = RunSweep(parameters);
  std::vector<SweepResult> parts;
  // The parts are passed out of order, yet the merged result must list its shards as 1, 2, 3. The
  // 100,001 bits make 25 chunks, so the shards hold unequal shares of 8 or 9.
  for (const char* shard : {"3/3", "1/3", "2/3"}) parts.push_back(RunSweep(parameters, ParseShard(shard)));
  const SweepResult merged = MergeShards(parts);
  ExpectSameCounts(whole, merged);
  EXPECT_EQ(merged.shards, (std::vector<Shard>{{1, 3}, {2, 3}, {3, 3}}));
  EXPECT_EQ(merged.points[0].bits, 100'001u);
  EXPECT_GT(merged.points[0].bit_errors, 0u);
}

TEST(SweepTest, MergeRefusesMismatchedShards) {
  SweepParameters parameters = SmallSweep();
  parameters.snr_db = {8.0};
  parameters.max_bits = 20'000;
  const SweepResult first = RunSweep(parameters, {1, 2});
  SweepParameters other = parameters;
  other.seed = 43;
  // Each pair breaks one rule of merging: the seeds differ, the same half comes twice so its
  // chunks would count double, or the parts belong to splits into 2 and into 3.
  const SweepResult mismatched[][2] = {
      {first, RunSweep(other, {2, 2})},
      {first, first},
      {first, RunSweep(parameters, {2, 3})},
  };
  for (const auto& pair : mismatched) EXPECT_THROW((void)MergeShards(pair), InputError);
  EXPECT_THROW((void)MergeShards({}), InputError);
}

// Each case spoils one thing in a sweep that is otherwise valid, so the refusal can be traced to
// it. A new case should keep to that, or another fault may raise the InputError in its place.
TEST(SweepTest, BadInputIsRefusedBeforeAnythingRuns) {
  struct Case {
    const char* what;
    std::function<void(SweepParameters&)> spoil;
    Shard shard;
    int threads = 0;
  };
  const Case cases[] = {
      {"NaN SNR",
       [](SweepParameters& p) {
         p.snr_db = {5.0, std::nan("")};
       },
       {}},
      {"infinite SNR", [](SweepParameters& p) { p.snr_db = {std::numeric_limits<double>::infinity()}; }, {}},
      {"no SNR", [](SweepParameters& p) { p.snr_db.clear(); }, {}},
      {"zero bits", [](SweepParameters& p) { p.max_bits = 0; }, {}},
      {"error target 0", [](SweepParameters& p) { p.min_errors = 0; }, {}},
      {"zero chunk", [](SweepParameters& p) { p.chunk_bits = 0; }, {}},
      {"huge chunk", [](SweepParameters& p) { p.chunk_bits = kMaxChunkBits + 1; }, {}},
      {"no variant", [](SweepParameters& p) { p.variants.clear(); }, {}},
      {"slicer on EPR4", [](SweepParameters& p) { p.target = Epr4(); }, {}},
      {"target precoder on a real target",
       [](SweepParameters& p) {
         p.target = MakeTarget({1, 0.5});
         p.variants = {{DetectorKind::kViterbi, Precoder::kTarget}};
       },
       {}},
      {"SNR too low for its definition",  // -6160 dB is sigma 1e308 in unit, beyond a double in energy
       [](SweepParameters& p) {
         // E2PR4's squared taps sum to 10, so an energy SNR gives a sigma sqrt(10) times that of
         // the same unit SNR. Here that is about 3.2e308, past the largest double of about
         // 1.8e308, while 1e308 itself would still fit.
         p.target = E2pr4();
         p.variants = {{DetectorKind::kViterbi, Precoder::kOff}};
         p.snr_definition = SnrDefinition::kEnergy;
         p.snr_db = {-6160.0};
       },
       {}},
      {"bad target",
       [](SweepParameters& p) {
         p.target = Target{"bad", {0, 1}};
       },
       {}},
      {"shard 4/3", [](SweepParameters&) {}, {4, 3}},
      {"shard 0/2", [](SweepParameters&) {}, {0, 2}},
      {"negative threads", [](SweepParameters&) {}, {}, -1},
      {"too many threads", [](SweepParameters&) {}, {}, kMaxThreads + 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SweepParameters parameters = SmallSweep();
    c.spoil(parameters);
    // Shared by both callbacks: a report of progress or of a point before the exception would mean
    // that work had begun.
    bool called = false;
    SweepControl control;
    control.threads = c.threads;
    control.on_progress = [&](const SweepProgress&) { called = true; };
    control.on_point = [&](const PointResult&) { called = true; };
    EXPECT_THROW((void)RunSweep(parameters, c.shard, control), InputError);
    EXPECT_FALSE(called);
  }
}

TEST(SweepTest, ReportsProgressAndPointsAsTheyFinish) {
  std::vector<SweepProgress> reports;
  std::vector<double> finished;
  SweepControl control;
  // Both callbacks append to plain vectors without a lock, so the test relies on RunSweep calling
  // them one at a time.
  control.on_progress = [&](const SweepProgress& progress) { reports.push_back(progress); };
  control.on_point = [&](const PointResult& point) {
    finished.push_back(point.snr_db);
    EXPECT_FALSE(reports.empty());  // a point's report comes first, with its chunks counted
  };
  const SweepResult result = RunSweep(SmallSweep(), {}, control);
  // Points are reported in the order of the plan, both at 6 dB before both at 16 dB, although
  // those at 6 dB may need a different number of chunks.
  EXPECT_EQ(finished, (std::vector<double>{6.0, 6.0, 16.0, 16.0}));
  ASSERT_FALSE(reports.empty());
  std::uint64_t chunks = 0;
  for (const PointResult& point : result.points) chunks += point.chunks;
  const SweepProgress& last = reports.back();
  EXPECT_EQ(last.chunks_done, chunks);
  EXPECT_EQ(last.chunks_total, chunks);  // points that stopped early leave the total
  EXPECT_EQ(last.points_done, 4u);
  EXPECT_EQ(last.points_total, 4u);
  ASSERT_EQ(last.points.size(), result.points.size());
  for (std::size_t i = 0; i < result.points.size(); ++i) {
    EXPECT_TRUE(last.points[i].done);
    EXPECT_EQ(last.points[i].chunks, result.points[i].chunks);
    EXPECT_EQ(last.points[i].bit_errors, result.points[i].bit_errors);
    EXPECT_EQ(last.points[i].events, result.points[i].events());
    EXPECT_GT(last.points[i].busy_seconds, 0.0);
  }
  // Only the done count has to be monotonic; the total may shrink between reports when a point
  // stops early.
  for (std::size_t i = 1; i < reports.size(); ++i)
    EXPECT_GE(reports[i].chunks_done, reports[i - 1].chunks_done);
}

TEST(SweepTest, CancelledSweepReturnsWhatItHasMarkedPartial) {
  SweepParameters parameters = SmallSweep();
  parameters.min_errors = std::numeric_limits<std::uint64_t>::max();
  parameters.max_bits = 50'000'000;  // far more than the test lets it run
  std::stop_source stop;
  SweepControl control;
  control.stop = stop.get_token();
  control.on_progress = [&](const SweepProgress& progress) {
    // The stop is requested from inside the sweep's own callback. Later reports may request it
    // again, which has no further effect on a stop_source.
    if (progress.chunks_done >= 3) stop.request_stop();
  };
  const SweepResult result = RunSweep(parameters, {}, control);
  EXPECT_TRUE(result.partial);
  // Points run side by side: the plan's prefix up to the last one that counted anything, each cut short.
  ASSERT_FALSE(result.points.empty());
  EXPECT_GT(result.points.back().chunks, 0u);
  std::uint64_t chunks = 0;
  for (const PointResult& point : result.points) {
    EXPECT_TRUE(point.partial());
    EXPECT_LT(point.bits, parameters.max_bits);
    // Only whole chunks are counted, even when cut short. The one short chunk of a point is its
    // last, 128 bits after 12,207 full ones, and a cancelled point does not get that far.
    EXPECT_EQ(point.bits, point.chunks * parameters.chunk_bits);
    chunks += point.chunks;
  }
  // Chunks already under way at the request may still be counted, so the number has a lower bound
  // but no exact value.
  EXPECT_GE(chunks, 3u);
}

// Chunks with their tails through every detector that fits, at an SNR where noise cannot move a decision:
// the built-in targets, a memoryless one and the longest allowed (64 states).
TEST(SweepTest, QuietChunksDecodeWithoutErrors) {
  std::vector<Target> targets = BuiltInTargets();
  targets.push_back(MakeTarget({3}));
  targets.push_back(MakeTarget({1, 2, 3, -4, 5, -6, 7}));
  targets.push_back(MakeTarget({1, -0.09, -0.68}));
  for (const Target& target : targets) {
    SCOPED_TRACE(target.name);
    SweepParameters parameters;
    parameters.target = target;
    // In the unit definition this is a sigma of 1e-10, tiny beside the level spacing of these
    // targets.
    parameters.snr_db = {200.0};
    parameters.variants.clear();
    for (const DetectorKind kind : {DetectorKind::kThreshold, DetectorKind::kViterbi})
      for (const Precoder precoder : kPrecoders)
        if (!VariantRefusal(target, {kind, precoder})) parameters.variants.push_back({kind, precoder});
    parameters.max_bits = 30'000;
    parameters.chunk_bits = 7'000;
    const SweepResult result = RunSweep(parameters);
    ASSERT_EQ(result.points.size(), parameters.variants.size());
    for (const PointResult& point : result.points) {
      // Four chunks of 7,000 bits and one of 2,000 add up to exactly 30,000, so the tails are not
      // counted as data.
      EXPECT_EQ(point.bits, 30'000u) << VariantName(point.variant);
      EXPECT_EQ(point.bit_errors, 0u) << VariantName(point.variant);
    }
  }
}

struct SweepCase {
  const char* what;
  Target target;
  Variant variant;
  double snr_db;

  // GoogleTest finds this overload by argument-dependent lookup and prints the label instead of
  // the object's raw bytes.
  friend void PrintTo(const SweepCase& c, std::ostream* out) { *out << c.what; }
};

using SweepOnEveryTarget = testing::OnEveryTarget<SweepCase>;

// A sweep counts the same bits and errors, and stops at the same chunk, whichever instruction set runs it:
// the shards of one sweep may run on different machines.
TEST_P(SweepOnEveryTarget, CountsAreTheBestTargetsCounts) {
  const SweepCase& c = the_case();
  SweepParameters parameters = SmallSweep();
  parameters.target = c.target;
  parameters.variants = {c.variant};
  // A case's SNR must be low enough to give 200 errors within 150,001 bits, a BER of roughly
  // 1.3e-3 or more, yet 2 dB higher must still show at least one error.
  parameters.snr_db = {c.snr_db, c.snr_db + 2.0};
  parameters.min_errors = 200;
  parameters.max_bits = 150'001;  // the last chunk is short
  parameters.chunk_bits = 1000;
  const SweepResult held = RunSweep(parameters);
  // The first sweep has to run before this switch. If the switch fails the test ends here, as it
  // would otherwise compare two runs on the same instruction set and pass without proving
  // anything.
  ASSERT_NO_FATAL_FAILURE(testing::HoldTarget(0));
  const SweepResult best = RunSweep(parameters);
  ExpectSameCounts(held, best);
  EXPECT_EQ(held.points[0].end, PointEnd::kErrorTarget);
  EXPECT_GT(held.points[1].bit_errors, 0u);
}

// The target with fractional taps is paired with kOff because a target precoder is refused there.
// Seven taps mean a memory of six bits, hence 2^6 = 64 states.
INSTANTIATE_TEST_SUITE_P(
    Sweeps, SweepOnEveryTarget,
    testing::OnEveryTargetWith(::testing::Values(
        SweepCase{"PR4 with precoder", Pr4(), {DetectorKind::kViterbi, Precoder::kTarget}, 5.0},
        SweepCase{"PR4 without precoder", Pr4(), {DetectorKind::kViterbi, Precoder::kOff}, 5.0},
        SweepCase{"PR4 slicer", Pr4(), {DetectorKind::kThreshold, Precoder::kTarget}, 8.0},
        SweepCase{"E2PR4 with precoder", E2pr4(), {DetectorKind::kViterbi, Precoder::kTarget}, 7.0},
        SweepCase{"E2PR4 with nrzi", E2pr4(), {DetectorKind::kViterbi, Precoder::kNrzi}, 7.0},
        SweepCase{
            "real target", MakeTarget({1, -0.09, -0.68}), {DetectorKind::kViterbi, Precoder::kOff}, 5.0},
        SweepCase{"64 states",
                  MakeTarget({1, 1, 0, 0, 0, 0, -1}),
                  {DetectorKind::kViterbi, Precoder::kTarget},
                  4.0})),
    testing::TargetCaseName());

// The same SNR under another definition is another sigma: each point carries its own, and a sweep at the
// sigma an energy SNR names counts exactly what the unit SNR of that sigma counts.
TEST(SweepTest, PointsCarryTheSigmaOfTheirDefinition) {
  SweepParameters unit = SmallSweep();
  unit.target = E2pr4();
  unit.variants = {{DetectorKind::kViterbi, Precoder::kOff}};
  unit.snr_db = {6.0};
  unit.max_bits = 30'000;
  SweepParameters energy = unit;
  energy.snr_definition = SnrDefinition::kEnergy;
  // 10 log10(10) is 10 dB, so 16 dB in energy names the same sigma as 6 dB in unit, about 0.501.
  energy.snr_db = {6.0 + 10.0 * std::log10(10.0)};  // sum h^2 = 10
  const SweepResult a = RunSweep(unit);
  const SweepResult b = RunSweep(energy);
  EXPECT_NEAR(a.points[0].sigma, std::pow(10.0, -6.0 / 20.0), 1e-15);
  EXPECT_NEAR(b.points[0].sigma, a.points[0].sigma, 1e-15);
  // The two sigmas may differ by rounding, but the counts must match exactly.
  ExpectSameCounts(a, b);
  const SweepResult merged = MergeShards(std::vector<SweepResult>{b});
  EXPECT_EQ(merged.points[0].sigma, b.points[0].sigma);
}

TEST(SweepTest, PointFiguresAndInterval) {
  PointResult point;
  point.bits = 1000;
  point.bit_errors = 10;
  point.histogram.events = 5;
  // Errors are squared per event before summing: 5 times 2 squared. The sum cannot fall below the
  // 10 bit errors, since an event holds at least one.
  point.event_error_squares = 20;  // five events of two errors
  EXPECT_DOUBLE_EQ(point.ber(), 0.01);
  EXPECT_DOUBLE_EQ(point.errors_per_event(), 2.0);
  const Interval interval = point.confidence();
  EXPECT_LT(interval.lower, 0.01);
  EXPECT_GT(interval.upper, 0.01);
  // A point without bits reports 0 rather than the NaN of 0 / 0.
  EXPECT_EQ(PointResult{}.ber(), 0.0);
}

}  // namespace
}  // namespace vorlund::lab
