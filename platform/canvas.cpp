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
  QImage& image = surface_.Image();
  if (image.format() != QImage::Format_RGB32) image = image.convertToFormat(QImage::Format_RGB32);

  std::array<QRgb, 256> colours{};
  if (bitmap->PixelFormat() == pf8bit && IsLive(bitmap->Palette())) {
    const GdiPalette& palette = *bitmap->Palette();
    for (int i = 0; i < palette.count; ++i) {
      const PALETTEENTRY& entry = palette.entries[i];
      colours[i] = qRgb(entry.peRed, entry.peGreen, entry.peBlue);
    }
  }

  const QRect target = QRect(x, y, bitmap->Width(), bitmap->Height()) & image.rect();
  for (int row = target.top(); row <= target.bottom(); ++row) {
    const std::uint8_t* source = bitmap->ScanLine(row - y);
    auto* destination = reinterpret_cast<QRgb*>(image.scanLine(row));
    for (int column = target.left(); column <= target.right(); ++column) {
      const int sourceColumn = column - x;
      if (bitmap->PixelFormat() == pf8bit) {
        destination[column] = colours[source[sourceColumn]];
      } else {
        const std::uint8_t* pixel = source + 4 * sourceColumn;
        destination[column] = qRgb(pixel[2], pixel[1], pixel[0]);
      }
    }
  }
  surface_.Changed(target);
}
