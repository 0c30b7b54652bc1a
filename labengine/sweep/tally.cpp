/*
 * Adds the counts of chunks and shards into a point's tally and judges from the sum when the point
 * is done. operator+= builds the sum, End tests it against both targets and the chunk limit, and
 * ProjectedChunks scales the progress so far up to the targets.
 */
#include "labengine/sweep/tally.h"

#include <algorithm>
#include <iterator>

namespace vorlund::lab {

PointTally& PointTally::operator+=(const PointTally& more) {
  bits += more.bits;
  bit_errors += more.bit_errors;
  event_error_squares += more.event_error_squares;
  chunks += more.chunks;
  histogram.Merge(more.histogram);
  constexpr auto kKept = static_cast<std::size_t>(kKeptExampleEvents);
  if (more.examples.empty()) return *this;
  // Chunks are summed in index order, so theirs come after the kept ones.
  if (examples.empty() || more.examples.front().start >= examples.back().start) {
    // Appending in order keeps the list sorted by start, and a full list takes nothing more.
    for (auto event = more.examples.begin(); event != more.examples.end() && examples.size() < kKept; ++event)
      examples.push_back(*event);
    return *this;
  }
  std::vector<ErrorEvent> merged;
  // std::merge needs both lists sorted by start; on equal starts this tally's event comes first.
  std::merge(examples.begin(), examples.end(), more.examples.begin(), more.examples.end(),
             std::back_inserter(merged),
             [](const ErrorEvent& a, const ErrorEvent& b) { return a.start < b.start; });
  if (merged.size() > kKept) merged.resize(kKept);
  examples = std::move(merged);
  return *this;
}

std::optional<PointEnd> StopRule::End(const PointTally& tally) const {
  // Tested first, so a point reaching its targets on its last chunk ends as kErrorTarget.
  if (ReachedTargets(tally)) return PointEnd::kErrorTarget;
  if (tally.chunks >= most_chunks) return PointEnd::kBitLimit;
  return std::nullopt;
}

double StopRule::ProjectedChunks(std::uint64_t chunks, std::uint64_t bit_errors, std::uint64_t events) const {
  const double per_error =
      static_cast<double>(min_errors) / static_cast<double>(std::max<std::uint64_t>(bit_errors, 1));
  const double per_event =
      static_cast<double>(min_events) / static_cast<double>(std::max<std::uint64_t>(events, 1));
  // The slower target governs: 10 chunks with 20 of 100 errors and 5 of 50 events give ratios 5
  // and 10, so 100 chunks.
  return static_cast<double>(chunks) * std::max(per_error, per_event);
}

}  // namespace vorlund::lab
