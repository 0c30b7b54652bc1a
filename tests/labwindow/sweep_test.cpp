#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "labengine/sweep/sweep.h"
#include "labwindow/ber_panel.h"
#include "tests/labwindow/lab_test_support.h"

namespace vorlund::labwindow {
namespace {

constexpr int kDeadlineMs = 120'000;

void SetSnrs(BerPanel& panel, double from, double to, double step) {
  Control<QDoubleSpinBox>(panel, "Lowest SNR")->setValue(from);
  Control<QDoubleSpinBox>(panel, "Highest SNR")->setValue(to);
  Control<QDoubleSpinBox>(panel, "SNR step")->setValue(step);
}

void SetMaxBits(BerPanel& panel, const QString& text) {
  QComboBox* box = Control<QComboBox>(panel, "Most bits per point");
  box->setCurrentIndex(box->findText(text));
  ASSERT_EQ(box->currentText(), text);
}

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
  EXPECT_TRUE(QTest::qWaitFor([&] { return status->text().contains(QStringLiteral("left")); }, kDeadlineMs))
      << status->text().toStdString();

  Control<QPushButton>(panel, "Cancel sweep")->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, kDeadlineMs));
  EXPECT_TRUE(finished.front().front().toBool());  // cancelled
  EXPECT_FALSE(panel.running());
  EXPECT_LT(progress->value(), progress->maximum());
  EXPECT_TRUE(Control<QPushButton>(panel, "Start sweep")->isEnabled());
  EXPECT_FALSE(Control<QPushButton>(panel, "Cancel sweep")->isEnabled());
  EXPECT_TRUE(status->text().contains(QStringLiteral("cancelled"))) << status->text().toStdString();
}

TEST(BerSweep, ProgressMovesWhileAPointRuns) {
  BerPanel panel;
  SetSnrs(panel, 25.0, 25.0, 1.0);
  SetMaxBits(panel, QStringLiteral("1e8"));
  QProgressBar* progress = Control<QProgressBar>(panel, "Sweep progress");
  QSignalSpy finished(&panel, &BerPanel::sweepFinished);
  panel.startSweep();
  EXPECT_TRUE(QTest::qWaitFor([&] { return progress->value() > 0 || finished.count() > 0; }, kDeadlineMs));
  EXPECT_GT(progress->value(), 0);
  panel.cancelSweep();
  ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, kDeadlineMs));
}

std::vector<std::string> Split(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (std::size_t comma; (comma = line.find(',', start)) != std::string::npos; start = comma + 1)
    fields.push_back(line.substr(start, comma - start));
  fields.push_back(line.substr(start));
  return fields;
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
  pr4.variants = {{lab::DetectorKind::kThreshold, true},
                  {lab::DetectorKind::kViterbi, true},
                  {lab::DetectorKind::kViterbi, false}};
  pr4.min_errors = 50;
  pr4.max_bits = 100'000;
  lab::SweepParameters epr4 = pr4;
  epr4.target = lab::Epr4();
  epr4.variants = {{lab::DetectorKind::kViterbi, true}, {lab::DetectorKind::kViterbi, false}};
  const std::vector<lab::SweepParameters> expected{pr4, epr4};
  ASSERT_EQ(panel.sweepParameters(), expected);

  QSignalSpy finished(&panel, &BerPanel::sweepFinished);
  panel.startSweep();
  ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, kDeadlineMs));
  ASSERT_FALSE(finished.front().front().toBool());

  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("ber.csv"));
  QString error;
  ASSERT_TRUE(panel.exportCsv(path, &error)) << error.toStdString();
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
  const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  ASSERT_FALSE(lines.isEmpty());
  EXPECT_EQ(lines.front(),
            QStringLiteral("target,coefficients,detector,precoder,snr_db,bits,bit_errors,ber,ci_lower,"
                           "ci_upper,end"));

  std::vector<std::vector<std::string>> rows;
  for (const lab::SweepParameters& parameters : expected) {
    const lab::SweepResult result = lab::RunSweep(parameters);
    for (const lab::Variant& variant : parameters.variants) {
      for (const lab::PointResult& point : result.points) {
        if (!(point.variant == variant)) continue;
        rows.push_back({parameters.target.name, lab::DetectorName(variant.detector).data(),
                        std::to_string(point.snr_db), std::to_string(point.bits),
                        std::to_string(point.bit_errors)});
      }
    }
  }
  ASSERT_EQ(static_cast<std::size_t>(lines.size() - 1), rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const std::vector<std::string> fields = Split(lines[static_cast<qsizetype>(i) + 1].toStdString());
    ASSERT_EQ(fields.size(), 11u) << lines[static_cast<qsizetype>(i) + 1].toStdString();
    EXPECT_EQ(fields[0], rows[i][0]);
    EXPECT_EQ(fields[2], rows[i][1]);
    EXPECT_EQ(std::to_string(std::stod(fields[4])), rows[i][2]);
    EXPECT_EQ(fields[5], rows[i][3]);
    EXPECT_EQ(fields[6], rows[i][4]);
    const double bits = std::stod(fields[5]);
    const double errors = std::stod(fields[6]);
    EXPECT_EQ(std::stod(fields[7]), errors / bits);
    const lab::Interval ci =
        lab::ClopperPearson(static_cast<std::uint64_t>(errors), static_cast<std::uint64_t>(bits));
    EXPECT_EQ(std::stod(fields[8]), ci.lower);
    EXPECT_EQ(std::stod(fields[9]), ci.upper);
  }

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
  EXPECT_TRUE(svg_text.trimmed().endsWith("</svg>"));
}

TEST(BerSweep, ExportToAnUnwritablePlaceSaysWhyAndLeavesNoFile) {
  BerPanel panel;
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("missing-folder/ber.csv"));
  using Export = bool (BerPanel::*)(const QString&, QString*) const;
  for (Export write : {static_cast<Export>(&BerPanel::exportCsv), static_cast<Export>(&BerPanel::exportPng),
                       static_cast<Export>(&BerPanel::exportSvg)}) {
    QString error;
    EXPECT_FALSE((panel.*write)(path, &error));
    EXPECT_TRUE(error.contains(path)) << error.toStdString();
    EXPECT_FALSE(QFile::exists(path));
  }
}

}  // namespace
}  // namespace vorlund::labwindow
