#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "labengine/physical/design.h"

namespace vorlund::lab {

// What a picture of the head and its equalizer shows for one design: the Lorentzian transition response
// and the dibit (a transition and the opposite one a bit later) in continuous time, the channel's sampled
// symbol response, that response through the designed equalizer beside the designed target, and the taps.
struct HeadPicture {
  double density = 1.0;                 // PW50 in bit periods
  std::vector<double> time;             // t, bit periods, evenly from kHeadPictureFrom to kHeadPictureTo
  std::vector<double> transition;       // h(t), peak 1 at t = 0
  std::vector<double> dibit;            // h(t) - h(t - 1)
  int first_symbol = 0;                 // m of symbol_response[0] and equalized[0]
  std::vector<double> symbol_response;  // q(m): sample n = sum_m q(m) x_{n-m} without noise and jitter
  std::vector<double> equalized;        // (f * q)(m): what the detector sees of one symbol
  Design design;                        // target g (compare with equalized from m = delay), taps f, MSE split
  // Two-sided power densities at frequency[k], evenly from 0 to 1/(2T): the electronics noise through the
  // equalizer, sigma^2 |F(f)|^2, and the residual interference |E(f)|^2, E the equalized symbol response
  // less the target at its delay, for the pulse without jitter. Over -1/2 .. 1/2 they integrate to the
  // design's noise MSE and (without jitter) its interference MSE.
  std::vector<double> frequency;
  std::vector<double> noise_density;
  std::vector<double> interference_density;
  // LMS from zero taps towards the design's target at its delay on the same channel: the mean squared
  // error over each window of lms_window symbols, to hold against the design's MSE.
  // A step past the design's lms_step_bound diverges: the curve then stops where the error passed
  // kLmsDivergedFactor times the target's power.
  double lms_step = 0.0;
  std::uint64_t lms_window = 0;
  std::vector<double> lms_error;
  bool lms_diverged = false;
};

inline constexpr double kHeadPictureFrom = -4.0;
inline constexpr double kHeadPictureTo = 5.0;
inline constexpr int kNoiseDensityPoints = 129;
inline constexpr double kHeadLmsStep = 5e-3;
inline constexpr std::uint64_t kHeadLmsSymbols = 100'000;
inline constexpr std::uint64_t kHeadLmsWindow = 500;

// Designs the equalizer (DesignEqualizer, which checks the parameters) and samples the pictures; the LMS
// runs with `lms_step` (AdaptLms refuses one not positive and finite).
HeadPicture MakeHeadPicture(const DesignParameters& parameters, double lms_step = kHeadLmsStep,
                            int points_per_bit = 20);

}  // namespace vorlund::lab
