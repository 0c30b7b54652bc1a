#pragma once

#include <string>
#include <vector>

#include "CLI/CLI.hpp"

// Each command: its options, filled by CLI11 as it parses, and the function that runs it. A run returns
// the exit status: 0 done, 1 the work failed (said on standard error), 2 a usage error.

inline constexpr int kExitDone = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

struct RowsOptions {
  std::string runs;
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

struct BerOptions {
  std::string target = "pr4";
  std::string detectors = "viterbi";
  std::string precoders;  // empty: the target decides (see ber --help)
  std::string snr;
  std::string snr_definition = "unit";
  std::string min_errors = "100";
  std::string min_events = "100";
  std::string max_bits = "1e8";
  std::string seed = "1";
  unsigned threads = 0;
  std::string shard = "1/1";
  std::string format = "json";
  std::string out;
  bool quiet = false;
  std::string channel = "ideal";
  std::string density;
  double jitter = 0.0;
  double rate = 1.0;
  int equalizer = 21;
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
  std::string density;
  std::vector<std::string> targets = {"pr4,epr4,e2pr4,gpr3,gpr4"};
  double snr_db = 24.0;
  double jitter = 0.0;
  double rate = 1.0;
  int equalizer = 21;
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
