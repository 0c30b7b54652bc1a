#pragma once

#include <atomic>
#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "labengine/physical/design.h"

namespace vorlund::lab {

// FoM against user density for several targets on one head: the design table's FoM = 10 log10(d2min /
// (4 MSE)) at each density and target, and which target wins at each density. The code rate is 1.
struct DensityExplorerParameters {
  std::vector<double> user_densities;  // ascending
  std::vector<TargetChoice> targets;
  double jitter = 0.0;
  double head_snr_db = PhysicalParameters{}.head_snr_db;
  int equalizer_taps = kDefaultEqualizerTaps;
  friend bool operator==(const DensityExplorerParameters&, const DensityExplorerParameters&) = default;
};

struct DensityExplorer {
  DensityExplorerParameters parameters;
  // fom_db[t][i]: target t at user_densities[i]; missing where the design fails or d2min cannot be found.
  std::vector<std::vector<std::optional<double>>> fom_db;
  // The index of the target with the highest FoM at each density; missing where every design fails.
  std::vector<std::optional<std::size_t>> winner;
};

// Throws InputError for no densities or targets and for what CheckDesignParameters refuses, before
// designing anything. With `stale` given, gives up between densities once it reads true and returns
// nullopt. A density whose designs throw (a channel whose covariance cannot be factored) is a gap.
std::optional<DensityExplorer> ExploreDensities(const DensityExplorerParameters& parameters,
                                                const std::atomic<bool>* stale = nullptr);

// The stretches [begin, end) of consecutive values present: the pieces a curve with gaps is drawn in.
std::vector<std::pair<std::size_t, std::size_t>> PresentRuns(
    const std::vector<std::optional<double>>& values);

}  // namespace vorlund::lab
