/*
 * Computes the theoretical error-rate curves for a set of targets over an even grid of SNRs. Each
 * target is taken in turn: requested detector variants that it supports give their closed forms,
 * and the matched-filter bound follows. All curves are sampled by one helper, so they share the
 * same SNR points.
 */
#include "labengine/pictures/ber_curves.h"

#include <algorithm>
#include <cmath>

#include "labengine/detect/theory.h"
#include "labengine/errors.h"
#include "labengine/model/noise.h"

namespace vorlund::lab {
namespace {

// Turns the throwing check into a yes or no, so an unsupported pair is skipped and the rest of the
// chart survives. Other exception types still propagate.
bool Runs(const Target& target, const Variant& variant) {
  try {
    CheckVariant(target, variant);
    return true;
  } catch (const InputError&) {
    return false;
  }
}

bool Wanted(std::span<const Variant> variants, const Variant& variant) {
  return std::find(variants.begin(), variants.end(), variant) != variants.end();
}

// Includes both ends: 10 to 14 dB in 4 steps gives 10, 11, 12, 13 and 14. The caller must ensure
// that steps is at least 1, since it divides.
template <class BerAt>
std::vector<CurvePoint> Sample(double snr_min_db, double snr_max_db, int steps, BerAt ber_at) {
  std::vector<CurvePoint> points;
  for (int i = 0; i <= steps; ++i) {
    const double snr = snr_min_db + (snr_max_db - snr_min_db) * i / steps;
    points.push_back({snr, ber_at(snr)});
  }
  return points;
}

}  // namespace

double MatchedFilterBoundBer(const Target& target, double snr_db) {
  // One wrong bit shifts the noiseless samples by a distance of sqrt(energy), and noise must cover
  // half of it: for energy 2 at sigma 0.5 this is Q(1.414).
  return GaussianQ(std::sqrt(static_cast<double>(target.energy())) / (2.0 * SigmaFromSnrDb(snr_db)));
}

std::vector<TheoryCurve> TheoryCurves(std::span<const Target> targets, std::span<const Variant> variants,
                                      double snr_min_db, double snr_max_db, int steps) {
  if (steps < 1) throw InputError("a curve needs at least one step");
  std::vector<TheoryCurve> curves;
  for (std::size_t t = 0; t < targets.size(); ++t) {
    const Target& target = targets[t];
    for (bool precoder : {true, false}) {
      const Variant viterbi{DetectorKind::kViterbi, precoder};
      if (!Wanted(variants, viterbi) || !Runs(target, viterbi)) continue;
      // The distance search depends on the target and precoder but not on the SNR, so it runs once
      // per curve and its result serves each point.
      TheoryCurve curve{t, CurveKind::kDominantEvents, precoder, MinimumDistance(target, precoder), {}};
      curve.points = Sample(snr_min_db, snr_max_db, steps,
                            [&](double snr) { return DominantEventBer(*curve.distance, snr); });
      curves.push_back(std::move(curve));
    }
    const Variant threshold{DetectorKind::kThreshold, true};
    if (Wanted(variants, threshold) && Runs(target, threshold))
      curves.push_back({t, CurveKind::kThresholdExact, true, std::nullopt,
                        Sample(snr_min_db, snr_max_db, steps,
                               [&](double snr) { return ThresholdBerExact(target, snr); })});
    // Added whatever variants were asked for, so each target has at least this curve.
    curves.push_back({t, CurveKind::kMatchedFilterBound, true, std::nullopt,
                      Sample(snr_min_db, snr_max_db, steps,
                             [&](double snr) { return MatchedFilterBoundBer(target, snr); })});
  }
  return curves;
}

}  // namespace vorlund::lab
