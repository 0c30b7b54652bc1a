#pragma once

#include <cstdint>

#include "labengine/detect/distance.h"
#include "labengine/model/target.h"

namespace vorlund::lab {

// Gaussian tail Q(x) = P(N(0,1) > x).
double GaussianQ(double x);

// Exact BER of the threshold detector with the precoder for dicode or PR4 (InputError otherwise):
// a_k = |y_k| with y_k in {0, +-1} each half the time, so
// BER = 1/2 * 2Q(0.5/sigma) + 1/2 * (Q(0.5/sigma) - Q(1.5/sigma)) = 1.5 Q(0.5/sigma) - 0.5 Q(1.5/sigma).
double ThresholdBerExact(const Target& target, double snr_db);

// Dominant-error-event approximation of the Viterbi's BER: multiplicity * Q(dmin / (2 sigma)).
double DominantEventBer(const DistanceResult& distance, double snr_db);

struct Interval {
  double lower = 0.0;
  double upper = 1.0;
};

// Two-sided Clopper-Pearson interval for a binomial proportion (errors out of bits) at `confidence`
// (0.95 for 95 %), from Boost.Math's beta quantile. Throws InputError for bits == 0 or errors > bits.
Interval ClopperPearson(std::uint64_t errors, std::uint64_t bits, double confidence = 0.95);

// The interval of a BER whose bit errors come in error events (Viterbi errors come in bursts): Clopper-
// Pearson on the effective counts errors / d out of bits / d, d = event_error_squares / errors the design
// effect (Korn and Graubard). Events are taken as independent, so the errors' variance is the sum over
// events of (bit errors in the event)^2, against the binomial's `errors`; d = 1 (plain Clopper-Pearson)
// when every event is a single bit error, and when there are no errors. Throws as ClopperPearson does, and
// for event_error_squares < errors (each event has at least one error) unless both are 0.
Interval EventClopperPearson(std::uint64_t errors, std::uint64_t bits, std::uint64_t event_error_squares,
                             double confidence = 0.95);

// How EventClopperPearson's interval is computed, as results files name it.
inline constexpr const char* kEventIntervalMethod = "clopper-pearson-event-design-effect";

}  // namespace vorlund::lab
