/*
 * Turns shard text into a checked value and back, and works out which chunks a shard owns. Parsing
 * splits at the first slash, reads both halves and passes the pair through the same check that
 * serves values built in code. The range calculation repeats that check because it divides by the
 * count.
 */
#include "labengine/sweep/shard.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "labengine/errors.h"

namespace vorlund::lab {

namespace {

std::uint32_t ParsePart(std::string_view part, std::string_view text) {
  std::uint32_t value = 0;
  const bool digits_only = !part.empty() && std::all_of(part.begin(), part.end(), [](char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
  });
  // Overflow comes back through `error`, so a part such as 4294967296 is rejected rather than
  // wrapped.
  const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
  if (!digits_only || error != std::errc() || end != part.data() + part.size())
    throw InputError("shard \"" + std::string(text) + "\" is not of the form K/N with whole numbers K and N");
  return value;
}

}  // namespace

void CheckShard(const Shard& shard) {
  if (shard.count == 0) throw InputError("a shard count N must be at least 1");
  if (shard.index == 0) throw InputError("shards are numbered from 1, not 0");
  if (shard.index > shard.count)
    throw InputError("shard " + FormatShard(shard) + " does not exist: K must not exceed N");
}

Shard ParseShard(std::string_view text) {
  const std::size_t slash = text.find('/');
  if (slash == std::string_view::npos)
    throw InputError("shard \"" + std::string(text) + "\" is not of the form K/N");
  const Shard shard{ParsePart(text.substr(0, slash), text), ParsePart(text.substr(slash + 1), text)};
  CheckShard(shard);
  return shard;
}

std::string FormatShard(const Shard& shard) {
  return std::to_string(shard.index) + "/" + std::to_string(shard.count);
}

ChunkRange ShardChunks(const Shard& shard, std::uint64_t total_chunks) {
  CheckShard(shard);
  // floor(j T / N) without overflow: T = q N + r, and r j < N^2 fits in 64 bits.
  const std::uint64_t q = total_chunks / shard.count;
  const std::uint64_t r = total_chunks % shard.count;
  const auto boundary = [&](std::uint64_t j) { return q * j + r * j / shard.count; };
  // With T = 10 and N = 4, q and r are both 2 and the boundaries are 0, 2, 5, 7, 10. One shard's
  // end is the next one's start, so the slices neither overlap nor leave gaps.
  return {boundary(shard.index - 1), boundary(shard.index)};
}

}  // namespace vorlund::lab
