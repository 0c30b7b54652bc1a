/*
 * Drives the BER panel through its named controls and checks its progress reports, chart and
 * exported files. The tests that run a sweep share one path: set the controls, attach a QSignalSpy
 * to sweepFinished, start, spin the event loop until the spy holds one signal, then read the
 * results. The spy has to exist before the sweep starts, because it records nothing emitted
 * earlier. Expected numbers come from outside the panel, either from the engine called directly or
 * from the command-line program run as a process. The remaining tests run no sweep and look at
 * which boxes are enabled, the empty chart or failed exports.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFontMetricsF>
#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "labengine/results/results.h"
#include "labengine/sweep/sweep.h"
#include "labwindow/ber_layout.h"
#include "labwindow/ber_panel.h"
#include "tests/labwindow/lab_test_support.h"

namespace vorlund::labwindow {
namespace {

// Upper bound, in milliseconds, for each single wait. A wait returns as soon as its condition
// holds, so the two minutes are spent in full only when something fails.
constexpr int kDeadlineMs = 120'000;

// SNRs are in dB and both ends belong to the range: 3, 6 and step 1.5 give the points 3, 4.5 and
// 6. Equal ends give a single point.
void SetSnrs(BerPanel& panel, double from, double to, double step) {
  Control<QDoubleSpinBox>(panel, "Lowest SNR")->setValue(from);
  Control<QDoubleSpinBox>(panel, "Highest SNR")->setValue(to);
  Control<QDoubleSpinBox>(panel, "SNR step")->setValue(step);
}

// Picks the limit by its visible text. A text the box does not offer makes findText return -1,
// which clears the selection, and the assertion then reports it. That assertion leaves this helper
// alone; the calling test carries on with the failure recorded.
void SetMaxBits(BerPanel& panel, const QString& text) {
  QComboBox* box = Control<QComboBox>(panel, "Most bits per point");
  box->setCurrentIndex(box->findText(text));
  ASSERT_EQ(box->currentText(), text);
}

// The sweep has to be long: if it ended before the click on Cancel, the cancelled flag and the bar
// short of its maximum would both be wrong. Eleven points of 1e10 bits each provide the time.
TEST(BerSweep, ShowsProgressAndTimeLeftAndCanBeCancelled) {
  BerPanel panel;
  panel.show();
  SetSnrs(panel, 20.0, 30.0, 1.0);  // no errors up here: every point runs to its bit limit
  SetMaxBits(panel, QStringLiteral("1e10"));
  QSignalSpy finished(&panel, &BerPanel::sweepFinished);
  QProgressBar* progress = Control<QProgressBar>(panel, "Sweep progress");
  QLabel* status = Control<QLabel>(panel, "Sweep status");

  Control<QPushButton>(panel, "Start sweep")->click();
  EXPECT_TRUE(panel.running());
  EXPECT_FALSE(Control<QPushButton>(panel, "Start sweep")->isEnabled());
  EXPECT_TRUE(Control<QPushButton>(panel, "Cancel sweep")->isEnabled());
  // qWaitFor keeps processing events, so the label can change while the test waits. A miss is
  // recorded without leaving the test, so the sweep still gets cancelled below.
  EXPECT_TRUE(QTest::qWaitFor([&] { return status->text().contains(QStringLiteral("left")); }, kDeadlineMs))
      << status->text().toStdString();

  Control<QPushButton>(panel, "Cancel sweep")->click();
  // Cancelling is a request, and the sweep has ended once the signal arrives. The state checks
  // below therefore come after this wait, which must also succeed before front() may be called on
  // the spy.
  ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, kDeadlineMs));
  EXPECT_TRUE(finished.front().front().toBool());  // cancelled
  EXPECT_FALSE(panel.running());
  EXPECT_LT(progress->value(), progress->maximum());
  EXPECT_TRUE(Control<QPushButton>(panel, "Start sweep")->isEnabled());
  EXPECT_FALSE(Control<QPushButton>(panel, "Cancel sweep")->isEnabled());
  EXPECT_TRUE(status->text().contains(QStringLiteral("cancelled"))) << status->text().toStdString();
}

// With a single SNR in the sweep, a bar that advanced only from point to point would have nothing
// to show until the end.
TEST(BerSweep, ProgressMovesWhileAPointRuns) {
  BerPanel panel;
  SetSnrs(panel, 25.0, 25.0, 1.0);
  SetMaxBits(panel, QStringLiteral("1e8"));
  QProgressBar* progress = Control<QProgressBar>(panel, "Sweep progress");
  QSignalSpy finished(&panel, &BerPanel::sweepFinished);
  panel.startSweep();
  // The end of the sweep also stops this wait, so a bar that never moves fails at the next check
  // instead of using up the deadline.
  EXPECT_TRUE(QTest::qWaitFor([&] { return progress->value() > 0 || finished.count() > 0; }, kDeadlineMs));
  EXPECT_GT(progress->value(), 0);
  panel.cancelSweep();
  // One signal is expected whether the cancel cut the sweep short or the point had already run to
  // its end.
  ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, kDeadlineMs));
}

// A file that cannot be opened is recorded as a failure and read as empty. No text mode is set, so
// line endings are compared as they are in the file.
QByteArray ReadAll(const QString& path) {
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
  return file.readAll();
}

TEST(BerSweep, FinishedSweepsCsvEqualsTheEnginesNumbers) {
  BerPanel panel;
  SetSnrs(panel, 3.0, 6.0, 1.5);
  SetMaxBits(panel, QStringLiteral("1e5"));
  Control<QSpinBox>(panel, "Bit errors per point")->setValue(50);
  Control<QCheckBox>(panel, "Overlay EPR4")->setChecked(true);

  // What the controls say, written out: PR4 (the lab's) with the default detectors, EPR4 with the
  // Viterbis only, since it has no threshold detector.
  lab::SweepParameters pr4;
  pr4.target = lab::Pr4();
  pr4.snr_db = {3.0, 4.5, 6.0};
  // The vectors are compared element by element, so the order here is part of what the panel must
  // produce.
  pr4.variants = {{lab::DetectorKind::kThreshold, lab::Precoder::kTarget},
                  {lab::DetectorKind::kViterbi, lab::Precoder::kTarget},
                  {lab::DetectorKind::kViterbi, lab::Precoder::kOff}};
  pr4.min_errors = 50;
  // No control is set for this one: the panel has to pass on the engine's default.
  pr4.min_events = lab::kDefaultMinEvents;
  pr4.max_bits = 100'000;
  // The copy carries over the SNRs and limits, so the two sweeps differ in target and variants
  // alone.
  lab::SweepParameters epr4 = pr4;
  epr4.target = lab::Epr4();
  epr4.variants = {{lab::DetectorKind::kViterbi, lab::Precoder::kTarget},
                   {lab::DetectorKind::kViterbi, lab::Precoder::kOff}};
  const std::vector<lab::SweepParameters> expected{pr4, epr4};
  // Checked before the sweep runs, so a later difference in the CSV cannot come from different
  // parameters.
  ASSERT_EQ(panel.sweepParameters(), expected);

  QSignalSpy finished(&panel, &BerPanel::sweepFinished);
  panel.startSweep();
  ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, kDeadlineMs));
  ASSERT_FALSE(finished.front().front().toBool());

  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("ber.csv"));
  QString error;
  ASSERT_TRUE(panel.exportCsv(path, &error)) << error.toStdString();
  std::vector<lab::SweepResult> results;
  // Runs the same sweeps a second time, without the panel. The comparison relies on equal
  // parameters giving equal counts on each run.
  for (const lab::SweepParameters& parameters : expected) results.push_back(lab::RunSweep(parameters));
  EXPECT_EQ(ReadAll(path).toStdString(), lab::ResultsCsv(results));

  // The pictures of the same results.
  const QString png = dir.filePath(QStringLiteral("ber.png"));
  ASSERT_TRUE(panel.exportPng(png, &error)) << error.toStdString();
  const QImage image(png);
  EXPECT_EQ(image.size(), QSize(2400, 1600));
  const QString svg = dir.filePath(QStringLiteral("ber.svg"));
  ASSERT_TRUE(panel.exportSvg(svg, &error)) << error.toStdString();
  QFile svg_file(svg);
  ASSERT_TRUE(svg_file.open(QIODevice::ReadOnly));
  const QByteArray svg_text = svg_file.readAll();
  EXPECT_TRUE(svg_text.contains("<svg")) << svg_text.left(200).toStdString();
  // The closing tag shows that the document was written to its end; trimming allows for a final
  // newline.
  EXPECT_TRUE(svg_text.trimmed().endsWith("</svg>"));
}

// The same sweep from the window and from the command line: the same file, byte for byte.
// Both read their SNRs through one grid: a step such as 0.1, which no double holds, gives the same points.
TEST(BerSweep, WindowCsvIsTheCommandLinesCsv) {
  // The command line takes a range as lowest:step:highest, so the step is the last number in the
  // struct but the middle one in the string.
  struct Case {
    double from, to, step;
    const char* snr;  // the same range for the command line
    int points;
  };
  // In doubles, adding 0.1 three times to 2.0 gives slightly more than 2.3, so a loop that
  // accumulated the step up to the limit would stop at three points. The expected four are 2.0,
  // 2.1, 2.2 and 2.3.
  for (const Case& c : {Case{4.0, 7.0, 1.5, "4:1.5:7", 3}, Case{2.0, 2.3, 0.1, "2:0.1:2.3", 4}}) {
    SCOPED_TRACE(c.snr);
    BerPanel panel;
    SetSnrs(panel, c.from, c.to, c.step);
    SetMaxBits(panel, QStringLiteral("1e5"));
    Control<QSpinBox>(panel, "Bit errors per point")->setValue(40);
    // Of the three variants checked by default this leaves the Viterbi with the precoder, the one
    // the command line is asked for below.
    for (const char* variant : {"Sweep threshold, precoder", "Sweep Viterbi, no precoder"})
      Control<QCheckBox>(panel, QString::fromUtf8(variant))->setChecked(false);
    QSignalSpy finished(&panel, &BerPanel::sweepFinished);
    panel.startSweep();
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, kDeadlineMs));
    QTemporaryDir dir;
    const QString window_csv = dir.filePath(QStringLiteral("window.csv"));
    QString error;
    ASSERT_TRUE(panel.exportCsv(window_csv, &error)) << error.toStdString();

    const QString cli_csv = dir.filePath(QStringLiteral("cli.csv"));
    QProcess cli;
    // These arguments repeat the panel's settings: 40 errors, 1e5 bits and the same range. The
    // seed is not set on the panel above, so equal files also depend on the panel's default seed
    // being 1.
    cli.start(QStringLiteral(VORLUND_CLI), {"ber",          "--target", "pr4",
                                            "--detector",   "viterbi",  "--precoder",
                                            "on",           "--snr",    QString::fromUtf8(c.snr),
                                            "--min-errors", "40",       "--max-bits",
                                            "1e5",          "--seed",   "1",
                                            "--quiet",      "--format", "csv",
                                            "--out",        cli_csv});
    // False if the program could not be started or ran past the deadline, so the exit code is read
    // only from a process that has ended.
    ASSERT_TRUE(cli.waitForFinished(kDeadlineMs));
    ASSERT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
    const QByteArray window_bytes = ReadAll(window_csv);
    // Two files that lack the same point would still be equal, so the number of lines is checked
    // on its own. For 2:0.1:2.3 it is 4 + 1 = 5.
    EXPECT_EQ(window_bytes.count('\n'), c.points + 1);  // the header and a line per point
    EXPECT_EQ(window_bytes.toStdString(), ReadAll(cli_csv).toStdString());
  }
}

// A cancelled sweep's CSV says, on every row, that it was cut short.
TEST(BerSweep, CancelledSweepsCsvIsMarkedPartial) {
  BerPanel panel;
  SetSnrs(panel, 25.0, 30.0, 1.0);
  SetMaxBits(panel, QStringLiteral("1e10"));
  QSignalSpy finished(&panel, &BerPanel::sweepFinished);
  QSignalSpy progress(Control<QProgressBar>(panel, "Sweep progress"), &QProgressBar::valueChanged);
  panel.startSweep();
  // Waits for a second change of the bar, so that the sweep is well under way when it is
  // cancelled.
  ASSERT_TRUE(QTest::qWaitFor([&] { return progress.count() > 1 || finished.count() > 0; }, kDeadlineMs));
  panel.cancelSweep();
  ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, kDeadlineMs));
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("cut.csv"));
  QString error;
  ASSERT_TRUE(panel.exportCsv(path, &error)) << error.toStdString();
  // Skipping empty parts drops the piece after the final newline, which makes lines.back() a real
  // row.
  const QStringList lines = QString::fromUtf8(ReadAll(path)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  // With the header alone, the loop below would check nothing and pass.
  ASSERT_GE(lines.size(), 2);  // the first point, stopped
  for (qsizetype i = 1; i < lines.size(); ++i) EXPECT_TRUE(lines[i].endsWith(QStringLiteral(",yes")));
  EXPECT_TRUE(lines.back().contains(QStringLiteral(",stopped,"))) << lines.back().toStdString();
}

// A detector box is offered only while some chosen target runs it: the threshold detector runs on PR4 and
// dicode, not on EPR4 or E2PR4.
TEST(BerSweep, DetectorBoxesThatNoChosenTargetRunsAreDisabled) {
  BerPanel panel;
  QCheckBox* threshold = Control<QCheckBox>(panel, "Sweep threshold, precoder");
  QCheckBox* viterbi = Control<QCheckBox>(panel, "Sweep Viterbi, precoder");
  panel.setLabTarget(lab::Epr4(), 1);
  EXPECT_FALSE(threshold->isEnabled());
  EXPECT_TRUE(viterbi->isEnabled());
  // An overlay counts as a chosen target beside the lab's EPR4. Taking it away must grey the box
  // again, so the state has to follow changes in both directions.
  Control<QCheckBox>(panel, "Overlay PR4")->setChecked(true);
  EXPECT_TRUE(threshold->isEnabled());
  Control<QCheckBox>(panel, "Overlay PR4")->setChecked(false);
  EXPECT_FALSE(threshold->isEnabled());
  panel.setLabTarget(lab::Pr4(), 1);
  EXPECT_TRUE(threshold->isEnabled());
}

using lab::DetectorKind;
using lab::Precoder;

// Ties the name a box is looked up by to the engine variant it stands for.
struct Box {
  const char* name;
  lab::Variant variant;
};
// The grid test's `offered` arrays are indexed in this order and take their length from here. A
// row added without extending them reads as false there, that is, as not offered.
const Box kVariantBoxes[] = {
    {"Sweep threshold, precoder", {DetectorKind::kThreshold, Precoder::kTarget}},
    {"Sweep threshold, no precoder", {DetectorKind::kThreshold, Precoder::kOff}},
    {"Sweep threshold, NRZI precoder", {DetectorKind::kThreshold, Precoder::kNrzi}},
    {"Sweep Viterbi, precoder", {DetectorKind::kViterbi, Precoder::kTarget}},
    {"Sweep Viterbi, no precoder", {DetectorKind::kViterbi, Precoder::kOff}},
    {"Sweep Viterbi, NRZI precoder", {DetectorKind::kViterbi, Precoder::kNrzi}},
};

// Every detector behind every precoder is offered where the lab's target runs it, and greyed with the
// engine's reason where it does not: the threshold detector slices dicode (through either precoder, the
// same one there) and PR4 (not through NRZI), nothing longer.
TEST(BerSweep, PrecoderGridOffersWhatTheTargetRuns) {
  const struct {
    lab::Target target;
    bool offered[std::size(kVariantBoxes)];
  } cases[] = {{lab::Dicode(), {true, true, true, true, true, true}},
               {lab::Pr4(), {true, true, false, true, true, true}},
               {lab::Epr4(), {false, false, false, true, true, true}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target.name);
    BerPanel panel;
    panel.setLabTarget(c.target, 1);
    for (std::size_t i = 0; i < std::size(kVariantBoxes); ++i) {
      QCheckBox* box = Control<QCheckBox>(panel, QString::fromLatin1(kVariantBoxes[i].name));
      ASSERT_NE(box, nullptr);
      EXPECT_EQ(box->isEnabled(), c.offered[i]) << kVariantBoxes[i].name;
      if (c.offered[i]) continue;
      // The reason is asked of the engine, so its wording is not repeated here. The tooltip may
      // hold other text around it.
      const lab::Refusal reason = lab::VariantRefusal(c.target, kVariantBoxes[i].variant);
      // Fails if the table above calls a variant refused that the engine would run, and guards the
      // dereference below.
      ASSERT_TRUE(reason.has_value());
      EXPECT_TRUE(box->toolTip().contains(QString::fromStdString(*reason)))
          << kVariantBoxes[i].name << " greyed with \"" << box->toolTip().toStdString() << "\"";
    }
  }
}

// All six variants on dicode, where each runs: each is swept, and the chart tells them apart by a marker
// of its own in the plot and the legend, and each closed form by a line style of its own.
TEST(BerSweep, EveryVariantIsSweptAndToldApart) {
  BerPanel panel;
  panel.setLabTarget(lab::Dicode(), 1);
  // One SNR, so each series must end up with exactly one point.
  SetSnrs(panel, 8.0, 8.0, 1.0);
  SetMaxBits(panel, QStringLiteral("1e5"));
  for (const Box& box : kVariantBoxes)
    Control<QCheckBox>(panel, QString::fromLatin1(box.name))->setChecked(true);
  const std::vector<lab::SweepParameters> sweeps = panel.sweepParameters();
  // No overlay is checked, so the lab's target gives the one sweep, and all six variants belong to
  // it.
  ASSERT_EQ(sweeps.size(), 1u);
  EXPECT_EQ(sweeps.front().variants.size(), std::size(kVariantBoxes));

  QSignalSpy finished(&panel, &BerPanel::sweepFinished);
  panel.startSweep();
  ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, kDeadlineMs));
  ASSERT_FALSE(finished.front().front().toBool());
  const BerChart& chart = panel.chart();
  ASSERT_EQ(chart.series.size(), std::size(kVariantBoxes));
  for (const BerSeries& series : chart.series)
    EXPECT_EQ(series.points.size(), 1u) << SeriesLabel(series).toStdString();

  // The layout is computed for a fixed rectangle without painting, so the legend can be read as
  // data.
  const BerLayout layout = LayOutBerChart(QRectF(0, 0, 900, 600), chart, QFontMetricsF(panel.font()));
  std::vector<int> shapes;
  std::vector<Qt::PenStyle> styles;
  for (const BerLayout::LegendEntry& entry : layout.legend_entries) {
    if (entry.sample == BerLayout::LegendEntry::Sample::kMarker) {
      EXPECT_EQ(std::count(shapes.begin(), shapes.end(), entry.shape), 0) << entry.text.toStdString();
      shapes.push_back(entry.shape);
    }
    // Only distinctness is asked of the line styles; how many closed forms the legend lists is
    // left open.
    if (entry.sample == BerLayout::LegendEntry::Sample::kLine) {
      EXPECT_EQ(std::count(styles.begin(), styles.end(), entry.style), 0) << entry.text.toStdString();
      styles.push_back(entry.style);
    }
  }
  // Six markers for six variants. Without this count, a legend with no markers would pass the
  // uniqueness check.
  EXPECT_EQ(shapes.size(), std::size(kVariantBoxes));
}

// Before any sweep the chart's axis shows the range the controls set, not a default.
TEST(BerSweep, EmptyChartFollowsTheSnrRange) {
  BerPanel panel;
  SetSnrs(panel, 9.5, 14.0, 0.1);
  // Exact comparison works because 9.5 and 14.0 are both held exactly by a double.
  EXPECT_EQ(panel.chart().snr_min, 9.5);
  EXPECT_EQ(panel.chart().snr_max, 14.0);
}

// Exports keep a margin of background all round, so nothing is cut at the image's edge, and their text is
// the same size in PNG and SVG.
TEST(BerSweep, ExportsKeepAMarginAndOneTextSize) {
  BerPanel panel;
  SetSnrs(panel, 10.0, 12.0, 1.0);
  SetMaxBits(panel, QStringLiteral("1e5"));
  QSignalSpy finished(&panel, &BerPanel::sweepFinished);
  panel.startSweep();
  ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, kDeadlineMs));
  QTemporaryDir dir;
  QString error;
  const QString png = dir.filePath(QStringLiteral("ber.png"));
  ASSERT_TRUE(panel.exportPng(png, &error)) << error.toStdString();
  // In this format every pixel reads back as opaque, so background pixels compare equal to
  // qRgb(255, 255, 255).
  const QImage image = QImage(png).convertToFormat(QImage::Format_RGB32);
  const int margin = 16;  // device pixels, inside the export's margin at twice the scale
  int marked = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if ((x < margin || y < margin || x >= image.width() - margin || y >= image.height() - margin) &&
          image.pixel(x, y) != qRgb(255, 255, 255))
        ++marked;
  EXPECT_EQ(marked, 0) << "the picture reaches the image's edge";

  const QString svg = dir.filePath(QStringLiteral("ber.svg"));
  ASSERT_TRUE(panel.exportSvg(svg, &error)) << error.toStdString();
  QFile file(svg);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(file.readAll());
  // The size in force at each piece of text: the last one set before it.
  const QRegularExpression token(QStringLiteral("font-size=\"([0-9.]+)|<text"));
  QString current;
  QStringList sizes;
  // Matches come in document order. A font-size of 16 followed by two text elements yields 16
  // twice; text met before any size yields an empty string, which fails the comparison at the end.
  for (const QRegularExpressionMatch& match : token.globalMatch(text)) {
    if (match.captured(0) == QStringLiteral("<text"))
      sizes << current;
    else
      current = match.captured(1);
  }
  ASSERT_FALSE(sizes.isEmpty());
  // Reduces the list to its different sizes, so a second size anywhere in the file shows up as an
  // extra entry.
  sizes.removeDuplicates();
  EXPECT_EQ(sizes, QStringList{QStringLiteral("16")}) << "SVG text sizes: " << sizes.join(' ').toStdString();
}

// The folder in the path is never created, so each export fails when it tries to write. The three
// exports share one signature, which lets a single loop put them through the same checks.
TEST(BerSweep, ExportToAnUnwritablePlaceSaysWhyAndLeavesNoFile) {
  BerPanel panel;
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("missing-folder/ber.csv"));
  using Export = bool (BerPanel::*)(const QString&, QString*) const;
  for (Export write : {static_cast<Export>(&BerPanel::exportCsv), static_cast<Export>(&BerPanel::exportPng),
                       static_cast<Export>(&BerPanel::exportSvg)}) {
    // Fresh for each export, so a message left by the one before cannot satisfy the check.
    QString error;
    EXPECT_FALSE((panel.*write)(path, &error));
    EXPECT_TRUE(error.contains(path)) << error.toStdString();
    EXPECT_FALSE(QFile::exists(path));
  }
}

}  // namespace
}  // namespace vorlund::labwindow
