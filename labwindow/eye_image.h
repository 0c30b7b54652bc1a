#pragma once

#include <QImage>
#include <QVector>

namespace vorlund::lab {
class EyeDensity;
}

namespace vorlund::labwindow {

// The density's colour table: index 0 is an empty cell, 1 .. 255 a ramp from few hits to many.
QVector<QRgb> EyeColourTable();
// The density as an 8-bit palettised image, hit counts mapped to indices on a log scale.
QImage EyeImage(const lab::EyeDensity& density);

}  // namespace vorlund::labwindow
