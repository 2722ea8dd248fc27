/*
 * Opens a dump from a path or a descriptor, sniffs its first bytes to pick the XML or SQL reader,
 * and folds stream and reader failures into one result. Both entry points build a byte stream and
 * hand it to read_stream, which resets the reading record but keeps the database the caller chose.
 */
#include "mw_reader/read_dump.h"

#include "mw_reader/dump_format.h"
#include "mw_source/byte_stream.h"
#include "mw_store/store.h"
#include "mw_xml/xml_reader.h"
#include "platform/unique_fd.h"

namespace {

int read_stream(std::unique_ptr<byte_stream_t> stream, const char *path, mw_store_t *store,
                int import_mode, mw_failure *failure, const mw_lexer_hooks *hooks,
                dump_reading *reading, sql_schema *schema) {
  dump_reading own;
  if (reading == nullptr) reading = &own;
  // The reset below would wipe chosen_database, which the caller set before reading, so it is
  // carried across.
  std::string chosen = std::move(reading->chosen_database);
  *reading = dump_reading();
  reading->chosen_database = std::move(chosen);
  reading->path = path;
  if (hooks != nullptr) {
    stream->on_block = hooks->on_block;
    stream->on_block_context = hooks->context;
  }
  // Detection looks at stream->buf directly, so the head must be buffered first; head is the count
  // of bytes actually there.
  const size_t head = stream_fill_head(stream.get(), kFormatHeadBytes);
  const bool xml = detect_dump_format(stream->buf, head) == dump_format::xml_export;
  if (xml) {
    mw_xml_read(stream.get(), store, import_mode, reading);
  } else {
    mw_lexer_scan(stream.get(), store, import_mode, schema, reading);
  }
  reading->xml_export = xml;
  // A stream error takes precedence: the reader's own failure is copied only when stream_failure
  // reports none.
  if (!stream_failure(*stream, xml ? "XML file" : "SQL file", path, failure) &&
      reading->failure.failed())
    *failure = reading->failure;
  return failure->failed() ? -1 : 0;
}

}  // namespace

int mw_read_dump(const char *path, mw_store_t *store, int import_mode, mw_failure *failure,
                 const mw_lexer_hooks *hooks, dump_reading *reading, sql_schema *schema) {
  if (path == nullptr || store == nullptr) {
    *failure = failure_of_message("Invalid arguments");
    return -1;
  }
  // Until the first bytes are read nothing tells an export from an SQL
  // file, so an open failure names the SQL file as it always has.
  auto stream = open_byte_stream(path, "SQL file", &store->file_size, failure);
  if (!stream) return -1;
  return read_stream(std::move(stream), path, store, import_mode, failure, hooks, reading, schema);
}

int mw_read_dump_descriptor(int fd, const char *name, mw_store_t *store, int import_mode,
                            mw_failure *failure, const mw_lexer_hooks *hooks, dump_reading *reading,
                            sql_schema *schema) {
  // Taking ownership first means fd is closed on the invalid-argument return as well.
  unique_fd owned(fd);
  if (!owned.valid() || name == nullptr || store == nullptr) {
    *failure = failure_of_message("Invalid arguments");
    return -1;
  }
  int error_number = 0;
  auto source = open_dump_descriptor(owned.release(), &store->file_size, &error_number);
  if (!source) {
    *failure = failure_of_errno(mw_failure::kind::read_input, name, error_number);
    // The format is not known before any bytes are read, so the input is labelled as an SQL file
    // here as well.
    failure->input = "SQL file";
    return -1;
  }
  return read_stream(stream_open(std::move(source)), name, store, import_mode, failure, hooks,
                     reading, schema);
}
