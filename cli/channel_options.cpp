/*
 * Adds the options that describe the Lorentzian channel to a command, under one help heading, and
 * binds them to the caller's ChannelOptions, which must outlive the parse.
 */
#include <string>

#include "cli/commands.h"
#include "cli/usage.h"
#include "labengine/model/grid.h"
#include "labengine/physical/channel.h"
#include "labengine/physical/design.h"

namespace lab = vorlund::lab;

CLI::Option* AddChannelOptions(CLI::App& command, ChannelOptions& options) {
  const std::string group = "The Lorentzian channel";
  CLI::Option* density = AddReadOption(command, "--density", options.user_densities, lab::ParseGrid,
                                       "User densities Du = R PW50 / T: START:STEP:STOP (1:0.25:3) or a list")
                             ->type_name("START:STEP:STOP|LIST")
                             ->group(group);
  command.add_option("--jitter", options.jitter, "Transition jitter sigma_j as a fraction of T")
      ->type_name("X")
      ->check(Number(0.0, lab::kMaxJitter))
      ->capture_default_str()
      ->group(group);
  // The true excludes the lower bound, because Dc = Du / R divides by the rate: 0 is refused and 1
  // accepted. With Du = 2.5 and R = 0.8 the channel runs at Dc = 3.125.
  command.add_option("--rate", options.rate, "Code rate R: the channel runs at Dc = Du / R")
      ->type_name("R")
      ->check(Number(0.0, 1.0, true))
      ->capture_default_str()
      ->group(group);
  command
      .add_option("--equalizer", options.equalizer_taps,
                  "Equalizer taps L (1 to " + std::to_string(lab::kMaxEqualizerTaps) + ")")
      ->type_name("L")
      ->transform(WholeNumber(1, lab::kMaxEqualizerTaps))
      ->capture_default_str()
      ->group(group);
  return density;
}
