/*
 * A background thread takes the blocked stop signals with a timed wait; the first sets a stop
 * request that other code polls, a second ends the process.
 */
#include "cli/interrupt.h"

#include <pthread.h>
#include <signal.h>

#include <ctime>

#include "pngfile/whole_file.h"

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
      // Timeouts return -1, so the loop looks at its own token at least every 100 ms.
      if (signal <= 0) continue;
      // Asked twice: leave now, by the signal's own default action, without our temporary files.
      if (stop_.stop_requested()) WholeFile::RemoveTemporariesAndDie(signal);
      stop_.request_stop();
    }
  });
}

InterruptWatch::~InterruptWatch() {
  // Ends the watcher alone and leaves stop_ as it was; the join can take one poll interval.
  watcher_.request_stop();
  watcher_.join();
  const sigset_t signals = StopSignals();
  pthread_sigmask(SIG_UNBLOCK, &signals, nullptr);
}
