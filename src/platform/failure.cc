/*
 * Words an mw_failure from its kind, subject and reason, in a library form and a user form. It
 * also builds failures from a finished text, a printf format or an errno.
 */
#include "platform/failure.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <utility>

std::string mw_failure::library_message() const {
  switch (what) {
    case kind::none: return "";
    // Only the two input kinds have library wordings of their own, naming the input label before
    // the path. The other kinds reuse the user's wording.
    case kind::open_input: return "Failed to open " + input + ": " + subject;
    case kind::read_input: return "Failed to read " + input + ": " + subject + " (" + reason + ")";
    case kind::create_directory:
    case kind::write_file:
    case kind::message: return user_message();
  }
  // Reached only for a value outside the enumerators.
  return "";
}

std::string mw_failure::user_message() const {
  switch (what) {
    case kind::none: return "";
    case kind::open_input:
      return is_directory ? subject + " is a directory" : "Cannot open " + subject + ": " + reason;
    case kind::read_input: return "Cannot read " + subject + ": " + reason;
    case kind::create_directory: return "Cannot create " + subject + ": " + reason;
    case kind::write_file: return "Cannot write " + subject + ": " + reason;
    case kind::message: return reason;
  }
  return "";
}

mw_failure failure_of_message(std::string text) {
  mw_failure f;
  f.what = mw_failure::kind::message;
  f.reason = std::move(text);
  return f;
}

mw_failure failure_printf(const char *format, ...) {
  char text[kMessageLimit + 1];
  va_list ap;
  va_start(ap, format);
  // The buffer is kMessageLimit + 1 bytes, so vsnprintf cuts a longer text at kMessageLimit bytes
  // and still ends it with a NUL.
  vsnprintf(text, sizeof text, format, ap);
  va_end(ap);
  return failure_of_message(text);
}

mw_failure failure_of_errno(mw_failure::kind what, std::string subject, int error_number) {
  mw_failure f;
  f.what = what;
  f.subject = std::move(subject);
  f.reason = strerror(error_number);
  // The flag lets user_message say an open_input path is a directory instead of giving the
  // system's reason.
  f.is_directory = error_number == EISDIR;
  return f;
}
