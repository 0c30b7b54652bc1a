/*
 * Trains an equalizer by LMS on one simulated block and records its learning curve. The written
 * bits and the channel's readback are generated in full first, then a single pass over the symbols
 * filters, measures the error and updates the taps. The pass ends early once a window's mean
 * squared error is too large.
 */
#include "labengine/physical/lms.h"

#include <cmath>
#include <string>

#include "labengine/errors.h"
#include "labengine/physical/design.h"
#include "labengine/random/random.h"

namespace vorlund::lab {

LmsTrace AdaptLms(const PhysicalChannel& channel, std::span<const double> target,
                  const LmsParameters& parameters) {
  if (parameters.taps < 1 || parameters.taps > kMaxEqualizerTaps)
    throw InputError("the equalizer takes 1 to " + std::to_string(kMaxEqualizerTaps) + " taps");
  if (parameters.delay < 0 || parameters.delay >= parameters.taps)
    throw InputError("the delay must lie in 0 .. taps - 1");
  // The negated comparison also refuses a NaN step.
  if (!(parameters.step > 0.0) || !std::isfinite(parameters.step))
    throw InputError("the LMS step must be positive and finite");
  if (parameters.symbols < 1 || parameters.symbols > kMaxLmsSymbols)
    throw InputError("the LMS runs 1 to " + std::to_string(kMaxLmsSymbols) + " symbols");
  if (parameters.window < 1) throw InputError("the LMS window must hold at least one symbol");
  if (target.empty()) throw InputError("the target is empty");

  const auto symbols = static_cast<std::size_t>(parameters.symbols);
  std::vector<std::uint8_t> written(symbols);
  RandomBits(parameters.seed, 0, 0, written);
  std::vector<double> received(symbols);
  channel.Readback(written, parameters.seed, 0, received);

  const auto taps = static_cast<std::size_t>(parameters.taps);
  const auto delay = static_cast<std::size_t>(parameters.delay);
  double target_power = 0.0;
  for (const double g : target) target_power += g * g;
  // For PR4 (1, 0, -1) the power is 2, so a window mean above 20 stops the run.
  const double diverged = kLmsDivergedFactor * target_power;
  LmsTrace trace;
  trace.taps.assign(taps, 0.0);
  double window_sum = 0.0;
  for (std::size_t k = 0; k < symbols; ++k) {
    double desired = 0.0;
    for (std::size_t j = 0; j < target.size(); ++j) {
      // Tested before the subtraction, because these indices are unsigned and would wrap. With
      // delay 10 and j = 2, symbols k = 0 to 11 take -1 from before the block.
      const bool before = k < delay + j;
      desired += target[j] * (before || !written[k - delay - j] ? -1.0 : 1.0);
    }
    double equalized = 0.0;
    // Near the start fewer than all taps have a sample; the missing ones count as zero.
    for (std::size_t i = 0; i < taps && i <= k; ++i) equalized += trace.taps[i] * received[k - i];
    const double error = desired - equalized;
    // The error was fixed before this loop, so each tap moves on the same error.
    for (std::size_t i = 0; i < taps && i <= k; ++i)
      trace.taps[i] += parameters.step * error * received[k - i];
    window_sum += error * error;
    // Only whole windows give a point: 2500 symbols with a window of 1000 give two, and the last
    // 500 still train the taps.
    if ((k + 1) % parameters.window == 0) {
      const double mean = window_sum / static_cast<double>(parameters.window);
      // Written so that a NaN, which a run past the bound reaches within a window, also stops it.
      if (!(mean <= diverged)) {
        trace.diverged = true;
        break;
      }
      trace.squared_error.push_back(mean);
      window_sum = 0.0;
    }
  }
  return trace;
}

}  // namespace vorlund::lab
