#pragma once

#include <optional>
#include <span>
#include <vector>

#include "labengine/detect/detectors.h"
#include "labengine/detect/distance.h"
#include "labengine/model/target.h"

namespace vorlund::lab {

// The closed forms a BER chart draws beside its measured points.
enum class CurveKind {
  kThresholdExact,      // the threshold detector with the precoder, exact (dicode and PR4)
  kDominantEvents,      // the Viterbi: multiplicity * Q(dmin / 2 sigma)
  kMatchedFilterBound,  // a single isolated bit error: Q(sqrt(sum h^2) / 2 sigma); no detector does better
};

struct CurvePoint {
  double snr_db = 0.0;
  double ber = 0.0;
};

struct TheoryCurve {
  std::size_t target_index = 0;  // into the targets the curves were made for
  CurveKind kind = CurveKind::kMatchedFilterBound;
  bool precoder = true;                    // for kDominantEvents: which distance search it rests on
  std::optional<DistanceResult> distance;  // for kDominantEvents
  std::vector<CurvePoint> points;          // `steps` + 1 SNRs evenly over the range
};

double MatchedFilterBoundBer(const Target& target, double snr_db);

// For each target: the dominant-event curve of each Viterbi variant asked for that runs on it, the exact
// threshold curve where the threshold detector with the precoder is asked for and has one, and the
// matched-filter bound. The SNRs run from snr_min_db to snr_max_db in `steps` equal steps.
std::vector<TheoryCurve> TheoryCurves(std::span<const Target> targets, std::span<const Variant> variants,
                                      double snr_min_db, double snr_max_db, int steps);

}  // namespace vorlund::lab
