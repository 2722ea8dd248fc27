#include "tessel/interruption.h"

#include "platform/cancel.h"

namespace {

void on_signal(int signal_number) { ov_request_cancel(signal_number); }

}  // namespace

interruption_handlers::interruption_handlers() {
  ov_clear_cancel();
  struct sigaction action {};
  action.sa_handler = on_signal;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a read of the dump returns and the reader sees the
  // request at once.
  action.sa_flags = 0;
  for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &action, &previous_[i]);
}

interruption_handlers::~interruption_handlers() {
  for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &previous_[i], nullptr);
}

int interrupted_exit_status(int signal_number) { return 128 + signal_number; }
