// A check of repository paths against Windows' documented naming rules
// ("Naming Files, Paths, and Namespaces") and case-insensitive file systems,
// written from those rules alone, apart from the code under test: git on
// Linux writes any path, so only such a check tells whether a tree checks
// out on Windows and macOS.
#pragma once

#include <string>
#include <vector>

namespace testing_support {

// Every problem of paths ('/' between names), one "path: reason" each:
// a reserved character (< > : " \ | ? * or a byte below 32), a reserved
// device name (CON, PRN, AUX, NUL, COM0-9, LPT0-9, COM and LPT with a
// superscript digit, alone or before an extension, any case), a name that
// ends in a space or a period, a name over 255 bytes or 255 UTF-16 units,
// a path over 1024 bytes (macOS's PATH_MAX), bytes that are not UTF-8, and
// two paths (or directories on the way, or a file and a directory) that
// differ only in letter case, compared by towupper in the C.UTF-8 locale.
std::vector<std::string> checkout_problems(const std::vector<std::string> &paths);

}  // namespace testing_support
