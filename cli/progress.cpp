#include "cli/progress.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "labengine/results/results.h"

namespace {

constexpr int kBarWidth = 30;
constexpr int kMinBarWidth = 10;
constexpr int kDefaultColumns = 80;
// Early in a long point the estimate can run to years; beyond this many hours the figure means nothing.
constexpr int kLongestHours = 99;

// A terminal that can go back to the line's start and erase: not one that calls itself dumb (an editor's
// shell buffer, say), which would show every redraw's codes as text.
bool CanRedrawInPlace() {
  if (isatty(STDERR_FILENO) == 0) return false;
  const char* term = std::getenv("TERM");
  return term == nullptr || std::strcmp(term, "dumb") != 0;
}

int TerminalColumns() {
  winsize size{};
  if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return kDefaultColumns;
}

// The bar's line for a terminal `columns` wide, in at most columns - 1 characters (some terminals wrap as
// soon as the last column is written): "[####....]  40%  2/5 points  3m05s left". Where it does not fit,
// the bar goes first, then the point count.
std::string BarLine(const vorlund::lab::SweepProgress& progress, double fraction, const std::string& state,
                    int columns) {
  char percent[16], points[64];
  std::snprintf(percent, sizeof percent, "%3d%%", static_cast<int>(fraction * 100));
  std::snprintf(points, sizeof points, "%zu/%zu points", progress.points_done, progress.points_total);
  const std::size_t room = static_cast<std::size_t>(std::max(columns - 1, 1));
  std::string text = std::string(percent) + "  " + points + "  " + state;
  if (text.size() > room) text = std::string(percent) + "  " + state;
  if (text.size() > room) text.resize(room);

  // "[" bar "] " around the bar.
  const int bar_width = std::min(kBarWidth, static_cast<int>(room) - static_cast<int>(text.size()) - 3);
  if (bar_width < kMinBarWidth) return text;
  std::string bar(static_cast<std::size_t>(fraction * bar_width), '#');
  bar.resize(static_cast<std::size_t>(bar_width), '.');
  return "[" + bar + "] " + text;
}

}  // namespace

std::string DurationText(double seconds) {
  if (!(seconds >= 0.0)) return "?";
  char text[32];
  // Checked before rounding: an estimate past long long's range (or infinite) must not be converted.
  if (seconds >= (kLongestHours + 1) * 3600.0 - 0.5) {
    std::snprintf(text, sizeof text, "over %dh", kLongestHours);
    return text;
  }
  const long long total = std::llround(seconds);
  const long long hours = total / 3600, minutes = total / 60 % 60, rest = total % 60;
  if (hours > 0)
    std::snprintf(text, sizeof text, "%lldh%02lldm", hours, minutes);
  else if (minutes > 0)
    std::snprintf(text, sizeof text, "%lldm%02llds", minutes, rest);
  else
    std::snprintf(text, sizeof text, "%llds", rest);
  return text;
}

SweepReport::SweepReport(bool quiet, std::size_t points, std::stop_token stop)
    : mode_(quiet                ? Mode::kQuiet
            : CanRedrawInPlace() ? Mode::kBar
                                 : Mode::kLines),
      stop_(std::move(stop)) {
  shown_.points_total = points;
}

void SweepReport::Progress(const vorlund::lab::SweepProgress& progress) {
  // A point cut short by the stop counts as done, with no chunks left: the bar would jump to 100%.
  if (mode_ != Mode::kBar || stop_.stop_requested()) return;
  shown_ = progress;
  estimate_ = timeLeft_.Update(progress);
  Draw(DurationText(estimate_.seconds_left) + " left");
}

void SweepReport::PointDone(const vorlund::lab::PointResult& point) {
  ++done_;
  if (mode_ != Mode::kLines) return;
  std::fprintf(stderr, "point %zu/%zu: %s at %g dB: %llu errors in %llu bits, BER %.3e%s\n", done_,
               shown_.points_total, vorlund::lab::VariantName(point.variant).c_str(), point.snr_db,
               static_cast<unsigned long long>(point.bit_errors), static_cast<unsigned long long>(point.bits),
               point.ber(), point.partial() ? " (stopped early)" : "");
  std::fflush(stderr);
}

void SweepReport::Finish() {
  if (mode_ != Mode::kBar) return;
  // Also when stopped before the first redraw: the line then takes the terminal's echoed ^C.
  if (stop_.stop_requested()) Draw("stopped");
  if (barShown_) std::fputc('\n', stderr);
  std::fflush(stderr);
  barShown_ = false;
}

void SweepReport::Draw(const std::string& state) {
  // Back to the line's start, the new text, then the old one's rest erased.
  std::fprintf(stderr, "\r%s\x1b[K", BarLine(shown_, estimate_.fraction, state, TerminalColumns()).c_str());
  std::fflush(stderr);
  barShown_ = true;
}
