#pragma once

#include <stop_token>
#include <thread>

// Turns Ctrl+C (SIGINT), SIGTERM and SIGHUP (a closed terminal or SSH session) into a stop request, so
// work ends where it can drop its temporary files or write what it has. Construct it before starting any
// thread, so every thread inherits the blocked signals and only the watcher receives them; a second
// signal ends the program at once, as it would without the watcher, but removes its temporary files first.
class InterruptWatch {
 public:
  InterruptWatch();
  ~InterruptWatch();
  InterruptWatch(const InterruptWatch&) = delete;
  InterruptWatch& operator=(const InterruptWatch&) = delete;

  std::stop_token Token() const { return stop_.get_token(); }
  bool Interrupted() const { return stop_.stop_requested(); }

 private:
  std::stop_source stop_;
  std::jthread watcher_;
};
