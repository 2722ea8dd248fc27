// Which reader a dump needs, told by its first bytes (decompressed), never
// by its name.
#pragma once

#include <cstddef>
#include <cstdint>

enum class dump_format { sql, xml_export };

// An XML export when, after an optional UTF-8 byte-order mark, white space
// and an `<?xml ...?>` declaration (with white space after it), the bytes
// begin `<mediawiki` and a name ends there; anything else is for the SQL
// reader, which has its own way of saying a file is no dump.
dump_format detect_dump_format(const uint8_t *head, size_t n);

// How many bytes of a dump's head detect_dump_format looks at, at most.
inline constexpr size_t kFormatHeadBytes = 4096;
