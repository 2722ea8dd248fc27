#include "mw_reader/dump_loading.h"

#include <cerrno>
#include <string>

#include "mw_lexer/sql_schema.h"
#include "mw_reader/read_dump.h"
#include "mw_reader/read_parts.h"
#include "mw_store/store.h"
#include "platform/platform.h"
#include "platform/unique_fd.h"

load_outcome load_dump(const dump_input &input, mw_store_t *store, mw_failure *failure,
                       dump_reading *reading) {
  unique_fd fd(input.fd);
  if (input.path == nullptr || store == nullptr) {
    *failure = failure_of_message("Invalid arguments");
    return load_outcome::failed;
  }
  sql_schema schema;
  if (input.schema_path != nullptr &&
      mw_lexer_read_schema(input.schema_path, &schema, failure) != 0)
    return load_outcome::schema_unreadable;
  dump_reading own;
  if (reading == nullptr) reading = &own;
  const std::string database = input.database != nullptr ? input.database : "";
  reading->chosen_database = database;
  int rc = 0;
  if (fd.valid())
    rc = mw_read_dump_descriptor(fd.release(), input.path, store, 1, failure, input.hooks, reading,
                                 &schema);
  else if (input.parts != nullptr && input.parts->size() > 1)
    rc = mw_read_dump_parts(*input.parts, store, 1, failure, input.hooks, reading, &schema);
  else
    rc = mw_read_dump(input.path, store, 1, failure, input.hooks, reading, &schema);
  // A file that could not be read, or one refused for what it holds (XML
  // that is not well-formed) or an interrupted read.
  if (rc != 0)
    return failure->what != mw_failure::kind::message ? load_outcome::unreadable
                                                      : load_outcome::refused;
  // Two wikis merged by their ids would be neither.
  std::string databases = database.empty() ? mw_several_databases_message(*reading)
                                           : mw_chosen_database_problem(*reading, *store);
  if (!databases.empty()) {
    *failure = failure_of_message(std::move(databases));
    return load_outcome::refused;
  }
  // The history is of the database read, whatever the header names first.
  if (!database.empty()) copy_cut(store->wiki_name, sizeof store->wiki_name, database.c_str());
  // Random bytes, an empty file or another database's dump: nothing of it
  // should become a repository.
  std::string no_rows = mw_no_wiki_rows_message(*store, input.path);
  if (!no_rows.empty()) {
    *failure = failure_of_message(std::move(no_rows));
    return load_outcome::refused;
  }
  // A cut dump lacks rows nobody can name; its history would be wrong.
  std::string cut = mw_dump_cut_message(*reading);
  if (!cut.empty()) {
    *failure = failure_of_message(std::move(cut));
    return load_outcome::refused;
  }
  if (mw_store_flush_texts(store) != 0) {
    *failure = failure_of_errno(mw_failure::kind::write_file, store->text_path, errno);
    return load_outcome::failed;
  }
  std::string conflict = mw_store_drop_repeated_rows(
      store, &reading->repeated_pages, &reading->repeated_revisions, &reading->repeated_uploads);
  if (!conflict.empty()) {
    *failure = failure_of_message(std::string(input.path) + ": " + conflict);
    return load_outcome::refused;
  }
  return load_outcome::loaded;
}
