/*
 * Declares the options of the bit-error-rate sweep and runs it. CLI11 fills BerOptions through the
 * references AddBerCommand hands it; RunBer then has Parameters turn them into the engine's
 * SweepParameters, with Physical choosing the channel and reading the target. Single values are
 * checked while CLI11 parses, combinations of options later in Parameters, which throws. RunBer
 * opens the output before the sweep, passes the stop token and progress callbacks to RunSweep, and
 * writes the result, partial or not, before it settles the exit status.
 */
#include <cstdint>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/arguments.h"
#include "cli/commands.h"
#include "cli/interrupt.h"
#include "cli/output.h"
#include "cli/progress.h"
#include "cli/usage.h"
#include "labengine/errors.h"
#include "labengine/model/grid.h"
#include "labengine/model/precoder.h"
#include "labengine/model/snr.h"
#include "labengine/results/results.h"
#include "labengine/sweep/sweep.h"

namespace lab = vorlund::lab;

namespace {

// "viterbi" or "threshold".
lab::DetectorKind ParseDetector(std::string_view text) {
  // Compares with the engine's own names, so the accepted spellings follow DetectorName.
  for (const lab::DetectorKind kind : {lab::DetectorKind::kViterbi, lab::DetectorKind::kThreshold})
    if (lab::DetectorName(kind) == text) return kind;
  throw UsageError(lab::Quoted(text) + " is not viterbi or threshold");
}

// The physical channel the options describe, and the sweep's target.
std::optional<lab::PhysicalSweep> Physical(const BerOptions& options, lab::TargetChoice& target) {
  // The target is read here because its grammar depends on the channel: ParseTarget for ideal,
  // ParseTargetChoice for lorentzian, where gpr3 to gpr7 are also offered. An empty return is how
  // Parameters recognises the ideal channel.
  if (options.channel == "ideal") {
    if (!options.head.user_densities.empty())
      throw UsageError("--density: only the lorentzian channel has a density");
    target = ForOption("--target", [&] { return lab::ParseTarget(options.target); });
    return std::nullopt;
  }
  if (options.head.user_densities.empty())
    throw UsageError("--density: the lorentzian channel needs densities");
  lab::PhysicalSweep physical{.user_densities = options.head.user_densities,
                              .rate = options.head.rate,
                              .jitter = options.head.jitter,
                              .equalizer_taps = options.head.equalizer_taps};
  target = ForOption("--target", [&] { return lab::ParseTargetChoice(options.target); });
  return physical;
}

// The target has to be resolved first, since the SNR, precoder and variant checks below all read
// it. Both UsageError and the engine's InputError can leave this function; RunBer turns either
// into a usage failure.
lab::SweepParameters Parameters(const BerOptions& options) {
  lab::TargetChoice target;
  std::optional<lab::PhysicalSweep> physical = Physical(options, target);
  // kUnit is also the default, so only a bipolar or energy definition is refused here.
  if (physical && options.snr_definition != lab::SnrDefinition::kUnit)
    throw UsageError("--snr-definition: the lorentzian channel's SNR is the head SNR; leave it at unit");
  // The engine's own check, so an SNR it would refuse later is named here as this option's.
  ForOption("--snr", [&] {
    // Called only for the exception it may throw; the sigma is dropped. target.fixed() is
    // evaluated on the ideal channel alone, since a gprM target has no coefficients until a
    // point's design gives them.
    for (const double snr : options.snr_db)
      (void)(physical ? lab::SigmaFromSnrDb(snr)
                      : lab::SigmaFromSnr(snr, options.snr_definition, target.fixed()));
  });
  std::vector<lab::Variant> variants = ForOption("--detector/--precoder", [&] {
    // Without --precoder the engine's default, rather than refusing a target the target precoder cannot
    // serve.
    const std::vector<lab::Precoder> precoders =
        options.precoders.empty() ? std::vector{lab::DefaultPrecoder(target)} : options.precoders;
    std::vector<lab::Variant> list;
    // Every detector is paired with every precoder, detectors outermost: viterbi,threshold with
    // target,off gives viterbi/target, viterbi/off, threshold/target, threshold/off.
    for (const lab::DetectorKind detector : options.detectors)
      for (const lab::Precoder precoder : precoders) list.push_back({detector, precoder});
    // Checked inside the lambda, so a refused pair is reported under --detector/--precoder.
    for (const lab::Variant& variant : list) lab::CheckVariant(target, variant);
    return list;
  });
  // Every member named: GCC 12 misjudges the default variant list as possibly uninitialized when copied.
  lab::SweepParameters p{.target = std::move(target),
                         .snr_db = options.snr_db,
                         .snr_definition = options.snr_definition,
                         .variants = std::move(variants),
                         .seed = options.seed,
                         .min_errors = options.min_errors,
                         .min_events = options.min_events,
                         .max_bits = options.max_bits,
                         .chunk_bits = lab::kDefaultChunkBits,
                         .physical = std::move(physical)};
  // Runs outside ForOption, so whatever it refuses is reported without an option's name.
  lab::CheckSweepParameters(p);
  return p;
}

// Some figures in the text: symbols +-1 lie twice as far apart as bits 0/1, so the same noise
// counts 10 log10 4 = 6.02 dB lower. For pr4, 1 - D^2, the sum of h^2 is 2, so energy is unit +
// 3.01 dB. In the --shard example, 1e18 errors cannot be reached within 1e9 bits, so the bit limit
// alone ends each point.
std::string BerFooter() {
  return Footer(
      "SNR in dB, by --snr-definition: unit 10 log10(1/sigma^2) with bits 0/1 and the target's "
      "coefficients as given; bipolar the same with symbols +-1 (unit - 6.02 dB); energy 10 log10(sum "
      "h^2/sigma^2) (unit + 10 log10 sum h^2); every output names the definition and gives sigma per "
      "point. An SNR listed twice runs once. Precoders: off, nrzi 1/(1 xor D), target 1/(h(D) mod 2) "
      "(integer targets with h0 odd; on is its older name). Each point runs chunks of bits seeded by "
      "(seed, chunk index) until it has both --min-errors bit errors and --min-events error events, or "
      "--max-bits bits, so results do not depend on --threads, and the shards of --shard K/N, merged with "
      "ber-merge, give the counts of the whole sweep. A point's 95 % interval is Clopper-Pearson on "
      "effective counts: bit errors and bits divided by the design effect, the sum of the squared bit "
      "errors of each event over the bit errors (errors come in events, not one by one). Ctrl+C (or "
      "SIGTERM, SIGHUP) stops the sweep and writes the points done so far, marked partial (exit 1).\n\n"
      "With --channel lorentzian the bits are written as transitions read through the head pulse h(t) = 1 "
      "/ (1 + (2t / PW50)^2) at each --density, with --jitter and white noise at the head SNR 10 log10(Et "
      "/ N0), Et = pi PW50 / 4 (then --snr); each point's equalizer and target are the MMSE design for its "
      "density and SNR (see 'vorlund-cli design'), detected by the Viterbi. --target gpr3 .. gpr7 designs "
      "each point its own monic target of 3 to 7 coefficients (not with --precoder target), which every "
      "output gives per point. Its squared-distance metric assumes white noise; the equalized noise is "
      "coloured.",
      {"vorlund-cli ber --snr 2:0.5:14 --out sweep.json",
       "vorlund-cli ber --detector viterbi,threshold --precoder target,off --snr 4,8,12 --format csv",
       "vorlund-cli ber --target \"1 -0.09 -0.68\" --precoder off,nrzi --snr-definition energy --snr 4:1:12",
       "vorlund-cli ber --snr 2:1:12 --min-errors 1e18 --max-bits 1e9 --shard 3/8 --out shard3.json",
       "vorlund-cli ber --channel lorentzian --density 1:0.5:3 --target epr4 --snr 22 --precoder off",
       "vorlund-cli ber --channel lorentzian --density 2.5 --target gpr4 --snr 20:1:24 --precoder off"});
}

// When a point stops.
void AddStoppingOptions(CLI::App& command, BerOptions& options) {
  // The transform works on the text before CLI11 converts it, which is how 1e3 can reach an
  // integer field.
  command
      .add_option("--min-errors", options.min_errors, "Stop a point at this many bit errors (1e3 allowed)")
      ->type_name("N")
      ->transform(Count())
      ->capture_default_str();
  // A point needs both minimums. Any bit error already belongs to an event, so a minimum of 1
  // event adds nothing to --min-errors.
  command
      .add_option("--min-events", options.min_events,
                  "...and at this many error events (bursts of errors; 1 stops on bit errors alone)")
      ->type_name("N")
      ->transform(Count())
      ->capture_default_str();
  // Ends a point even when the two minimums are unmet: at an error rate of 1e-9, 1e9 bits give
  // about one error.
  command.add_option("--max-bits", options.max_bits, "Stop a point after this many bits (1e9 allowed)")
      ->type_name("N")
      ->transform(Count())
      ->capture_default_str();
}

}  // namespace

// CLI11 keeps references to the fields of options, so the struct must outlive the parse. The
// defaults shown in the help are read from the fields now, so they must hold their defaults when
// this is called.
CLI::App* AddBerCommand(CLI::App& app, BerOptions& options) {
  CLI::App* command =
      app.add_subcommand("ber", "A bit-error-rate sweep over SNRs, detectors and precoder settings");
  command->footer(BerFooter());
  command
      ->add_option("--target", options.target,
                   "pr4, epr4, e2pr4, dicode, or coefficients such as 1,2,0,-2,-1 or \"1 -0.09 -0.68\"; "
                   "lorentzian also gpr3 .. gpr7")
      ->type_name("pr4|epr4|e2pr4|dicode|gprM|LIST")
      ->capture_default_str();
  // The delimiter splits the list first, so the transform sees one name at a time. default_str
  // sets only the help text; the real default is in BerOptions, and the two must be changed
  // together.
  command->add_option("--detector", options.detectors, "viterbi, threshold or both: viterbi,threshold")
      ->type_name("LIST")
      ->delimiter(',')
      ->transform(EnumOf(ParseDetector))
      ->default_str("viterbi");
  // Has no default_str because the default depends on the target: the list stays empty and
  // Parameters fills in DefaultPrecoder.
  command
      ->add_option("--precoder", options.precoders,
                   "off, nrzi, target (on) or several: off,nrzi,target; default: target where the target has "
                   "integer coefficients and h0 odd, otherwise off")
      ->type_name("LIST")
      ->delimiter(',')
      ->transform(EnumOf(lab::ParsePrecoder));
  AddReadOption(*command, "--snr", options.snr_db, lab::ParseGrid,
                "SNRs in dB: START:STEP:STOP (2:0.5:14) or a list (2,6,10.5)")
      ->type_name("START:STEP:STOP|LIST")
      ->required();
  // The help's default comes from the field itself through SnrDefinitionName, so it follows a
  // change in BerOptions.
  command
      ->add_option("--snr-definition", options.snr_definition,
                   "What the SNR measures: unit, bipolar or energy")
      ->type_name("unit|bipolar|energy")
      ->transform(EnumOf(lab::ParseSnrDefinition))
      ->default_str(std::string(lab::SnrDefinitionName(options.snr_definition)));
  AddStoppingOptions(*command, options);
  command->add_option("--seed", options.seed, "Seed of the bit and noise streams")
      ->type_name("S")
      ->transform(WholeNumber(0, std::numeric_limits<std::uint64_t>::max()))
      ->capture_default_str();
  command
      ->add_option("--threads", options.threads,
                   "Worker threads, 0 to " + std::to_string(lab::kMaxThreads) + " (0: one per core)")
      ->type_name("N")
      ->transform(WholeNumber(0, lab::kMaxThreads))
      ->capture_default_str();
  AddReadOption(*command, "--shard", options.shard, lab::ParseShard, "Run only shard K of N, for ber-merge")
      ->type_name("K/N")
      ->default_str(lab::FormatShard(options.shard));
  command
      ->add_option("--format", options.format, "json (all counts, for ber-merge) or csv (one line per point)")
      ->type_name("json|csv")
      ->check(OneOf({"json", "csv"}))
      ->capture_default_str();
  AddOutOption(*command, options.out);
  command->add_flag("--quiet,-q", options.quiet, "No progress on standard error");
  // Physical compares only with "ideal" and takes any other text as lorentzian, so this check is
  // what keeps a misspelt channel from selecting the head pulse.
  command
      ->add_option("--channel", options.channel,
                   "ideal (the target's samples) or lorentzian (the head pulse)")
      ->type_name("ideal|lorentzian")
      ->check(OneOf({"ideal", "lorentzian"}))
      ->capture_default_str();
  // The returned --density option is not made required here, because only the lorentzian channel
  // needs it; Physical enforces that once the channel is known.
  AddChannelOptions(*command, options.head);
  return command;
}

// Returns kExitUsage for anything the user must change in the options, kExitFailed for output
// errors and interrupted sweeps, and kExitDone otherwise.
int RunBer(const BerOptions& options) {
  std::optional<lab::SweepParameters> parameters;
  try {
    parameters.emplace(Parameters(options));
  } catch (const lab::InputError& error) {
    return UsageFailure("ber", error.what());
  } catch (const UsageError& error) {
    return UsageFailure("ber", error.what());
  }
  // Opened first, so an output that cannot be written fails before the sweep, not after it.
  Output output(options.out);
  if (!output.Error().empty()) return Fail(output.Error());

  // Declared before the report and the control, which both take its token, so it outlives them.
  InterruptWatch interrupt;
  // Goes to standard error, because the results may be going to standard output.
  if (parameters->physical && !options.quiet)
    std::fprintf(
        stderr,
        "vorlund-cli: the Viterbi's squared-distance metric assumes white noise; the equalized noise "
        "is coloured\n");
  SweepReport report(options.quiet, lab::PointCount(*parameters), interrupt.Token());
  lab::SweepControl control;
  // The callbacks hold report by reference, so it must stay alive until RunSweep returns.
  control.on_progress = [&report](const lab::SweepProgress& progress) { report.Progress(progress); };
  control.on_point = [&report](const lab::PointResult& point) { report.PointDone(point); };
  // A stop through this token is not an error: RunSweep returns the points done so far with
  // partial set.
  control.stop = interrupt.Token();
  control.threads = static_cast<int>(options.threads);
  std::optional<lab::SweepResult> result;
  try {
    result.emplace(lab::RunSweep(*parameters, options.shard, control));
  } catch (const lab::InputError& error) {
    // Whatever the engine refuses that the options above did not catch is still the user's to change.
    report.Finish();
    return UsageFailure("ber", error.what());
  }
  report.Finish();

  // Finish is reached only if Write succeeded; either failure leaves its message in Error().
  if (!output.Write(lab::ResultsText(*result, options.format)) || !output.Finish())
    return Fail(output.Error());
  // Tested after the write, so an interrupted sweep still leaves its points in the output while
  // the exit status is 1.
  if (result->partial) return Fail("interrupted: wrote the points done so far, marked partial");
  return kExitDone;
}
