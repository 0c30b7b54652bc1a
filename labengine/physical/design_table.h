#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "labengine/physical/design.h"

namespace vorlund::lab {

// Designs over user densities and targets: the design command's and the lab window's one table. A code of
// rate R runs the channel at Dc = Du / R for user density Du.
struct DesignTableParameters {
  std::vector<double> user_densities;
  std::vector<TargetChoice> targets;
  double rate = 1.0;
  double jitter = 0.0;
  double head_snr_db = 24.0;
  int equalizer_taps = kDefaultEqualizerTaps;
};

struct DesignRow {
  double user_density = 0.0;
  DesignParameters parameters;  // channel density Du / R
  Design design;
};

// Throws InputError naming the problem (no densities or targets, a rate outside (0, 1], and what
// CheckDesignParameters refuses) before designing anything.
std::vector<DesignRow> DesignTable(const DesignTableParameters& parameters);

// The table as "text" (aligned columns under a header saying how each figure is computed), "csv" (one
// line per row) or "json" (everything, the equalizer's taps included). InputError for another format.
std::string FormatDesignTable(const DesignTableParameters& parameters, const std::vector<DesignRow>& rows,
                              std::string_view format);

}  // namespace vorlund::lab
