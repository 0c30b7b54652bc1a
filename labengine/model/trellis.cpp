#include "labengine/model/trellis.h"

#include <algorithm>

namespace vorlund::lab {

Trellis::Trellis(Target target, Precoder precoder)
    : target_(std::move(target)), precoder_(precoder), memory_(target_.memory()) {
  if (const Refusal refusal = PrecoderRefusal(target_, precoder_)) throw InputError(*refusal);
  feedback_ = PrecoderFeedback(target_, precoder_);

  // From 0 and h0 up, so the lane chain's sum of the taps whose bit is set gives the same doubles.
  for (int state = 0; state < states(); ++state)
    for (int written = 0; written < 2; ++written) {
      const int bits = (state << 1) | written;  // bit i: c_{k-i}
      double sum = 0.0;
      for (int i = 0; i <= memory_; ++i)
        sum += target_.coefficients[static_cast<std::size_t>(i)] * ((bits >> i) & 1);
      output_[Index(state, written)] = sum;
    }
  for (int state = 0; state < states(); ++state)
    for (int b = 0; b < 2; ++b) {
      const double level = OutputInto(state, b);
      auto found = std::find(levels_.begin(), levels_.end(), level);
      if (found == levels_.end()) found = levels_.insert(levels_.end(), level);
      level_into_[Index(state, b)] = static_cast<std::uint8_t>(found - levels_.begin());
    }
}

}  // namespace vorlund::lab
