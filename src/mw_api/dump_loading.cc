/*
 * Fills a store from one dump through load_dump: the schema file when given, then the dump read
 * from an open descriptor or by path, then a refusal when no page or revision rows turned up, then
 * the text spool flushed and the links resolved.
 */
#include "mw_api/dump_loading.h"

#include "mw_store/store.h"
#include "platform/platform.h"
#include "platform/unique_fd.h"

int load_dump(const dump_input &input, mw_store_t *store, bool *no_rows, char *err,
              size_t err_size) {
  // Owning fd from the start closes it on each early return; release() passes it to the descriptor
  // parse instead.
  unique_fd fd(input.fd);
  if (no_rows != nullptr) *no_rows = false;
  if (input.path == nullptr || store == nullptr) {
    write_message(err, err_size, "Invalid arguments");
    return -1;
  }
  if (input.schema_path != nullptr &&
      mw_lexer_read_schema(input.schema_path, store, err, err_size) != 0)
    return -1;
  const int rc = fd.valid() ? mw_lexer_parse_descriptor(fd.release(), input.path, store, 1, err,
                                                        err_size, input.hooks)
                            : mw_lexer_parse(input.path, store, 1, err, err_size, input.hooks);
  if (rc != 0) return -1;
  // Random bytes, an empty file or another database's dump: nothing of it
  // should become a repository.
  if (store->rows_page == 0 && store->rows_revision == 0) {
    if (no_rows != nullptr) *no_rows = true;
    write_message(err, err_size, "%s holds no MediaWiki page or revision rows", input.path);
    return -1;
  }
  if (mw_store_flush_texts(store) != 0) {
    write_message(err, err_size, "Failed to write text spool: %s", store->text_path.c_str());
    return -1;
  }
  mw_store_resolve_links(store);
  return 0;
}
