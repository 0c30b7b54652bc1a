#include "labengine/fast_chunk.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "labengine/errors.h"
#include "labengine/lane_stream.h"
#include "labengine/random.h"

#ifndef VORLUND_LABENGINE_LANE_PLAN
#define VORLUND_LABENGINE_LANE_PLAN
namespace vorlund::lab {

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
  float* normals = nullptr;  // chain: [k % segment][lane]
  std::size_t segment = 0;
  const double* samples = nullptr;     // detect: [k * lanes + j]
  std::uint64_t* survivors = nullptr;  // [k * ceil(states / 8) + s / 8], byte s % 8: lane bits
  std::uint64_t* decided = nullptr;
  std::uint64_t* truth = nullptr;
  std::uint64_t* errors = nullptr;
};

}  // namespace vorlund::lab
#endif

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "labengine/fast_chunk.cpp"
#include "hwy/foreach_target.h"  // IWYU pragma: keep

#include "hwy/highway.h"
#include "labengine/random-inl.h"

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

// The received sample of step k in every lane: generated (bits, precoder, target, noise) or given.
// The streams' states are laid out [word][logical lane * lanes + chunk lane], so the stream code, run over
// 16 * lanes logical lanes, writes word i and normal i of every chunk as row i: no gathers.
class ChainSource {
 public:
  explicit ChainSource(const LanePlan& p) : p_(p), rows_(LaneStream::kLanes * p.lanes) {
    StreamWords(p.stream_state, rows_, p.words, p.words_per_lane / LaneStream::kWordsPerStep);
    for (int i = 0; i <= kMaxMemory; ++i) {
      const int h = i <= p.memory ? p.coefficients[i] : 0;
      tap_[i] = hn::Set(D(), h);
      uses_tap_[i] = h != 0;
      feeds_back_[i] = i >= 1 && ((p.feedback >> (i - 1)) & 1);
    }
  }

  template <int kMemory>
  HWY_INLINE hn::Vec<D> Sample(size_t k) {
    const D d;
    const DU du;
    const size_t in_segment = k % p_.segment;
    if (in_segment == 0)
      StreamNormals(p_.stream_state + 4 * rows_, rows_, p_.normals,
                    p_.segment / LaneStream::kNormalsPerBlock);
    hn::Vec<DU> written = hn::Zero(du);
    if (k < p_.data_bits) {
      if (k % 32 == 0) word_ = hn::PromoteTo(du, hn::LoadU(DU32(), p_.words + (k / 32) * p_.lanes));
      const hn::Vec<DU> data = hn::And(hn::ShiftRightSame(word_, static_cast<int>(k % 32)), hn::Set(du, 1));
      written = data;
      if (p_.precoder) {
        hn::Vec<DU> feedback = hn::Zero(du);
        for (int i = 1; i <= kMemory; ++i)
          if (feeds_back_[i]) feedback = hn::Xor(feedback, hn::ShiftRightSame(history_, i - 1));
        written = hn::Xor(data, hn::And(feedback, hn::Set(du, 1)));
      }
    }
    history_ = hn::Or(hn::ShiftLeft<1>(history_), written);
    // The noiseless sample sum h_i c_{k-i}, an exact small integer in double.
    hn::Vec<D> clean = hn::Zero(d);
    for (int i = 0; i <= kMemory; ++i) {
      if (!uses_tap_[i]) continue;
      const auto bit = hn::RebindMask(d, hn::TestBit(history_, hn::Set(du, uint64_t{1} << i)));
      clean = hn::Add(clean, hn::IfThenElseZero(bit, tap_[i]));
    }
    const auto normal = hn::PromoteTo(d, hn::LoadU(DF32(), p_.normals + in_segment * p_.lanes));
    return hn::Add(clean, hn::Mul(hn::Set(d, p_.sigma), normal));
  }

 private:
  const LanePlan& p_;
  const size_t rows_;
  hn::Vec<D> tap_[kMaxMemory + 1];
  bool uses_tap_[kMaxMemory + 1];
  bool feeds_back_[kMaxMemory + 1];
  hn::Vec<DU> word_ = hn::Zero(DU());
  hn::Vec<DU> history_ = hn::Zero(DU());  // bit i: c_{k-i} after step k
};

class GivenSource {
 public:
  explicit GivenSource(const LanePlan& p) : p_(p) {}
  template <int kMemory>
  HWY_INLINE hn::Vec<D> Sample(size_t k) {
    return hn::LoadU(D(), p_.samples + k * p_.lanes);
  }

 private:
  const LanePlan& p_;
};

// Add-compare-select over all lanes, then the traceback from the zero state into decided written bits. The
// memory is a template argument so the state loops unroll and the metrics stay in registers.
template <int kMemory, class Source>
void Viterbi(const LanePlan& p, Source& source) {
  const D d;
  const DU du;
  const DI di;
  const size_t n = hn::Lanes(d);
  constexpr int kStates = 1 << kMemory;
  constexpr int kOldest = 1 << (kMemory - 1);
  constexpr size_t kMaxLevels = 2 * kMaxCoefficient * (kMaxMemory + 1) + 1;

  hn::Vec<D> metric[kStates];
  hn::Vec<D> next[kStates];
  hn::Vec<D> branch[kMaxLevels];
  int level_of[2 * kStates];
  for (int i = 0; i < 2 * kStates; ++i) level_of[i] = p.branch_level[i];
  metric[0] = hn::Zero(d);
  for (int s = 1; s < kStates; ++s) metric[s] = hn::Set(d, std::numeric_limits<double>::infinity());

  constexpr size_t words_per_step = (kStates + 7) / 8;
  for (size_t k = 0; k < p.steps; ++k) {
    const auto r = source.template Sample<kMemory>(k);
    for (int level = 0; level < p.level_count; ++level) {
      const auto e = hn::Sub(r, hn::Set(d, p.levels[level]));
      branch[level] = hn::Mul(e, e);
    }
    uint8_t* chosen = reinterpret_cast<uint8_t*>(p.survivors + k * words_per_step);
    for (int s = 0; s < kStates; ++s) {
      const int p0 = s >> 1;
      const int p1 = p0 | kOldest;
      const auto via0 = hn::Add(metric[p0], branch[level_of[2 * s]]);
      const auto via1 = hn::Add(metric[p1], branch[level_of[2 * s + 1]]);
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
  auto state = hn::Zero(du);
  auto word = hn::Zero(du);
  for (size_t k = p.steps; k-- > 0;) {
    const uint64_t* step = p.survivors + k * words_per_step;
    auto survivor_word = hn::Zero(du);
    if constexpr (kStates <= 8) {
      survivor_word = hn::Set(du, step[0]);
    } else {
      const auto which = hn::ShiftRight<3>(state);
      for (size_t table = 0; table * n < words_per_step; ++table) {
        const auto picked =
            hn::TableLookupLanes(hn::LoadU(du, step + table * n),
                                 hn::IndicesFromVec(du, hn::BitCast(di, hn::And(which, low_index))));
        survivor_word =
            words_per_step <= n
                ? picked
                : hn::IfThenElse(hn::Eq(hn::ShiftRightSame(which, table_shift), hn::Set(du, table)), picked,
                                 survivor_word);
      }
    }
    const auto amount = hn::Add(hn::ShiftLeft<3>(hn::And(state, hn::Set(du, 7))), lane);
    const auto from_one = hn::And(hn::Shr(survivor_word, amount), one_bit);
    word = hn::Or(hn::ShiftLeft<1>(word), hn::And(state, one_bit));
    if (k % 64 == 0) hn::StoreU(word, du, p.decided + (k / 64) * n);
    state = hn::Or(hn::ShiftRight<1>(state), hn::ShiftLeft<kMemory - 1>(from_one));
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

template <class Source>
void ViterbiOfMemory(const LanePlan& p, Source& source) {
  switch (p.memory) {
    case 1:
      return Viterbi<1>(p, source);
    case 2:
      return Viterbi<2>(p, source);
    case 3:
      return Viterbi<3>(p, source);
    case 4:
      return Viterbi<4>(p, source);
    case 5:
      return Viterbi<5>(p, source);
    default:
      return Viterbi<6>(p, source);
  }
}

void RunChain(const LanePlan& p) {
  ChainSource source(p);
  ViterbiOfMemory(p, source);
  Count(p, true);
}

void RunGiven(const LanePlan& p) {
  GivenSource source(p);
  ViterbiOfMemory(p, source);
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

constexpr std::size_t kSegment = 1024;  // normals per lane generated at a time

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

void ChunkLanes::Prepare(std::size_t steps) {
  // Padded so the traceback's whole-vector loads stay inside.
  survivors_.assign(steps * ((static_cast<std::size_t>(target_.states()) + 7) / 8) + lanes_, 0);
  const std::size_t words = (steps + 63) / 64 * lanes_;
  decided_.assign(words, 0);
  truth_.assign(words, 0);
  errors_.assign(lanes_, 0);
}

namespace {

LanePlan MakePlan(const Target& target, bool precoder, const std::vector<double>& levels,
                  const std::vector<std::uint8_t>& branch_level, std::size_t lanes) {
  LanePlan p;
  p.memory = target.memory();
  p.states = target.states();
  p.coefficients = target.coefficients.data();
  for (int i = 1; i <= p.memory; ++i)
    if (target.coefficients[static_cast<std::size_t>(i)] % 2 != 0) p.feedback |= std::uint64_t{1} << (i - 1);
  p.precoder = precoder;
  p.levels = levels.data();
  p.level_count = static_cast<int>(levels.size());
  p.branch_level = branch_level.data();
  p.lanes = lanes;
  return p;
}

}  // namespace

void ChunkLanes::RunChain(std::uint64_t seed, std::span<const std::uint64_t> chunks, std::size_t data_bits,
                          double sigma) {
  if (chunks.empty() || chunks.size() > lanes_)
    throw InputError("a lane run takes 1 to " + std::to_string(lanes_) + " chunks");
  if (data_bits == 0) throw InputError("a chunk needs at least one data bit");
  lanes_used_ = chunks.size();
  const std::size_t steps = data_bits + static_cast<std::size_t>(target_.memory());
  Prepare(steps);

  // The bit streams' states, then the noise streams', each [word][logical lane * lanes + chunk lane]. Lanes
  // beyond the list repeat the first chunk; their results are not read.
  const std::size_t rows = LaneStream::kLanes * lanes_;
  stream_state_.resize(2 * 4 * rows);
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
  normals_.assign(kSegment * lanes_, 0.0f);

  LanePlan p = MakePlan(target_, precoder_, levels_, branch_level_, lanes_);
  p.data_bits = data_bits;
  p.steps = steps;
  p.sigma = sigma;
  p.stream_state = stream_state_.data();
  p.words = words_.data();
  p.words_per_lane = words_per_lane;
  p.normals = normals_.data();
  p.segment = kSegment;
  p.survivors = survivors_.data();
  p.decided = decided_.data();
  p.truth = truth_.data();
  p.errors = errors_.data();
  HWY_DYNAMIC_DISPATCH(RunChain)(p);
}

void ChunkLanes::Detect(std::span<const std::span<const double>> received) {
  if (received.empty() || received.size() > lanes_)
    throw InputError("a lane run takes 1 to " + std::to_string(lanes_) + " blocks");
  const std::size_t steps = received[0].size();
  for (const auto& block : received)
    if (block.size() != steps) throw InputError("the blocks of a lane run differ in length");
  if (steps == 0) throw InputError("a block needs at least one sample");
  lanes_used_ = received.size();
  Prepare(steps);
  samples_.assign(steps * lanes_, 0.0);
  for (std::size_t j = 0; j < received.size(); ++j)
    for (std::size_t k = 0; k < steps; ++k) samples_[k * lanes_ + j] = received[j][k];

  LanePlan p = MakePlan(target_, precoder_, levels_, branch_level_, lanes_);
  p.data_bits = steps;
  p.steps = steps;
  p.samples = samples_.data();
  p.survivors = survivors_.data();
  p.decided = decided_.data();
  p.truth = truth_.data();
  p.errors = errors_.data();
  HWY_DYNAMIC_DISPATCH(RunGiven)(p);
}

}  // namespace vorlund::lab
#endif  // HWY_ONCE
