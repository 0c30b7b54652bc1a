#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "labengine/model/precoder.h"
#include "labengine/model/target.h"

namespace vorlund::lab {

inline constexpr int kDefaultEventSearchLength = 16;

// A written-bit error pattern e_k = c'_k - c_k in {-1, 0, 1}, first and last nonzero, with fewer than m
// zeros in a row inside it (one diverge-remerge in the trellis).
struct DistanceEvent {
  std::vector<std::int8_t> written_error;
  double squared_distance = 0.0;  // sum over the full convolution of (h * e)^2
};

// What the dominant events cost behind one precoder: the Viterbi decides written bits, the precoder's
// inverse turns each event into data-bit errors.
struct PrecoderCost {
  Precoder precoder = Precoder::kOff;
  std::vector<int> data_bit_errors;  // per dominant event, in their order
  // Sum over the events at d^2 min (both signs, starting at one given time) of data bit errors *
  // 2^-(nonzero entries): the probability that the event is possible for random written bits times the bits
  // it costs. The Viterbi's BER ~ multiplicity * Q(dmin / 2 sigma).
  double multiplicity = 0.0;
};

// The minimum squared Euclidean distance between noiseless sample sequences of two written sequences,
// found by searching error events of up to searched_length written bits (a bound: a longer event could lie
// closer, which real targets make more likely), and the events at that distance with what each precoder
// makes of them.
struct DistanceResult {
  double squared_minimum = 0.0;       // d^2 min within the searched length
  double matched_filter_bound = 0.0;  // sum hi^2
  int searched_length = 0;
  std::vector<DistanceEvent> dominant_events;  // those at d^2 min with a leading +1, shortest first
  std::vector<PrecoderCost> costs;             // each precoder that applies to the target, kPrecoders' order

  // InputError when the precoder does not apply to the target.
  const PrecoderCost& Cost(Precoder precoder) const;
};

// Throws InputError for max_length < 1. Events tie at d^2 min within a relative 1e-9, which real
// coefficients need.
DistanceResult MinimumDistance(const Target& target, int max_length = kDefaultEventSearchLength);

}  // namespace vorlund::lab
