// The bytes each addition to the history adds to the SQL dump: the rows it
// brings, measured by building them. --size plans revisions until these,
// beyond the dump's fixed part, reach the size asked for.
#pragma once

#include <string>

#include "int_types.h"
#include "sql_rows.h"
#include "wiki_history.h"

namespace gen_dump {

class SqlSizeMeter : public SizeMeter {
 public:
  SqlSizeMeter(SqlRows &rows, bool legacy) : rows_(rows), legacy_(legacy) {}

  u64 user_added(u32 uid) override;
  u64 actor_added(u32 aid) override;
  u64 comment_added(u32 cid) override;
  u64 revision_added(u32 r, const std::string &text) override;
  u64 page_added(const PageAttr &pa) override;
  u64 category_used(u32 cat_id, u32 c) override;

 private:
  SqlRows &rows_;
  bool legacy_;  // the 1.27 schema has no actor, comment, content or slots table
  std::string row_;
};

}  // namespace gen_dump
