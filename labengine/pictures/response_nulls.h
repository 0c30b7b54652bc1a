#pragma once

#include <span>
#include <vector>

#include "labengine/model/target.h"

namespace vorlund::lab {

// A zero of |H(f)| on [0, 1/(2T)]: its frequency in cycles per bit period and its order (2 for a double
// null, where |H| touches zero like f² and the spectrum stays low around it for longer).
struct SpectrumNull {
  double frequency = 0.0;
  int order = 1;
};

// The nulls of the target's response, lowest frequency first: DC and 1/(2T) exactly, others found on a fine
// grid and refined. The order is the number of the response's derivatives, from the 0th up, that vanish.
std::vector<SpectrumNull> SpectrumNulls(const Target& target);

// 20 log10 of each magnitude, never below floor_db (a null would otherwise be minus infinity).
std::vector<double> MagnitudeDb(std::span<const double> magnitude, double floor_db);

}  // namespace vorlund::lab
