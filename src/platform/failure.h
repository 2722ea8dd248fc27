// A failure on its way up to the one place that words it: what failed, on
// which file, and the system's own reason, so that the library can keep its
// fixed messages and the tool can say why in a user's words.
#pragma once

#include <cstddef>
#include <string>

struct mw_failure {
  enum class kind {
    none,
    open_input,        // a file to read could not be opened
    read_input,        // reading it failed part-way (or its compressed data)
    create_directory,  // a directory to write in could not be made or opened
    write_file,        // a file could not be written
    message,           // worded already (git's message, a refusal)
  };
  kind what = kind::none;
  std::string input;          // the library's name of the file read: "SQL file", "schema file"
  std::string subject;        // the path
  std::string reason;         // the system's words ("No such file or directory")
  bool is_directory = false;  // the input was a directory

  bool failed() const { return what != kind::none; }
  // The library's texts: "Failed to open SQL file: PATH" and the like.
  std::string library_message() const;
  // The same for a person: "Cannot open PATH: No such file or directory",
  // "PATH is a directory", "Cannot create DIR: Read-only file system".
  std::string user_message() const;
};

mw_failure failure_of_message(std::string text);
// A worded message from a printf format, cut at kMessageLimit bytes, where
// the library's last-error text and the import's messages have always been
// cut: a long one (a deep path, a long line of git's) reads to the library
// and to the tool as it always has.
inline constexpr size_t kMessageLimit = 2047;
mw_failure failure_printf(const char *format, ...) __attribute__((format(printf, 1, 2)));
mw_failure failure_of_errno(mw_failure::kind what, std::string subject, int error_number);
