#include "mw_xml/xml_reader.h"

#include <expat.h>

#include <new>
#include <string>

#include "mw_store/store.h"
#include "mw_xml/expat_parser.h"
#include "mw_xml/export_reader.h"

namespace {

void XMLCALL on_start(void *reader, const XML_Char *name, const XML_Char **attributes) {
  static_cast<export_reader *>(reader)->start(name, attributes);
}

void XMLCALL on_end(void *reader, const XML_Char *) {
  static_cast<export_reader *>(reader)->end();
}

void XMLCALL on_characters(void *reader, const XML_Char *data, int len) {
  static_cast<export_reader *>(reader)->characters(data, len);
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
  XML_SetUserData(p, &reader);
  XML_SetElementHandler(p, on_start, on_end);
  XML_SetCharacterDataHandler(p, on_characters);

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
  if (reader.inside_root()) {
    // Cut short: the rest of the history is missing.
    store->end = mw_store_t::ending::in_element;
    store->end_table = reader.innermost();
    store->end_offset = stream_offset(s);
    return;
  }
  if (XML_Parse(p, nullptr, 0, XML_TRUE) != XML_STATUS_OK) note_malformed(p, store);
}
