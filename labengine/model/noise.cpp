#include "labengine/model/noise.h"

#include "labengine/errors.h"
#include "labengine/random/random.h"

namespace vorlund::lab {

void AddNoise(std::span<const double> clean, double sigma, std::uint64_t seed, std::uint64_t chunk,
              std::uint64_t first, std::span<double> out) {
  if (clean.size() != out.size()) throw InputError("input and output blocks differ in length");
  // Element by element, so `out` may be `clean` itself.
  NormalSequence normals(seed, chunk, first);
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = clean[i] + sigma * normals.Next();
}

}  // namespace vorlund::lab
