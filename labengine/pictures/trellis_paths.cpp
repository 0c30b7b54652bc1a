/*
 * Turns written bits into a state path by shifting, and finds where two such paths part and rejoin
 * by scanning them in lockstep.
 */
#include "labengine/pictures/trellis_paths.h"

#include <algorithm>

namespace vorlund::lab {

std::vector<int> StatesAlong(std::span<const std::uint8_t> written, int memory) {
  std::vector<int> states{0};
  // With memory 2, bits 1, 0, 1 give states 0, 1, 2, 1.
  const int mask = (1 << memory) - 1;
  for (std::uint8_t bit : written) states.push_back(((states.back() << 1) | (bit & 1)) & mask);
  return states;
}

std::vector<PathSpan> DivergentSpans(std::span<const int> truth, std::span<const int> decided) {
  std::vector<PathSpan> spans;
  const int steps = static_cast<int>(std::min(truth.size(), decided.size()));
  int step = 0;
  while (step < steps) {
    if (truth[static_cast<std::size_t>(step)] == decided[static_cast<std::size_t>(step)]) {
      ++step;
      continue;
    }
    const int first = std::max(step - 1, 0);
    while (step < steps && truth[static_cast<std::size_t>(step)] != decided[static_cast<std::size_t>(step)])
      ++step;
    // Paths that never rejoin leave step equal to steps, hence the clamp: 0,1,2 against 0,0,0
    // gives {0, 2}.
    spans.push_back({first, std::min(step, steps - 1)});
  }
  return spans;
}

}  // namespace vorlund::lab
