#pragma once

namespace vorlund::lab {

// Times are in bit periods T throughout the physical channel, so PW50 = Dc, the channel density.
inline constexpr double kMinDensity = 0.05;
inline constexpr double kMaxDensity = 8.0;

// The head's response to one magnetisation transition, longitudinal: h(t) = 1 / (1 + (2t / PW50)^2), peak 1,
// after an ideal low-pass filter with cut-off 1/(2T). With a = PW50 / 2 the Lorentzian's transform is
// pi a exp(-2 pi a |f|), and integrating it over |f| <= 1/(2T) gives the band-limited pulse
//   p(t) = [a^2 (1 - E cos(pi t)) + a t E sin(pi t)] / (a^2 + t^2),   E = exp(-pi Dc / 2),
// which peaks at 1 - E and tends to h(t) as the density grows.
// Throws InputError naming the density unless kMinDensity <= density <= kMaxDensity (NaN included).
void CheckDensity(double density);

class LorentzianPulse {
 public:
  // Checks the density (CheckDensity).
  explicit LorentzianPulse(double density);

  double density() const { return density_; }
  double operator()(double t) const;  // p(t)
  // Et = integral of h(t)^2 dt = pi PW50 / 4, the energy of one transition's (unfiltered) response.
  double TransitionEnergy() const;

 private:
  double density_;
  double half_width_;  // a
  double tail_;        // E
};

// The unfiltered transition response h(t), for pictures and checks.
double LorentzianTransition(double density, double t);

}  // namespace vorlund::lab
