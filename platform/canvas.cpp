#include "platform/canvas.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <array>

#include "platform/bitmap.h"
#include "platform/private/canvas_surface.h"
#include "platform/private/gdi_objects.h"
#include "platform/private/qt_bridge.h"

TCanvas::TCanvas(CanvasSurface& surface)
    : surface_(surface), brush_(std::make_unique<TBrush>()), font_(std::make_unique<TFont>()) {}

TCanvas::~TCanvas() = default;

namespace {

// Canvas text is drawn without smoothing, so text drawn twice in the same place looks as drawn once.
QFont CanvasFont(const LOGFONTA& record) {
  QFont font = ToQFont(record);
  font.setStyleStrategy(QFont::NoAntialias);
  return font;
}

// Eight table reads before eight stores: faster than one pixel at a time, and a shape the compiler does not
// turn into vector code with emulated gathers, which is slower still.
void CopyThroughTable(const std::uint8_t* source, QRgb* destination, int count, const QRgb* colours) {
  const std::uint8_t* const end = source + count;
  for (; end - source >= 8; source += 8, destination += 8) {
    const QRgb p0 = colours[source[0]];
    const QRgb p1 = colours[source[1]];
    const QRgb p2 = colours[source[2]];
    const QRgb p3 = colours[source[3]];
    const QRgb p4 = colours[source[4]];
    const QRgb p5 = colours[source[5]];
    const QRgb p6 = colours[source[6]];
    const QRgb p7 = colours[source[7]];
    destination[0] = p0;
    destination[1] = p1;
    destination[2] = p2;
    destination[3] = p3;
    destination[4] = p4;
    destination[5] = p5;
    destination[6] = p6;
    destination[7] = p7;
  }
  for (; source != end; ++source, ++destination) *destination = colours[*source];
}

// Bitmap pixels are blue, green, red, unused.
void CopyBgrx(const std::uint8_t* source, QRgb* destination, int count) {
  for (int i = 0; i < count; ++i, source += 4) destination[i] = qRgb(source[2], source[1], source[0]);
}

// Copies the part of bitmap that falls inside image, its top-left corner at (x, y) of image's pixels, and
// returns that part.
QRect CopyBitmap(const TBitmap& bitmap, QImage& image, int x, int y) {
  const bool indexed = bitmap.PixelFormat() == pf8bit;
  std::array<QRgb, 256> colours{};
  if (indexed && IsLive(bitmap.Palette())) {
    const GdiPalette& palette = *bitmap.Palette();
    for (int i = 0; i < palette.count; ++i) {
      const PALETTEENTRY& entry = palette.entries[i];
      colours[i] = qRgb(entry.peRed, entry.peGreen, entry.peBlue);
    }
  }

  const QRect target = QRect(x, y, bitmap.Width(), bitmap.Height()) & image.rect();
  const int firstColumn = target.left() - x;
  const int count = target.width();
  for (int row = target.top(); row <= target.bottom(); ++row) {
    const std::uint8_t* source = bitmap.ScanLine(row - y);
    QRgb* destination = reinterpret_cast<QRgb*>(image.scanLine(row)) + target.left();
    if (indexed) {
      CopyThroughTable(source + firstColumn, destination, count, colours.data());
    } else {
      CopyBgrx(source + 4 * std::ptrdiff_t{firstColumn}, destination, count);
    }
  }
  return target;
}

}  // namespace

void TCanvas::TextOut(int x, int y, std::string_view text) {
  const LOGFONTA record = RecordOf(*font_);
  const QFont font = CanvasFont(record);
  const QString string = FromCp1252(text);
  const QFontMetrics metrics(font);
  const QRect cell(0, 0, metrics.horizontalAdvance(string), metrics.height());

  QImage& image = surface_.Image();
  QPainter painter(&image);
  painter.translate(x, y);
  // Escapement is tenths of a degree counter-clockwise; with y growing downwards that is a negative turn.
  painter.rotate(-record.lfEscapement / 10.0);
  if (brush_->Style() == bsSolid) painter.fillRect(cell, ToQColor(brush_->Color()));
  painter.setFont(font);
  painter.setPen(ToQColor(font_->Color()));
  painter.drawText(0, metrics.ascent(), string);
  const QRect touched = painter.transform().mapRect(cell).adjusted(-1, -1, 1, 1);
  painter.end();
  surface_.Changed(touched);
}

int TCanvas::TextWidth(std::string_view text) const {
  return QFontMetrics(CanvasFont(RecordOf(*font_))).horizontalAdvance(FromCp1252(text));
}

int TCanvas::TextHeight(std::string_view) const {
  return QFontMetrics(CanvasFont(RecordOf(*font_))).height();
}

void TCanvas::Draw(int x, int y, const TBitmap* bitmap) {
  if (!bitmap || bitmap->Width() == 0 || bitmap->Height() == 0) return;
  const QRect area(x, y, bitmap->Width(), bitmap->Height());
  QImage& image = surface_.ImageToOverwrite(area);
  if (image.format() != QImage::Format_RGB32) image = image.convertToFormat(QImage::Format_RGB32);

  if (image.devicePixelRatio() != 1.0) {
    // A surface finer than the window's pixels: the bitmap's pixels are enlarged onto it, never blurred.
    QImage copy(area.size(), QImage::Format_RGB32);
    CopyBitmap(*bitmap, copy, 0, 0);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(area.topLeft(), copy);
    painter.end();
    surface_.Changed(area & QRect(QPoint(0, 0), image.deviceIndependentSize().toSize()));
    return;
  }
  surface_.Changed(CopyBitmap(*bitmap, image, x, y));
}
