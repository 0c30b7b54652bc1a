#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "labengine/sweep/sweep.h"

namespace vorlund::lab {

// The files of sweep results, written alike by `vorlund-cli` and the lab window, and read back by
// `ber-merge`. JSON carries everything a merge needs (the parameters, the shards summed, every point's
// counts, event histogram and example events) and the figures derived from them; CSV holds one row per
// point with the figures only. The schema is described, with an example, in docs/results.md.

inline constexpr std::string_view kResultsFormat = "vorlund-ber";
// 3: the histogram counts patterns of up to kMaxHistogramPatternLength bits and says so; version 2 files
// (up to 32 bits) are still read, their longer patterns put in the bucket.
inline constexpr int kResultsVersion = 3;

// "error-target", "bit-limit", "stopped".
std::string_view PointEndName(PointEnd end);

// JSON indented by one, ending in a newline.
std::string ResultsJson(const SweepResult& result);

// A header, then one row per point of each result in turn. Numbers are in the shortest form that reads
// back to the same double; every row says whether its sweep was cut short.
std::string ResultsCsv(std::span<const SweepResult> results);

// ResultsCsv for "csv", else ResultsJson.
std::string ResultsText(const SweepResult& result, std::string_view format);

// Reads what ResultsJson writes, trusting nothing: every number is checked for its kind and range, every
// point against the plan of its sweep, every count against the others. Throws InputError naming the kind
// of text ("empty", "truncated JSON", "CSV, not a shard ...") or the field and what is wrong with it.
SweepResult ReadResults(std::string_view text);

// ber-merge's rules, one shard file at a time so that only the sum is held: the same sweep, the same
// shard count, no shard twice and, unless partial results are allowed, every shard present and none
// stopped early. Throws InputError naming the file at fault.
class ResultsMerge {
 public:
  explicit ResultsMerge(bool allow_partial) : allow_partial_(allow_partial) {}
  void Add(const std::string& name, const SweepResult& part);
  void AddText(const std::string& name, std::string_view text);  // ReadResults, then Add
  // The sum; partial when shards are missing or any part is. InputError when nothing was added or, unless
  // allowed, a shard is missing.
  SweepResult Finish() const;

 private:
  bool allow_partial_;
  std::string first_name_;
  SweepResult sum_;                   // every point of the plan, summed over the parts that hold it
  std::vector<std::size_t> holders_;  // per point: the parts that hold it
  std::vector<bool> reached_;         // per point: some part stopped it at the error target
  std::size_t parts_ = 0;
  std::map<std::uint32_t, std::string> owners_;  // shard index -> the file that holds it
};

// Sums shard results by the rules above, partial ones allowed.
SweepResult MergeShards(std::span<const SweepResult> parts);

}  // namespace vorlund::lab
