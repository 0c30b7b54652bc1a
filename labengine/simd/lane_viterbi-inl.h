// The lane Viterbi for every target foreach_target.h compiles: add-compare-select across the lanes of a
// vector of doubles, one block per lane, from the samples a source gives step by step, then the precoder's
// inverse and the error count. Its arithmetic per lane is ViterbiDetect's, ties included.

// Per-target include guard: toggled for each target pass.
#if defined(VORLUND_LABENGINE_SIMD_LANE_VITERBI_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef VORLUND_LABENGINE_SIMD_LANE_VITERBI_INL_H_
#undef VORLUND_LABENGINE_SIMD_LANE_VITERBI_INL_H_
#else
#define VORLUND_LABENGINE_SIMD_LANE_VITERBI_INL_H_
#endif

#include <limits>

#include "hwy/highway.h"
#include "labengine/simd/lane_plan.h"

HWY_BEFORE_NAMESPACE();
namespace vorlund::lab::HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

using D = hn::ScalableTag<double>;
using DU = hn::RebindToUnsigned<D>;
using DI = hn::RebindToSigned<D>;
using DU32 = hn::Rebind<uint32_t, D>;

// A trellis known when compiling: the built-in targets, whose loops unroll with every branch's level fixed,
// so metrics and branch metrics stay in registers.
template <int... kH>
struct FixedTrellis {
  static constexpr int kMemory = sizeof...(kH) - 1;
  static constexpr int kStates = 1 << kMemory;
  static constexpr int kTaps[] = {kH...};

  static constexpr int Output(int s, int b) {
    const int from = (s >> 1) | (b << (kMemory - 1));
    int y = kTaps[0] * (s & 1);
    // cppcheck-suppress arrayIndexOutOfBounds ; i <= kMemory = sizeof...(kH) - 1, inside kTaps
    for (int i = 1; i <= kMemory; ++i) y += kTaps[i] * ((from >> (i - 1)) & 1);
    return y;
  }
  struct Levels {
    int value[2 * kStates] = {};
    int of[2 * kStates] = {};
    int count = 0;
  };
  static constexpr Levels MakeLevels() {
    Levels levels;
    for (int branch = 0; branch < 2 * kStates; ++branch) {
      const int y = Output(branch / 2, branch % 2);
      int found = 0;
      while (found < levels.count && levels.value[found] != y) ++found;
      if (found == levels.count) levels.value[levels.count++] = y;
      levels.of[branch] = found;
    }
    return levels;
  }
  static constexpr Levels kLevels = MakeLevels();

  explicit FixedTrellis(const LanePlan&) {}
  static constexpr int LevelCount() { return kLevels.count; }
  static constexpr double LevelValue(int level) { return kLevels.value[level]; }
  static constexpr int LevelOf(int branch) { return kLevels.of[branch]; }
  static constexpr int Tap(int i) { return i <= kMemory ? kTaps[i] : 0; }

  static bool Matches(const LanePlan& p) {
    if (p.memory != kMemory) return false;
    for (int i = 0; i <= kMemory; ++i)
      if (p.coefficients[i] != kTaps[i]) return false;
    return true;
  }
};

// Any other target of the given memory: levels and taps read from the plan.
template <int kMemoryBits>
struct RuntimeTrellis {
  static constexpr int kMemory = kMemoryBits;
  static constexpr int kStates = 1 << kMemory;

  explicit RuntimeTrellis(const LanePlan& p) : p_(p) {}
  int LevelCount() const { return p_.level_count; }
  double LevelValue(int level) const { return p_.levels[level]; }
  int LevelOf(int branch) const { return p_.level_into[branch]; }
  double Tap(int i) const { return i <= kMemory ? p_.coefficients[i] : 0.0; }

 private:
  const LanePlan& p_;
};

// Add-compare-select over all lanes, then the traceback from the zero state into decided written bits.
template <class Trellis, class Source>
void Viterbi(const LanePlan& p, const Trellis& trellis, Source source) {
  const D d;
  const DU du;
  const DI di;
  const size_t n = hn::Lanes(d);
  constexpr int kMemory = Trellis::kMemory;
  constexpr int kStates = Trellis::kStates;
  constexpr int kOldest = 1 << (kMemory - 1);
  constexpr int kMaxLevels = 2 * kMaxStates;

  hn::Vec<D> metric[kStates];
  hn::Vec<D> next[kStates];
  hn::Vec<D> level_value[kMaxLevels];
  hn::Vec<D> branch[kMaxLevels];
  const int levels = trellis.LevelCount();
  for (int level = 0; level < levels; ++level) level_value[level] = hn::Set(d, trellis.LevelValue(level));
  metric[0] = hn::Zero(d);
  for (int s = 1; s < kStates; ++s) metric[s] = hn::Set(d, std::numeric_limits<double>::infinity());

  constexpr size_t words_per_step = (kStates + 7) / 8;
  const size_t steps = p.steps;
  uint64_t* const survivors = p.survivors;
  for (size_t k = 0; k < steps; ++k) {
    const auto r = source.Sample(k);
    for (int level = 0; level < levels; ++level) {
      const auto e = hn::Sub(r, level_value[level]);
      branch[level] = hn::Mul(e, e);
    }
    uint8_t* chosen = reinterpret_cast<uint8_t*>(survivors + k * words_per_step);
    for (int s = 0; s < kStates; ++s) {
      const int p0 = s >> 1;
      const int p1 = p0 | kOldest;
      const auto via0 = hn::Add(metric[p0], branch[trellis.LevelOf(2 * s)]);
      const auto via1 = hn::Add(metric[p1], branch[trellis.LevelOf(2 * s + 1)]);
      const auto one = hn::Lt(via1, via0);
      next[s] = hn::IfThenElse(one, via1, via0);
      hn::StoreMaskBits(d, one, chosen + s);
    }
    for (int s = 0; s < kStates; ++s) metric[s] = next[s];
    // As the scalar Viterbi: every 64 steps, subtract the least metric.
    if (k % 64 == 63) {
      auto least = metric[0];
      for (int s = 1; s < kStates; ++s) least = hn::Min(least, metric[s]);
      for (int s = 0; s < kStates; ++s) metric[s] = hn::Sub(metric[s], least);
    }
  }

  // The traceback's next state depends on this one, so the survivor bit is picked in registers, not by a
  // gather from memory: the step's survivor words are loaded whole (their address does not depend on the
  // state) and each lane takes its word by a table lookup and its bit by a shift.
  const auto lane = hn::Iota(du, 0);
  const auto one_bit = hn::Set(du, 1);
  const auto low_index = hn::Set(du, n - 1);
  int table_shift = 0;
  while ((size_t{1} << table_shift) < n) ++table_shift;
  auto word = hn::Zero(du);
  if constexpr (kStates <= 8) {
    // One survivor word per step, and the chain carries state * 8 + lane, the bit's place in that word:
    // the next place is (state >> 1) * 8 + lane plus the survivor bit at state bit m - 1.
    const auto high_places = hn::Set(du, ~uint64_t{7});
    const auto new_bit = hn::Set(du, uint64_t{1} << (kMemory + 2));
    auto place = lane;
    for (size_t k = p.steps; k-- > 0;) {
      const auto survivor_word = hn::Set(du, p.survivors[k]);
      word = hn::Or(hn::ShiftLeft<1>(word), hn::And(hn::ShiftRight<3>(place), one_bit));
      if (k % 64 == 0) hn::StoreU(word, du, p.decided + (k / 64) * n);
      // Off the chain: (state >> 1) * 8 + lane. On it: shift, shift, one three-input logic operation.
      const auto shifted = hn::OrAnd(lane, hn::ShiftRight<1>(place), high_places);
      place = hn::OrAnd(shifted, hn::ShiftLeft<kMemory + 2>(hn::Shr(survivor_word, place)), new_bit);
    }
    return;
  }
  auto state = hn::Zero(du);
  for (size_t k = p.steps; k-- > 0;) {
    const uint64_t* step = p.survivors + k * words_per_step;
    const auto which = hn::ShiftRight<3>(state);
    auto survivor_word = hn::Zero(du);
    for (size_t table = 0; table * n < words_per_step; ++table) {
      const auto picked =
          hn::TableLookupLanes(hn::LoadU(du, step + table * n),
                               hn::IndicesFromVec(du, hn::BitCast(di, hn::And(which, low_index))));
      survivor_word = words_per_step <= n
                          ? picked
                          : hn::IfThenElse(hn::Eq(hn::ShiftRightSame(which, table_shift), hn::Set(du, table)),
                                           picked, survivor_word);
    }
    const auto amount = hn::Add(hn::ShiftLeft<3>(hn::And(state, hn::Set(du, 7))), lane);
    const auto from_one = hn::And(hn::Shr(survivor_word, amount), one_bit);
    word = hn::Or(hn::ShiftLeft<1>(word), hn::And(state, one_bit));
    if (k % 64 == 0) hn::StoreU(word, du, p.decided + (k / 64) * n);
    state = hn::Or(hn::ShiftRight<1>(state), hn::ShiftLeft<kMemory - 1>(from_one));
  }
}

template <class Trellis, class MakeSource>
void RunWith(const LanePlan& p, const MakeSource& make_source) {
  const Trellis trellis(p);
  auto source = make_source(trellis);
  Viterbi(p, trellis, source);
}

// The built-in targets get their own unrolled code; others the code of their memory. make_source(trellis)
// gives the source of samples, an object with HWY_INLINE hn::Vec<D> Sample(size_t k).
template <class MakeSource>
void RunTrellis(const LanePlan& p, const MakeSource& make_source) {
  using Dicode = FixedTrellis<1, -1>;
  using Pr4 = FixedTrellis<1, 0, -1>;
  using Epr4 = FixedTrellis<1, 1, -1, -1>;
  using E2pr4 = FixedTrellis<1, 2, 0, -2, -1>;
  if (Dicode::Matches(p)) return RunWith<Dicode>(p, make_source);
  if (Pr4::Matches(p)) return RunWith<Pr4>(p, make_source);
  if (Epr4::Matches(p)) return RunWith<Epr4>(p, make_source);
  if (E2pr4::Matches(p)) return RunWith<E2pr4>(p, make_source);
  switch (p.memory) {
    case 1:
      return RunWith<RuntimeTrellis<1>>(p, make_source);
    case 2:
      return RunWith<RuntimeTrellis<2>>(p, make_source);
    case 3:
      return RunWith<RuntimeTrellis<3>>(p, make_source);
    case 4:
      return RunWith<RuntimeTrellis<4>>(p, make_source);
    case 5:
      return RunWith<RuntimeTrellis<5>>(p, make_source);
    default:
      return RunWith<RuntimeTrellis<6>>(p, make_source);
  }
}

// Written bits to data bits (the precoder's inverse, word by word), then the comparison with the chain's
// truth (none: errors count the decided ones).
inline void Count(const LanePlan& p, const ChainPlan* chain) {
  const DU du;
  const size_t n = hn::Lanes(du);
  const size_t counted = chain != nullptr ? chain->data_bits : p.steps;
  auto previous = hn::Zero(du);
  auto errors = hn::Zero(du);
  for (size_t q = 0; q * 64 < counted; ++q) {
    const auto written = hn::LoadU(du, p.decided + q * n);
    auto data = written;
    for (int i = 1; i <= p.memory; ++i)
      if ((p.feedback >> (i - 1)) & 1)
        data = hn::Xor(data, hn::Or(hn::ShiftLeftSame(written, i), hn::ShiftRightSame(previous, 64 - i)));
    previous = written;
    hn::StoreU(data, du, p.decided + q * n);
    auto truth = hn::Zero(du);
    if (chain != nullptr) {
      const auto low = hn::PromoteTo(du, hn::LoadU(DU32(), chain->words + 2 * q * n));
      const auto high = hn::PromoteTo(du, hn::LoadU(DU32(), chain->words + (2 * q + 1) * n));
      truth = hn::Or(low, hn::ShiftLeft<32>(high));
      hn::StoreU(truth, du, chain->truth + q * n);
    }
    const size_t left = counted - q * 64;
    const uint64_t mask = left >= 64 ? ~uint64_t{0} : (uint64_t{1} << left) - 1;
    errors = hn::Add(errors, hn::PopulationCount(hn::And(hn::Xor(data, truth), hn::Set(du, mask))));
  }
  hn::StoreU(errors, du, p.errors);
}

}  // namespace vorlund::lab::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#endif  // VORLUND_LABENGINE_SIMD_LANE_VITERBI_INL_H_
