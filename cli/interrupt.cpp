#include "cli/interrupt.h"

#include <pthread.h>
#include <signal.h>

#include <csignal>
#include <ctime>

namespace {

constexpr long kPollNanoseconds = 100'000'000;

sigset_t StopSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGHUP);
  return signals;
}

}  // namespace

InterruptWatch::InterruptWatch() {
  const sigset_t signals = StopSignals();
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  watcher_ = std::jthread([this](const std::stop_token& finished) {
    const sigset_t waited = StopSignals();
    const timespec poll{0, kPollNanoseconds};
    while (!finished.stop_requested()) {
      const int signal = sigtimedwait(&waited, nullptr, &poll);
      if (signal <= 0) continue;
      if (stop_.stop_requested()) {
        // Asked twice: leave now, by the signal's own default action.
        std::signal(signal, SIG_DFL);
        const sigset_t one = [signal] {
          sigset_t set;
          sigemptyset(&set);
          sigaddset(&set, signal);
          return set;
        }();
        pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
        raise(signal);
      }
      stop_.request_stop();
    }
  });
}

InterruptWatch::~InterruptWatch() {
  watcher_.request_stop();
  watcher_.join();
  const sigset_t signals = StopSignals();
  pthread_sigmask(SIG_UNBLOCK, &signals, nullptr);
}
