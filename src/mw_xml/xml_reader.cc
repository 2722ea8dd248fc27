#include "mw_xml/xml_reader.h"

#include <expat.h>

#include <new>
#include <string>

#include "mw_source/dump_reading.h"
#include "mw_xml/expat_parser.h"
#include "mw_xml/export_reader.h"
#include "mw_xml/xml_feed.h"

namespace {

// The errors of a document that stops before its end, not of a wrong one.
bool ends_early(XML_Error error) {
  return error == XML_ERROR_NO_ELEMENTS || error == XML_ERROR_UNCLOSED_TOKEN ||
         error == XML_ERROR_PARTIAL_CHAR || error == XML_ERROR_UNCLOSED_CDATA_SECTION;
}

void note_malformed(XML_Parser parser, const xml_feed &feed, dump_reading *reading) {
  reading->failure = failure_of_message(
      reading->path + " is not well-formed XML: " + XML_ErrorString(XML_GetErrorCode(parser)) +
      " at line " + std::to_string(feed.line()) + ", column " + std::to_string(feed.column()));
}

}  // namespace

uint64_t mw_xml_read(byte_stream_t *s, mw_store_t *store, int import_mode, dump_reading *reading,
                     xml_texts texts) {
  expat_parser parser(XML_ParserCreate(nullptr));
  if (!parser) throw std::bad_alloc();
  XML_Parser p = parser.get();
  // No handler for external entities is set, so none is ever fetched; the
  // DTD's parameter entities are not read either. Expat's limits on entity
  // expansion stay as they are.
  XML_SetParamEntityParsing(p, XML_PARAM_ENTITY_PARSING_NEVER);
  export_reader reader(store, reading, import_mode, p);
  xml_feed feed(p, &reader, texts == xml_texts::scanned);

  if (!feed.feed(s)) {
    if (!reading->failure.failed()) note_malformed(p, feed, reading);
    return feed.texts_scanned();
  }
  if (s->failed || s->interrupted) return feed.texts_scanned();
  // Expat may hold the last tokens of a block back until it knows more, so
  // only the final call tells where the document really ends.
  const bool parsed = feed.finish();
  if (reading->failure.failed()) return feed.texts_scanned();
  if (reader.inside_root() && (parsed || ends_early(XML_GetErrorCode(p)))) {
    // Cut short: the rest of the history is missing.
    reading->end = dump_reading::ending::in_element;
    reading->end_table = reader.innermost();
    reading->end_offset = stream_offset(s);
    return feed.texts_scanned();
  }
  if (!parsed) note_malformed(p, feed, reading);
  return feed.texts_scanned();
}
