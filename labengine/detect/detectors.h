#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "labengine/model/target.h"

namespace vorlund::lab {

enum class DetectorKind { kThreshold, kViterbi };

// A detector with the precoder setting it decodes for: one curve of a BER sweep.
struct Variant {
  DetectorKind detector = DetectorKind::kViterbi;
  bool precoder = true;
  friend bool operator==(const Variant&, const Variant&) = default;
};

std::string VariantName(const Variant& variant);   // "viterbi+precoder", "threshold-noprecoder", ...
Variant ParseVariant(std::string_view text);       // the names VariantName gives; InputError otherwise
std::string_view DetectorName(DetectorKind kind);  // "threshold", "viterbi"

// Throws InputError when the variant cannot run on the target: the threshold detector needs dicode or
// PR4 (h = [1, -1] or [1, 0, -1]); the precoder needs h0 odd.
void CheckVariant(const Target& target, const Variant& variant);

// Threshold (slicer) detector, data decisions from received samples. With the precoder a_k = 1 when
// |r_k| > 0.5; without it r_k is sliced to {-1, 0, 1} and the target inverted recursively,
// c_k = y_k + c_{k-m} clamped to {0, 1}, a_k = c_k: a wrong estimate runs on along its interleave until
// the data brings the written bits back to its level. decided.size() == received.size().
void ThresholdDetect(const Target& target, bool precoder, std::span<const double> received,
                     std::span<std::uint8_t> decided);

// How the Viterbi picks its final state: a chunk terminated by m tail bits ends in the zero state; a
// short picture block ends wherever its best metric is.
enum class Termination { kZeroState, kBestState };

// Reusable storage for the Viterbi, so a sweep allocates once per thread, not per chunk.
struct ViterbiScratch {
  std::vector<double> metric;
  std::vector<double> next_metric;
  std::vector<std::uint64_t> survivors;  // one bit per state per step: which predecessor survived
  std::vector<std::uint8_t> written;     // the decided written bits before they become data bits
};

// Maximum-likelihood sequence detector (squared Euclidean branch metric, start in the zero state). State
// = the last m written bits, newest in bit 0. Decisions are data bits (with the precoder: the decided
// written bits passed through Unprecode). decided.size() == received.size().
void ViterbiDetect(const Target& target, bool precoder, std::span<const double> received,
                   Termination termination, ViterbiScratch& scratch, std::span<std::uint8_t> decided);

// The detector of `variant` over a span of samples: the seam a faster kernel replaces.
void Detect(const Target& target, const Variant& variant, std::span<const double> received,
            Termination termination, ViterbiScratch& scratch, std::span<std::uint8_t> decided);

inline constexpr int kMaxTrellisBits = 64;

// Everything a trellis picture needs, for blocks of up to kMaxTrellisBits samples.
// Steps t = 0 .. n: metric[t * states + s] is state s's path metric after t samples (infinity where the
// state is not reachable yet); predecessor[(t - 1) * states + s] (t >= 1) is the state that s's surviving
// path came from, -1 where s is unreachable.
struct TrellisRecord {
  int states = 0;
  int steps = 0;  // n, the number of samples
  std::vector<double> metric;
  std::vector<int> predecessor;
  std::vector<int> decided_states;            // n + 1 states, decided_states[0] == 0
  std::vector<std::uint8_t> decided_written;  // n written bits along the decided path
  std::vector<std::uint8_t> decided_data;     // n data bits (through Unprecode with the precoder)
};

// Throws InputError for more than kMaxTrellisBits samples.
TrellisRecord ViterbiTrellis(const Target& target, bool precoder, std::span<const double> received,
                             Termination termination = Termination::kBestState);

}  // namespace vorlund::lab
