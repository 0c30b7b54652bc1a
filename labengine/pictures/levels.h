#pragma once

#include <vector>

#include "labengine/model/trellis.h"

namespace vorlund::lab {

// Every noiseless sample value the trellis's branches give (the sum of any subset of the target's
// coefficients), lowest first.
std::vector<double> NoiselessLevels(const Trellis& trellis);

// The slicer's decision thresholds, halfway between neighbouring noiseless levels, lowest first; empty where
// the threshold detector does not run on the trellis's target with its precoder.
std::vector<double> SlicerThresholds(const Trellis& trellis);

}  // namespace vorlund::lab
