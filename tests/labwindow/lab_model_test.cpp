#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

#include "labengine/pictures.h"
#include "labengine/sources.h"
#include "labwindow/eye_density.h"
#include "labwindow/lab_model.h"

namespace vorlund::labwindow {
namespace {

TEST(LabModel, BlockIsTheRunsBitsContinuedByTheNextRun) {
  const auto run = lab::WindowRunBits(7);
  const auto next = lab::WindowRunBits(8);
  std::vector<std::uint8_t> expected(run.begin(), run.end());
  expected.insert(expected.end(), next.begin(), next.begin() + 24);
  EXPECT_EQ(LabModel::BlockData(7, 64), expected);
  EXPECT_EQ(LabModel::BlockData(7, 12), std::vector<std::uint8_t>(run.begin(), run.begin() + 12));
}

TEST(LabModel, EyeAfterSnrStepsIsTheEnginesEyeAtThatSnr) {
  LabModel model;
  for (double snr_db : {9.3, -5.0, 30.0}) {
    LabSettings settings = model.settings();
    settings.snr_db = snr_db;
    model.setSettings(settings);
    const lab::EyeDiagram engine =
        lab::MakeEyeDiagram(settings.target, settings.precoder, snr_db, settings.seed);
    EyeDensity reference(kEyeColumns, kEyeRows, model.eye().top(), model.eye().bottom());
    reference.add(engine.values, engine.points_per_trace);
    ASSERT_EQ(model.eye().traces(), reference.traces());
    // The lab rescales cached noise; rounding may move a value lying exactly on a cell's edge, nothing more.
    long moved = 0;
    for (int c = 0; c < kEyeColumns; ++c)
      for (int r = 0; r < kEyeRows; ++r)
        moved +=
            std::labs(static_cast<long>(model.eye().hits(c, r)) - static_cast<long>(reference.hits(c, r)));
    EXPECT_LE(moved, 4) << "at " << snr_db << " dB";
  }
}

}  // namespace
}  // namespace vorlund::labwindow
