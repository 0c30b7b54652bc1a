/*
 * Checks the density explorer against the design table computed from the same parameters, then its
 * behaviour when designs fail, when the caller no longer wants the answer and when the input is
 * unusable. The explorer stores its figures by target and then density, while the table lists its
 * rows density by density, so the comparison has to translate between the two layouts. Winners are
 * indices into the list of targets, empty where no target has a figure. The last test covers
 * PresentRuns, which splits a row of optional values into stretches without gaps.
 */
#include "labengine/pictures/density_explorer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <string>

#include "labengine/errors.h"
#include "labengine/physical/design_table.h"

namespace vorlund::lab {
namespace {

// Keeps the order of the names, so a winner's index can be read off the call: in {"pr4", "epr4"}
// index 1 is EPR4.
std::vector<TargetChoice> Targets(std::initializer_list<const char*> names) {
  std::vector<TargetChoice> targets;
  for (const char* name : names) targets.push_back(ParseTargetChoice(name));
  return targets;
}

// Each point is the design table's FoM for that density and target, and the winner is the target with the
// highest of them: PR4 where the pulse is narrow, EPR4 once it widens.
TEST(DensityExplorer, PointsAndWinnersAreTheDesignTables) {
  const DensityExplorerParameters parameters{.user_densities = {1.0, 2.0, 3.0},
                                             .targets = Targets({"pr4", "epr4", "e2pr4", "gpr4"}),
                                             .jitter = 0.02,
                                             .head_snr_db = 24.0,
                                             .equalizer_taps = 15};
  const std::optional<DensityExplorer> explorer = ExploreDensities(parameters);
  ASSERT_TRUE(explorer.has_value());
  const std::vector<DesignRow> rows = DesignTable({.user_densities = parameters.user_densities,
                                                   .targets = parameters.targets,
                                                   .jitter = parameters.jitter,
                                                   .head_snr_db = parameters.head_snr_db,
                                                   .equalizer_taps = parameters.equalizer_taps});
  const std::size_t targets = parameters.targets.size();
  ASSERT_EQ(explorer->winner.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    // The search starts at target 0 and moves only on a strictly higher FoM, so among equals the
    // first listed target is the expected winner.
    std::size_t best = 0;
    for (std::size_t t = 0; t < targets; ++t) {
      // With four targets, density 1 and target 2 are at row 1 * 4 + 2 = 6.
      const Design& design = rows[i * targets + t].design;
      // Exact equality, without a tolerance: the explorer has to give the table's own numbers, not
      // close ones.
      EXPECT_EQ(explorer->fom_db[t][i], design.fom_db) << "density " << i << " target " << t;
      if (*design.fom_db > *rows[i * targets + best].design.fom_db) best = t;
    }
    EXPECT_EQ(explorer->winner[i], best) << "density " << i;
  }
  // The loop shows only that explorer and table agree. These two lines tie the result to known
  // winners, so a change that shifts both alike is still noticed.
  EXPECT_EQ(explorer->winner[0], 0u) << "PR4 at Dc = 1";
  EXPECT_EQ(explorer->winner[2], 1u) << "EPR4 at Dc = 3";
}

// A target whose d2min the search cannot find has no FoM: its points are missing, never zero, and it never
// wins; with nothing else to choose there is no winner.
TEST(DensityExplorer, AFailedDesignIsMissingNotZero) {
  const TargetChoice beyond{"beyond", {1.0, 9.0}, 0};
  DensityExplorerParameters parameters{.user_densities = {1.0, 2.0},
                                       .targets = {Targets({"pr4"})[0], beyond}};
  const std::optional<DensityExplorer> explorer = ExploreDensities(parameters);
  ASSERT_TRUE(explorer.has_value());
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_TRUE(explorer->fom_db[0][i].has_value());
    EXPECT_FALSE(explorer->fom_db[1][i].has_value());
    EXPECT_EQ(explorer->winner[i], 0u);
  }
  parameters.targets = {beyond};
  // Two densities must still give two entries, both empty; a winner list of length zero would fail
  // here.
  EXPECT_EQ(ExploreDensities(parameters)->winner, (std::vector<std::optional<std::size_t>>(2)));
}

TEST(DensityExplorer, GivesUpOnceStale) {
  // The flag is up before the call and the parameters are valid, so the answer is an empty
  // optional, neither an exception nor a half-filled explorer.
  const std::atomic<bool> stale = true;
  EXPECT_FALSE(ExploreDensities({.user_densities = {1.0}, .targets = Targets({"pr4"})}, &stale).has_value());
}

TEST(DensityExplorer, RefusesWhatTheDesignRefusesBeforeDesigning) {
  const std::vector<TargetChoice> pr4 = Targets({"pr4"});
  // The third case puts a valid density before the negative one, so looking at the first entry
  // alone is not enough to refuse it.
  const DensityExplorerParameters cases[] = {
      {.user_densities = {}, .targets = pr4},
      {.user_densities = {1.0}, .targets = {}},
      {.user_densities = {1.0, -1.0}, .targets = pr4},
      {.user_densities = {1.0}, .targets = pr4, .jitter = 0.9},
      {.user_densities = {1.0}, .targets = pr4, .equalizer_taps = 0},
  };
  for (const DensityExplorerParameters& parameters : cases)
    EXPECT_THROW(ExploreDensities(parameters), InputError);
}

TEST(PresentRuns, OneRunPerStretchBetweenGaps) {
  using Values = std::vector<std::optional<double>>;
  using Runs = std::vector<std::pair<std::size_t, std::size_t>>;
  // A run is the index of its first value and the index one past its last: in {1.0, missing, 2.0,
  // 3.0} the runs are {0, 1} and {2, 4}. A value of 0.0 counts as present, since only an empty
  // optional makes a gap.
  const struct {
    const char* what;
    Values values;
    Runs runs;
  } cases[] = {
      {"nothing", {}, {}},
      {"all missing", {std::nullopt, std::nullopt}, {}},
      {"all present", {1.0, 2.0, 3.0}, {{0, 3}}},
      {"a gap inside", {1.0, std::nullopt, 2.0, 3.0}, {{0, 1}, {2, 4}}},
      {"gaps at both ends", {std::nullopt, 0.0, 0.0, std::nullopt}, {{1, 3}}},
  };
  for (const auto& c : cases) EXPECT_EQ(PresentRuns(c.values), c.runs) << c.what;
}

}  // namespace
}  // namespace vorlund::lab
