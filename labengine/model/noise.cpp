#include "labengine/model/noise.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "labengine/errors.h"
#include "labengine/random/random.h"

namespace vorlund::lab {

void CheckSnrDb(double snr_db) {
  if (std::isnan(snr_db)) throw InputError("an SNR is not a number");
  if (std::isinf(snr_db)) throw InputError("an SNR is infinite");
}

double SigmaFromSnrDb(double snr_db) {
  CheckSnrDb(snr_db);
  const double sigma = std::pow(10.0, -snr_db / 20.0);
  if (std::isinf(sigma)) throw InputError("an SNR of " + std::to_string(snr_db) + " dB is too low");
  return sigma;
}

double SnrDbFromSigma(double sigma) {
  if (!(sigma > 0.0) || std::isinf(sigma)) throw InputError("a noise sigma must be positive and finite");
  return -20.0 * std::log10(sigma);
}

void AddNoise(std::span<const double> clean, double sigma, std::uint64_t seed, std::uint64_t chunk,
              std::uint64_t first, std::span<double> out) {
  if (clean.size() != out.size()) throw InputError("input and output blocks differ in length");
  // Element by element, so `out` may be `clean` itself.
  NormalSequence normals(seed, chunk, first);
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = clean[i] + sigma * normals.Next();
}

}  // namespace vorlund::lab
