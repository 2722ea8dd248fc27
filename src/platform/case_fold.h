// Letter case as case-insensitive file systems see it, so that two names
// one of them would take for the same are told apart before they are
// written. Locale-independent, like ascii.h.
#pragma once

#include <string>
#include <string_view>

// bytes with every well-formed UTF-8 code point replaced by its simple case
// folding (Unicode's CaseFolding.txt, statuses C and S: one code point for
// one, "Straße" and "STRASSE" stay apart), and every other byte as it
// is. Two names fold alike when NTFS or APFS would take them for one
// (except where those fold a letter to several). Allocation failure throws
// std::bad_alloc.
std::string case_folded(std::string_view bytes);
