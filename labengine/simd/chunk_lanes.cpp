#include "labengine/simd/chunk_lanes.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <string>
#include <type_traits>

#include "labengine/errors.h"
#include "labengine/random/lane_stream.h"
#include "labengine/random/random.h"
#include "labengine/simd/lane_plan.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "labengine/simd/chunk_lanes.cpp"
#include "hwy/foreach_target.h"  // IWYU pragma: keep

#include "hwy/highway.h"
#include "labengine/random/xoshiro_lanes-inl.h"
#include "labengine/simd/lane_viterbi-inl.h"

HWY_BEFORE_NAMESPACE();
namespace vorlund::lab::HWY_NAMESPACE {

using DF32 = hn::Rebind<float, D>;

size_t DoubleLanes() {
  return hn::Lanes(D());
}

// The received sample of step k in every lane: generated (bits, precoder, target, noise) or given.
// The streams' states are laid out [word][logical lane * lanes + chunk lane], so the stream code, run over
// 16 * lanes logical lanes, writes word i and normal i of every chunk as row i: no gathers.
template <class Trellis>
class ChainSource {
 public:
  static constexpr int kMemory = Trellis::kMemory;

  // The plans' fields are copied, so they stay in registers although survivors are stored through pointers.
  ChainSource(const LanePlan& p, const ChainPlan& chain, const Trellis& trellis)
      : trellis_(trellis),
        stream_state_(chain.stream_state),
        words_(chain.words),
        normals_(chain.normals),
        lanes_(p.lanes),
        rows_(LaneStream::kLanes * p.lanes),
        data_bits_(chain.data_bits),
        feedback_(p.feedback),
        sigma_(hn::Set(D(), chain.sigma)) {
    StreamWords(stream_state_, rows_, words_, chain.words_per_lane / LaneStream::kWordsPerStep);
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
      for (int i = 1; i <= kMemory; ++i)
        if ((feedback_ >> (i - 1)) & 1) written = hn::Xor(written, hn::ShiftRightSame(history_, i - 1));
      written = hn::And(written, hn::Set(du, 1));
    }
    history_ = hn::Or(hn::ShiftLeft<1>(history_), written);
    // The noiseless sample: the taps whose bit is set, summed from h0 up as Trellis sums its branch samples.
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
  const uint64_t feedback_;
  const hn::Vec<D> sigma_;
  hn::Vec<DU> word_ = hn::Zero(DU());
  hn::Vec<DU> history_ = hn::Zero(DU());  // bit i: c_{k-i} after step k
};

class GivenSource {
 public:
  GivenSource(const double* samples, size_t lanes) : samples_(samples), lanes_(lanes) {}
  HWY_INLINE hn::Vec<D> Sample(size_t k) { return hn::LoadU(D(), samples_ + k * lanes_); }

 private:
  const double* samples_;
  size_t lanes_;
};

void RunGiven(const LanePlan& p, const double* samples) {
  RunTrellis(p, [&](const auto&) { return GivenSource(samples, p.lanes); });
  Count(p, nullptr);
}

void RunChain(const LanePlan& p, const ChainPlan& chain) {
  RunTrellis(p, [&](const auto& trellis) {
    return ChainSource<std::remove_cvref_t<decltype(trellis)>>(p, chain, trellis);
  });
  Count(p, &chain);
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

ChunkLanes::ChunkLanes(Trellis trellis) : trellis_(std::move(trellis)), lanes_(Lanes()) {
  if (trellis_.memory() < 1) throw InputError("the lane Viterbi needs a target with memory");
}

void ChunkLanes::Unpack(const std::vector<std::uint64_t>& words, std::size_t lane,
                        std::span<std::uint8_t> out) const {
  // Byte b of entry v is bit b of v: a chunk with errors is unpacked eight bits at a time, which took a fifth
  // of a 12 dB sweep's time bit by bit.
  static constexpr auto kSpread = [] {
    std::array<std::array<std::uint8_t, 8>, 256> table{};
    for (std::size_t v = 0; v < table.size(); ++v)
      for (std::size_t b = 0; b < 8; ++b) table[v][b] = static_cast<std::uint8_t>((v >> b) & 1u);
    return table;
  }();
  for (std::size_t k = 0; k < out.size(); k += 64) {
    std::uint64_t word = words[(k / 64) * lanes_ + lane];
    const std::size_t end = std::min<std::size_t>(64, out.size() - k);
    std::size_t b = 0;
    for (; b + 8 <= end; b += 8, word >>= 8) std::memcpy(out.data() + k + b, kSpread[word & 0xFFu].data(), 8);
    for (; b < end; ++b, word >>= 1) out[k + b] = static_cast<std::uint8_t>(word & 1u);
  }
}

LanePlan ChunkLanes::Prepare(std::size_t steps) {
  // Padded so the traceback's whole-vector loads stay inside.
  survivors_.assign(steps * ((static_cast<std::size_t>(trellis_.states()) + 7) / 8) + lanes_, 0);
  const std::size_t words = (steps + 63) / 64 * lanes_;
  decided_.assign(words, 0);
  truth_.assign(words, 0);
  errors_.assign(lanes_, 0);
  LanePlan p = TrellisPlan(trellis_);
  p.lanes = lanes_;
  p.steps = steps;
  p.survivors = survivors_.data();
  p.decided = decided_.data();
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
  const LanePlan p = Prepare(data_bits + static_cast<std::size_t>(trellis_.memory()));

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

  ChainPlan chain;
  chain.data_bits = data_bits;
  chain.sigma = sigma;
  chain.stream_state = stream_state_.data();
  chain.words = words_.data();
  chain.words_per_lane = words_per_lane;
  chain.normals = normals_.data();
  chain.truth = truth_.data();
  HWY_DYNAMIC_DISPATCH(RunChain)(p, chain);
}

void ChunkLanes::Detect(std::span<const std::span<const double>> received,
                        std::span<const std::span<const std::uint8_t>> truth) {
  const std::size_t lanes = Lanes();
  if (received.empty() || received.size() > lanes)
    throw InputError("a lane run takes 1 to " + std::to_string(lanes) + " blocks");
  const std::size_t steps = received[0].size();
  for (const auto& block : received)
    if (block.size() != steps) throw InputError("the blocks of a lane run differ in length");
  if (steps == 0) throw InputError("a block needs at least one sample");
  if (!truth.empty() && truth.size() != received.size())
    throw InputError("a lane run needs the true bits of every block or of none");
  for (const auto& block : truth)
    if (block.size() != steps)
      throw InputError("the true bits of a lane run differ in length from its samples");
  lanes_ = lanes;
  const LanePlan p = Prepare(steps);
  samples_.assign(steps * lanes_, 0.0);
  for (std::size_t j = 0; j < received.size(); ++j)
    for (std::size_t k = 0; k < steps; ++k) samples_[k * lanes_ + j] = received[j][k];
  HWY_DYNAMIC_DISPATCH(RunGiven)(p, samples_.data());
  if (truth.empty()) return;
  for (std::size_t j = 0; j < truth.size(); ++j) {
    std::uint64_t errors = 0;
    for (std::size_t w = 0; w * 64 < steps; ++w) {
      std::uint64_t word = 0;
      const std::size_t end = std::min<std::size_t>(64, steps - w * 64);
      for (std::size_t b = 0; b < end; ++b) word |= std::uint64_t{truth[j][w * 64 + b] & 1u} << b;
      truth_[w * lanes_ + j] = word;
      errors += static_cast<std::uint64_t>(std::popcount(word ^ decided_[w * lanes_ + j]));
    }
    errors_[j] = errors;
  }
}

}  // namespace vorlund::lab
#endif  // HWY_ONCE
