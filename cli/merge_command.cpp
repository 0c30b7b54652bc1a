/*
 * Reads the shard files of one sweep in turn, adds them into a running merge and writes the
 * combined result as JSON or CSV. AddMergeCommand binds the command line to MergeOptions, and
 * RunMerge does the work after parsing. The output is opened before the first shard is read and
 * committed as the last step, so an early return leaves a regular target file unreplaced.
 */
#include <optional>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/interrupt.h"
#include "cli/output.h"
#include "cli/usage.h"
#include "labengine/errors.h"
#include "labengine/results/results.h"
#include "palettes/regular_file.h"

namespace lab = vorlund::lab;

namespace {

// Far beyond a sweep of many points with full histograms.
constexpr std::size_t kLargestShardFile = std::size_t{1} << 30;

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

  // One file at a time, so only the sum is held.
  lab::ResultsMerge merge(options.allow_partial);
  // Lives outside the try block because the write below still needs it; it holds a value once
  // Finish has returned.
  std::optional<lab::SweepResult> merged;
  try {
    for (const std::string& path : options.shards) {
      std::string bytes;
      if (const auto error = ReadRegularFile(path, kLargestShardFile, bytes))
        return Fail(path + ": " + *error);
      merge.AddText(path, bytes);
    }
    merged.emplace(merge.Finish());
  } catch (const lab::InputError& error) {
    // Input errors are reported here, while other standard exceptions travel up to the handler in
    // main.
    return Fail(error.what());
  }
  if (!output.Write(lab::ResultsText(*merged, options.format))) return Fail(output.Error());
  // Tested before Finish, since Finish commits the file and a stop noticed later could no longer
  // hold it back.
  if (interrupt.Interrupted()) return Fail(output.Interrupted());
  if (!output.Finish()) return Fail(output.Error());
  return kExitDone;
}
