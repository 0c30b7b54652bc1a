#include "labwindow/lab_worker.h"

#include <utility>

#include "labengine/errors.h"

namespace vorlund::labwindow {

LabWorker::LabWorker(const lab::LabSettings& first, QObject* parent)
    : QObject(parent),
      model_(first, lab::LabModel::Head::kLater),
      frame_(MakeFrame(model_)),
      requested_(first),
      thread_() {
  // Queued whatever thread emits it: the frame crosses into the owner's thread, and Qt drops it should the
  // worker be gone by then.
  connect(this, &LabWorker::computed, this, &LabWorker::deliver, Qt::QueuedConnection);
  pending_ = first;  // for the head picture and the density explorer
  thread_ = std::jthread([this](const std::stop_token& stop) { run(stop); });
}

LabWorker::~LabWorker() {
  thread_.request_stop();
  superseded_ = true;
  thread_.join();
}

void LabWorker::request(const lab::LabSettings& settings) {
  requested_ = settings;
  {
    const std::lock_guard lock(mutex_);
    pending_ = settings;
    superseded_ = true;
  }
  wake_.notify_one();
}

void LabWorker::run(const std::stop_token& stop) {
  while (true) {
    lab::LabSettings settings;
    {
      std::unique_lock lock(mutex_);
      if (!wake_.wait(lock, stop, [this] { return pending_.has_value(); })) return;
      settings = *pending_;
      pending_.reset();
      superseded_ = false;
    }
    try {
      if (!(settings == model_.settings()) || model_.pictures()->head_pending) {
        if (!model_.setSettings(settings, &superseded_)) continue;
        const LabFrame finished = MakeFrame(model_);
        if (!superseded_) emit computed(finished);
      }
      if (model_.explorerCurrent() || !model_.updateExplorer(&superseded_)) continue;
    } catch (const lab::InputError&) {
      // The controls only ask for what the engine runs; should one slip through, the last frame stays.
      continue;
    }
    const LabFrame finished = MakeFrame(model_);
    if (!superseded_) emit computed(finished);
  }
}

void LabWorker::deliver(const LabFrame& finished) {
  frame_ = finished;
  emit ready();
}

}  // namespace vorlund::labwindow
