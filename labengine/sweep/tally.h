#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "labengine/detect/events.h"

namespace vorlund::lab {

enum class PointEnd { kErrorTarget, kBitLimit, kCancelled };

// What a point has counted, and what one chunk or one shard's part of the point adds to it: a chunk, a
// point and a merge of shards are all the same sum.
struct PointTally {
  std::uint64_t bits = 0;
  std::uint64_t bit_errors = 0;
  std::uint64_t event_error_squares = 0;  // sum over its events of (bit errors in the event)^2
  std::uint64_t chunks = 0;
  EventHistogram histogram;
  std::vector<ErrorEvent> examples;  // the earliest kKeptExampleEvents events, starts in sweep-wide bits

  std::uint64_t events() const { return histogram.events; }
  // Counts add; the examples are the earliest of both.
  PointTally& operator+=(const PointTally& more);
};

// When a point is done: after the chunk at which its bit errors reach min_errors and its events min_events
// (the error target), or once it has run most_chunks, all the chunks of its range (the bit limit).
struct StopRule {
  std::uint64_t min_errors = 1;
  std::uint64_t min_events = 1;
  std::uint64_t most_chunks = 0;

  bool ReachedTargets(const PointTally& tally) const {
    return tally.bit_errors >= min_errors && tally.events() >= min_events;
  }
  // How the point ends with this tally, or nothing while it goes on.
  std::optional<PointEnd> End(const PointTally& tally) const;
  // The chunks a point that counted these errors and events in `chunks` chunks needs in all at its rates,
  // not bounded by most_chunks. A zero count is taken as one: the point has seen at most about that many.
  double ProjectedChunks(std::uint64_t chunks, std::uint64_t bit_errors, std::uint64_t events) const;
};

}  // namespace vorlund::lab
