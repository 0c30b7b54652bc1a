/*
 * Writes the BER results as CSV and the chart as PNG or SVG. Each writer fills a QSaveFile between
 * Open and Commit, so the file at the path is replaced only when the commit succeeds. The two
 * pictures share PaintExport, which gives them the same size, palette and text height. The CSV is
 * made from the sweep results and does not depend on the chart.
 */
#include "labwindow/ber_export.h"

#include <QFont>
#include <QImage>
#include <QObject>
#include <QPainter>
#include <QPalette>
#include <QSaveFile>
#include <QSvgGenerator>

#include <string>

#include "labengine/results/results.h"
#include "labwindow/ber_painting.h"

namespace vorlund::labwindow {
namespace {

constexpr QSize kExportSize{1200, 800};
// The PNG gets 2400 by 1600 pixels for a picture laid out in 1200 by 800 units.
constexpr double kExportPixelRatio = 2.0;
constexpr int kExportMargin = 24;
constexpr int kExportTextPixels = 16;

// Exports are printed and pasted into documents: dark text on white, whatever the desktop's theme.
QPalette PrintPalette() {
  QPalette palette;
  // Only these three roles are fixed here; the others keep the default palette's colours.
  palette.setColor(QPalette::Base, Qt::white);
  palette.setColor(QPalette::Text, Qt::black);
  palette.setColor(QPalette::Mid, QColor(200, 200, 200));
  return palette;
}

// Text sized in pixels, not points: an SVG generator and an image count points at different resolutions,
// and the two exports must read alike.
QFont ExportFont(const QFont& base) {
  QFont font = base;
  font.setPixelSize(kExportTextPixels);
  return font;
}

// The picture inside a margin of the export's own size, so the last tick label and point stay inside.
void PaintExport(QPainter& painter, const BerChart& chart, const QFont& base) {
  const QPalette palette = PrintPalette();
  const QRectF whole(QPointF(0, 0), QSizeF(kExportSize));
  painter.fillRect(whole, palette.color(QPalette::Base));
  painter.setFont(ExportFont(base));
  // The margin on each side leaves the chart 1152 by 752 units.
  PaintBerChart(painter, whole.adjusted(kExportMargin, kExportMargin, -kExportMargin, -kExportMargin), chart,
                palette);
}

bool Commit(QSaveFile& file, const QString& path, QString* error) {
  if (file.commit()) return true;
  if (error != nullptr) *error = QObject::tr("Could not write %1: %2").arg(path, file.errorString());
  return false;
}

bool Open(QSaveFile& file, const QString& path, QString* error) {
  if (file.open(QIODevice::WriteOnly)) return true;
  if (error != nullptr) *error = QObject::tr("Could not write %1: %2").arg(path, file.errorString());
  return false;
}

}  // namespace

bool WriteBerCsv(const std::vector<lab::SweepResult>& results, const QString& path, QString* error) {
  QSaveFile file(path);
  if (!Open(file, path, error)) return false;
  const std::string text = lab::ResultsCsv(results);
  // The result need not be tested here: QSaveFile remembers a write error and commit then fails.
  file.write(text.data(), static_cast<qint64>(text.size()));
  return Commit(file, path, error);
}

bool WriteBerPng(const BerChart& chart, const QFont& font, const QString& path, QString* error) {
  // A new QImage has undefined pixels; the fill in PaintExport covers them all.
  QImage image(kExportSize * kExportPixelRatio, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(kExportPixelRatio);
  {
    // The block ends the painter before the image is saved.
    QPainter painter(&image);
    PaintExport(painter, chart, font);
  }
  QSaveFile file(path);
  if (!Open(file, path, error)) return false;
  if (!image.save(&file, "PNG")) {
    if (error != nullptr) *error = QObject::tr("Could not encode the picture as PNG for %1").arg(path);
    // Drops what was written so far, leaving an existing file at the path as it was.
    file.cancelWriting();
    return false;
  }
  return Commit(file, path, error);
}

bool WriteBerSvg(const BerChart& chart, const QFont& font, const QString& path, QString* error) {
  QSaveFile file(path);
  if (!Open(file, path, error)) return false;
  QSvgGenerator svg;
  svg.setOutputDevice(&file);
  svg.setSize(kExportSize);
  // The same size as the picture, so one painter unit is one SVG unit.
  svg.setViewBox(QRect(QPoint(0, 0), kExportSize));
  svg.setTitle(QObject::tr("Vorlund BER curve"));
  {
    // The generator completes its document when the painter ends, so the block must close before
    // Commit.
    QPainter painter(&svg);
    PaintExport(painter, chart, font);
  }
  return Commit(file, path, error);
}

}  // namespace vorlund::labwindow
