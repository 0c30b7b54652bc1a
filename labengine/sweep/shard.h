#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vorlund::lab {

// Shard `index` of `count` (1-based): a contiguous slice of each sweep point's chunk range.
struct Shard {
  std::uint32_t index = 1;
  std::uint32_t count = 1;
  friend bool operator==(const Shard&, const Shard&) = default;
};

// "K/N" with 1 <= K <= N; InputError naming the problem for "4/3", "0/2", "x", "1/0", ...
Shard ParseShard(std::string_view text);
std::string FormatShard(const Shard& shard);  // "K/N"
void CheckShard(const Shard& shard);          // the same checks for a value built in code

// Chunks [first, last) of `total` that shard K/N owns: [floor((K-1) T / N), floor(K T / N)).
struct ChunkRange {
  std::uint64_t first = 0;
  std::uint64_t last = 0;
};
ChunkRange ShardChunks(const Shard& shard, std::uint64_t total_chunks);

}  // namespace vorlund::lab
