#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "labengine/errors.h"
#include "labengine/model/target.h"

namespace vorlund::lab {

// What maps data bits a_k to written bits c_k:
// - off: c_k = a_k;
// - nrzi: 1/(1 xor D), c_k = a_k xor c_{k-1}, for any target;
// - target: 1/(h(D) mod 2), c_k = a_k xor (xor of c_{k-i} over i >= 1 with hi odd), for integer targets with
//   h0 odd (for PR4 the window's 1/(1 xor D^2)). It turns each sample of dicode and PR4 into a data bit,
//   which is what their threshold detector needs.
enum class Precoder { kOff, kNrzi, kTarget };
inline constexpr std::array<Precoder, 3> kPrecoders = {Precoder::kOff, Precoder::kNrzi, Precoder::kTarget};

std::string_view PrecoderName(Precoder precoder);  // "off", "nrzi", "target"
// A name PrecoderName gives, or "on", the older name of target; InputError naming the text otherwise.
Precoder ParsePrecoder(std::string_view text);

// Nothing when the precoder applies to the target, else why not.
Refusal PrecoderRefusal(const Target& target, Precoder precoder);

// The precoder a run takes when none is asked for: the target's own where it applies, so the classic targets
// run as they always have, and none where it cannot (real coefficients, h0 even, or a generalized target,
// designed anew at each point of a physical sweep, whose coefficients are no integers).
Precoder DefaultPrecoder(const TargetChoice& target);

// The precoder's feedback taps, bit i - 1 set when c_{k-i} is xored in (i >= 1); 0 for off. Assumes the
// precoder applies. Trellis keeps it; read it there.
std::uint64_t PrecoderFeedback(const Target& target, Precoder precoder);

}  // namespace vorlund::lab
