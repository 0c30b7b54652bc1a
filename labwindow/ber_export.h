#pragma once

#include <QString>

#include <vector>

#include "labengine/sweep/sweep.h"
#include "labwindow/ber_chart.h"

class QFont;

namespace vorlund::labwindow {

// The BER curve's files: the measured points as CSV, the picture as PNG or SVG, printed dark on white in
// `font`'s family. Each file is written whole or not at all; false with the reason in `error` when it
// cannot be written.
bool WriteBerCsv(const std::vector<lab::SweepResult>& results, const QString& path, QString* error);
bool WriteBerPng(const BerChart& chart, const QFont& font, const QString& path, QString* error);
bool WriteBerSvg(const BerChart& chart, const QFont& font, const QString& path, QString* error);

}  // namespace vorlund::labwindow
