/*
 * Picks one command from the arguments, runs it and turns its outcome into the process exit
 * status. RunCommandLine registers the five commands, looks for unknown names and options itself,
 * lets CLI11 parse, then calls the Run function of the command that parsed. Fail and UsageFailure
 * print to standard error and return a status, so callers can report and leave in one statement.
 * main catches escaped exceptions and checks standard output last.
 */
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/usage.h"

int Fail(const std::string& message) {
  std::fprintf(stderr, "vorlund-cli: %s\n", message.c_str());
  return kExitFailed;
}

int UsageFailure(const std::string& command, const std::string& message) {
  // With the command "ber" the hint reads 'vorlund-cli ber --help'; with an empty one it points to
  // the general help.
  const std::string help = command.empty() ? "vorlund-cli --help" : "vorlund-cli " + command + " --help";
  std::fprintf(stderr, "vorlund-cli: %s (see '%s')\n", message.c_str(), help.c_str());
  return kExitUsage;
}

namespace {

int RunCommandLine(int argc, char** argv) {
  CLI::App app("Vorlund's PR4 read channel without a window: rows, plots, BER sweeps and equalizer designs.",
               "vorlund-cli");
  app.set_version_flag("--version", "vorlund-cli " VORLUND_VERSION);
  app.require_subcommand(1);
  app.footer(std::string("'vorlund-cli COMMAND --help' describes each command.\n\n") + kExitStatusHelp +
             "\n");

  // These must outlive the parse: CLI11 stores the values into them, and the Run functions read
  // them afterwards.
  RowsOptions rows;
  PlotOptions plot;
  BerOptions ber;
  MergeOptions merge;
  DesignOptions design;
  CLI::App* rowsCommand = AddRowsCommand(app, rows);
  CLI::App* plotCommand = AddPlotCommand(app, plot);
  CLI::App* berCommand = AddBerCommand(app, ber);
  CLI::App* mergeCommand = AddMergeCommand(app, merge);
  CLI::App* designCommand = AddDesignCommand(app, design);

  // Said before CLI11 parses: it would name a missing required option first, or only say that a command
  // is required.
  const std::vector<std::string> arguments(argv + std::min(argc, 1), argv + argc);
  if (!arguments.empty() && !arguments.front().starts_with('-')) {
    const CLI::App* command = nullptr;
    // An empty filter lists all registered commands; the call without arguments further down lists
    // the ones the parse has reached.
    for (const CLI::App* known : app.get_subcommands({}))
      if (known->get_name() == arguments.front()) command = known;
    if (command == nullptr) return UsageFailure("", UnknownCommand(app, arguments.front()));
    const std::vector<std::string> rest(arguments.begin() + 1, arguments.end());
    if (const std::string unknown = UnknownOption(*command, rest); !unknown.empty())
      return UsageFailure(command->get_name(), unknown);
  } else if (const std::string unknown = UnknownOption(app, arguments); !unknown.empty()) {
    return UsageFailure("", unknown);
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::Success& success) {
    return app.exit(success);  // --help or --version, printed on standard output
  } catch (const CLI::ParseError& error) {
    std::string command;
    // Stays empty when parsing failed before any command was recognised, which selects the general
    // help.
    for (const CLI::App* sub : app.get_subcommands()) command = sub->get_name();
    return UsageFailure(command, error.what());
  }

  if (rowsCommand->parsed()) return RunRows(rows);
  if (plotCommand->parsed()) return RunPlot(plot);
  if (berCommand->parsed()) return RunBer(ber);
  if (mergeCommand->parsed()) return RunMerge(merge);
  if (designCommand->parsed()) return RunDesign(design);
  return UsageFailure("", "no command given");
}

}  // namespace

int main(int argc, char** argv) {
  // Whatever the commands do not handle themselves (memory running out) still ends with a message and 1.
  int status = kExitFailed;
  try {
    status = RunCommandLine(argc, argv);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "vorlund-cli: %s\n", error.what());
  }
  // --help and --version go through stdio; a full disk or a closed file must not pass as done.
  std::cout.flush();
  // An output failure replaces the status of a successful run alone, so an earlier failure keeps
  // its own status and message.
  if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0 || !std::cout) {
    if (status == kExitDone)
      status = Fail(std::string("cannot write standard output: ") + std::strerror(errno));
  }
  return status;
}
