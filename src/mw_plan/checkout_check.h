// Whether page paths check out on Windows and macOS as they do on Linux:
// git on Linux writes any path, and a clone elsewhere then fails or loses
// files. The rules are Windows' documented naming rules and what a
// case-insensitive file system holds.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

// The bytes Windows forbids in a name: below 0x20, and " * : < > ? \ |.
bool windows_forbidden_byte(unsigned char c);

// Whether Windows takes name for a device: CON, PRN, AUX, NUL, COM0-COM9,
// LPT0-LPT9, COM and LPT with a superscript ¹ ² ³, CONIN$, CONOUT$, in any
// case, alone or before a '.'.
bool windows_device_name(std::string_view name);

inline constexpr size_t kMaxNameBytes = 255;

struct checkout_problems {
  uint64_t paths = 0;  // paths that would not check out
  // The first few of them in byte order, each with what is wrong:
  // "CON.wiki (a device name on Windows)".
  std::vector<std::string> named;
};

// Checks every path ('/' between names) and every directory on the way:
// a byte Windows forbids, a device name, a trailing dot or blank, a name
// over kMaxNameBytes bytes, a name that is no UTF-8 (macOS), a path that
// differs from another only in letter case (case_fold.h; the one later in
// byte order counts). Names at most name_count paths. Allocation failure
// throws std::bad_alloc.
checkout_problems find_checkout_problems(const std::unordered_set<std::string> &paths,
                                         size_t name_count);
