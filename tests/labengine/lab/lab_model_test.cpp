/*
 * Checks the lab model against the engine's own functions: the data bits of a block, which setting
 * changes count as changing the block, and the eye density after a change. The last two are driven
 * by tables of small functions that each edit a copy of the settings, so a case differs from its
 * starting point only in what it names.
 */
#include <vector>

#include <gtest/gtest.h>

#include "labengine/chain/ideal_chain.h"
#include "labengine/lab/lab_model.h"
#include "labengine/model/sources.h"
#include "labengine/pictures/eye_density.h"
#include "labengine/pictures/pictures.h"

namespace vorlund::lab {
namespace {

TEST(LabModel, BlockIsTheRunsBitsContinuedByTheNextRun) {
  const auto run = WindowRunBits(7);
  const auto next = WindowRunBits(8);
  std::vector<std::uint8_t> expected(run.begin(), run.end());
  // 64 bits are asked for and 24 come from the next run, so a run supplies 40. The 12-bit block
  // below ends inside its run and is just its beginning.
  expected.insert(expected.end(), next.begin(), next.begin() + 24);
  EXPECT_EQ(LabModel::BlockData(7, 64), expected);
  EXPECT_EQ(LabModel::BlockData(7, 12), std::vector<std::uint8_t>(run.begin(), run.begin() + 12));
}

struct SettingChange {
  const char* what;
  LabChannel channel;  // before and after
  // A plain function pointer, so the lambdas in the table cannot capture anything.
  void (*change)(LabSettings&);
  bool block_changes;
};

// The views of the block skip repainting for a change only the head's view shows, and for nothing else.
TEST(LabModel, BlockChangesWithTheHeadsSettingsOnlyOnTheHeadsChannel) {
  constexpr LabChannel kIdeal = LabChannel::kIdeal;
  constexpr LabChannel kHead = LabChannel::kLorentzian;
  // The head's four settings appear twice, without effect on the ideal channel and with effect on
  // the head's. The cases that change nothing guard against an answer that is always true.
  const SettingChange kCases[] = {
      {"density", kIdeal, [](LabSettings& s) { s.density = 2.5; }, false},
      {"jitter", kIdeal, [](LabSettings& s) { s.jitter = 0.05; }, false},
      {"equalizer taps", kIdeal, [](LabSettings& s) { s.equalizer_taps = 23; }, false},
      {"head target", kIdeal, [](LabSettings& s) { s.head_target = "gpr5"; }, false},
      {"LMS step", kIdeal, [](LabSettings& s) { s.lms_step = 0.5; }, false},
      {"nothing", kIdeal, [](LabSettings&) {}, false},
      {"target", kIdeal, [](LabSettings& s) { s.target = Epr4(); }, true},
      {"precoder", kIdeal, [](LabSettings& s) { s.precoder = Precoder::kOff; }, true},
      {"SNR", kIdeal, [](LabSettings& s) { s.snr_db = 9.3; }, true},
      {"SNR definition", kIdeal, [](LabSettings& s) { s.snr_definition = SnrDefinition::kBipolar; }, true},
      {"detector", kIdeal, [](LabSettings& s) { s.detector = DetectorKind::kThreshold; }, true},
      {"seed", kIdeal, [](LabSettings& s) { s.seed = 7; }, true},
      {"block length", kIdeal, [](LabSettings& s) { s.block_bits = 64; }, true},
      {"run", kIdeal, [](LabSettings& s) { s.run = 3; }, true},
      {"channel", kIdeal, [](LabSettings& s) { s.channel = LabChannel::kLorentzian; }, true},
      {"density on the head", kHead, [](LabSettings& s) { s.density = 2.5; }, true},
      {"jitter on the head", kHead, [](LabSettings& s) { s.jitter = 0.05; }, true},
      {"equalizer taps on the head", kHead, [](LabSettings& s) { s.equalizer_taps = 23; }, true},
      {"head target on the head", kHead, [](LabSettings& s) { s.head_target = "gpr5"; }, true},
      {"nothing on the head", kHead, [](LabSettings&) {}, false},
  };
  for (const SettingChange& c : kCases) {
    LabSettings before;
    // Set before the copy, so both sides share the channel unless the case itself changes it.
    before.channel = c.channel;
    LabSettings after = before;
    c.change(after);
    EXPECT_EQ(BlockChanged(before, after), c.block_changes) << c.what;
    // The answer must not depend on which settings came first, as undoing a change alters the
    // block just as much.
    EXPECT_EQ(BlockChanged(after, before), c.block_changes) << c.what << ", back";
  }
}

struct EyeChange {
  const char* what;
  void (*change)(LabSettings&);
};

// Adds no state of its own; each test builds a fresh model.
class LabModelEye : public testing::TestWithParam<EyeChange> {};

// Each cell holds the count that folding the engine's own eye diagram for the new settings gives.
TEST_P(LabModelEye, AfterAChangeIsTheEnginesEyeForTheNewSettings) {
  LabModel model;
  LabSettings settings = model.settings();
  GetParam().change(settings);
  // The eye read below must already belong to these settings, with no further call in between.
  model.setSettings(settings);
  const EyeDiagram engine =
      MakeEyeDiagram(IdealChain(Trellis(settings.target, settings.precoder),
                                SigmaFromSnr(settings.snr_db, settings.snr_definition, settings.target)),
                     settings.seed);
  // Takes the model's own top and bottom, because hits can be compared cell by cell only if the
  // rows of both grids cover the same values.
  EyeDensity reference(kEyeColumns, kEyeRows, model.eye().top(), model.eye().bottom());
  reference.add(engine.values, engine.points_per_trace);
  // Compared first, since different trace totals would make the cell counts meaningless.
  ASSERT_EQ(model.eye().traces(), reference.traces());
  for (int c = 0; c < kEyeColumns; ++c)
    for (int r = 0; r < kEyeRows; ++r)
      ASSERT_EQ(model.eye().hits(c, r), reference.hits(c, r)) << "column " << c << ", row " << r;
}

// Cases are named by index because GoogleTest names allow only letters, digits and underscores,
// and the descriptions contain spaces.
INSTANTIATE_TEST_SUITE_P(
    Changes, LabModelEye,
    testing::Values(EyeChange{"an SNR step", [](LabSettings& s) { s.snr_db = 9.3; }},
                    EyeChange{"a very noisy SNR", [](LabSettings& s) { s.snr_db = -5.0; }},
                    EyeChange{"a quiet SNR", [](LabSettings& s) { s.snr_db = 30.0; }},
                    EyeChange{"another target",
                              [](LabSettings& s) {
                                // Two settings change in one call, so the new target and the new
                                // SNR must both reach the eye.
                                s.target = Epr4();
                                s.snr_db = 12.0;
                              }},
                    EyeChange{"the precoder off", [](LabSettings& s) { s.precoder = Precoder::kOff; }},
                    EyeChange{"the SNR bipolar",
                              [](LabSettings& s) { s.snr_definition = SnrDefinition::kBipolar; }},
                    EyeChange{"another seed", [](LabSettings& s) { s.seed = 7; }}),
    [](const testing::TestParamInfo<EyeChange>& info) { return std::to_string(info.index); });

}  // namespace
}  // namespace vorlund::lab
