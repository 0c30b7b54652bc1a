#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "labengine/model/target.h"

namespace vorlund::lab {

inline constexpr int kDefaultEventSearchLength = 16;

// A written-bit error pattern e_k = c'_k - c_k in {-1, 0, 1}, first and last nonzero, with fewer than m
// zeros in a row inside it (one diverge-remerge in the trellis).
struct DistanceEvent {
  std::vector<std::int8_t> written_error;
  int squared_distance = 0;  // sum over the full convolution of (h * e)^2
  int data_bit_errors = 0;   // data bits it turns wrong, with the precoder setting of the search
};

// The minimum squared Euclidean distance between noiseless sample sequences of two written sequences,
// found by searching error events of up to `max_length` written bits; and the events at that distance
// with the figures the dominant-event approximation needs.
struct DistanceResult {
  int squared_minimum = 0;       // d^2 min (within the searched length)
  int matched_filter_bound = 0;  // sum hi^2
  int searched_length = 0;
  // Sum over events at d^2 min (both signs, starting at one given time) of
  // data bit errors * 2^-(nonzero entries): the probability that the event is possible for random
  // written bits times the bits it costs. The Viterbi's BER ~ multiplicity * Q(dmin / 2 sigma).
  double multiplicity = 0.0;
  std::vector<DistanceEvent> dominant_events;  // those at d^2 min with a leading +1, shortest first
};

// Throws InputError for max_length < 1 or a precoder on a target with even h0.
DistanceResult MinimumDistance(const Target& target, bool precoder,
                               int max_length = kDefaultEventSearchLength);

}  // namespace vorlund::lab
