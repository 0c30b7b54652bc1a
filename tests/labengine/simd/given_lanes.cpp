/*
 * Runs the lane Viterbi on caller-supplied samples. DetectInLanes interleaves the blocks so that
 * each step's samples for all lanes lie side by side, lends its buffers to a LanePlan, and
 * dispatches RunGiven, which is compiled once per instruction set. The kernel leaves packed
 * decisions in the plan's buffer, which are then unpacked to one byte per bit.
 */
#include "tests/labengine/simd/given_lanes.h"

#include <stdexcept>

#include "labengine/simd/lane_plan.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "tests/labengine/simd/given_lanes.cpp"
#include "hwy/foreach_target.h"  // IWYU pragma: keep

#include "hwy/highway.h"
#include "labengine/simd/lane_viterbi-inl.h"

HWY_BEFORE_NAMESPACE();
namespace vorlund::lab::testing::HWY_NAMESPACE {
namespace lanes = vorlund::lab::HWY_NAMESPACE;
namespace hn = hwy::HWY_NAMESPACE;

size_t GivenLanes() {
  return hn::Lanes(lanes::D());
}

class GivenSource {
 public:
  GivenSource(const double* samples, size_t lanes) : samples_(samples), lanes_(lanes) {}
  // Row k starts at k * lanes_, one sample per lane; the load is unaligned because a
  // std::vector<double> promises no vector alignment.
  HWY_INLINE hn::Vec<lanes::D> Sample(size_t k) { return hn::LoadU(lanes::D(), samples_ + k * lanes_); }

 private:
  const double* samples_;
  size_t lanes_;
};

void RunGiven(const LanePlan& p, const double* samples) {
  lanes::RunTrellis(p, [&](const auto&) { return GivenSource(samples, p.lanes); });
  lanes::Count(p, nullptr);
}

}  // namespace vorlund::lab::testing::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace vorlund::lab::testing {

HWY_EXPORT(GivenLanes);
HWY_EXPORT(RunGiven);

std::vector<std::vector<std::uint8_t>> DetectInLanes(const Trellis& trellis,
                                                     std::span<const std::vector<double>> blocks) {
  const std::size_t lanes = HWY_DYNAMIC_DISPATCH(GivenLanes)();
  // This also keeps blocks[0] below from being read on an empty span.
  if (blocks.empty() || blocks.size() > lanes || trellis.memory() < 1)
    throw std::invalid_argument("1 to one block per lane, on a trellis with memory");
  const std::size_t steps = blocks[0].size();
  std::vector<double> samples(steps * lanes, 0.0);
  // Lanes without a block keep zero samples; at() throws if a block is shorter than the first.
  for (std::size_t j = 0; j < blocks.size(); ++j)
    for (std::size_t k = 0; k < steps; ++k) samples[k * lanes + j] = blocks[j].at(k);
  // Padded as ChunkLanes pads them, for the traceback's whole-vector loads.
  std::vector<std::uint64_t> survivors(steps * ((static_cast<std::size_t>(trellis.states()) + 7) / 8) +
                                       lanes);
  std::vector<std::uint64_t> decided((steps + 63) / 64 * lanes);
  std::vector<std::uint64_t> errors(lanes);
  LanePlan p = TrellisPlan(trellis);
  p.lanes = lanes;
  p.steps = steps;
  p.survivors = survivors.data();
  p.decided = decided.data();
  p.errors = errors.data();
  HWY_DYNAMIC_DISPATCH(RunGiven)(p, samples.data());
  std::vector<std::vector<std::uint8_t>> out(blocks.size(), std::vector<std::uint8_t>(steps));
  // Step k of lane j is bit k % 64 of word (k / 64) * lanes + j: with 4 lanes, step 70 of lane 1
  // is bit 6 of word 5.
  for (std::size_t j = 0; j < blocks.size(); ++j)
    for (std::size_t k = 0; k < steps; ++k) out[j][k] = (decided[(k / 64) * lanes + j] >> (k % 64)) & 1u;
  return out;
}

}  // namespace vorlund::lab::testing
#endif  // HWY_ONCE
