#include <map>
#include <optional>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/interrupt.h"
#include "cli/output.h"
#include "cli/sweep_format.h"
#include "cli/usage.h"
#include "labengine/errors.h"
#include "labengine/sweep/sweep.h"
#include "palettes/regular_file.h"

namespace lab = vorlund::lab;

namespace {

// A shard file's result, or the reason it cannot be one.
struct ShardFile {
  std::string path;
  lab::SweepResult result;
};

// Far beyond a sweep of many points with full histograms.
constexpr std::size_t kLargestShardFile = std::size_t{1} << 30;

std::string ReadShard(const std::string& path, ShardFile& file) {
  std::string bytes;
  if (const auto error = ReadRegularFile(path, kLargestShardFile, bytes)) return path + ": " + *error;
  file.path = path;
  try {
    file.result = SweepFromJson(nlohmann::json::parse(bytes));
  } catch (const std::exception& error) {
    return path + ": " + error.what();
  }
  return {};
}

// Same sweep, no shard twice, and (unless allowed) every shard present and complete.
std::string CheckShards(const std::vector<ShardFile>& files, bool allowPartial) {
  const lab::SweepResult& first = files.front().result;
  const std::uint32_t count = first.shards.front().count;
  std::map<std::uint32_t, std::string> owner;
  for (const ShardFile& file : files) {
    if (!(file.result.parameters == first.parameters))
      return file.path + ": parameters differ from those of " + files.front().path;
    if (file.result.partial && !allowPartial)
      return file.path + ": partial (stopped early); --allow-partial merges it anyway";
    for (const lab::Shard& shard : file.result.shards) {
      if (shard.count != count)
        return file.path + ": shard " + lab::FormatShard(shard) + " is not one of " + std::to_string(count);
      const auto [at, added] = owner.emplace(shard.index, file.path);
      if (!added) return file.path + ": shard " + lab::FormatShard(shard) + " is also in " + at->second;
    }
  }
  if (!allowPartial)
    for (std::uint32_t index = 1; index <= count; ++index)
      if (owner.count(index) == 0)
        return "shard " + lab::FormatShard({index, count}) + " is missing; --allow-partial merges without it";
  return {};
}

}  // namespace

CLI::App* AddMergeCommand(CLI::App& app, MergeOptions& options) {
  CLI::App* command = app.add_subcommand("ber-merge", "Adds the counts of the shards of one sweep");
  command->footer(Footer(
      "The shards must come from `vorlund-cli ber --format json` with the same parameters and shard count, "
      "each shard once. A merge of every shard equals the sweep run at once, count for count.",
      {"vorlund-cli ber-merge shard*.json --out sweep.json",
       "vorlund-cli ber-merge shard1.json shard2.json --format csv",
       "vorlund-cli ber-merge --allow-partial shard*.json --out partial.json"}));
  command->add_option("shards", options.shards, "Shard results (JSON) of one sweep")
      ->type_name("SHARD.json...")
      ->required();
  command->add_flag("--allow-partial", options.allow_partial,
                    "Merge even when shards are missing or stopped early; the result is marked partial");
  command->add_option("--format", options.format, "json or csv")
      ->type_name("json|csv")
      ->check(OneOf({"json", "csv"}))
      ->capture_default_str();
  AddOutOption(*command, options.out);
  return command;
}

int RunMerge(const MergeOptions& options) {
  InterruptWatch interrupt;
  Output output(options.out);
  if (!output.Error().empty()) return Fail(output.Error());

  std::vector<ShardFile> files(options.shards.size());
  for (std::size_t k = 0; k < files.size(); ++k)
    if (const std::string error = ReadShard(options.shards[k], files[k]); !error.empty()) return Fail(error);
  if (const std::string error = CheckShards(files, options.allow_partial); !error.empty()) return Fail(error);

  std::vector<lab::SweepResult> parts;
  std::size_t shardsPresent = 0;
  for (const ShardFile& file : files) {
    parts.push_back(file.result);
    shardsPresent += file.result.shards.size();
  }
  std::optional<lab::SweepResult> merged;
  try {
    merged.emplace(lab::MergeShards(parts));
  } catch (const lab::InputError& error) {
    return Fail(error.what());
  }
  if (shardsPresent < files.front().result.shards.front().count) merged->partial = true;

  if (!output.Write(SweepText(*merged, options.format))) return Fail(output.Error());
  if (interrupt.Interrupted()) return Fail(output.Interrupted());
  if (!output.Finish()) return Fail(output.Error());
  return kExitDone;
}
