#include "cli/progress.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>

namespace {

constexpr int kBarWidth = 30;

}  // namespace

std::string DurationText(double seconds) {
  if (!(seconds >= 0.0)) return "?";
  const long long total = std::llround(seconds);
  const long long hours = total / 3600, minutes = total / 60 % 60, rest = total % 60;
  char text[32];
  if (hours > 0)
    std::snprintf(text, sizeof text, "%lldh%02lldm", hours, minutes);
  else if (minutes > 0)
    std::snprintf(text, sizeof text, "%lldm%02llds", minutes, rest);
  else
    std::snprintf(text, sizeof text, "%llds", rest);
  return text;
}

SweepReport::SweepReport(bool quiet, std::size_t points)
    : mode_(quiet                   ? Mode::kQuiet
            : isatty(STDERR_FILENO) ? Mode::kBar
                                    : Mode::kLines),
      points_(points) {}

void SweepReport::Progress(const vorlund::lab::SweepProgress& progress) {
  if (mode_ != Mode::kBar) return;
  const double fraction = progress.chunks_total == 0 ? 0.0
                                                     : static_cast<double>(progress.chunks_done) /
                                                           static_cast<double>(progress.chunks_total);
  const int filled = static_cast<int>(fraction * kBarWidth);
  std::string bar(static_cast<std::size_t>(filled), '#');
  bar.resize(kBarWidth, '.');
  // The chunk total is an upper bound (points stop at their error target), so the bar may jump ahead.
  std::fprintf(stderr, "\r[%s] %3d%%  %zu/%zu points  %s left \x1b[K", bar.c_str(),
               static_cast<int>(fraction * 100), progress.points_done, progress.points_total,
               DurationText(progress.seconds_left).c_str());
  std::fflush(stderr);
  barShown_ = true;
}

void SweepReport::PointDone(const vorlund::lab::PointResult& point) {
  ++done_;
  if (mode_ != Mode::kLines) return;
  std::fprintf(stderr, "point %zu/%zu: %s at %g dB: %llu errors in %llu bits, BER %.3e%s\n", done_, points_,
               vorlund::lab::VariantName(point.variant).c_str(), point.snr_db,
               static_cast<unsigned long long>(point.bit_errors), static_cast<unsigned long long>(point.bits),
               point.ber(), point.partial() ? " (stopped early)" : "");
  std::fflush(stderr);
}

void SweepReport::Finish() {
  if (barShown_) std::fputc('\n', stderr);
  barShown_ = false;
}
