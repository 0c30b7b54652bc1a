/*
 * Computes all the curves for one equalizer design in sequence, starting with the design because
 * its taps, delay and target feed the later steps. The channel's symbol response is convolved with
 * the taps, the target is subtracted to leave the interference, and the two power densities and an
 * LMS run on the same channel complete the picture.
 */
#include "labengine/pictures/head.h"

#include <utility>

#include "labengine/physical/channel.h"
#include "labengine/physical/lms.h"
#include "labengine/physical/power_density.h"
#include "labengine/physical/pulse.h"

namespace vorlund::lab {

HeadPicture MakeHeadPicture(const DesignParameters& parameters, double lms_step, int points_per_bit) {
  HeadPicture picture;
  picture.design = DesignEqualizer(parameters);
  picture.density = parameters.channel.density;
  // Nine bit periods at 20 points each give 180 steps; the loop below includes both ends and so
  // takes 181 samples.
  const int points = static_cast<int>((kHeadPictureTo - kHeadPictureFrom) * points_per_bit);
  for (int i = 0; i <= points; ++i) {
    const double t = kHeadPictureFrom + static_cast<double>(i) / points_per_bit;
    picture.time.push_back(t);
    picture.transition.push_back(LorentzianTransition(picture.density, t));
    picture.dibit.push_back(LorentzianTransition(picture.density, t) -
                            LorentzianTransition(picture.density, t - 1.0));
  }
  const PhysicalChannel channel(parameters.channel);
  picture.symbol_response = channel.SymbolResponse();
  picture.first_symbol = -kPulseSpan;
  // (f * q)(m) = sum_i f_i q(m - i), over the taps' reach past the response's end.
  const std::vector<double>& taps = picture.design.equalizer;
  picture.equalized.assign(picture.symbol_response.size() + taps.size() - 1, 0.0);
  for (std::size_t i = 0; i < taps.size(); ++i)
    for (std::size_t j = 0; j < picture.symbol_response.size(); ++j)
      picture.equalized[i + j] += taps[i] * picture.symbol_response[j];

  // Subtracting from a copy keeps picture.equalized whole.
  std::vector<double> residual = picture.equalized;
  const std::vector<double>& target = picture.design.target;
  for (std::size_t j = 0; j < target.size(); ++j) {
    // Index 0 holds symbol first_symbol, so subtracting it turns a symbol number into an index:
    // were first_symbol -8, a delay of 3 would put target[0] at index 11.
    const int m = picture.design.delay + static_cast<int>(j) - picture.first_symbol;
    residual[static_cast<std::size_t>(m)] -= target[j];
  }
  for (int k = 0; k < kNoiseDensityPoints; ++k)
    picture.frequency.push_back(0.5 * k / (kNoiseDensityPoints - 1));
  picture.noise_density = PowerDensity(taps, channel.sigma() * channel.sigma(), kNoiseDensityPoints);
  picture.interference_density = PowerDensity(residual, 1.0, kNoiseDensityPoints);

  picture.lms_step = lms_step;
  picture.lms_window = kHeadLmsWindow;
  // The run takes the design's own tap count and delay, so its error can be held against the
  // design's MSE. The seed is fixed, so a change in the curve comes from the parameters or the
  // step.
  LmsTrace trace = AdaptLms(channel, target,
                            {.taps = parameters.equalizer_taps,
                             .delay = picture.design.delay,
                             .step = lms_step,
                             .symbols = kHeadLmsSymbols,
                             .window = kHeadLmsWindow,
                             .seed = 1});
  picture.lms_error = std::move(trace.squared_error);
  picture.lms_diverged = trace.diverged;
  return picture;
}

}  // namespace vorlund::lab
