/*
 * Turns received samples into data bits, by slicing or by a Viterbi search over a trellis, and
 * decides which detector and precoder pairs a target accepts. The refusal functions return a
 * reason, which CheckVariant throws as InputError; ThresholdDetect makes that check itself, while
 * ViterbiDetect and Detect leave it to the caller. ViterbiDetect decides written bits first and
 * maps them to data bits in place, with its working arrays in the caller's scratch. ViterbiTrellis
 * does the same search on a short block but keeps the metrics and survivors of all steps.
 */
#include "labengine/detect/detectors.h"

#include <algorithm>
#include <cstddef>
#include <limits>

#include "labengine/model/channel.h"

namespace vorlund::lab {

namespace {

// Infinity stays infinite when finite errors are added or a finite minimum is subtracted, so an
// unreachable state cannot beat a reachable one.
constexpr double kUnreachable = std::numeric_limits<double>::infinity();

// The comparison is exact: a scaled target such as [2, -2] is refused, because the slicing levels
// of 0.5 assume unit steps.
bool Sliceable(const Target& target) {
  return target.coefficients == std::vector<double>{1, -1} ||
         target.coefficients == std::vector<double>{1, 0, -1};
}

void CheckSizes(std::size_t in, std::size_t out) {
  if (in != out) throw InputError("input and output blocks differ in length");
}

// Written bits to data bits in place.
void ToData(const Trellis& trellis, std::span<std::uint8_t> bits) {
  // Without feedback the written bits already are the data bits. Otherwise input and output are
  // the same span, so the written bits are lost.
  if (trellis.feedback() != 0) Unprecode(trellis, bits, bits);
}

struct VariantText {
  Precoder precoder;
  const char* suffix;
};
// "+precoder" is the target precoder's name in stored results; "+target" reads as the same.
constexpr VariantText kVariantTexts[] = {{Precoder::kTarget, "+precoder"},
                                         {Precoder::kNrzi, "+nrzi"},
                                         {Precoder::kOff, "-noprecoder"},
                                         {Precoder::kTarget, "+target"}};

}  // namespace

std::string_view DetectorName(DetectorKind kind) {
  return kind == DetectorKind::kThreshold ? "threshold" : "viterbi";
}

// Returns the first table entry with the precoder, so "+precoder" must stand before "+target" in
// kVariantTexts or the names of stored results would change.
std::string VariantName(const Variant& variant) {
  for (const VariantText& text : kVariantTexts)
    if (text.precoder == variant.precoder) return std::string(DetectorName(variant.detector)) + text.suffix;
  return std::string(DetectorName(variant.detector));
}

// Compares the text with each detector name joined to each suffix. "viterbi+target" and
// "viterbi+precoder" both give {kViterbi, kTarget}; a bare "viterbi" matches nothing and throws.
Variant ParseVariant(std::string_view text) {
  for (const DetectorKind kind : {DetectorKind::kThreshold, DetectorKind::kViterbi})
    for (const VariantText& suffix : kVariantTexts)
      if (std::string(DetectorName(kind)) + suffix.suffix == text) return {kind, suffix.precoder};
  throw InputError("unknown detector variant \"" + std::string(text) +
                   "\": use a detector (threshold, viterbi) followed by +precoder, +nrzi or -noprecoder");
}

// The slicer's own limits come first, then the precoder's. Precoders are compared by their
// feedback rather than by enum value, so another precoder with the same feedback as the target's
// is accepted.
Refusal VariantRefusal(const Target& target, const Variant& variant) {
  if (variant.detector == DetectorKind::kThreshold) {
    if (!Sliceable(target))
      return "the threshold detector works for dicode [1,-1] and PR4 [1,0,-1] only, not for " + target.name;
    // The slicer reads a data bit from each sample only through the target's own precoder.
    if (variant.precoder != Precoder::kOff &&
        PrecoderFeedback(target, variant.precoder) != PrecoderFeedback(target, Precoder::kTarget))
      return "the threshold detector reads " + target.name +
             " through the precoder 1/(h(D) mod 2) or none, not " +
             std::string(PrecoderName(variant.precoder));
  }
  return PrecoderRefusal(target, variant.precoder);
}

Refusal VariantRefusal(const TargetChoice& target, const Variant& variant) {
  // A fixed target is settled here, so the tests below see only generalized ones, where the
  // Viterbi with kNrzi or kOff remains.
  if (!target.generalized()) return VariantRefusal(target.fixed(), variant);
  if (variant.detector == DetectorKind::kThreshold)
    return "the threshold detector works for dicode [1,-1] and PR4 [1,0,-1] only, not for " + target.name;
  if (variant.precoder == Precoder::kTarget)
    return "the target precoder needs integer coefficients; a generalized target's are designed";
  return std::nullopt;
}

void CheckVariant(const TargetChoice& target, const Variant& variant) {
  if (const Refusal refusal = VariantRefusal(target, variant)) throw InputError(*refusal);
}

Variant DefaultVariant(const TargetChoice& target) {
  return {DetectorKind::kViterbi, DefaultPrecoder(target)};
}

void ThresholdDetect(const Trellis& trellis, std::span<const double> received,
                     std::span<std::uint8_t> decided) {
  const Precoder precoder = trellis.feedback() != 0 ? Precoder::kTarget : Precoder::kOff;
  CheckVariant(trellis.target(), {DetectorKind::kThreshold, precoder});
  CheckSizes(received.size(), decided.size());
  if (precoder == Precoder::kTarget) {
    // Through the precoder a data 1 is exactly a nonzero sample.
    for (std::size_t k = 0; k < received.size(); ++k) decided[k] = std::abs(received[k]) > 0.5 ? 1 : 0;
    return;
  }
  // Invert the target: y_k = c_k - c_{k-m}, so c_k = y_k + c_{k-m}; one wrong slice propagates.
  const auto m = static_cast<std::size_t>(trellis.memory());
  // With m = 1, samples 0.9, 0.2, -1.1 slice to 1, 0, -1 and decide 1, 1, 0. The first m bits take
  // their predecessor as 0, and the clamp catches impossible sums such as 1 + 1.
  for (std::size_t k = 0; k < received.size(); ++k) {
    const int sliced = received[k] > 0.5 ? 1 : (received[k] < -0.5 ? -1 : 0);
    const int previous = k >= m ? decided[k - m] : 0;
    decided[k] = static_cast<std::uint8_t>(std::clamp(sliced + previous, 0, 1));
  }
}

void ViterbiDetect(const Trellis& trellis, std::span<const double> received, Termination termination,
                   ViterbiScratch& scratch, std::span<std::uint8_t> decided) {
  CheckSizes(received.size(), decided.size());
  const int states = trellis.states();
  const std::size_t steps = received.size();

  // The incoming branches, copied so the loop reads them from the stack.
  double into[2 * kMaxStates] = {};
  int from[2 * kMaxStates] = {};
  for (int s = 0; s < states; ++s)
    for (int b = 0; b < 2; ++b) {
      // Slot 2s + b holds branch b into state s; the survivor bits use the same b.
      into[2 * s + b] = trellis.OutputInto(s, b);
      from[2 * s + b] = trellis.From(s, b);
    }

  // Only state 0 can start a path. The metrics must be reset because the scratch is reused; the
  // other two arrays are fully overwritten before they are read.
  scratch.metric.assign(static_cast<std::size_t>(states), kUnreachable);
  scratch.next_metric.resize(static_cast<std::size_t>(states));
  scratch.survivors.resize(steps);
  scratch.metric[0] = 0.0;
  // The loop swaps these pointers, not the vectors. After an odd number of steps the current
  // metrics lie in scratch.next_metric, so later code must read through `metric`.
  double* metric = scratch.metric.data();
  double* next = scratch.next_metric.data();

  for (std::size_t k = 0; k < steps; ++k) {
    const double r = received[k];
    std::uint64_t chosen = 0;
    for (int s = 0; s < states; ++s) {
      const std::ptrdiff_t branch = 2 * static_cast<std::ptrdiff_t>(s);
      const double e0 = r - into[branch];
      const double e1 = r - into[branch + 1];
      const double via0 = metric[from[branch]] + e0 * e0;
      const double via1 = metric[from[branch + 1]] + e1 * e1;
      // With r = 0.8, outputs 1 and 0 and metrics 0.5 and 0.1, the sums are 0.54 and 0.74, so
      // branch 0 survives. A tie also leaves the bit clear, meaning branch 0.
      next[s] = std::min(via0, via1);
      if (via1 < via0) chosen |= std::uint64_t{1} << s;
    }
    scratch.survivors[k] = chosen;
    std::swap(metric, next);
    // Metrics only compare with each other; keep them small so long chunks lose no precision.
    if (k % 64 == 63) {
      // Subtracting one value from all metrics keeps their differences, and so the decisions;
      // infinite ones stay infinite.
      const double least = *std::min_element(metric, metric + states);
      for (int s = 0; s < states; ++s) metric[s] -= least;
    }
  }

  // The zero state is right only for a block whose tail bits lead there. With kBestState the
  // lowest-numbered state wins a tie.
  int state = 0;
  if (termination == Termination::kBestState)
    state = static_cast<int>(std::min_element(metric, metric + states) - metric);
  // Trace back into `decided` as written bits, then map to data bits in place.
  for (std::size_t k = steps; k-- > 0;) {
    // survivors[k] describes the branches into the states after sample k. Both the bit and the
    // predecessor depend on the current state, so `state` moves last.
    const int b = static_cast<int>((scratch.survivors[k] >> state) & 1u);
    decided[k] = static_cast<std::uint8_t>(trellis.WrittenInto(state, b));
    state = trellis.From(state, b);
  }
  ToData(trellis, decided);
}

void Detect(const Trellis& trellis, DetectorKind detector, std::span<const double> received,
            Termination termination, ViterbiScratch& scratch, std::span<std::uint8_t> decided) {
  // The threshold detector has no use for the termination or the scratch.
  if (detector == DetectorKind::kThreshold)
    ThresholdDetect(trellis, received, decided);
  else
    ViterbiDetect(trellis, received, termination, scratch, decided);
}

TrellisRecord ViterbiTrellis(const Trellis& trellis, std::span<const double> received,
                             Termination termination) {
  if (received.size() > static_cast<std::size_t>(kMaxTrellisBits))
    throw InputError("a trellis record holds at most " + std::to_string(kMaxTrellisBits) + " samples, not " +
                     std::to_string(received.size()));
  TrellisRecord record;
  const int states = trellis.states();
  const int steps = static_cast<int>(received.size());
  record.states_ = states;
  record.steps_ = steps;
  // Metrics have a row for each time 0 to n, survivors one for each step: row t describes the move
  // from t to t + 1, which is why Survivor(t, s) reads row t - 1.
  record.metric_.assign(static_cast<std::size_t>(steps + 1) * static_cast<std::size_t>(states), kUnreachable);
  record.survivor_.assign(static_cast<std::size_t>(steps) * static_cast<std::size_t>(states), -1);
  std::vector<std::uint8_t> written_into(static_cast<std::size_t>(steps * states), 0);
  record.metric_[0] = 0.0;

  // Every branch leaving every state, relaxed one at a time: forward, where ViterbiDetect looks backward.
  for (int t = 0; t < steps; ++t)
    for (int s = 0; s < states; ++s) {
      const double now = record.Metric(t, s);
      if (now == kUnreachable) continue;
      for (int c = 0; c < 2; ++c) {
        const int to = trellis.NextState(s, c);
        const double error = received[static_cast<std::size_t>(t)] - trellis.Output(s, c);
        const double candidate = now + error * error;
        // Predecessors are tried in rising order and must be strictly better, so the
        // lower-numbered one keeps a tie. Metrics are never rebased here, so they are the full
        // squared distances.
        if (candidate < record.metric_[record.Index(t + 1, to)]) {
          record.metric_[record.Index(t + 1, to)] = candidate;
          record.survivor_[record.Index(t, to)] = s;
          written_into[record.Index(t, to)] = static_cast<std::uint8_t>(c);
        }
      }
    }

  int state = 0;
  if (termination == Termination::kBestState)
    for (int s = 1; s < states; ++s)
      if (record.Metric(steps, s) < record.Metric(steps, state)) state = s;
  record.decided_states_.assign(static_cast<std::size_t>(steps) + 1, 0);
  record.decided_written_.assign(static_cast<std::size_t>(steps), 0);
  // Stops at t = 1; entry 0 of the states keeps its initial 0, the state where every path starts.
  for (int t = steps; t > 0; --t) {
    record.decided_states_[static_cast<std::size_t>(t)] = state;
    record.decided_written_[static_cast<std::size_t>(t - 1)] = written_into[record.Index(t - 1, state)];
    state = record.Survivor(t, state);
  }
  // ToData overwrites its input, so the written bits are copied first and both versions stay in
  // the record.
  record.decided_data_ = record.decided_written_;
  ToData(trellis, record.decided_data_);
  return record;
}

}  // namespace vorlund::lab
