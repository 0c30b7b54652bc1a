#pragma once

#include <QObject>
#include <QString>

#include <cstddef>
#include <thread>
#include <vector>

#include "labengine/sweep/sweep.h"

namespace vorlund::labwindow {

// Runs BER sweeps (one per target) on a worker thread. Progress and finished points arrive as queued
// signals in the thread that owns the runner; cancel() asks the engine to stop between chunks.
class SweepRunner : public QObject {
  Q_OBJECT

 public:
  explicit SweepRunner(QObject* parent = nullptr);
  ~SweepRunner() override;

  // Starts the sweeps in order; false, doing nothing, while a run is still going.
  bool start(std::vector<lab::SweepParameters> sweeps);
  void cancel();
  bool running() const { return running_; }

 signals:
  // fraction in [0, 1]; seconds_left is NaN until the engine has an estimate.
  void progress(double fraction, double seconds_left);
  void pointFinished(int sweep, const vorlund::lab::PointResult& point);
  // A sweep's whole result as the engine returns it, cut short ones included; before finished.
  void sweepDone(int sweep, const vorlund::lab::SweepResult& result);
  // Every sweep done, or stopped early by cancel() (cancelled) or by an error (message not empty).
  void finished(bool cancelled, const QString& message);

 private:
  void onFinished(bool cancelled, const QString& message);

  bool running_ = false;
  std::jthread worker_;
};

}  // namespace vorlund::labwindow

Q_DECLARE_METATYPE(vorlund::lab::PointResult)
Q_DECLARE_METATYPE(vorlund::lab::SweepResult)
