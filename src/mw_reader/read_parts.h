// A dump published in parts: Wikimedia splits a large wiki's history by
// page id into several files (…history1.xml-p1p812.7z, …history2.xml-…).
// The parts are read one after another into one store, as one dump.
#pragma once

#include <string>
#include <vector>

#include "mw_lexer/lexer.h"
#include "mw_source/dump_reading.h"
#include "platform/failure.h"

struct mw_store_t;
struct sql_schema;

// The order the parts are read in: by path, runs of digits compared as
// numbers (history2 before history10). Any order given reads alike, and
// Wikimedia's names come in the order of their page ids, so the parts read
// as their concatenation would.
std::vector<std::string> parts_in_reading_order(std::vector<std::string> paths);

// How messages and summaries name the parts: the first in reading order
// and how many more ("…history1.xml-p1p812.7z and 2 more parts"); a single
// path as it is.
std::string parts_name(const std::vector<std::string> &paths);

// Reads every part into store as mw_read_dump reads one (import_mode,
// hooks and schema alike), in reading order. hooks hear of the bytes of all
// parts as one count; store->file_size is the size of all. Every part must
// be of the same wiki as the first (an export's siteinfo dbname and base, a
// mysqldump's database) and no file may be given twice; with import_mode 1
// a page or a revision held by two parts is refused, each naming both
// files. reading, when not null, receives how the first part that did not
// end as it should ended, else the last part's ending. 0, or -1 with the
// failure described.
int mw_read_dump_parts(const std::vector<std::string> &paths, mw_store_t *store, int import_mode,
                       mw_failure *failure, const mw_lexer_hooks *hooks = nullptr,
                       dump_reading *reading = nullptr, sql_schema *schema = nullptr);
