#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "labengine/detect/theory.h"
#include "labengine/physical/design.h"
#include "labengine/sweep/sweep.h"

namespace vorlund::lab {

inline constexpr std::uint64_t kDensityBerMaxBits = 1'000'000;  // a few seconds for the whole grid on 2 cores

// Simulated BER against user density for several targets on one head: for each target the physical sweep
// `vorlund-cli ber --channel lorentzian --density ... --target T --snr HEAD_SNR` runs, with its default
// detector (the Viterbi) and precoder, a generalized target designed anew at each density. Code rate 1.
struct DensityBerParameters {
  std::vector<double> user_densities;  // ascending
  std::vector<TargetChoice> targets;
  double jitter = 0.0;
  double head_snr_db = PhysicalParameters{}.head_snr_db;
  int equalizer_taps = kDefaultEqualizerTaps;
  std::uint64_t seed = 1;
  std::uint64_t min_errors = kDefaultMinErrors;
  std::uint64_t min_events = kDefaultMinEvents;
  std::uint64_t max_bits = kDensityBerMaxBits;
  friend bool operator==(const DensityBerParameters&, const DensityBerParameters&) = default;
};

// One sweep per target, in the order of `targets`, each over every density at the head SNR. Throws
// InputError for no densities or targets and for whatever CheckSweepParameters refuses.
std::vector<SweepParameters> DensityBerSweeps(const DensityBerParameters& parameters);

// What a measured point says about its BER: the estimate and its 95 % interval.
struct BerEstimate {
  double ber = 0.0;
  Interval interval;
};
BerEstimate EstimateOf(const PointResult& point);

// Which targets can be best at one density. Empty: some target has no point there, so none can be named.
// One: the target with the lowest BER, its interval apart from every other's. More: the lowest and every
// target whose interval reaches into the lowest's; the counts cannot tell them apart.
struct BerVerdict {
  std::vector<std::size_t> contenders;
  bool decided() const { return contenders.size() == 1; }
  bool undecided() const { return contenders.size() > 1; }
};

// The verdict at one density from each target's estimate there (nullopt: not measured).
BerVerdict JudgeDensity(std::span<const std::optional<BerEstimate>> estimates);

// JudgeDensity at each density from points[t][i], target t at density i; every row as long as the first.
std::vector<BerVerdict> JudgeDensities(const std::vector<std::vector<std::optional<PointResult>>>& points);

}  // namespace vorlund::lab
