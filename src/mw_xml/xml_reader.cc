#include "mw_xml/xml_reader.h"

#include <expat.h>

#include <new>
#include <string>

#include "mw_store/store.h"
#include "mw_xml/expat_parser.h"
#include "mw_xml/export_reader.h"

namespace {

// The errors of a document that stops before its end, not of a wrong one.
bool ends_early(XML_Error error) {
  return error == XML_ERROR_NO_ELEMENTS || error == XML_ERROR_UNCLOSED_TOKEN ||
         error == XML_ERROR_PARTIAL_CHAR || error == XML_ERROR_UNCLOSED_CDATA_SECTION;
}

void note_malformed(XML_Parser parser, mw_store_t *store) {
  store->failure = failure_of_message(
      store->dump_path + " is not well-formed XML: " + XML_ErrorString(XML_GetErrorCode(parser)) +
      " at line " + std::to_string(XML_GetCurrentLineNumber(parser)) + ", column " +
      std::to_string(XML_GetCurrentColumnNumber(parser)));
}

}  // namespace

void mw_xml_read(byte_stream_t *s, mw_store_t *store, int import_mode) {
  expat_parser parser(XML_ParserCreate(nullptr));
  if (!parser) throw std::bad_alloc();
  XML_Parser p = parser.get();
  // No handler for external entities is set, so none is ever fetched; the
  // DTD's parameter entities are not read either. Expat's limits on entity
  // expansion stay as they are.
  XML_SetParamEntityParsing(p, XML_PARAM_ENTITY_PARSING_NEVER);
  export_reader reader(store, import_mode, p);

  for (;;) {
    if (s->pos >= s->len && !stream_refill(s)) break;
    const auto len = static_cast<int>(s->len - s->pos);
    const XML_Status status = XML_Parse(p, reinterpret_cast<const char *>(s->buf + s->pos), len,
                                        XML_FALSE);
    s->pos = s->len;
    if (status != XML_STATUS_OK) {
      if (!store->failure.failed()) note_malformed(p, store);
      return;
    }
  }
  if (s->failed || s->interrupted) return;
  // Expat may hold the last tokens of a block back until it knows more, so
  // only the final call tells where the document really ends.
  const bool parsed = XML_Parse(p, nullptr, 0, XML_TRUE) == XML_STATUS_OK;
  if (store->failure.failed()) return;
  if (reader.inside_root() && (parsed || ends_early(XML_GetErrorCode(p)))) {
    // Cut short: the rest of the history is missing.
    store->end = mw_store_t::ending::in_element;
    store->end_table = reader.innermost();
    store->end_offset = stream_offset(s);
    return;
  }
  if (!parsed) note_malformed(p, store);
}
