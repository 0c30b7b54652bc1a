/*
 * Simulates a block of random bits through a precoder, a partial-response channel with Gaussian
 * noise and a Viterbi detector, and counts wrong data bits. Both functions work in the same
 * stages: generate samples, extend the best path into each state while storing one survivor per
 * state, trace back from the end, then undo the precoder and compare. The caller's scratch holds
 * the arrays between stages and can be reused, as each call resizes and rewrites them.
 */
#include "bench/lab_baseline.h"

#include <array>
#include <limits>

namespace vorlund::bench {

std::uint64_t PlainPr4Block(std::mt19937_64& rng, double sigma, std::size_t bits, PlainScratch& scratch) {
  const std::size_t steps = bits + 2;
  std::normal_distribution<double> noise(0.0, sigma);
  scratch.data.resize(steps);
  scratch.written.resize(steps);
  scratch.received.resize(steps);
  scratch.survivor.resize(steps * 4);
  scratch.decided.resize(steps);

  // Precoder and channel; the tail bits write zeros.
  int c1 = 0;
  int c2 = 0;
  for (std::size_t k = 0; k < steps; ++k) {
    // A tail bit equal to c2 makes c zero, and two of them clear both remembered bits.
    const int a = k < bits ? static_cast<int>(rng() & 1) : c2;
    const int c = a ^ c2;
    scratch.data[k] = static_cast<std::uint8_t>(a);
    scratch.written[k] = static_cast<std::uint8_t>(c);
    // The noiseless sample is -1, 0 or 1, and its size equals the data bit: data 1, 1, 0, 1 writes
    // 1, 1, 1, 0 and gives 1, 1, 0, -1.
    scratch.received[k] = (c - c2) + noise(rng);
    c2 = c1;
    c1 = c;
  }

  // State = (c_{k-1}, c_{k-2}) as c_{k-1} + 2 c_{k-2}.
  constexpr double kInf = std::numeric_limits<double>::infinity();
  // The chain starts with both remembered bits zero, so infinite metrics rule out paths from other
  // states.
  std::array<double, 4> metric = {0.0, kInf, kInf, kInf};
  for (std::size_t k = 0; k < steps; ++k) {
    const double r = scratch.received[k];
    std::array<double, 4> next{};
    for (int s = 0; s < 4; ++s) {
      const int c = s & 1;          // c_k
      const int previous = s >> 1;  // c_{k-1}
      double best = kInf;
      int best_c2 = 0;
      for (int old_c2 = 0; old_c2 < 2; ++old_c2) {
        // The two predecessors differ only in their older bit. For s = 1 they are states 0 and 2,
        // expecting samples 1 and 0; r = 0.8 adds 0.04 or 0.64.
        const int from = previous + 2 * old_c2;
        const double e = r - (c - old_c2);
        const double m = metric[from] + e * e;
        if (m < best) {
          best = m;
          best_c2 = old_c2;
        }
      }
      next[s] = best;
      scratch.survivor[k * 4 + s] = static_cast<std::uint8_t>(best_c2);
    }
    metric = next;
  }

  // The tail forces the written sequence to end in state 0, so the traceback starts there without
  // comparing final metrics.
  int state = 0;
  for (std::size_t k = steps; k-- > 0;) {
    const int c = state & 1;
    scratch.decided[k] = static_cast<std::uint8_t>(c);
    // The shift moves c_{k-1} into bit 0 and the survivor restores c_{k-2} in bit 1: state 2 with
    // survivor 1 leads back to state 3.
    state = (state >> 1) + 2 * scratch.survivor[k * 4 + state];
  }
  std::uint64_t errors = 0;
  for (std::size_t k = 0; k < bits; ++k) {
    // Bits before the start count as zero, matching the precoder's initial state. One wrong
    // decided bit can therefore spoil two data bits, k and k + 2.
    const int c2_hat = k >= 2 ? scratch.decided[k - 2] : 0;
    errors += (scratch.decided[k] ^ c2_hat) != scratch.data[k];
  }
  return errors;
}

std::uint64_t PlainE2pr4Block(std::mt19937_64& rng, double sigma, std::size_t bits, PlainScratch& scratch) {
  constexpr int kMemory = 4;
  constexpr int kStates = 1 << kMemory;
  constexpr std::array<int, kMemory + 1> h = {1, 2, 0, -2, -1};
  const std::size_t steps = bits + kMemory;
  std::normal_distribution<double> noise(0.0, sigma);
  scratch.data.resize(steps);
  scratch.written.resize(steps);
  scratch.received.resize(steps);
  scratch.survivor.resize(steps * kStates);
  scratch.decided.resize(steps);

  // State = the last four written bits, newest in bit 0. output[s][c]: the noiseless sample of writing c.
  std::array<std::array<double, 2>, kStates> output{};
  for (int s = 0; s < kStates; ++s)
    for (int c = 0; c < 2; ++c) {
      int y = h[0] * c;
      // Bit i - 1 of s is the bit written i steps ago. For s = 1 and c = 1 the sample is 1 + 2 =
      // 3.
      for (int i = 1; i <= kMemory; ++i) y += h[i] * ((s >> (i - 1)) & 1);
      output[s][c] = y;
    }

  int state = 0;
  for (std::size_t k = 0; k < steps; ++k) {
    const int c4 = (state >> 3) & 1;
    const int a = k < bits ? static_cast<int>(rng() & 1) : c4;
    const int c = a ^ c4;
    scratch.data[k] = static_cast<std::uint8_t>(a);
    scratch.written[k] = static_cast<std::uint8_t>(c);
    scratch.received[k] = output[state][c] + noise(rng);
    // The mask drops the oldest bit: state 9 with c = 1 becomes 19, then 3.
    state = ((state << 1) | c) & (kStates - 1);
  }

  constexpr double kInf = std::numeric_limits<double>::infinity();
  std::array<double, kStates> metric;
  metric.fill(kInf);
  metric[0] = 0.0;
  for (std::size_t k = 0; k < steps; ++k) {
    const double r = scratch.received[k];
    std::array<double, kStates> next;
    for (int s = 0; s < kStates; ++s) {
      const int c = s & 1;
      double best = kInf;
      int best_oldest = 0;
      for (int oldest = 0; oldest < 2; ++oldest) {
        // Shifting s right drops the newest bit, and the dropped oldest bit is tried as 0 and 1: s
        // = 5 comes from state 2 or 10.
        const int from = (s >> 1) | (oldest << (kMemory - 1));
        const double e = r - output[from][c];
        const double m = metric[from] + e * e;
        if (m < best) {
          best = m;
          best_oldest = oldest;
        }
      }
      next[s] = best;
      scratch.survivor[k * kStates + s] = static_cast<std::uint8_t>(best_oldest);
    }
    metric = next;
  }

  state = 0;
  for (std::size_t k = steps; k-- > 0;) {
    scratch.decided[k] = static_cast<std::uint8_t>(state & 1);
    state = (state >> 1) | (scratch.survivor[k * kStates + state] << (kMemory - 1));
  }
  std::uint64_t errors = 0;
  for (std::size_t k = 0; k < bits; ++k) {
    const int c4_hat = k >= kMemory ? scratch.decided[k - kMemory] : 0;
    errors += (scratch.decided[k] ^ c4_hat) != scratch.data[k];
  }
  return errors;
}

}  // namespace vorlund::bench
