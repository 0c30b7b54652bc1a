/*
 * Sets up simulated error-rate sweeps over density and judges which target is best at each
 * density. DensityBerSweeps makes the sweeps; once their points are measured, JudgeDensities
 * reduces them to estimates with intervals and has JudgeDensity compare the targets.
 */
#include "labengine/pictures/density_ber.h"

#include "labengine/errors.h"

namespace vorlund::lab {

std::vector<SweepParameters> DensityBerSweeps(const DensityBerParameters& parameters) {
  if (parameters.user_densities.empty()) throw InputError("no densities given");
  if (parameters.targets.empty()) throw InputError("no targets given");
  std::vector<SweepParameters> sweeps;
  for (const TargetChoice& choice : parameters.targets) {
    // Each sweep holds one SNR and the full list of densities, so its points differ only in
    // density.
    SweepParameters sweep{.target = choice,
                          .snr_db = {parameters.head_snr_db},
                          .snr_definition = SnrDefinition::kUnit,
                          .variants = {DefaultVariant(choice)},
                          .seed = parameters.seed,
                          .min_errors = parameters.min_errors,
                          .min_events = parameters.min_events,
                          .max_bits = parameters.max_bits,
                          .chunk_bits = kDefaultChunkBits,
                          .physical = PhysicalSweep{.user_densities = parameters.user_densities,
                                                    .rate = 1.0,
                                                    .jitter = parameters.jitter,
                                                    .equalizer_taps = parameters.equalizer_taps}};
    // A refusal here throws out of the function, so the caller gets either the sweeps for all
    // targets or none.
    CheckSweepParameters(sweep);
    sweeps.push_back(std::move(sweep));
  }
  return sweeps;
}

BerEstimate EstimateOf(const PointResult& point) {
  return {point.ber(), point.confidence()};
}

// Takes two passes: the first finds the lowest estimate, the second collects the targets whose
// intervals reach it. The best target comes first in the list and the others follow in target
// order.
BerVerdict JudgeDensity(std::span<const std::optional<BerEstimate>> estimates) {
  BerVerdict verdict;
  if (estimates.empty()) return verdict;
  std::size_t best = 0;
  for (std::size_t t = 0; t < estimates.size(); ++t) {
    // One unmeasured target leaves the verdict empty, since it might turn out to be the best.
    if (!estimates[t]) return verdict;
    const BerEstimate& e = *estimates[t];
    const BerEstimate& b = *estimates[best];
    // Equal estimates (two without errors) go to the tighter bound.
    if (e.ber < b.ber || (e.ber == b.ber && e.interval.upper < b.interval.upper)) best = t;
  }
  verdict.contenders.push_back(best);
  const double best_upper = estimates[best]->interval.upper;
  // With a best upper end of 2e-4, a lower end of 1.5e-4 makes a target a contender and 3e-4 does
  // not; exactly 2e-4 still counts.
  for (std::size_t t = 0; t < estimates.size(); ++t)
    if (t != best && estimates[t]->interval.lower <= best_upper) verdict.contenders.push_back(t);
  return verdict;
}

std::vector<BerVerdict> JudgeDensities(const std::vector<std::vector<std::optional<PointResult>>>& points) {
  std::vector<BerVerdict> verdicts;
  if (points.empty()) return verdicts;
  // One slot per target, reused across densities; the inner loop overwrites all of them before
  // each verdict.
  std::vector<std::optional<BerEstimate>> at(points.size());
  for (std::size_t i = 0; i < points.front().size(); ++i) {
    for (std::size_t t = 0; t < points.size(); ++t)
      at[t] = points[t][i] ? std::optional<BerEstimate>(EstimateOf(*points[t][i])) : std::nullopt;
    verdicts.push_back(JudgeDensity(at));
  }
  return verdicts;
}

}  // namespace vorlund::lab
