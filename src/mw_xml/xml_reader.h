// The XML reader: one pass over a MediaWiki XML export (dumpBackup.php,
// Special:Export; formats 0.3 to 0.11) that fills the store's metadata and
// counters and, in import mode, its pages, revisions and text spool, the
// same records the SQL reader makes of the same wiki's database dump.
#pragma once

#include <cstdint>

#include "mw_source/byte_stream.h"

struct dump_reading;
struct mw_store_t;

// How the characters of the main slot's texts are read: by a scan of our
// own (expat reads the rest, and the part of a text the scan leaves to it),
// or all by expat, which gives the same records more slowly.
enum class xml_texts { scanned, through_expat };

// Reads the export from s, block by block, into store. import_mode 1
// builds records and spools texts; 0 only counts. Never holds the document:
// memory goes to the records only. No DTD or external entity is loaded.
// Returns how many texts the scan read, in whole or in part.
//
// Afterwards: reading->failure is set when the XML is not well-formed (the
// message names reading->path) or a text cannot be spooled; reading->end
// is ending::in_element (with the element's name in end_table) when the
// input ended inside the root element; the stream's failed and interrupted
// flags tell of a read that stopped early, which the caller reports.
uint64_t mw_xml_read(byte_stream_t *s, mw_store_t *store, int import_mode, dump_reading *reading,
                     xml_texts texts = xml_texts::scanned);
