#include "labengine/simd/chunk_lanes.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "labengine/errors.h"
#include "labengine/random/lane_stream.h"
#include "labengine/random/random.h"

#ifndef VORLUND_LABENGINE_LANE_PLAN
#define VORLUND_LABENGINE_LANE_PLAN
namespace vorlund::lab {

inline constexpr std::size_t kNormalSegment = 1024;  // normals per lane generated at a time

// Everything the per-instruction-set code needs, prepared once by ChunkLanes.
struct LanePlan {
  int memory = 0;
  int states = 0;
  const int* coefficients = nullptr;
  std::uint64_t feedback = 0;  // bit i - 1 set for each odd h_i, i >= 1
  bool precoder = false;
  const double* levels = nullptr;
  int level_count = 0;
  const std::uint8_t* branch_level = nullptr;
  std::size_t lanes = 0;
  std::size_t data_bits = 0;
  std::size_t steps = 0;
  double sigma = 0.0;
  std::uint32_t* stream_state = nullptr;  // chain: bit streams, then noise streams (see ChainSource)
  std::uint32_t* words = nullptr;         // chain: [word][lane], words_per_lane rows
  std::size_t words_per_lane = 0;
  float* normals = nullptr;            // chain: [k % kNormalSegment][lane]
  const double* samples = nullptr;     // detect: [k * lanes + j]
  std::uint64_t* survivors = nullptr;  // [k * ceil(states / 8) + s / 8], byte s % 8: lane bits
  std::uint64_t* decided = nullptr;
  std::uint64_t* truth = nullptr;
  std::uint64_t* errors = nullptr;
};

}  // namespace vorlund::lab
#endif

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "labengine/simd/chunk_lanes.cpp"
#include "hwy/foreach_target.h"  // IWYU pragma: keep

#include "hwy/highway.h"
#include "labengine/random/xoshiro_lanes-inl.h"

HWY_BEFORE_NAMESPACE();
namespace vorlund::lab::HWY_NAMESPACE {

using D = hn::ScalableTag<double>;
using DU = hn::RebindToUnsigned<D>;
using DI = hn::RebindToSigned<D>;
using DF32 = hn::Rebind<float, D>;
using DU32 = hn::Rebind<uint32_t, D>;
using DI32 = hn::Rebind<int32_t, D>;

size_t DoubleLanes() {
  return hn::Lanes(D());
}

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
  int LevelOf(int branch) const { return p_.branch_level[branch]; }
  int Tap(int i) const { return i <= kMemory ? p_.coefficients[i] : 0; }

 private:
  const LanePlan& p_;
};

// The received sample of step k in every lane: generated (bits, precoder, target, noise) or given.
// The streams' states are laid out [word][logical lane * lanes + chunk lane], so the stream code, run over
// 16 * lanes logical lanes, writes word i and normal i of every chunk as row i: no gathers.
template <class Trellis>
class ChainSource {
 public:
  static constexpr int kMemory = Trellis::kMemory;

  // The plan's fields are copied, so they stay in registers although survivors are stored through pointers.
  ChainSource(const LanePlan& p, const Trellis& trellis)
      : trellis_(trellis),
        stream_state_(p.stream_state),
        words_(p.words),
        normals_(p.normals),
        lanes_(p.lanes),
        rows_(LaneStream::kLanes * p.lanes),
        data_bits_(p.data_bits),
        precoder_(p.precoder),
        sigma_(hn::Set(D(), p.sigma)) {
    StreamWords(stream_state_, rows_, words_, p.words_per_lane / LaneStream::kWordsPerStep);
  }

  HWY_INLINE hn::Vec<D> Sample(size_t k) {
    const D d;
    const DU du;
    const size_t in_segment = k % kNormalSegment;
    if (in_segment == 0)
      StreamNormals(stream_state_ + 4 * rows_, rows_, normals_,
                    kNormalSegment / LaneStream::kNormalsPerBlock);
    hn::Vec<DU> written = hn::Zero(du);
    if (k < data_bits_) {
      // word_ holds the data bits from k on, the next one in bit 0.
      word_ = k % 32 == 0 ? hn::PromoteTo(du, hn::LoadU(DU32(), words_ + (k / 32) * lanes_))
                          : hn::ShiftRight<1>(word_);
      written = word_;
      if (precoder_) {
        for (int i = 1; i <= kMemory; ++i)
          if (trellis_.Tap(i) % 2 != 0) written = hn::Xor(written, hn::ShiftRightSame(history_, i - 1));
      }
      written = hn::And(written, hn::Set(du, 1));
    }
    history_ = hn::Or(hn::ShiftLeft<1>(history_), written);
    // The noiseless sample sum h_i c_{k-i}, an exact small integer in double.
    hn::Vec<D> clean = hn::Zero(d);
    for (int i = 0; i <= kMemory; ++i) {
      if (trellis_.Tap(i) == 0) continue;
      const auto bit = hn::RebindMask(d, hn::TestBit(history_, hn::Set(du, uint64_t{1} << i)));
      clean = hn::Add(clean, hn::IfThenElseZero(bit, hn::Set(d, trellis_.Tap(i))));
    }
    const auto normal = hn::PromoteTo(d, hn::LoadU(DF32(), normals_ + in_segment * lanes_));
    return hn::Add(clean, hn::Mul(sigma_, normal));
  }

 private:
  const Trellis& trellis_;
  uint32_t* const stream_state_;
  uint32_t* const words_;
  float* const normals_;
  const size_t lanes_;
  const size_t rows_;
  const size_t data_bits_;
  const bool precoder_;
  const hn::Vec<D> sigma_;
  hn::Vec<DU> word_ = hn::Zero(DU());
  hn::Vec<DU> history_ = hn::Zero(DU());  // bit i: c_{k-i} after step k
};

template <class Trellis>
class GivenSource {
 public:
  GivenSource(const LanePlan& p, const Trellis&) : p_(p) {}
  HWY_INLINE hn::Vec<D> Sample(size_t k) { return hn::LoadU(D(), p_.samples + k * p_.lanes); }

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

template <class Trellis, template <class> class Source>
void RunWith(const LanePlan& p) {
  const Trellis trellis(p);
  Source<Trellis> source(p, trellis);
  Viterbi(p, trellis, source);
}

// The built-in targets get their own unrolled code; others the code of their memory.
template <template <class> class Source>
void RunTrellis(const LanePlan& p) {
  using Dicode = FixedTrellis<1, -1>;
  using Pr4 = FixedTrellis<1, 0, -1>;
  using Epr4 = FixedTrellis<1, 1, -1, -1>;
  using E2pr4 = FixedTrellis<1, 2, 0, -2, -1>;
  if (Dicode::Matches(p)) return RunWith<Dicode, Source>(p);
  if (Pr4::Matches(p)) return RunWith<Pr4, Source>(p);
  if (Epr4::Matches(p)) return RunWith<Epr4, Source>(p);
  if (E2pr4::Matches(p)) return RunWith<E2pr4, Source>(p);
  switch (p.memory) {
    case 1:
      return RunWith<RuntimeTrellis<1>, Source>(p);
    case 2:
      return RunWith<RuntimeTrellis<2>, Source>(p);
    case 3:
      return RunWith<RuntimeTrellis<3>, Source>(p);
    case 4:
      return RunWith<RuntimeTrellis<4>, Source>(p);
    case 5:
      return RunWith<RuntimeTrellis<5>, Source>(p);
    default:
      return RunWith<RuntimeTrellis<6>, Source>(p);
  }
}

// Written bits to data bits (the precoder's inverse, word by word), then the comparison with the truth.
void Count(const LanePlan& p, bool with_truth) {
  const DU du;
  const size_t n = hn::Lanes(du);
  const size_t counted = with_truth ? p.data_bits : p.steps;
  auto previous = hn::Zero(du);
  auto errors = hn::Zero(du);
  for (size_t q = 0; q * 64 < counted; ++q) {
    const auto written = hn::LoadU(du, p.decided + q * n);
    auto data = written;
    if (p.precoder) {
      for (int i = 1; i <= p.memory; ++i)
        if ((p.feedback >> (i - 1)) & 1)
          data = hn::Xor(data, hn::Or(hn::ShiftLeftSame(written, i), hn::ShiftRightSame(previous, 64 - i)));
    }
    previous = written;
    hn::StoreU(data, du, p.decided + q * n);
    auto truth = hn::Zero(du);
    if (with_truth) {
      const auto low = hn::PromoteTo(du, hn::LoadU(DU32(), p.words + 2 * q * n));
      const auto high = hn::PromoteTo(du, hn::LoadU(DU32(), p.words + (2 * q + 1) * n));
      truth = hn::Or(low, hn::ShiftLeft<32>(high));
      hn::StoreU(truth, du, p.truth + q * n);
    }
    const size_t left = counted - q * 64;
    const uint64_t mask = left >= 64 ? ~uint64_t{0} : (uint64_t{1} << left) - 1;
    errors = hn::Add(errors, hn::PopulationCount(hn::And(hn::Xor(data, truth), hn::Set(du, mask))));
  }
  hn::StoreU(errors, du, p.errors);
}

void RunChain(const LanePlan& p) {
  RunTrellis<ChainSource>(p);
  Count(p, true);
}

void RunGiven(const LanePlan& p) {
  RunTrellis<GivenSource>(p);
  Count(p, false);
}

}  // namespace vorlund::lab::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace vorlund::lab {

HWY_EXPORT(DoubleLanes);
HWY_EXPORT(RunChain);
HWY_EXPORT(RunGiven);

namespace {

std::size_t RoundUp(std::size_t value, std::size_t unit) {
  return (value + unit - 1) / unit * unit;
}

}  // namespace

std::size_t ChunkLanes::Lanes() {
  return HWY_DYNAMIC_DISPATCH(DoubleLanes)();
}

ChunkLanes::ChunkLanes(const Target& target, bool precoder)
    : target_(target), precoder_(precoder), lanes_(Lanes()) {
  if (target_.memory() < 1) throw InputError("the lane Viterbi needs a target with memory");
  if (precoder_ && target_.coefficients[0] % 2 == 0) throw InputError("the precoder needs h0 odd");
  const int states = target_.states();
  branch_level_.resize(2 * static_cast<std::size_t>(states));
  for (int s = 0; s < states; ++s) {
    const int input = s & 1;
    for (int b = 0; b < 2; ++b) {
      const int from = (s >> 1) | (b << (target_.memory() - 1));
      int y = target_.coefficients[0] * input;
      for (int i = 1; i <= target_.memory(); ++i) y += target_.coefficients[i] * ((from >> (i - 1)) & 1);
      const double level = y;
      auto found = std::find(levels_.begin(), levels_.end(), level);
      if (found == levels_.end()) found = levels_.insert(levels_.end(), level);
      branch_level_[2 * s + b] = static_cast<std::uint8_t>(found - levels_.begin());
    }
  }
}

void ChunkLanes::Unpack(const std::vector<std::uint64_t>& words, std::size_t lane,
                        std::span<std::uint8_t> out) const {
  for (std::size_t k = 0; k < out.size(); k += 64) {
    const std::uint64_t word = words[(k / 64) * lanes_ + lane];
    const std::size_t end = std::min<std::size_t>(64, out.size() - k);
    for (std::size_t b = 0; b < end; ++b) out[k + b] = static_cast<std::uint8_t>((word >> b) & 1u);
  }
}

LanePlan ChunkLanes::Prepare(std::size_t data_bits, std::size_t steps) {
  // Padded so the traceback's whole-vector loads stay inside.
  survivors_.assign(steps * ((static_cast<std::size_t>(target_.states()) + 7) / 8) + lanes_, 0);
  const std::size_t words = (steps + 63) / 64 * lanes_;
  decided_.assign(words, 0);
  truth_.assign(words, 0);
  errors_.assign(lanes_, 0);

  LanePlan p;
  p.memory = target_.memory();
  p.states = target_.states();
  p.coefficients = target_.coefficients.data();
  for (int i = 1; i <= p.memory; ++i)
    if (target_.coefficients[static_cast<std::size_t>(i)] % 2 != 0) p.feedback |= std::uint64_t{1} << (i - 1);
  p.precoder = precoder_;
  p.levels = levels_.data();
  p.level_count = static_cast<int>(levels_.size());
  p.branch_level = branch_level_.data();
  p.lanes = lanes_;
  p.data_bits = data_bits;
  p.steps = steps;
  p.survivors = survivors_.data();
  p.decided = decided_.data();
  p.truth = truth_.data();
  p.errors = errors_.data();
  return p;
}

void ChunkLanes::RunChain(std::uint64_t seed, std::span<const std::uint64_t> chunks, std::size_t data_bits,
                          double sigma) {
  // The buffers take the width of the code that runs now, which tests change between runs.
  const std::size_t lanes = Lanes();
  if (chunks.empty() || chunks.size() > lanes)
    throw InputError("a lane run takes 1 to " + std::to_string(lanes) + " chunks");
  if (data_bits == 0) throw InputError("a chunk needs at least one data bit");
  lanes_ = lanes;
  lanes_used_ = chunks.size();
  LanePlan p = Prepare(data_bits, data_bits + static_cast<std::size_t>(target_.memory()));

  // The bit streams' states, then the noise streams', each [word][logical lane * lanes + chunk lane]. Lanes
  // beyond the list repeat the first chunk; their results are not read.
  const std::size_t rows = LaneStream::kLanes * lanes_;
  stream_state_.resize(std::size_t{8} * rows);
  for (std::size_t j = 0; j < lanes_; ++j) {
    const std::uint64_t chunk = chunks[j < chunks.size() ? j : 0];
    const LaneStream bits(seed, chunk, kBitStream);
    const LaneStream noise(seed, chunk, kNoiseStream);
    for (std::size_t w = 0; w < 4; ++w)
      for (std::size_t l = 0; l < LaneStream::kLanes; ++l) {
        stream_state_[w * rows + l * lanes_ + j] = bits.state()[w * LaneStream::kLanes + l];
        stream_state_[(4 + w) * rows + l * lanes_ + j] = noise.state()[w * LaneStream::kLanes + l];
      }
  }
  // Whole steps of the stream, and one word more than the bits need so words come in pairs.
  const std::size_t words_per_lane = RoundUp((data_bits + 31) / 32 + 1, LaneStream::kWordsPerStep);
  words_.assign(words_per_lane * lanes_, 0);
  normals_.assign(kNormalSegment * lanes_, 0.0f);

  p.sigma = sigma;
  p.stream_state = stream_state_.data();
  p.words = words_.data();
  p.words_per_lane = words_per_lane;
  p.normals = normals_.data();
  HWY_DYNAMIC_DISPATCH(RunChain)(p);
}

void ChunkLanes::Detect(std::span<const std::span<const double>> received) {
  const std::size_t lanes = Lanes();
  if (received.empty() || received.size() > lanes)
    throw InputError("a lane run takes 1 to " + std::to_string(lanes) + " blocks");
  const std::size_t steps = received[0].size();
  for (const auto& block : received)
    if (block.size() != steps) throw InputError("the blocks of a lane run differ in length");
  if (steps == 0) throw InputError("a block needs at least one sample");
  lanes_ = lanes;
  lanes_used_ = received.size();
  LanePlan p = Prepare(steps, steps);
  samples_.assign(steps * lanes_, 0.0);
  for (std::size_t j = 0; j < received.size(); ++j)
    for (std::size_t k = 0; k < steps; ++k) samples_[k * lanes_ + j] = received[j][k];

  p.samples = samples_.data();
  HWY_DYNAMIC_DISPATCH(RunGiven)(p);
}

}  // namespace vorlund::lab
#endif  // HWY_ONCE
