#include <QObject>
#include <QTest>

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "labengine/lab/lab_model.h"
#include "labwindow/eye_image.h"
#include "labwindow/lab_worker.h"

namespace vorlund::labwindow {
namespace {

// Twenty seeds asked for at once, each needing a new eye of 20,000 bits: the worker skips what was
// superseded, delivers in the order asked, and ends on the last request's pictures, the engine's own.
TEST(LabWorker, TheLatestRequestWins) {
  LabWorker worker(lab::LabSettings{});
  std::vector<std::uint64_t> delivered;
  QObject::connect(&worker, &LabWorker::ready,
                   [&] { delivered.push_back(worker.frame().pictures->settings.seed); });
  lab::LabSettings settings;
  for (std::uint64_t seed = 2; seed <= 21; ++seed) {
    settings.seed = seed;
    worker.request(settings);
  }
  ASSERT_TRUE(QTest::qWaitFor([&] { return worker.caughtUp(); }, 60'000));
  ASSERT_FALSE(delivered.empty());
  EXPECT_EQ(delivered.back(), 21u);
  EXPECT_LT(delivered.size(), 20u) << "every superseded request was computed to the end";
  EXPECT_TRUE(std::is_sorted(delivered.begin(), delivered.end()));

  const lab::LabModel reference(settings);
  const lab::LabPictures& shown = *worker.frame().pictures;
  EXPECT_EQ(shown.block.noisy_wave, reference.block().noisy_wave);
  EXPECT_EQ(shown.eye.maxHits(), reference.eye().maxHits());
  EXPECT_EQ(worker.frame().eye_image, EyeImage(reference.eye()));
}

}  // namespace
}  // namespace vorlund::labwindow
