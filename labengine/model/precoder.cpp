/*
 * Names precoders, decides which fit a target and turns one into the feedback mask that precoding
 * runs on. PrecoderFeedback does no check of its own, so PrecoderRefusal has to come back empty
 * first.
 */
#include "labengine/model/precoder.h"

#include <cmath>
#include <string>

namespace vorlund::lab {

std::string_view PrecoderName(Precoder precoder) {
  switch (precoder) {
    case Precoder::kOff:
      return "off";
    case Precoder::kNrzi:
      return "nrzi";
    case Precoder::kTarget:
      break;
  }
  return "target";
}

Precoder ParsePrecoder(std::string_view text) {
  if (text == "on") return Precoder::kTarget;
  for (const Precoder precoder : kPrecoders)
    if (PrecoderName(precoder) == text) return precoder;
  throw InputError("unknown precoder \"" + std::string(text) + "\": use off, nrzi or target (on)");
}

Precoder DefaultPrecoder(const TargetChoice& target) {
  // The generalized test comes first, so fixed() is asked only of a choice that isn't generalized.
  return !target.generalized() && !PrecoderRefusal(target.fixed(), Precoder::kTarget) ? Precoder::kTarget
                                                                                      : Precoder::kOff;
}

Refusal PrecoderRefusal(const Target& target, Precoder precoder) {
  if (precoder != Precoder::kTarget) return std::nullopt;
  if (!target.integer())
    return "the precoder 1/(h(D) mod 2) needs integer coefficients; target " + target.name + " has others";
  // Parity means something only once the coefficients are known to be integers, hence the order of
  // the checks.
  if (std::fmod(target.coefficients.front(), 2.0) == 0.0)
    return "the precoder 1/(h(D) mod 2) needs an odd h0; target " + target.name +
           " has h0 = " + std::to_string(static_cast<int>(target.coefficients.front()));
  return std::nullopt;
}

std::uint64_t PrecoderFeedback(const Target& target, Precoder precoder) {
  if (precoder == Precoder::kNrzi) return 1;
  std::uint64_t feedback = 0;
  if (precoder == Precoder::kTarget)
    for (int i = 1; i <= target.memory(); ++i)
      if (std::fmod(target.coefficients[static_cast<std::size_t>(i)], 2.0) != 0.0)
        feedback |= std::uint64_t{1} << (i - 1);
  return feedback;
}

}  // namespace vorlund::lab
