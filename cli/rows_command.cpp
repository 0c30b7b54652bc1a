/*
 * Generates runs in sequence and prints the four bit rows of the requested ones as text, CSV or
 * JSON. GenerateRun overwrites shared global arrays, kRows refers to those arrays, and RunText
 * formats whatever they hold at that moment. RunRows therefore writes a run before generating the
 * next, and adds the CSV header or the JSON brackets and separators around the entries.
 */
#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

#include "app/channel.h"
#include "cli/arguments.h"
#include "cli/commands.h"
#include "cli/interrupt.h"
#include "cli/output.h"
#include "cli/usage.h"

namespace {

// The values member is a reference to a channel array, not a copy, so the table shows the newest
// run without being refilled.
struct Row {
  const char* caption;
  const char* key;
  const std::int32_t (&values)[kBits];
};

// In the window's order: the two rows above the plot, then the two below.
const Row kRows[] = {{"Raw Data:    ", "raw", RawData},
                     {"Precoder:    ", "precoded", Precoded},
                     {"NRZI Encoder:", "nrzi", Nrzi},
                     {"Sampled Data:", "sampled", Sampled}};

// One character per bit as the window prints it, with '-' for the barred 1 of a sampled -1.
std::string Digits(const std::int32_t (&values)[kBits]) {
  std::string digits;
  // Maps -1 to '-', 0 to '0' and 1 to '1'; the arithmetic yields one digit for values up to 9.
  for (const std::int32_t v : values) digits += v < 0 ? '-' : static_cast<char>('0' + v);
  return digits;
}

std::string CsvHeader() {
  std::string header = "run,row";
  // With 40 bits this ends at bit39, giving 42 columns together with run and row, the same number
  // RunText writes per CSV line.
  for (int i = 0; i < kBits; ++i) header.append(",bit").append(std::to_string(i));
  return header + "\n";
}

// The last generated run in the chosen format; JSON entries are separated by the caller.
std::string RunText(std::uint64_t run, const std::string& format) {
  std::string text;
  if (format == "text") {
    text.append("run ").append(std::to_string(run)).append("\n");
    for (const Row& row : kRows) text += std::string(row.caption) + " " + Digits(row.values) + "\n";
  } else if (format == "csv") {
    for (const Row& row : kRows) {
      text += std::to_string(run) + "," + row.key;
      for (const std::int32_t v : row.values) text.append(",").append(std::to_string(v));
      text += "\n";
    }
  } else {
    // The JSON object sorts its keys by name, so their order in the output differs from the order
    // in kRows.
    nlohmann::json entry = {{"run", run}};
    for (const Row& row : kRows) entry[row.key] = row.values;
    text = entry.dump();
  }
  return text;
}

}  // namespace

CLI::App* AddRowsCommand(CLI::App& app, RowsOptions& options) {
  CLI::App* command = app.add_subcommand("rows", "The four rows the window prints for its n-th press");
  command->footer(Footer(
      "Text shows one character per bit as the window does; a sampled -1, which the window draws as a 1 "
      "with a bar over it, is written '-'. CSV has one line per row: run,row,bit0,...,bit39 with -1, 0, 1. "
      "JSON is a list of {run, raw, precoded, nrzi, sampled}. Runs are written in ascending order, each "
      "once.",
      {"vorlund-cli rows --runs 1-5,20,50", "vorlund-cli rows --runs 1-100 --format csv --out rows.csv",
       "vorlund-cli rows --runs 7 --format json | jq '.[0].sampled'"}));
  AddReadOption(*command, "--runs", options.runs, ParseRunList,
                "Runs: N, A-B or a list such as 1-5,20,50 (1 to 100000000)")
      ->type_name("LIST")
      ->required();
  command->add_option("--format", options.format, "text, csv or json")
      ->type_name("text|csv|json")
      ->check(OneOf({"text", "csv", "json"}))
      ->capture_default_str();
  AddOutOption(*command, options.out);
  return command;
}

int RunRows(const RowsOptions& options) {
  InterruptWatch interrupt;
  Output output(options.out);
  if (!output.Error().empty()) return Fail(output.Error());
  const bool json = options.format == "json";
  // The result can go unchecked: Output remembers a failure, and the next Write or Finish returns
  // false.
  output.Write(json ? "[\n" : options.format == "csv" ? CsvHeader() : "");

  // As the program starts: the pulse table, one value drawn and dropped, then one run per press.
  BuildPulseTable();
  NextRandom();
  // Counts the runs generated so far and carries over from range to range, because the random
  // sequence cannot be rewound.
  std::uint64_t press = 0;
  bool first = true;
  for (const RunRange& range : options.runs) {
    for (; press < range.last; ++press) {
      GenerateRun();
      // Runs before the range are generated but not printed. For 1-5,20 the first range leaves
      // press at 5; the second then generates 6 to 19 silently and prints 20.
      if (press + 1 < range.first) continue;
      if (interrupt.Interrupted()) return Fail(output.Interrupted());
      // Goes before an entry instead of after it, so the JSON list ends without a trailing comma.
      const std::string separator = json && !first ? ",\n" : "";
      if (!output.Write(separator + RunText(press + 1, options.format))) return Fail(output.Error());
      first = false;
    }
  }
  output.Write(json ? "\n]\n" : "");
  if (interrupt.Interrupted()) return Fail(output.Interrupted());
  if (!output.Finish()) return Fail(output.Error());
  return kExitDone;
}
