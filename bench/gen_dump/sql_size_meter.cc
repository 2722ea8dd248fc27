#include "sql_size_meter.h"

namespace gen_dump {
namespace {

int digits10(u64 v) {
  int d = 1;
  while (v >= 10) {
    v /= 10;
    ++d;
  }
  return d;
}

}  // namespace

// Each row costs its own bytes and the comma or the statement start that
// comes before it.

u64 SqlSizeMeter::user_added(u32 uid) {
  rows_.row_user(row_, uid);
  return row_.size() + 1;
}

u64 SqlSizeMeter::actor_added(u32 aid) {
  if (legacy_) return 0;
  rows_.row_actor(row_, aid);
  return row_.size() + 1;
}

u64 SqlSizeMeter::comment_added(u32 cid) {
  if (legacy_) return 0;
  rows_.row_comment(row_, cid);
  return row_.size() + 1;
}

u64 SqlSizeMeter::revision_added(u32 r, const std::string &text) {
  rows_.row_revision(row_, r);
  u64 cost = row_.size() + 1;
  // The text row, counted without building it: "(r,'" text "','utf-8')".
  cost += 1 + digits10(r) + 2 + rows_.quoting().escaped_size(text) + 10 + 1;
  if (!legacy_) {
    rows_.row_content(row_, r);
    cost += row_.size() + 1;
    rows_.row_slots(row_, r);
    cost += row_.size() + 1;
  }
  return cost;
}

u64 SqlSizeMeter::page_added(const PageAttr &pa) {
  rows_.row_page(row_, pa);
  u64 cost = row_.size() + 1;
  for (u32 i = 0; i < pa.ncat; ++i) {
    rows_.row_cl(row_, pa, i);
    cost += row_.size() + 1;
  }
  if (pa.redirect) {
    rows_.row_redirect(row_, pa);
    cost += row_.size() + 1;
  }
  if (pa.id <= 3) {  // searchindex holds the first three pages only
    rows_.row_search(row_, pa);
    cost += row_.size() + 1;
  }
  return cost;
}

u64 SqlSizeMeter::category_used(u32 cat_id, u32 c) {
  rows_.row_category(row_, cat_id, c);
  return row_.size() + 1;
}

}  // namespace gen_dump
