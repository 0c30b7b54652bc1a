#include "labwindow/sweep_runner.h"

#include <chrono>
#include <cmath>
#include <exception>
#include <limits>

#include "labengine/results/time_left.h"

namespace vorlund::labwindow {
namespace {
// The engine reports after every chunk; the bar needs no more than a screen's worth of updates.
constexpr auto kProgressInterval = std::chrono::milliseconds(50);
}  // namespace

SweepRunner::SweepRunner(QObject* parent) : QObject(parent) {
  qRegisterMetaType<vorlund::lab::PointResult>();
  qRegisterMetaType<vorlund::lab::SweepResult>();
  // The worker emits finished; the flag that says a run is going is kept in the owner's thread only.
  connect(this, &SweepRunner::finished, this, &SweepRunner::onFinished);
}

SweepRunner::~SweepRunner() {
  // Stops and joins before the signals' target goes away.
  worker_.request_stop();
  if (worker_.joinable()) worker_.join();
}

void SweepRunner::onFinished(bool, const QString&) {
  running_ = false;
}

bool SweepRunner::start(std::vector<lab::SweepParameters> sweeps) {
  if (running_) return false;
  if (worker_.joinable()) worker_.join();
  running_ = true;
  worker_ = std::jthread([this, sweeps = std::move(sweeps)](const std::stop_token& stop) {
    using Clock = std::chrono::steady_clock;
    const auto count = static_cast<double>(sweeps.size());
    auto last_report = Clock::now() - kProgressInterval;
    for (std::size_t i = 0; i < sweeps.size(); ++i) {
      const auto sweep_start = Clock::now();
      lab::TimeLeft time_left;
      lab::SweepControl control;
      control.stop = stop;
      control.on_point = [this, i](const lab::PointResult& point) {
        emit pointFinished(static_cast<int>(i), point);
      };
      control.on_progress = [&](const lab::SweepProgress& p) {
        const lab::SweepEstimate estimate = time_left.Update(p);
        const auto now = Clock::now();
        if (now - last_report < kProgressInterval) return;
        last_report = now;
        const double within = estimate.fraction;
        double left = estimate.seconds_left;
        if (std::isfinite(left)) {
          // The sweeps still waiting are taken to last as long as this one.
          const double this_one = std::chrono::duration<double>(now - sweep_start).count() + left;
          left += this_one * (count - static_cast<double>(i) - 1.0);
        }
        emit progress((static_cast<double>(i) + within) / count, left);
      };
      try {
        emit sweepDone(static_cast<int>(i), lab::RunSweep(sweeps[i], {}, control));
      } catch (const std::exception& error) {
        emit finished(false, QString::fromStdString(error.what()));
        return;
      }
      if (stop.stop_requested()) {
        emit finished(true, QString());
        return;
      }
    }
    emit progress(1.0, 0.0);
    emit finished(false, QString());
  });
  return true;
}

void SweepRunner::cancel() {
  worker_.request_stop();
}

}  // namespace vorlund::labwindow
