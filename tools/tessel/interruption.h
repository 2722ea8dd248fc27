// Ctrl-C, SIGTERM and SIGHUP during an import: the import is asked to stop
// at its next safe point rather than die half-way, so that it can take its
// temporary files away and say what the repository holds.
#pragma once

#include <csignal>

class interruption_handlers {
 public:
  // Forgets any earlier request and installs the handlers; the previous
  // ones come back when the object goes.
  interruption_handlers();
  ~interruption_handlers();
  interruption_handlers(const interruption_handlers &) = delete;
  interruption_handlers &operator=(const interruption_handlers &) = delete;

 private:
  static constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
  struct sigaction previous_[3];
};

// The exit status of a process that stops on signal_number: 128 + it
// (130 for SIGINT), as shells report it.
int interrupted_exit_status(int signal_number);
