#pragma once

#include <QObject>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include "labengine/lab/lab_model.h"
#include "labwindow/lab_frame.h"

namespace vorlund::labwindow {

// Computes the lab's pictures on a thread of its own. The latest request wins: a request arriving while
// an older one is computed makes the older one give up at its next stage, and only finished frames are
// delivered, in the order they were asked for, through ready() in the thread that owns the worker. The
// density explorer comes in a frame of its own after the others, so its designs never hold them up.
class LabWorker : public QObject {
  Q_OBJECT

 public:
  // Computes the first frame at once but for its head picture, so the views never wait for something to
  // show; the head picture and then the density explorer follow from the worker's thread.
  explicit LabWorker(const lab::LabSettings& first, QObject* parent = nullptr);
  ~LabWorker() override;

  void request(const lab::LabSettings& settings);
  // The frame delivered last.
  const LabFrame& frame() const { return frame_; }
  // The settings asked for last: frame() shows them once the worker has caught up.
  const lab::LabSettings& requested() const { return requested_; }
  bool caughtUp() const { return frame_.pictures->settings == requested_ && !frame_.pictures->head_pending; }

 signals:
  void ready();
  // From the worker's thread to the owner's: a finished frame, queued.
  void computed(const vorlund::labwindow::LabFrame& finished);

 private:
  void run(const std::stop_token& stop);
  void deliver(const LabFrame& finished);

  lab::LabModel model_;  // the worker thread's alone once it runs
  LabFrame frame_;
  lab::LabSettings requested_;

  std::mutex mutex_;
  std::condition_variable_any wake_;
  std::optional<lab::LabSettings> pending_;
  std::atomic<bool> superseded_ = false;
  std::jthread thread_;  // last: it stops and joins before the members it uses go
};

}  // namespace vorlund::labwindow
