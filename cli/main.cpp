#include <cstdio>
#include <exception>
#include <string>

#include "cli/commands.h"

int Fail(const std::string& message) {
  std::fprintf(stderr, "vorlund-cli: %s\n", message.c_str());
  return kExitFailed;
}

int UsageFailure(const std::string& command, const std::string& message) {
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
  app.footer(
      "Exit status: 0 done, 1 the work failed, 2 a usage error. 'vorlund-cli COMMAND --help' for each.");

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

  // CLI11 would only say that a command is required.
  if (argc > 1 && argv[1][0] != '-') {
    const std::string word = argv[1];
    bool known = false;
    for (const CLI::App* command : {rowsCommand, plotCommand, berCommand, mergeCommand, designCommand})
      known |= command->get_name() == word;
    if (!known) return UsageFailure("", "unknown command \"" + word + "\"");
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::Success& success) {
    return app.exit(success);  // --help or --version, printed on standard output
  } catch (const CLI::ParseError& error) {
    std::string command;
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
  try {
    return RunCommandLine(argc, argv);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "vorlund-cli: %s\n", error.what());
  }
  return kExitFailed;
}
