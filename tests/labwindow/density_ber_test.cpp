/*
 * Exercises the panel that compares targets by BER over a range of densities, checking what it
 * shows and exports against the engine called directly and against the command-line program.
 * Limits go in through the panel's own controls, and a sweep is started by the Run button, by
 * startSweep or by handing the view a changed frame. The sweep runs while the event loop turns, so
 * the tests wait for sweepFinished or for running() to become false before they trust the chart,
 * the pixels, the readout or the files. Limits are tiny where a sweep has to end and huge where it
 * has to be interrupted.
 */
#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "labengine/results/results.h"
#include "labwindow/density_ber_panel.h"
#include "labwindow/explorer_view.h"
#include "tests/labwindow/lab_test_support.h"

namespace vorlund::labwindow {
namespace {

// Bounds each wait on a sweep or on the command-line process. A wait returns as soon as its
// condition holds, so only a failing run lasts the whole 120 000 ms, which is two minutes.
constexpr int kDeadlineMs = 120'000;

// A file that can't be opened records a failure but does not end the test: the caller gets an
// empty array, and its own comparison then fails too.
QByteArray ReadFile(const QString& path) {
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
  return file.readAll();
}

// What a user can set before a sweep. The bit limit is text because its control is a combo box
// searched by caption, so it has to be spelled as the box spells it, such as 1e4.
struct Limits {
  double from, to, step;
  int errors, events;
  const char* max_bits;
};

// Goes through the controls rather than the panel's parameters, so the wiring between them is
// tested as well. A fatal assertion in here leaves this helper only; the calling test carries on.
void SetLimits(DensityBerPanel& panel, const Limits& limits) {
  Control<QDoubleSpinBox>(panel, "Lowest swept density")->setValue(limits.from);
  Control<QDoubleSpinBox>(panel, "Highest swept density")->setValue(limits.to);
  Control<QDoubleSpinBox>(panel, "Density step")->setValue(limits.step);
  Control<QSpinBox>(panel, "Bit errors per density point")->setValue(limits.errors);
  Control<QSpinBox>(panel, "Error events per density point")->setValue(limits.events);
  QComboBox* bits = Control<QComboBox>(panel, "Most bits per density point");
  bits->setCurrentIndex(bits->findText(QString::fromLatin1(limits.max_bits)));
  // findText gives -1 for a caption the box does not hold, and the selection would then be wrong
  // without a word. Comparing the text afterwards catches a misspelled limit.
  ASSERT_EQ(bits->currentText(), QString::fromLatin1(limits.max_bits));
}

// Compares exactly, doubles included: both results come from the same sweep parameters and seed,
// so even one bit error of difference means that the panel ran something else than the engine.
bool SameCounts(const lab::PointResult& a, const lab::PointResult& b) {
  return a.user_density == b.user_density && a.bits == b.bits && a.bit_errors == b.bit_errors &&
         a.events() == b.events() && a.end == b.end;
}

// Allows each colour channel its own deviation, because a drawn curve blends with what lies around
// it. With a tolerance of 40, a red of 200 accepts 160 to 240, and green and blue must pass as
// well.
bool Near(const QColor& pixel, const QColor& colour, int tolerance) {
  return std::abs(pixel.red() - colour.red()) <= tolerance &&
         std::abs(pixel.green() - colour.green()) <= tolerance &&
         std::abs(pixel.blue() - colour.blue()) <= tolerance;
}

// FoM is shown first; BER brings its own page with Run, and FoM takes it away again. The explorer's
// shortcut focuses the picture of the mode shown, never the hidden one.
TEST(DensityBerWindow, TheModeSwitchShowsOneModeAtATime) {
  LabWindow lab;
  lab.show();
  lab.activateWindow();
  // Qt reports a focus widget only while one of the application's windows is active, so without
  // this wait the focus checks below could find nothing.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&lab));
  QTabWidget* tabs = lab.findChild<QTabWidget*>();
  ASSERT_NE(tabs, nullptr);
  // The explorer is the last tab. A widget on a page that is not current is not visible, so the
  // visibility checks need this page in front.
  tabs->setCurrentIndex(tabs->count() - 1);
  ExplorerView* fom = lab.findChild<ExplorerView*>();
  ASSERT_NE(fom, nullptr);
  QPushButton* run = Control<QPushButton>(lab, "Run density sweep");
  const DensityBerView* ber_view = lab.findChild<DensityBerPanel*>()->view();
  // One window goes through the cases in order: the first looks at the opening state without a
  // click, and the last returns to a mode that has been left, so their order matters.
  const struct {
    const char* mode;
    bool ber;
  } cases[] = {{nullptr, false}, {"Explorer shows BER", true}, {"Explorer shows FoM", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode == nullptr ? "at first" : c.mode);
    if (c.mode != nullptr) Control<QRadioButton>(lab, QString::fromLatin1(c.mode))->click();
    EXPECT_EQ(fom->isVisible(), !c.ber);
    EXPECT_EQ(run->isVisible(), c.ber);
    EXPECT_EQ(Control<QRadioButton>(lab, "Explorer shows BER")->isChecked(), c.ber);
    QTest::keyClick(&lab, Qt::Key_7, Qt::AltModifier);
    // The cast gives both branches of the conditional one pointer type; the two view classes would
    // not convert to each other.
    const QWidget* shown = c.ber ? static_cast<const QWidget*>(ber_view) : fom;
    EXPECT_EQ(QApplication::focusWidget(), shown)
        << "focus on "
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
    EXPECT_TRUE(shown->isVisible());
  }
}

// A few thousand bits a point: every target's points are the engine's sweep, drawn in the target's
// colour, with the band showing each density's verdict; the JSON files read back, each the command line's.
TEST(DensityBerPanel, ATinySweepReachesThePlotAndExportsWhatTheCommandLineWrites) {
  LabWorker worker(lab::LabSettings{});
  DensityBerPanel panel(worker.frame());
  // 2.5 to 3.0 in steps of 0.5 makes two densities, hence the loops to 2 below. The cap of 10 000
  // bits keeps each point short.
  SetLimits(panel, {2.5, 3.0, 0.5, 10, 10, "1e4"});
  panel.resize(1000, 700);
  panel.show();
  // The spy has to be connected before the click, or a signal sent early would go uncounted.
  QSignalSpy finished(&panel, &DensityBerPanel::sweepFinished);
  Control<QPushButton>(panel, "Run density sweep")->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, kDeadlineMs));
  // The signal's argument tells whether the sweep was cancelled: false here, true in the cancel
  // test below.
  EXPECT_FALSE(finished.front().front().toBool());
  EXPECT_FALSE(panel.chart().cut_short);

  const lab::DensityBerParameters parameters = panel.parameters();
  // Exact comparison works because 2.5 and 3.0 have exact binary forms.
  ASSERT_EQ(parameters.user_densities, std::vector<double>({2.5, 3.0}));
  const std::vector<lab::SweepParameters> sweeps = lab::DensityBerSweeps(parameters);
  ASSERT_EQ(panel.chart().points.size(), sweeps.size());
  DensityBerView& view = *panel.view();
  // Grabbed before the readout check further down hands the view other frames, so the pixels
  // belong to the finished sweep.
  const QImage image = view.grab().toImage();
  for (std::size_t t = 0; t < sweeps.size(); ++t) {
    // The engine runs the same parameters a second time. Its noise follows from the seed, so the
    // counts have to repeat exactly.
    const lab::SweepResult reference = lab::RunSweep(sweeps[t]);
    for (std::size_t i = 0; i < 2; ++i) {
      SCOPED_TRACE(testing::Message() << "target " << t << ", density " << i);
      const std::optional<lab::PointResult>& shown = panel.chart().points[t][i];
      ASSERT_TRUE(shown.has_value());
      EXPECT_TRUE(SameCounts(*shown, reference.points[i]));
    }
  }
  // The last target is drawn over the others: its points show its colour.
  const std::size_t last = sweeps.size() - 1;
  for (std::size_t i = 0; i < 2; ++i) {
    const QPoint at = view.pointAt(last, i)->toPoint();
    EXPECT_TRUE(Near(image.pixelColor(at), ExplorerView::TargetColour(last), 40))
        << image.pixelColor(at).name().toStdString() << " at density " << i;
  }
  const std::vector<lab::BerVerdict> verdicts = panel.chart().verdicts();
  const QRectF band = view.band();
  for (std::size_t i = 0; i < 2; ++i) {
    // Target 0's point only supplies the column of the density. The cell is read two pixels below
    // the band's top edge, clear of its frame, and its colour is compared exactly, as the band is
    // filled and not blended like a curve.
    const int x = static_cast<int>(std::lround(view.pointAt(0, i)->x()));
    const QColor cell = image.pixelColor(x, static_cast<int>(band.top()) + 2);
    if (verdicts[i].decided())
      EXPECT_EQ(cell.name(), ExplorerView::TargetColour(verdicts[i].contenders.front()).name());
    else
      for (std::size_t t = 0; t < sweeps.size(); ++t)
        EXPECT_NE(cell.name(), ExplorerView::TargetColour(t).name());
  }

  // The readout under the plot names the verdict at the head's density, or says it was not swept.
  QLabel* readout = Control<QLabel>(panel, "Best target by BER at the density");
  const LabFrame& shown = worker.frame();
  // 2.0 lies below the sweep and has to be reported as outside it; the other two are the densities
  // swept. Comparing doubles with == is sound here, since they are this loop's own literals.
  for (const double density : {2.0, 2.5, 3.0}) {
    SCOPED_TRACE(density);
    // The density is changed in a copy, so the worker's frame, which also supplies the eye image,
    // stays as it was.
    auto pictures = std::make_shared<lab::LabPictures>(*shown.pictures);
    pictures->settings.density = density;
    panel.view()->setFrame({pictures, shown.eye_image});
    const QString text = readout->text();
    if (density == 2.0) {
      EXPECT_EQ(text, QStringLiteral("Du = 2.00: outside the densities swept"));
      continue;
    }
    const lab::BerVerdict& verdict = verdicts[density == 2.5 ? 0 : 1];
    const QString at = QStringLiteral("Du = %1: ").arg(density, 0, 'f', 2);
    if (verdict.decided())
      EXPECT_TRUE(text.startsWith(at + QStringLiteral("best ") +
                                  ExplorerView::TargetName(parameters.targets[verdict.contenders.front()]) +
                                  QStringLiteral(", BER")))
          << text.toStdString();
    else
      EXPECT_TRUE(text.startsWith(at + QStringLiteral("undecided between "))) << text.toStdString();
  }

  QTemporaryDir dir;
  QString error;
  QStringList written;
  // One file is written for each target, with the target's name put before the extension: d.json
  // becomes d-gpr5.json for the last one.
  ASSERT_TRUE(panel.exportJson(dir.filePath(QStringLiteral("d.json")), &error, &written))
      << error.toStdString();
  ASSERT_EQ(written.size(), static_cast<qsizetype>(sweeps.size()));
  EXPECT_TRUE(written.back().endsWith(QStringLiteral("d-gpr5.json"))) << written.back().toStdString();
  for (const QString& path : written) {
    SCOPED_TRACE(path.toStdString());
    const std::string text = ReadFile(path).toStdString();
    const lab::SweepResult read = lab::ReadResults(text);
    EXPECT_FALSE(read.partial);
    EXPECT_EQ(read.points.size(), 2u);
    // Reading a file and writing the result again has to reproduce it byte for byte, so nothing is
    // lost or rounded on the way.
    EXPECT_EQ(lab::ResultsJson(read), text);
  }
  for (const char* target : {"epr4", "gpr4"}) {
    SCOPED_TRACE(target);
    const QString cli_json = dir.filePath(QStringLiteral("cli-%1.json").arg(QString::fromLatin1(target)));
    QProcess cli;
    // The options repeat the panel's limits and the lab's settings: densities 2.5 and 3, ten
    // errors, ten events, 1e4 bits, 24 dB and seed 1. The files are compared as bytes, so a
    // changed default in the lab has to be changed here too.
    cli.start(QStringLiteral(VORLUND_CLI),
              {"ber", "--channel",    "lorentzian", "--density",    "2.5,3", "--target",   target, "--snr",
               "24",  "--min-errors", "10",         "--min-events", "10",    "--max-bits", "1e4",  "--seed",
               "1",   "--quiet",      "--format",   "json",         "--out", cli_json});
    // Also false when the program could not be started, so the exit code is read only after a real
    // run.
    ASSERT_TRUE(cli.waitForFinished(kDeadlineMs));
    ASSERT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
    EXPECT_EQ(
        ReadFile(dir.filePath(QStringLiteral("d-%1.json").arg(QString::fromLatin1(target)))).toStdString(),
        ReadFile(cli_json).toStdString());
  }
}

// Cancelled after the first point: that point is kept with the engine's counts, the curves say they are cut
// short, no density is judged without every target, and the exports are marked partial.
TEST(DensityBerPanel, CancelKeepsTheFinishedPointsAndMarksTheCurvesCut) {
  LabWorker worker(lab::LabSettings{});
  DensityBerPanel panel(worker.frame());
  // No point reaches a million errors: each runs its ten million bits, long enough to cancel in.
  SetLimits(panel, {3.25, 3.5, 0.25, 1'000'000, 1'000'000, "1e7"});
  QSignalSpy finished(&panel, &DensityBerPanel::sweepFinished);
  panel.startSweep();
  // Also ends when the sweep finishes early, so that case fails at the cancelled flag below
  // instead of sitting out the deadline.
  ASSERT_TRUE(QTest::qWaitFor([&] { return panel.chart().points[0][0].has_value() || finished.count() > 0; },
                              kDeadlineMs));
  Control<QPushButton>(panel, "Cancel density sweep")->click();
  // Cancelling is a request: the sweep has stopped only once the signal arrives, and the chart is
  // read after that.
  ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, kDeadlineMs));
  ASSERT_TRUE(finished.front().front().toBool()) << "the sweep ended before it was cancelled";
  EXPECT_FALSE(panel.running());

  const DensityBerChart& chart = panel.chart();
  EXPECT_TRUE(chart.cut_short);
  const std::vector<lab::SweepParameters> sweeps = lab::DensityBerSweeps(*chart.parameters);
  const lab::SweepResult reference = lab::RunSweep(sweeps[0]);
  ASSERT_TRUE(chart.points[0][0].has_value());
  EXPECT_TRUE(SameCounts(*chart.points[0][0], reference.points[0]));
  // Points are stored by target and then by density, so an empty first density for the last target
  // shows that cancelling kept the later targets from running.
  EXPECT_FALSE(chart.points.back()[0].has_value()) << "the last target ran although cancelled";
  // An empty list of contenders stands for a density that was not judged, which differs from an
  // undecided one, where several targets remain.
  for (const lab::BerVerdict& verdict : chart.verdicts()) EXPECT_TRUE(verdict.contenders.empty());
  const QString status = Control<QLabel>(panel, "Density sweep status")->text();
  EXPECT_TRUE(status.contains(QStringLiteral("cut short"))) << status.toStdString();

  QTemporaryDir dir;
  QString error;
  QStringList written;
  ASSERT_TRUE(panel.exportJson(dir.filePath(QStringLiteral("cut.json")), &error, &written))
      << error.toStdString();
  ASSERT_FALSE(written.isEmpty());
  // The last target has no finished point, so there are fewer files than targets, yet at least one
  // for the point that was kept.
  EXPECT_LT(written.size(), static_cast<qsizetype>(sweeps.size()));
  EXPECT_TRUE(lab::ReadResults(ReadFile(written.back()).toStdString()).partial);
  const QString csv = dir.filePath(QStringLiteral("cut.csv"));
  ASSERT_TRUE(panel.exportCsv(csv, &error)) << error.toStdString();
  const QStringList lines = QString::fromUtf8(ReadFile(csv)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  // A header and at least one row, so the last line is data. Its closing column says whether the
  // sweep was cut.
  ASSERT_GE(lines.size(), 2);
  EXPECT_TRUE(lines.back().endsWith(QStringLiteral(",yes"))) << lines.back().toStdString();
}

// A new request during a sweep, Run pressed again or the head changed, stops the running sweep and the
// picture ends with the latest request's points alone.
TEST(DensityBerPanel, TheLatestRequestWins) {
  LabWorker worker(lab::LabSettings{});
  const LabFrame& first = worker.frame();
  const struct {
    const char* what;
    bool head_changes;
  } cases[] = {{"Run again", false}, {"the head changed", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DensityBerPanel panel(first);
    SetLimits(panel, {1.5, 3.5, 0.25, 1'000'000, 1'000'000, "1e9"});  // minutes, were it left to run
    QSignalSpy finished(&panel, &DensityBerPanel::sweepFinished);
    panel.startSweep();
    ASSERT_TRUE(panel.running());
    // The limits change while the first sweep is still running; the request that follows, a new
    // frame or a click, is what sweeps with them.
    SetLimits(panel, {2.5, 3.0, 0.5, 10, 10, "1e4"});
    if (c.head_changes) {
      auto pictures = std::make_shared<lab::LabPictures>(*first.pictures);
      pictures->settings.jitter = 0.02;
      panel.view()->setFrame({pictures, first.eye_image});
    } else {
      Control<QPushButton>(panel, "Run density sweep")->click();
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() > 0; }, kDeadlineMs));
    // The first wait alone could be met by a signal from the superseded sweep while the new one
    // still runs. Waiting for the panel to be idle as well makes the count below final.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel.running(); }, kDeadlineMs));
    EXPECT_EQ(finished.count(), 1) << "the superseded sweep said it finished";
    EXPECT_FALSE(finished.front().front().toBool());
    const DensityBerChart& chart = panel.chart();
    ASSERT_TRUE(chart.parameters.has_value());
    EXPECT_EQ(*chart.parameters, panel.parameters());
    EXPECT_EQ(chart.parameters->jitter, c.head_changes ? 0.02 : 0.0);
    EXPECT_FALSE(chart.cut_short);
    for (const auto& curve : chart.points) {
      // The first request covered nine densities, 1.5 to 3.5 in steps of 0.25, so a curve of two
      // shows that none of its layout is left.
      ASSERT_EQ(curve.size(), 2u);
      for (const auto& point : curve) {
        ASSERT_TRUE(point.has_value());
        // Separates the two sweeps: a finished point of the first needs a million errors or
        // events, or a thousand million bits, and so at least a million bits in any case.
        EXPECT_LE(point->bits, 10'000u);
      }
    }
  }
}

}  // namespace
}  // namespace vorlund::labwindow
