#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "labengine/errors.h"
#include "labengine/model/precoder.h"
#include "labengine/model/target.h"
#include "labengine/model/trellis.h"

namespace vorlund::lab {

enum class DetectorKind { kThreshold, kViterbi };

// A detector with the precoder it decodes for: one curve of a BER sweep.
struct Variant {
  DetectorKind detector = DetectorKind::kViterbi;
  Precoder precoder = Precoder::kTarget;
  friend bool operator==(const Variant&, const Variant&) = default;
};

// "viterbi+precoder" (the target precoder: the name stored results use), "viterbi+nrzi",
// "threshold-noprecoder", ...
std::string VariantName(const Variant& variant);
// The names VariantName gives, and "+target" for "+precoder"; InputError otherwise.
Variant ParseVariant(std::string_view text);
std::string_view DetectorName(DetectorKind kind);  // "threshold", "viterbi"

// Nothing when the variant runs on the target, else why not: the threshold detector slices dicode and PR4
// only (h = [1, -1] or [1, 0, -1]), without a precoder or through the target's own (for dicode nrzi is the
// same); the precoder must apply (PrecoderRefusal).
Refusal VariantRefusal(const Target& target, const Variant& variant);
// A generalized target's coefficients are designed, so neither the slicer nor the target precoder runs on it;
// a fixed one answers as its Target.
Refusal VariantRefusal(const TargetChoice& target, const Variant& variant);
// Throws InputError with VariantRefusal's reason.
void CheckVariant(const TargetChoice& target, const Variant& variant);

// What a run takes unless told otherwise: the Viterbi with the target's default precoder.
Variant DefaultVariant(const TargetChoice& target);

// Threshold (slicer) detector, data decisions from received samples. Through the precoder a_k = 1 when
// |r_k| > 0.5; without it r_k is sliced to {-1, 0, 1} and the target inverted recursively,
// c_k = y_k + c_{k-m} clamped to {0, 1}, a_k = c_k: a wrong estimate runs on along its interleave until
// the data brings the written bits back to its level. decided.size() == received.size(). InputError when
// the threshold detector does not fit the trellis.
void ThresholdDetect(const Trellis& trellis, std::span<const double> received,
                     std::span<std::uint8_t> decided);

// How the Viterbi picks its final state: a chunk terminated by m tail bits ends in the zero state; a
// short picture block ends wherever its best metric is.
enum class Termination { kZeroState, kBestState };

// Reusable storage for the Viterbi, so a sweep allocates once per thread, not per chunk.
struct ViterbiScratch {
  std::vector<double> metric;
  std::vector<double> next_metric;
  std::vector<std::uint64_t> survivors;  // one bit per state per step: which incoming branch survived
};

// Maximum-likelihood sequence detector on the trellis (squared Euclidean branch metric, start in the zero
// state). Decisions are data bits: the decided written bits through the trellis's precoder inverse.
// decided.size() == received.size().
void ViterbiDetect(const Trellis& trellis, std::span<const double> received, Termination termination,
                   ViterbiScratch& scratch, std::span<std::uint8_t> decided);

// The detector of that kind over a span of samples (the variant's checks assumed done).
void Detect(const Trellis& trellis, DetectorKind detector, std::span<const double> received,
            Termination termination, ViterbiScratch& scratch, std::span<std::uint8_t> decided);

inline constexpr int kMaxTrellisBits = 64;

// Everything a trellis picture needs, for blocks of up to kMaxTrellisBits samples: steps t = 0 .. n.
class TrellisRecord {
 public:
  int states() const { return states_; }
  int steps() const { return steps_; }  // n, the number of samples
  // State s's path metric after t samples; infinity where s is not reachable yet.
  double Metric(int t, int s) const { return metric_[Index(t, s)]; }
  // t >= 1: the state at t - 1 that s's surviving path came from; -1 where s is unreachable at t.
  int Survivor(int t, int s) const { return survivor_[Index(t - 1, s)]; }
  // The decided path: n + 1 states from state 0, the n written bits along it and their n data bits.
  int DecidedState(int t) const { return decided_states_[static_cast<std::size_t>(t)]; }
  const std::vector<int>& decided_states() const { return decided_states_; }
  const std::vector<std::uint8_t>& decided_written() const { return decided_written_; }
  const std::vector<std::uint8_t>& decided_data() const { return decided_data_; }

 private:
  friend TrellisRecord ViterbiTrellis(const Trellis&, std::span<const double>, Termination);
  std::size_t Index(int t, int s) const {
    return static_cast<std::size_t>(t) * static_cast<std::size_t>(states_) + static_cast<std::size_t>(s);
  }

  int states_ = 0;
  int steps_ = 0;
  std::vector<double> metric_;
  std::vector<int> survivor_;
  std::vector<int> decided_states_;
  std::vector<std::uint8_t> decided_written_;
  std::vector<std::uint8_t> decided_data_;
};

// Throws InputError for more than kMaxTrellisBits samples.
TrellisRecord ViterbiTrellis(const Trellis& trellis, std::span<const double> received,
                             Termination termination = Termination::kBestState);

}  // namespace vorlund::lab
