/*
 * Checks how a sweep is cut into shards: text K/N becomes a one-based Shard, and ShardChunks turns
 * that into a half-open range of chunk numbers. Accepted texts are compared as values, refused
 * ones by a fragment of the InputError message.
 */
#include "labengine/sweep/shard.h"

#include <gtest/gtest.h>

#include <string>

#include "labengine/errors.h"

namespace vorlund::lab {
namespace {

TEST(ShardTest, ParsesKOfN) {
  EXPECT_EQ(ParseShard("1/1"), (Shard{1, 1}));
  EXPECT_EQ(ParseShard("2/3"), (Shard{2, 3}));
  EXPECT_EQ(ParseShard("12/4000"), (Shard{12, 4000}));
  EXPECT_EQ(FormatShard(ParseShard("3/7")), "3/7");
}

TEST(ShardTest, RefusesShardsThatDoNotExist) {
  struct Case {
    const char* text;
    const char* named;
  };
  const Case cases[] = {
      {"4/3", "K must not exceed N"},
      {"0/2", "from 1"},
      {"1/0", "at least 1"},
      {"x", "K/N"},
      {"1/", "K/N"},
      {"/2", "K/N"},
      {"1/2/3", "K/N"},
      {"-1/2", "K/N"},
      {"+1/2", "K/N"},
      {" 1/2", "K/N"},
      {"1.5/2", "K/N"},
      {"99999999999/99999999999", "K/N"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      (void)ParseShard(c.text);
      // This failure is not fatal, so the remaining texts are still tried.
      ADD_FAILURE() << "accepted";
    } catch (const InputError& error) {
      EXPECT_NE(std::string(error.what()).find(c.named), std::string::npos) << error.what();
    }
  }
}

TEST(ShardTest, ShardsPartitionTheChunksEvenly) {
  for (const std::uint64_t total : {0ull, 1ull, 2ull, 7ull, 100ull, 1'000'003ull, 0xFFFF'FFFF'FFFFull})
    for (const std::uint32_t count : {1u, 2u, 3u, 7u, 64u}) {
      SCOPED_TRACE(std::to_string(total) + " chunks in " + std::to_string(count));
      std::uint64_t next = 0;
      for (std::uint32_t index = 1; index <= count; ++index) {
        const ChunkRange range = ShardChunks({index, count}, total);
        // Each range must start where the one before ended, which rules out gaps and overlaps. For
        // 7 chunks in 3 shards the sizes are 2 or 3, and the last range must end at 7.
        EXPECT_EQ(range.first, next);
        const std::uint64_t size = range.last - range.first;
        EXPECT_TRUE(size == total / count || size == total / count + 1) << size;
        next = range.last;
      }
      EXPECT_EQ(next, total);
    }
}

}  // namespace
}  // namespace vorlund::lab
