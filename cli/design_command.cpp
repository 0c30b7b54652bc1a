/*
 * Declares the options of the design command and prints a table of equalizer and target designs
 * over densities and targets. Targets turns the --targets texts into parsed choices during option
 * handling, so Parameters only has to copy fields. RunDesign computes the whole table before it
 * opens the output, then writes it, checks for an interrupt and finishes the file, in that order.
 */
#include <limits>
#include <string>
#include <vector>

#include "cli/arguments.h"
#include "cli/commands.h"
#include "cli/interrupt.h"
#include "cli/output.h"
#include "cli/usage.h"
#include "labengine/errors.h"
#include "labengine/physical/design_table.h"

namespace lab = vorlund::lab;

namespace {

// The default --targets.
constexpr const char* kTargets = "pr4,epr4,e2pr4,gpr3,gpr4";

// Each --targets: a coefficient list is one target; anything else is a list of names.
std::vector<lab::TargetChoice> Targets(const std::vector<std::string>& given) {
  std::vector<lab::TargetChoice> targets;
  for (const std::string& text : given) {
    // Text made only of digits, signs, points, blanks and commas is one coefficient list, so the
    // commas of 1,2,0,-2,-1 do not split it into five targets. "pr4,gpr3" contains letters and is
    // split into two names.
    const bool coefficients = text.find_first_not_of(" +-.0123456789,") == std::string::npos;
    if (coefficients) {
      targets.push_back(lab::ParseTargetChoice(text));
      continue;
    }
    // Targets keep the order given, and duplicates are not removed. SplitList throws UsageError on
    // an empty entry, as in "pr4,,gpr3".
    for (const std::string& name : SplitList(text)) targets.push_back(lab::ParseTargetChoice(name));
  }
  return targets;
}

lab::DesignTableParameters Parameters(const DesignOptions& options) {
  return {.user_densities = options.head.user_densities,
          .targets = options.targets,
          .rate = options.head.rate,
          .jitter = options.head.jitter,
          .head_snr_db = options.snr_db,
          .equalizer_taps = options.head.equalizer_taps};
}

}  // namespace

CLI::App* AddDesignCommand(CLI::App& app, DesignOptions& options) {
  CLI::App* command = app.add_subcommand(
      "design", "Equalizer and target design for the Lorentzian channel over densities and targets");
  command->footer(Footer(
      "The channel: transitions of +-1 symbols read through h(t) = 1 / (1 + (2t / PW50)^2), low-pass "
      "filtered at "
      "1/(2T), sampled at kT; jitter N(0, (jitter T)^2) per transition; white noise at the head SNR "
      "10 log10(Et / N0), Et = pi PW50 / 4. Each design is the MMSE equalizer of --equalizer taps and, for "
      "gpr3 .. gpr7, the MMSE monic target, at the delay of least MSE, from the channel's statistics. "
      "FoM = 10 log10(d2min / (4 MSE)), d2min of the target for +-1 symbols: the larger, the better the "
      "target suits the density.",
      {"vorlund-cli design --density 1:0.25:3 --targets pr4,epr4,e2pr4,gpr3,gpr4 --snr 24",
       "vorlund-cli design --density 2.5 --targets epr4,gpr4 --jitter 0.05 --format json --out d.json"}));
  // Density has no default and this command has no other channel to fall back on, so it is
  // required outright, unlike in ber.
  AddChannelOptions(*command, options.head)->required();
  // The default goes through the same reader as typed text, and the help shows the same kTargets,
  // so the two cannot differ. A name in kTargets that the parser refuses would throw here, while
  // the command is being set up.
  options.targets = Targets({kTargets});
  // The reader takes a vector of strings, one for each text given, which is what lets the option
  // be repeated.
  AddReadOption<std::vector<std::string>>(
      *command, "--targets", options.targets, Targets,
      "Targets: names (pr4, epr4, e2pr4, dicode, gpr3 .. gpr7) separated by commas, or one target's "
      "coefficients such as 1,2,0,-2,-1; repeat the option for more")
      ->type_name("LIST")
      ->default_str(kTargets);
  // Infinite bounds leave the range open on both sides, so negative SNRs are accepted too.
  command->add_option("--snr", options.snr_db, "Head SNR 10 log10(Et / N0) in dB")
      ->check(Number(-std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()))
      ->capture_default_str();
  command->add_option("--format", options.format, "text, csv or json (json adds the equalizer taps)")
      ->type_name("text|csv|json")
      ->check(OneOf({"text", "csv", "json"}))
      ->capture_default_str();
  AddOutOption(*command, options.out);
  return command;
}

// A table the engine refuses returns a usage failure before the output is opened, so nothing is
// created at the --out path for it.
int RunDesign(const DesignOptions& options) {
  const lab::DesignTableParameters parameters = Parameters(options);
  std::vector<lab::DesignRow> rows;
  try {
    rows = lab::DesignTable(parameters);
  } catch (const lab::InputError& error) {
    return UsageFailure("design", error.what());
  }
  // From here a signal stops at a point where the temporary file goes with the output.
  InterruptWatch interrupt;
  Output output(options.out);
  if (!output.Error().empty()) return Fail(output.Error());
  if (!output.Write(lab::FormatDesignTable(parameters, rows, options.format))) return Fail(output.Error());
  // Asked between Write and Finish: a signal that came during the write ends the run with exit
  // status 1 before the output is completed. Asking after Finish would be too late to hold the
  // file back.
  if (interrupt.Interrupted()) return Fail(output.Interrupted());
  if (!output.Finish()) return Fail(output.Error());
  return kExitDone;
}
