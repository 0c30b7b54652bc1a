// libFuzzer target: ber-merge's reader and merge of shard files. Whatever the bytes, the reader either
// gives a result whose counts are consistent or refuses with InputError; nothing else may escape, and a
// result it gives must write and read back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "labengine/errors.h"
#include "labengine/results/results.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    vorlund::lab::ResultsMerge merge(true);
    merge.AddText("fuzz.json", text);
    const vorlund::lab::SweepResult merged = merge.Finish();
    for (const vorlund::lab::PointResult& point : merged.points)
      if (point.bit_errors > point.bits || point.events() > point.bit_errors) std::abort();
    (void)vorlund::lab::ResultsCsv(std::span(&merged, 1));
    (void)vorlund::lab::ReadResults(vorlund::lab::ResultsJson(merged));
  } catch (const vorlund::lab::InputError&) {
  }
  return 0;
}
