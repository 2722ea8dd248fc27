/*
 * Holds the process-wide count of decoding cores; a zero given is stored as one.
 */
#include "mw_source/parallel_decoding.h"

namespace {

unsigned g_decoding_threads = 1;

}  // namespace

void set_decoding_threads(unsigned threads) { g_decoding_threads = threads > 0 ? threads : 1; }

unsigned decoding_threads() { return g_decoding_threads; }
