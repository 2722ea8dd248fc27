/*
 * Holds the requesting signal in one volatile sig_atomic_t; zero means no request.
 */
#include "platform/cancel.h"

#include <csignal>

namespace {

volatile sig_atomic_t s_cancel_signal = 0;

}  // namespace

void ov_request_cancel(int signal_number) { s_cancel_signal = signal_number; }

int ov_cancel_signal() { return s_cancel_signal; }

void ov_clear_cancel() { s_cancel_signal = 0; }
