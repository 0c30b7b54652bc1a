/*
 * Turns a grid of hit counts into a palettised image. Index 0 is kept for cells without hits, and
 * the logarithm of each other count is scaled onto 1 to 255, so that rare hits stay visible beside
 * frequent ones.
 */
#include "labwindow/eye_image.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "labengine/pictures/eye_density.h"

namespace vorlund::labwindow {

QVector<QRgb> EyeColourTable() {
  // Anchors of a perceptually even ramp from dark violet through teal to yellow.
  static constexpr std::array<std::array<int, 3>, 5> kAnchors{
      {{68, 1, 84}, {59, 82, 139}, {33, 145, 140}, {94, 201, 98}, {253, 231, 37}}};
  QVector<QRgb> table(256);
  table[0] = qRgb(12, 12, 20);
  for (int i = 1; i < 256; ++i) {
    const double position = (i - 1) / 254.0 * (kAnchors.size() - 1);
    // The clamp matters at index 255, where position is 4.0: left stays 3 and w becomes 1, which
    // yields the last anchor without reading past it. Index 128 gives position 2.0, exactly the
    // middle anchor.
    const auto left = std::min(static_cast<std::size_t>(position), kAnchors.size() - 2);
    const double w = position - static_cast<double>(left);
    int rgb[3];
    for (int c = 0; c < 3; ++c)
      rgb[c] = static_cast<int>(std::lround(kAnchors[left][c] * (1.0 - w) + kAnchors[left + 1][c] * w));
    table[i] = qRgb(rgb[0], rgb[1], rgb[2]);
  }
  return table;
}

namespace {

// log(1 + hits), looked up for the counts most cells hold: an SNR step recolours every cell.
double LogHits(std::uint32_t hits) {
  static const std::vector<double> table = [] {
    std::vector<double> logs(8192);
    for (std::size_t count = 0; count < logs.size(); ++count)
      logs[count] = std::log1p(static_cast<double>(count));
    return logs;
  }();
  return hits < table.size() ? table[hits] : std::log1p(static_cast<double>(hits));
}

}  // namespace

QImage EyeImage(const lab::EyeDensity& density) {
  QImage image(density.columns(), density.rows(), QImage::Format_Indexed8);
  static const QVector<QRgb> table = EyeColourTable();
  image.setColorTable(table);
  const std::uint32_t most = density.maxHits();
  const double scale = most > 0 ? 254.0 / LogHits(most) : 0.0;
  for (int row = 0; row < density.rows(); ++row) {
    uchar* line = image.scanLine(row);
    for (int column = 0; column < density.columns(); ++column) {
      const std::uint32_t hits = density.hits(column, row);
      // A cell with any hit gets at least index 1, and the fullest gets 255. If the most is 3, a
      // single hit scales to 127 and gets index 128. A count above maxHits() would overflow the
      // byte.
      line[column] = hits == 0 ? 0 : static_cast<uchar>(1 + std::lround(LogHits(hits) * scale));
    }
  }
  return image;
}

}  // namespace vorlund::labwindow
