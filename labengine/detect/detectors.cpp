#include "labengine/detect/detectors.h"

#include <algorithm>
#include <limits>

#include "labengine/errors.h"
#include "labengine/model/channel.h"

namespace vorlund::lab {

namespace {

constexpr double kUnreachable = std::numeric_limits<double>::infinity();

bool IsDicode(const Target& target) {
  return target.coefficients == std::vector<int>{1, -1};
}
bool IsPr4(const Target& target) {
  return target.coefficients == std::vector<int>{1, 0, -1};
}

void CheckSizes(std::size_t in, std::size_t out) {
  if (in != out) throw InputError("input and output blocks differ in length");
}

// The noiseless sample of the branch leaving `state` (last m written bits, newest in bit 0) with `input`.
double BranchOutput(const Target& target, int state, int input) {
  int sum = target.coefficients[0] * input;
  for (int i = 1; i <= target.memory(); ++i) sum += target.coefficients[i] * ((state >> (i - 1)) & 1);
  return sum;
}

// Data decisions from the decided written bits.
void ToData(const Target& target, bool precoder, std::span<const std::uint8_t> written,
            std::span<std::uint8_t> decided) {
  if (precoder)
    Unprecode(target, written, decided);
  else
    std::copy(written.begin(), written.end(), decided.begin());
}

}  // namespace

std::string_view DetectorName(DetectorKind kind) {
  return kind == DetectorKind::kThreshold ? "threshold" : "viterbi";
}

std::string VariantName(const Variant& variant) {
  return std::string(DetectorName(variant.detector)) + (variant.precoder ? "+precoder" : "-noprecoder");
}

Variant ParseVariant(std::string_view text) {
  for (const DetectorKind kind : {DetectorKind::kThreshold, DetectorKind::kViterbi})
    for (const bool precoder : {true, false}) {
      const Variant variant{kind, precoder};
      if (VariantName(variant) == text) return variant;
    }
  throw InputError(
      "unknown detector variant \"" + std::string(text) +
      "\": use threshold+precoder, threshold-noprecoder, viterbi+precoder or viterbi-noprecoder");
}

void CheckVariant(const Target& target, const Variant& variant) {
  if (variant.detector == DetectorKind::kThreshold && !IsDicode(target) && !IsPr4(target))
    throw InputError("the threshold detector works for dicode [1,-1] and PR4 [1,0,-1] only, not for " +
                     target.name);
  if (variant.precoder && target.coefficients.front() % 2 == 0)
    throw InputError("the precoder 1/(h(D) mod 2) needs an odd h0; target " + target.name +
                     " has h0 = " + std::to_string(target.coefficients.front()));
}

void ThresholdDetect(const Target& target, bool precoder, std::span<const double> received,
                     std::span<std::uint8_t> decided) {
  CheckVariant(target, {DetectorKind::kThreshold, precoder});
  CheckSizes(received.size(), decided.size());
  if (precoder) {
    // With the precoder a data 1 is exactly a nonzero sample.
    for (std::size_t k = 0; k < received.size(); ++k) decided[k] = std::abs(received[k]) > 0.5 ? 1 : 0;
    return;
  }
  // Invert the target: y_k = c_k - c_{k-m}, so c_k = y_k + c_{k-m}; one wrong slice propagates.
  const auto m = static_cast<std::size_t>(target.memory());
  for (std::size_t k = 0; k < received.size(); ++k) {
    const int sliced = received[k] > 0.5 ? 1 : (received[k] < -0.5 ? -1 : 0);
    const int previous = k >= m ? decided[k - m] : 0;
    decided[k] = static_cast<std::uint8_t>(std::clamp(sliced + previous, 0, 1));
  }
}

void ViterbiDetect(const Target& target, bool precoder, std::span<const double> received,
                   Termination termination, ViterbiScratch& scratch, std::span<std::uint8_t> decided) {
  CheckVariant(target, {DetectorKind::kViterbi, precoder});
  CheckSizes(received.size(), decided.size());
  const int m = target.memory();
  const int states = target.states();
  const std::size_t steps = received.size();

  double outputs[2 * kMaxStates] = {};
  for (int s = 0; s < states; ++s)
    for (int input = 0; input < 2; ++input) outputs[2 * s + input] = BranchOutput(target, s, input);

  scratch.metric.assign(static_cast<std::size_t>(states), kUnreachable);
  scratch.next_metric.resize(static_cast<std::size_t>(states));
  scratch.survivors.resize(steps);
  scratch.metric[0] = 0.0;
  double* metric = scratch.metric.data();
  double* next = scratch.next_metric.data();

  for (std::size_t k = 0; k < steps; ++k) {
    const double r = received[k];
    std::uint64_t chosen = 0;
    if (m == 0) {
      // No memory: one state, and the survivor bit is the input itself.
      const double zero = metric[0] + (r - outputs[0]) * (r - outputs[0]);
      const double one = metric[0] + (r - outputs[1]) * (r - outputs[1]);
      next[0] = std::min(zero, one);
      chosen = one < zero ? 1 : 0;
    } else {
      const int oldest = 1 << (m - 1);
      for (int s = 0; s < states; ++s) {
        // The two predecessors of s differ only in the bit that falls out of the state.
        const int input = s & 1;
        const int p0 = s >> 1;
        const int p1 = p0 | oldest;
        const double e0 = r - outputs[2 * p0 + input];
        const double e1 = r - outputs[2 * p1 + input];
        const double via0 = metric[p0] + e0 * e0;
        const double via1 = metric[p1] + e1 * e1;
        next[s] = std::min(via0, via1);
        if (via1 < via0) chosen |= std::uint64_t{1} << s;
      }
    }
    scratch.survivors[k] = chosen;
    std::swap(metric, next);
    // Metrics only compare with each other; keep them small so long chunks lose no precision.
    if (k % 64 == 63) {
      const double least = *std::min_element(metric, metric + states);
      for (int s = 0; s < states; ++s) metric[s] -= least;
    }
  }

  int state = 0;
  if (termination == Termination::kBestState)
    state = static_cast<int>(std::min_element(metric, metric + states) - metric);
  // Trace back into `decided` as written bits, then map to data bits in place.
  for (std::size_t k = steps; k-- > 0;) {
    const int bit = static_cast<int>((scratch.survivors[k] >> state) & 1u);
    if (m == 0) {
      decided[k] = static_cast<std::uint8_t>(bit);
    } else {
      decided[k] = static_cast<std::uint8_t>(state & 1);
      state = (state >> 1) | (bit << (m - 1));
    }
  }
  if (precoder) {
    scratch.written.assign(decided.begin(), decided.end());
    Unprecode(target, scratch.written, decided);
  }
}

void Detect(const Target& target, const Variant& variant, std::span<const double> received,
            Termination termination, ViterbiScratch& scratch, std::span<std::uint8_t> decided) {
  if (variant.detector == DetectorKind::kThreshold)
    ThresholdDetect(target, variant.precoder, received, decided);
  else
    ViterbiDetect(target, variant.precoder, received, termination, scratch, decided);
}

TrellisRecord ViterbiTrellis(const Target& target, bool precoder, std::span<const double> received,
                             Termination termination) {
  CheckVariant(target, {DetectorKind::kViterbi, precoder});
  if (received.size() > static_cast<std::size_t>(kMaxTrellisBits))
    throw InputError("a trellis record holds at most " + std::to_string(kMaxTrellisBits) + " samples, not " +
                     std::to_string(received.size()));
  TrellisRecord record;
  const int m = target.memory();
  const std::size_t states = static_cast<std::size_t>(target.states());
  const std::size_t steps = received.size();
  record.states = target.states();
  record.steps = static_cast<int>(steps);
  record.metric.assign((steps + 1) * states, kUnreachable);
  record.predecessor.assign(steps * states, -1);
  std::vector<std::uint8_t> input_of(steps * states, 0);
  record.metric[0] = 0.0;

  // Every branch of every step, relaxed one at a time: written differently from ViterbiDetect on purpose.
  for (std::size_t t = 0; t < steps; ++t) {
    const double* now = &record.metric[t * states];
    double* after = &record.metric[(t + 1) * states];
    for (std::size_t s = 0; s < states; ++s) {
      if (now[s] == kUnreachable) continue;
      for (int input = 0; input < 2; ++input) {
        const std::size_t to = m == 0 ? 0 : ((s << 1) | static_cast<std::size_t>(input)) & (states - 1);
        const double error = received[t] - BranchOutput(target, static_cast<int>(s), input);
        const double candidate = now[s] + error * error;
        if (candidate < after[to]) {
          after[to] = candidate;
          record.predecessor[t * states + to] = static_cast<int>(s);
          input_of[t * states + to] = static_cast<std::uint8_t>(input);
        }
      }
    }
  }

  const double* last = &record.metric[steps * states];
  auto state = termination == Termination::kBestState
                   ? static_cast<std::size_t>(std::min_element(last, last + states) - last)
                   : std::size_t{0};
  record.decided_states.assign(steps + 1, 0);
  record.decided_written.assign(steps, 0);
  for (std::size_t t = steps; t > 0; --t) {
    record.decided_states[t] = static_cast<int>(state);
    record.decided_written[t - 1] = input_of[(t - 1) * states + state];
    state = static_cast<std::size_t>(record.predecessor[(t - 1) * states + state]);
  }
  record.decided_data.assign(steps, 0);
  ToData(target, precoder, record.decided_written, record.decided_data);
  return record;
}

}  // namespace vorlund::lab
