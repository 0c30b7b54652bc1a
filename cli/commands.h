#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "CLI/CLI.hpp"
#include "cli/arguments.h"
#include "labengine/detect/detectors.h"
#include "labengine/model/precoder.h"
#include "labengine/model/snr.h"
#include "labengine/physical/design.h"
#include "labengine/sweep/shard.h"
#include "labengine/sweep/sweep.h"

// Each command: its options, filled by CLI11 as it parses, and the function that runs it. A run returns
// the exit status: 0 done, 1 the work failed (said on standard error), 2 a usage error.

inline constexpr int kExitDone = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

struct RowsOptions {
  std::vector<RunRange> runs;
  std::string format = "text";
  std::string out;
};
CLI::App* AddRowsCommand(CLI::App& app, RowsOptions& options);
int RunRows(const RowsOptions& options);

struct PlotOptions {
  long long run = -1;
  std::string out;
  std::string palette;
};
CLI::App* AddPlotCommand(CLI::App& app, PlotOptions& options);
int RunPlot(const PlotOptions& options);

// The Lorentzian head's channel as ber and design take it (and every command on that channel).
struct ChannelOptions {
  std::vector<double> user_densities;
  double jitter = 0.0;
  double rate = 1.0;
  int equalizer_taps = vorlund::lab::kDefaultEqualizerTaps;
};
// --density, --jitter, --rate and --equalizer; gives --density, which a command may require.
CLI::Option* AddChannelOptions(CLI::App& command, ChannelOptions& options);

struct BerOptions {
  std::string target = "pr4";
  std::vector<vorlund::lab::DetectorKind> detectors = {vorlund::lab::DetectorKind::kViterbi};
  std::vector<vorlund::lab::Precoder> precoders;  // empty: the target decides (see ber --help)
  std::vector<double> snr_db;
  vorlund::lab::SnrDefinition snr_definition = vorlund::lab::SnrDefinition::kUnit;
  std::uint64_t min_errors = vorlund::lab::kDefaultMinErrors;
  std::uint64_t min_events = vorlund::lab::kDefaultMinEvents;
  std::uint64_t max_bits = vorlund::lab::kDefaultMaxBits;
  std::uint64_t seed = 1;
  unsigned threads = 0;
  vorlund::lab::Shard shard;
  std::string format = "json";
  std::string out;
  bool quiet = false;
  std::string channel = "ideal";
  ChannelOptions head;
};
CLI::App* AddBerCommand(CLI::App& app, BerOptions& options);
int RunBer(const BerOptions& options);

struct MergeOptions {
  std::vector<std::string> shards;
  bool allow_partial = false;
  std::string format = "json";
  std::string out;
};
CLI::App* AddMergeCommand(CLI::App& app, MergeOptions& options);
int RunMerge(const MergeOptions& options);

struct DesignOptions {
  ChannelOptions head;
  std::vector<vorlund::lab::TargetChoice> targets;
  double snr_db = 24.0;
  std::string format = "text";
  std::string out;
};
CLI::App* AddDesignCommand(CLI::App& app, DesignOptions& options);
int RunDesign(const DesignOptions& options);

// --out of the commands that write text: standard output unless a file is named (see Output).
inline CLI::Option* AddOutOption(CLI::App& command, std::string& path) {
  return command
      .add_option(
          "--out", path,
          "Write to FILE (whole or not at all) instead of standard output; a FIFO or device is written "
          "as a stream, - is standard output")
      ->type_name("FILE");
}

// "vorlund-cli: message" on standard error; `command` names the --help to look at for usage errors.
int Fail(const std::string& message);
int UsageFailure(const std::string& command, const std::string& message);
