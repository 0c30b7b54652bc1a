/*
 * Copies a symbol target's coefficients into an engine target, with no scaling or offset.
 */
#include "labengine/physical/symbols.h"

#include <vector>

#include "labengine/errors.h"

namespace vorlund::lab {

Target BitTarget(std::span<const double> symbol_target, const std::string& name) {
  return MakeTarget({symbol_target.begin(), symbol_target.end()}, name);
}

}  // namespace vorlund::lab
