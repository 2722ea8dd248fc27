/*
 * Builds one JSON object with yyjson and writes it pretty-printed to cfg.stats. The object names
 * the schema and text mix, the seed, the dump size and the declared table count, and holds a
 * nested counts object. The program exits with status 1 if the write fails.
 */
#include "stats.h"

#include <yyjson.h>

#include <cstdio>
#include <cstdlib>

namespace gen_dump {

void write_stats(const WikiHistory &wiki, u32 tables_declared, u64 bytes) {
  const Config &cfg = wiki.config();
  const u64 r = wiki.revision_count();
  yyjson_mut_doc *doc = yyjson_mut_doc_new(nullptr);
  yyjson_mut_val *root = yyjson_mut_obj(doc);
  yyjson_mut_doc_set_root(doc, root);
  yyjson_mut_obj_add_str(doc, root, "schema", cfg.legacy ? "legacy" : "current");
  yyjson_mut_obj_add_str(doc, root, "mix", cfg.meta ? "meta" : "text");
  yyjson_mut_obj_add_uint(doc, root, "seed", cfg.seed);
  yyjson_mut_obj_add_uint(doc, root, "bytes", bytes);
  yyjson_mut_obj_add_uint(doc, root, "tables_declared", tables_declared);
  yyjson_mut_val *counts = yyjson_mut_obj_add_obj(doc, root, "counts");
  yyjson_mut_obj_add_uint(doc, counts, "page", wiki.page_count());
  yyjson_mut_obj_add_uint(doc, counts, "revision", r);
  // text gets one row per revision. slots and content exist only in the current schema, so legacy
  // reports 0 for them, as it does for comment and actor.
  yyjson_mut_obj_add_uint(doc, counts, "text", r);
  yyjson_mut_obj_add_uint(doc, counts, "slots", cfg.legacy ? 0 : r);
  yyjson_mut_obj_add_uint(doc, counts, "content", cfg.legacy ? 0 : r);
  yyjson_mut_obj_add_uint(doc, counts, "categorylinks", wiki.category_link_count());
  yyjson_mut_obj_add_uint(doc, counts, "category", wiki.used_categories());
  yyjson_mut_obj_add_uint(doc, counts, "redirect", wiki.redirect_count());
  yyjson_mut_obj_add_uint(doc, counts, "comment", cfg.legacy ? 0u : wiki.comment_count());
  yyjson_mut_obj_add_uint(doc, counts, "actor", cfg.legacy ? 0u : wiki.actor_count());
  yyjson_mut_obj_add_uint(doc, counts, "user", wiki.user_count());
  yyjson_write_err error{};
  const bool written =
      yyjson_mut_write_file(cfg.stats.c_str(), doc, YYJSON_WRITE_PRETTY, nullptr, &error);
  // The document is freed before the result is checked, and the message falls back to 'unknown
  // error' when yyjson gives none.
  yyjson_mut_doc_free(doc);
  if (!written) {
    std::fprintf(stderr, "gen_dump: cannot write %s: %s\n", cfg.stats.c_str(),
                 error.msg != nullptr ? error.msg : "unknown error");
    std::exit(1);
  }
}

}  // namespace gen_dump
