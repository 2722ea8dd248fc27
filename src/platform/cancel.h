// A request, usually from a signal handler, that the running import stop at
// its next safe point: between two blocks of the dump, between two commits.
// What it has made so far is then taken away or left consistent, and the
// import fails with kInterruptedMessage.
#pragma once

inline constexpr char kInterruptedMessage[] = "Interrupted";

// Records the request; safe to call from a signal handler.
void ov_request_cancel(int signal_number);
// The signal that asked, or 0 when nobody did.
int ov_cancel_signal();
// Forgets a request, before an import starts.
void ov_clear_cancel();
