#pragma once

#include <vector>

#include "labengine/model/target.h"

namespace vorlund::lab {

// Every noiseless sample value the target can give (the sum of any subset of its coefficients), lowest
// first.
std::vector<double> NoiselessLevels(const Target& target);

// The slicer's decision thresholds, halfway between neighbouring noiseless levels, lowest first; empty where
// the threshold detector does not run on the target with this precoder setting.
std::vector<double> SlicerThresholds(const Target& target, bool precoder);

}  // namespace vorlund::lab
