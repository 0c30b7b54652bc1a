#include "labengine/physical/symbols.h"

#include <cmath>
#include <vector>

#include "labengine/errors.h"

namespace vorlund::lab {

Target BitTarget(std::span<const double> symbol_target, const std::string& name) {
  std::vector<int> coefficients;
  for (const double g : symbol_target) {
    if (g != std::round(g)) throw InputError("the detector takes integer targets only, not " + name);
    coefficients.push_back(static_cast<int>(g));
  }
  return MakeTarget(coefficients, name);
}

}  // namespace vorlund::lab
