// The wiki as a MediaWiki database dump in the format `mysqldump` writes
// (MySQL 8.0, extended INSERTs): every table of the schema declared, in
// name order, with the rows the history gives it.
#pragma once

#include <string>
#include <string_view>

#include "dump_output.h"
#include "int_types.h"
#include "later_dump.h"
#include "sql_inserts.h"
#include "sql_rows.h"
#include "wiki_history.h"

namespace gen_dump {

class SqlDumpWriter {
 public:
  SqlDumpWriter(const WikiHistory &wiki, const LaterDump &later, SqlRows &rows)
      : wiki_(wiki), later_(later), rows_(rows), legacy_(wiki.config().legacy) {}

  // The whole dump; with no revisions yet, the part that does not grow
  // with them.
  void write(DumpOutput &out);
  // How many tables the last write declared (0 before any).
  u32 tables_declared() const { return tables_declared_; }

 private:
  void table(DumpOutput &out, std::string_view name, std::string_view ddl, u64 auto_inc,
             void (SqlDumpWriter::*rows)(Inserts &));
  void rows_none(Inserts &) {}
  void rows_actor(Inserts &w);
  void rows_category(Inserts &w);
  void rows_categorylinks(Inserts &w);
  void rows_comment(Inserts &w);
  void rows_content(Inserts &w);
  void rows_content_models(Inserts &w);
  void rows_interwiki(Inserts &w);
  void rows_logging(Inserts &w);
  void rows_objectcache(Inserts &w);
  void rows_page(Inserts &w);
  void rows_redirect(Inserts &w);
  void rows_revision(Inserts &w);
  void rows_searchindex(Inserts &w);
  void rows_site_stats(Inserts &w);
  void rows_slot_roles(Inserts &w);
  void rows_slots(Inserts &w);
  void rows_text(Inserts &w);
  void rows_updatelog(Inserts &w);
  void rows_user(Inserts &w);
  void rows_user_groups(Inserts &w);

  const WikiHistory &wiki_;
  const LaterDump &later_;
  SqlRows &rows_;
  bool legacy_;
  u32 tables_declared_ = 0;
  std::string row_, text_;
};

}  // namespace gen_dump
