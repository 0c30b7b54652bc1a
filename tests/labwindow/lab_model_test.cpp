/*
 * Checks the lab's model against the engine's own functions, first for the bits of a block and
 * then for the eye histogram after a change of settings. The eye tests are parameterised: each
 * takes a default model, applies one change and compares all cells with an eye folded afresh.
 */
#include <vector>

#include <gtest/gtest.h>

#include "labengine/model/sources.h"
#include "labengine/pictures/eye_density.h"
#include "labengine/pictures/pictures.h"
#include "labwindow/lab_model.h"

namespace vorlund::labwindow {
namespace {

TEST(LabModel, BlockIsTheRunsBitsContinuedByTheNextRun) {
  const auto run = lab::WindowRunBits(7);
  const auto next = lab::WindowRunBits(8);
  std::vector<std::uint8_t> expected(run.begin(), run.end());
  // A run has 40 bits, so a block of 64 takes 24 more from the start of run 8, while a block of 12
  // stays inside run 7.
  expected.insert(expected.end(), next.begin(), next.begin() + 24);
  EXPECT_EQ(LabModel::BlockData(7, 64), expected);
  EXPECT_EQ(LabModel::BlockData(7, 12), std::vector<std::uint8_t>(run.begin(), run.begin() + 12));
}

struct EyeChange {
  const char* what;
  void (*change)(LabSettings&);
};

class LabModelEye : public testing::TestWithParam<EyeChange> {};

// Each cell holds the count that folding the engine's own eye diagram for the new settings gives.
TEST_P(LabModelEye, AfterAChangeIsTheEnginesEyeForTheNewSettings) {
  LabModel model;
  // Starts from the model's defaults, so a case differs from them only in what its change sets.
  LabSettings settings = model.settings();
  GetParam().change(settings);
  model.setSettings(settings);
  const lab::EyeDiagram engine =
      lab::MakeEyeDiagram(settings.target, settings.precoder, settings.snr_db, settings.seed);
  // Uses the model's own vertical range so that cells line up; the choice of that range is not
  // tested here.
  lab::EyeDensity reference(kEyeColumns, kEyeRows, model.eye().top(), model.eye().bottom());
  reference.add(engine.values, engine.points_per_trace);
  // Fatal, as are the cell checks: the first difference ends the test instead of printing one
  // message per cell.
  ASSERT_EQ(model.eye().traces(), reference.traces());
  for (int c = 0; c < kEyeColumns; ++c)
    for (int r = 0; r < kEyeRows; ++r)
      ASSERT_EQ(model.eye().hits(c, r), reference.hits(c, r)) << "column " << c << ", row " << r;
}

// Cases are named by index because test names can't hold the spaces in the descriptions.
INSTANTIATE_TEST_SUITE_P(
    Changes, LabModelEye,
    testing::Values(EyeChange{"an SNR step", [](LabSettings& s) { s.snr_db = 9.3; }},
                    EyeChange{"a very noisy SNR", [](LabSettings& s) { s.snr_db = -5.0; }},
                    EyeChange{"a quiet SNR", [](LabSettings& s) { s.snr_db = 30.0; }},
                    EyeChange{"another target",
                              [](LabSettings& s) {
                                s.target = lab::Epr4();
                                s.snr_db = 12.0;
                              }},
                    EyeChange{"the precoder off", [](LabSettings& s) { s.precoder = false; }},
                    EyeChange{"another seed", [](LabSettings& s) { s.seed = 7; }}),
    [](const testing::TestParamInfo<EyeChange>& info) { return std::to_string(info.index); });

}  // namespace
}  // namespace vorlund::labwindow
