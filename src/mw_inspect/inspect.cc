// The inspection report: the dump's metadata and row counts as
// pretty-printed JSON.
#include "mw_inspect/inspect.h"

#include <yyjson.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "mw_lexer/lexer.h"
#include "mw_lexer/sql_schema.h"
#include "mw_reader/read_dump.h"
#include "mw_reader/read_parts.h"
#include "mw_store/store.h"
#include "platform/platform.h"
#include "platform/unique_fd.h"
#include "platform/utf8.h"

namespace {

// Every successful call writes its report into this one buffer and returns it, so each call
// overwrites the text of the one before.
char s_inspect_result[65536];

// Frees the yyjson document through unique_ptr on every path out of mw_inspect_dump.
struct DocFree {
  void operator()(yyjson_mut_doc *d) const { yyjson_mut_doc_free(d); }
};

// An empty field gives the fallback; any other text is returned as it is.
const char *or_default(const char *field, const char *fallback) {
  return field[0] != '\0' ? field : fallback;
}

// JSON strings must be UTF-8; a Latin-1 header line or file name must not
// cost the whole report, so what is not UTF-8 is shown as U+FFFD.
void add_text(yyjson_mut_doc *d, yyjson_mut_val *obj, const char *key, const char *text) {
  const std::string shown = valid_utf8(text);
  yyjson_mut_obj_add_strncpy(d, obj, key, shown.data(), shown.size());
}

}  // namespace

// Packs the separate arguments into an inspect_request; warnings are moved out, and failure is set
// only when the reading failed.
const char *mw_inspect_dump(const char *sql_path, char *err, size_t err_size,
                            const char *schema_path, std::vector<std::string> *warnings,
                            mw_failure *failure, const std::vector<std::string> *parts) {
  inspect_request request;
  request.schema_path = schema_path;
  request.parts = parts;
  inspect_findings findings;
  const char *report = mw_inspect_dump(sql_path, err, err_size, request, &findings);
  if (warnings != nullptr) *warnings = std::move(findings.warnings);
  if (failure != nullptr && findings.failure.failed()) *failure = findings.failure;
  return report;
}

// The descriptor is owned first, so it is closed on every return, the null sql_path one included.
const char *mw_inspect_dump(const char *sql_path, char *err, size_t err_size,
                            const inspect_request &request, inspect_findings *findings) {
  unique_fd fd(request.fd);
  if (sql_path == nullptr) {
    write_message(err, err_size, "NULL sql_path passed");
    // Failures return the literal "{}", not the buffer, with the message in err.
    return "{}";
  }
  unique_store store(mw_store_create(nullptr));
  if (!store) {
    write_message(err, err_size, "Failed to allocate store");
    return "{}";
  }
  mw_failure failed;
  sql_schema schema;
  dump_reading reading;
  if (request.database != nullptr) reading.chosen_database = request.database;
  const std::vector<std::string> *parts = request.parts;
  int rc = 0;
  // A schema that cannot be read stops here before any dump is read. Otherwise a descriptor is
  // read first, then parts when there are more than one, else sql_path.
  if (request.schema_path != nullptr &&
      mw_lexer_read_schema(request.schema_path, &schema, &failed) != 0)
    rc = -1;
  else if (fd.valid())
    rc = mw_read_dump_descriptor(fd.release(), sql_path, store.get(), 0, &failed, nullptr, &reading,
                                 &schema);
  else if (parts != nullptr && parts->size() > 1)
    rc = mw_read_dump_parts(*parts, store.get(), 0, &failed, nullptr, &reading, &schema);
  else
    rc = mw_read_dump(sql_path, store.get(), 0, &failed, nullptr, &reading, &schema);
  if (rc != 0) {
    write_message(err, err_size, "%s", failed.library_message().c_str());
    findings->failure = failed;
    return "{}";
  }
  findings->warnings = mw_dump_ending_warnings(reading, *store);
  findings->databases = reading.databases;
  findings->uploads = mw_store_upload_tally(*store);
  // A problem with the chosen database takes the place of the no-wiki-rows message, which is
  // looked for only when there is none; either way the report is still built.
  findings->refusal = mw_chosen_database_problem(reading, *store);
  if (findings->refusal.empty()) findings->refusal = mw_no_wiki_rows_message(*store, sql_path);

  std::unique_ptr<yyjson_mut_doc, DocFree> doc(yyjson_mut_doc_new(nullptr));
  yyjson_mut_doc *d = doc.get();
  yyjson_mut_val *root = yyjson_mut_obj(d);
  yyjson_mut_doc_set_root(d, root);
  const mw_store_t &s = *store;
  add_text(d, root, "sql_path", sql_path);
  yyjson_mut_obj_add_uint(d, root, "file_size", s.file_size);
  // mysqldump is named only where its header says so: random bytes or
  // another program's SQL are nobody's dump.
  add_text(d, root, "generator",
           or_default(s.generator, reading.mysqldump_header ? "mysqldump" : "unknown"));
  add_text(d, root, "mediawiki_version", or_default(s.mediawiki_version, "unknown"));
  add_text(d, root, "dump_timestamp", or_default(s.dump_timestamp, ""));
  yyjson_mut_obj_add_uint(d, root, "total_pages", s.rows_page);
  yyjson_mut_obj_add_uint(d, root, "total_revisions", s.rows_revision);
  yyjson_mut_obj_add_uint(d, root, "total_texts", s.rows_text);
  yyjson_mut_obj_add_uint(d, root, "total_slots", s.rows_slots);
  yyjson_mut_obj_add_uint(d, root, "total_categories", s.rows_categorylinks);
  yyjson_mut_val *tables = yyjson_mut_obj(d);
  yyjson_mut_obj_add_val(d, root, "tables", tables);
  // The five counts are written again under "tables", each as an object {"rows": n}.
  const struct {
    const char *name;
    uint64_t rows;
  } counts[] = {{"page", s.rows_page},
                {"revision", s.rows_revision},
                {"text", s.rows_text},
                {"slots", s.rows_slots},
                {"categorylinks", s.rows_categorylinks}};
  for (const auto &c : counts) {
    yyjson_mut_val *table = yyjson_mut_obj(d);
    yyjson_mut_obj_add_uint(d, table, "rows", c.rows);
    yyjson_mut_obj_add_val(d, tables, c.name, table);
  }

  // yyjson returns malloc'd text, freed with free once copy_cut has put it in the buffer; when
  // writing fails the buffer holds "{}".
  char *text = yyjson_mut_write(d, YYJSON_WRITE_PRETTY, nullptr);
  if (text != nullptr) {
    copy_cut(s_inspect_result, sizeof s_inspect_result, text);
    free(text);
  } else {
    snprintf(s_inspect_result, sizeof s_inspect_result, "{}");
  }
  return s_inspect_result;
}
