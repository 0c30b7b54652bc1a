#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "app/channel.h"
#include "platform/gdi.h"
#include "tests/app/first_runs.h"
#include "tests/reliability/program_fixture.h"

#ifndef VORLUND_SOAK_RUNS
#define VORLUND_SOAK_RUNS 10000
#endif

namespace {

constexpr int kSoakRuns = VORLUND_SOAK_RUNS;
// Runs after which caches and first-use allocations have settled.
constexpr int kSettledRuns = 100;
// Heap that may come and go between two samples without any run keeping it (queued events, say). A leak
// of two bytes per run would exceed it over the runs after kSettledRuns.
constexpr std::size_t kHeapSlackBytes = 4096;
static_assert(2 * (kSoakRuns - kSettledRuns) > static_cast<int>(kHeapSlackBytes));

struct ReplayedRows {
  std::array<std::int32_t, kBits> raw, precoded, nrzi, sampled;
};

// The rows of run n after a program start, from the generator's definition alone: a 32-bit LCG whose
// first value is discarded at start-up, 40 values per run, a bit being the low bit of a value; the
// precoder and the channel as a two-cell delay line that starts every run at zero.
ReplayedRows ReplayRun(int run) {
  std::uint32_t state = 1;
  auto next = [&state] {
    state = state * 22695477u + 1u;
    return (state >> 16) & 0x7FFFu;
  };
  next();
  for (long skipped = 0; skipped < static_cast<long>(kBits) * (run - 1); ++skipped) next();

  ReplayedRows rows{};
  std::int32_t oneBack = 0;
  std::int32_t twoBack = 0;
  for (int i = 0; i < kBits; ++i) {
    rows.raw[i] = static_cast<std::int32_t>(next() & 1u);
    const std::int32_t written = rows.raw[i] ^ twoBack;
    rows.precoded[i] = written;
    rows.nrzi[i] = written != oneBack;
    rows.sampled[i] = written - twoBack;
    twoBack = oneBack;
    oneBack = written;
  }
  return rows;
}

template <std::size_t N>
std::array<std::int32_t, N> Copy(const std::int32_t (&values)[N]) {
  std::array<std::int32_t, N> copy;
  for (std::size_t i = 0; i < N; ++i) copy[i] = values[i];
  return copy;
}

TEST(Soak, ManyRunsKeepObjectsAndHeapSteadyAndFollowTheGenerator) {
  ASSERT_TRUE(HeapCountIsExact())
      << "set GLIBC_TUNABLES=glibc.malloc.tcache_count=0 (ctest does): with the C "
         "library's per-thread caches on, the heap count wanders by kilobytes";
  StartProgram();
  ClickRun();
  const int palettes = LivePaletteCount();
  const int fonts = LiveFontCount();

  std::size_t settledHeap = 0;
  for (int run = 2; run <= kSoakRuns; ++run) {
    ClickRun();
    if (run == kSettledRuns) settledHeap = HeapInUse();
    if (run % 1000 == 0 || run == kSoakRuns) {
      ASSERT_EQ(LivePaletteCount(), palettes) << "after run " << run;
      ASSERT_EQ(LiveFontCount(), fonts) << "after run " << run;
    }
  }
  EXPECT_LE(HeapInUse(), settledHeap + kHeapSlackBytes)
      << "heap in use grew from " << settledHeap << " bytes after run " << kSettledRuns << " to "
      << HeapInUse() << " after run " << kSoakRuns;

  const ReplayedRows expected = ReplayRun(kSoakRuns);
  EXPECT_EQ(Copy(RawData), expected.raw);
  EXPECT_EQ(Copy(Precoded), expected.precoded);
  EXPECT_EQ(Copy(Nrzi), expected.nrzi);
  EXPECT_EQ(Copy(Sampled), expected.sampled);
}

// A row as printed: '-' for a sampled -1.
std::array<std::int32_t, kBits> Printed(const char* row) {
  std::array<std::int32_t, kBits> values{};
  for (int i = 0; i < kBits; ++i) values[i] = row[i] == '-' ? -1 : row[i] - '0';
  return values;
}

// The replay itself, against the first two runs after a start as the program is known to print them.
TEST(Soak, ReplayGivesTheKnownFirstRuns) {
  const ::RunRows* known[] = {&kFirstRun, &kSecondRun};
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE(run);
    const ReplayedRows replayed = ReplayRun(run);
    EXPECT_EQ(replayed.raw, Printed(known[run - 1]->raw));
    EXPECT_EQ(replayed.precoded, Printed(known[run - 1]->precoded));
    EXPECT_EQ(replayed.nrzi, Printed(known[run - 1]->nrzi));
    EXPECT_EQ(replayed.sampled, Printed(known[run - 1]->sampled));
  }
}

}  // namespace
