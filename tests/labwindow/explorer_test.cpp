#include <QDoubleSpinBox>
#include <QImage>
#include <QLabel>
#include <QObject>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

#include "labengine/physical/design_table.h"
#include "labwindow/explorer_view.h"
#include "labwindow/lab_worker.h"
#include "tests/labwindow/lab_test_support.h"

namespace vorlund::labwindow {
namespace {

bool ExplorerShows(const LabFrame& frame, const lab::LabSettings& settings) {
  return frame.pictures->explorer &&
         frame.pictures->explorer->parameters == lab::ExplorerParameters(settings);
}

// The best target per density straight from the design table, the command line's arithmetic.
std::vector<std::size_t> TableWinners(const lab::LabSettings& settings) {
  const lab::DensityExplorerParameters explorer = lab::ExplorerParameters(settings);
  const std::vector<lab::DesignRow> rows = lab::DesignTable({.user_densities = explorer.user_densities,
                                                             .targets = explorer.targets,
                                                             .jitter = explorer.jitter,
                                                             .head_snr_db = explorer.head_snr_db,
                                                             .equalizer_taps = explorer.equalizer_taps});
  std::vector<std::size_t> winners;
  const std::size_t targets = explorer.targets.size();
  for (std::size_t i = 0; i < explorer.user_densities.size(); ++i) {
    std::size_t best = 0;
    for (std::size_t t = 1; t < targets; ++t)
      if (*rows[i * targets + t].design.fom_db > *rows[i * targets + best].design.fom_db) best = t;
    winners.push_back(best);
  }
  return winners;
}

LabFrame FrameWithExplorer(const lab::LabSettings& settings) {
  LabWorker worker(settings);
  EXPECT_TRUE(QTest::qWaitFor([&] { return ExplorerShows(worker.frame(), settings); }, 60'000));
  return worker.frame();
}

bool Near(QRgb pixel, const QColor& colour, int tolerance) {
  return std::abs(qRed(pixel) - colour.red()) <= tolerance &&
         std::abs(qGreen(pixel) - colour.green()) <= tolerance &&
         std::abs(qBlue(pixel) - colour.blue()) <= tolerance;
}

// The first frame is computed where the worker is made, the GUI thread: it has no explorer, which comes
// later from the worker's thread. Requests for new jitters in a row give up the explorers they supersede,
// and the one shown at the end is the engine's for the last request.
TEST(ExplorerWorker, ComesFromTheWorkerAndTheLatestRequestWins) {
  lab::LabSettings settings;
  LabWorker worker(settings);
  EXPECT_EQ(worker.frame().pictures->explorer, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return ExplorerShows(worker.frame(), settings); }, 60'000));

  std::vector<double> explored;
  QObject::connect(&worker, &LabWorker::ready, [&] {
    const auto& explorer = worker.frame().pictures->explorer;
    if (explored.empty() || explorer->parameters.jitter != explored.back())
      explored.push_back(explorer->parameters.jitter);
  });
  for (int hundredths = 1; hundredths <= 8; ++hundredths) {
    settings.jitter = hundredths / 100.0;
    worker.request(settings);
  }
  ASSERT_TRUE(QTest::qWaitFor([&] { return ExplorerShows(worker.frame(), settings); }, 60'000));
  EXPECT_EQ(explored.back(), 0.08);
  EXPECT_LT(explored.size(), 8u) << "every superseded explorer was computed to the end";
  const std::optional<lab::DensityExplorer> reference =
      lab::ExploreDensities(lab::ExplorerParameters(settings));
  EXPECT_EQ(worker.frame().pictures->explorer->fom_db, reference->fom_db);
}

// Either page's density box moves the marker, the other page's box follows, and the readout names the
// design table's best target there.
TEST(ExplorerWindow, TheMarkedDensityFollowsTheControl) {
  LabWindow lab;
  const struct {
    const char* box;
    double density;
  } cases[] = {{"Explorer Density", 3.0}, {"Density", 1.0}, {"Explorer Density", 2.2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.box);
    Control<QDoubleSpinBox>(lab, c.box)->setValue(c.density);
    const lab::LabSettings settings = lab.settings();
    ASSERT_EQ(settings.density, c.density);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return lab.caughtUp() && ExplorerShows(lab.frame(), settings); }, 60'000));
    for (const char* box : {"Density", "Explorer Density"})
      EXPECT_EQ(Control<QDoubleSpinBox>(lab, box)->value(), c.density) << box;
    const std::vector<double> densities = lab::ExplorerParameters(settings).user_densities;
    const auto at =
        static_cast<std::size_t>(std::find_if(densities.begin(), densities.end(),
                                              [&](double d) { return std::abs(d - c.density) < 1e-9; }) -
                                 densities.begin());
    ASSERT_LT(at, densities.size());
    QString best = QString::fromLatin1(lab::kHeadTargets[TableWinners(settings)[at]]).toUpper();
    QString readout = Control<QLabel>(lab, "Best target at the density")->text();
    EXPECT_TRUE(readout.startsWith(QStringLiteral("Du = %1: best ").arg(c.density, 0, 'f', 2)))
        << readout.toStdString();
    EXPECT_TRUE(readout.remove(' ').contains(QStringLiteral("best") + best.remove(' ')))
        << readout.toStdString() << " wants " << best.toStdString();
  }
}

// The band above the plot has, at every density, the colour of the target the design table ranks first.
TEST(ExplorerView, TheBandIsColouredByTheDesignTablesWinner) {
  lab::LabSettings settings;
  settings.jitter = 0.04;
  ExplorerView view(FrameWithExplorer(settings));
  view.resize(900, 500);
  const QImage image = view.grab().toImage();
  const QRectF band = view.band();
  const std::vector<std::size_t> winners = TableWinners(settings);
  const std::vector<double> densities = lab::ExplorerParameters(settings).user_densities;
  for (std::size_t i = 0; i < densities.size(); ++i) {
    // Inside the band's frame at its two ends.
    const int inward = i == 0 ? 2 : i + 1 == densities.size() ? -2 : 0;
    const QPoint at(static_cast<int>(std::lround(view.densityX(densities[i]))) + inward,
                    static_cast<int>(band.top()) + 2);
    EXPECT_EQ(image.pixelColor(at).name(), ExplorerView::TargetColour(winners[i]).name())
        << "Du = " << densities[i];
  }
}

// A design that failed leaves its curve broken at that density, instead of a point at zero or a line
// joining its neighbours.
TEST(ExplorerView, AFailedDesignIsAGap) {
  const LabFrame whole = FrameWithExplorer(lab::LabSettings{});
  auto pictures = std::make_shared<lab::LabPictures>(*whole.pictures);
  auto explorer = std::make_shared<lab::DensityExplorer>(*pictures->explorer);
  const std::size_t failed = 12;  // Du = 1.7
  explorer->fom_db[0][failed].reset();
  pictures->explorer = explorer;
  const double density = explorer->parameters.user_densities[failed];

  // Whether any pixel down the column at the density, inside the plot, has PR4's colour.
  const auto pr4_in_column = [density](const LabFrame& frame) {
    ExplorerView view(frame);
    view.resize(900, 500);
    const QImage image = view.grab().toImage();
    const int x = static_cast<int>(std::lround(view.densityX(density)));
    const QRectF band = view.band();
    for (int y = static_cast<int>(band.bottom()) + 2; y < image.height(); ++y)
      if (Near(image.pixel(x, y), ExplorerView::TargetColour(0), 24)) return true;
    return false;
  };
  EXPECT_TRUE(pr4_in_column(whole)) << "the curve passes the density where it has a design";
  EXPECT_FALSE(pr4_in_column({pictures, whole.eye_image}));
}

}  // namespace
}  // namespace vorlund::labwindow
