// The XML reader over arbitrary bytes, from memory: counting and importing
// must see the same pages, revisions and upload versions, never more records
// than counted, and every revision's text and every upload's bytes must read
// back.
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "mw_source/byte_stream.h"
#include "mw_source/dump_reading.h"
#include "mw_source/dump_source.h"
#include "mw_store/store.h"
#include "mw_xml/xml_reader.h"

namespace {

unique_store read_export(std::string_view bytes, int import_mode, const std::string &work_dir,
                         dump_reading *reading) {
  unique_store store(mw_store_create(work_dir.c_str()));
  std::unique_ptr<byte_stream_t> stream = stream_open(memory_source(std::string(bytes)));
  mw_xml_read(stream.get(), store.get(), import_mode, reading);
  fuzz::check(!stream->failed && !stream->interrupted, "reading memory failed");
  return store;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char *>(data), size);
  dump_reading counting, importing;
  const unique_store counted = read_export(bytes, 0, "", &counting);
  const unique_store store = read_export(bytes, 1, fuzz::scratch_dir() + "/work", &importing);
  // An id MediaWiki never writes stops an import where it stands; counting
  // reads on, for inspect reports what the export holds.
  if (importing.failure.failed() && !counting.failure.failed() &&
      importing.failure.library_message().find("is no id MediaWiki writes") != std::string::npos)
    return 0;
  fuzz::check(counting.failure.failed() == importing.failure.failed(),
              "counting and importing disagree about the document");
  fuzz::check(counting.end == importing.end && counting.end_offset == importing.end_offset,
              "counting and importing end in different places");
  if (importing.failure.failed()) return 0;
  fuzz::check(
      store->rows_page == counted->rows_page && store->rows_revision == counted->rows_revision,
      "importing counts other rows than counting");
  // A revision may hold several <text> elements (a malformed export does),
  // each spooled; its first is the one read back.
  fuzz::check(
      store->pages.size() <= store->rows_page && store->revisions.size() <= store->rows_revision,
      "more records than rows",
      std::to_string(store->pages.size()) + "/" + std::to_string(store->revisions.size()) +
          " records, " + std::to_string(store->rows_page) + "/" +
          std::to_string(store->rows_revision) + " rows");
  fuzz::check(store->uploads.size() == counted->uploads.size(),
              "importing keeps other upload versions than counting");
  std::vector<upload_bytes> where;
  fuzz::check(mw_store_upload_bytes(store.get(), &where, nullptr) == 0,
              "the uploads' bytes cannot be flushed");
  for (size_t i = 0; i < where.size(); ++i) {
    // Only bytes that proved to be the version's are offered.
    if (!where[i].path.empty())
      fuzz::check(where[i].size == store->uploads[i].size() &&
                      where[i].offset + where[i].size <= store->spool_end,
                  "an upload's bytes are not as long as its size says");
  }
  fuzz::check(mw_store_flush_texts(store.get()) == 0, "the spool cannot be flushed");
  for (const mw_revision_t &rev : store->revisions) {
    uint64_t length = 0;
    text_buffer text = mw_store_read_revision_text(store.get(), rev, &length);
    fuzz::check(mw_store_has_revision_text(store.get(), rev) == (text != nullptr),
                "a text is found by one look-up and not by the other");
    if (text) {
      fuzz::check(text.get()[length] == '\0', "a text read back lacks its NUL");
    }
  }
  return 0;
}
