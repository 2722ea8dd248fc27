/*
 * Prints the tool's failure and warning lines on standard error, each with the "tessel: " prefix.
 */
#include <cstdio>
#include <string>

#include "tessel/commands.h"

void print_failure(const std::string &message) { fprintf(stderr, "tessel: %s\n", message.c_str()); }

void print_warning(const std::string &message) {
  fprintf(stderr, "tessel: warning: %s\n", message.c_str());
}
