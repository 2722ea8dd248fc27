// One row of each table of the SQL dump, as the complete tuple mysqldump
// writes, parentheses included: what MediaWiki stores for the wiki's pages,
// revisions, texts, users, actors, comments and categories, in the current
// schema or in the 1.27 one (--schema legacy), as the later dump shows them
// when there is one.
#pragma once

#include <string>

#include "int_types.h"
#include "later_dump.h"
#include "sql_values.h"
#include "wiki_history.h"

namespace gen_dump {

class SqlRows {
 public:
  SqlRows(const WikiHistory &wiki, const LaterDump &later)
      : wiki_(wiki),
        later_(later),
        quoting_(wiki.config().esc_tabs),
        legacy_(wiki.config().legacy) {}

  const SqlQuoting &quoting() const { return quoting_; }

  void row_actor(std::string &s, u32 aid) const;
  void row_user(std::string &s, u32 uid) const;
  void row_comment(std::string &s, u32 cid);
  void row_page(std::string &s, const PageAttr &pa) const;
  void row_revision(std::string &s, u32 r);
  void row_content(std::string &s, u32 r) const;
  void row_slots(std::string &s, u32 r) const;
  // The page's i-th category link.
  void row_cl(std::string &s, const PageAttr &pa, u32 i) const;
  void row_redirect(std::string &s, const PageAttr &pa) const;
  // Category c, the cat_id-th of those with pages.
  void row_category(std::string &s, u32 cat_id, u32 c) const;
  void row_search(std::string &s, const PageAttr &pa) const;
  void row_text(std::string &s, u32 id, const std::string &text) const;

 private:
  const WikiHistory &wiki_;
  const LaterDump &later_;
  SqlQuoting quoting_;
  bool legacy_;
  std::string tmp_, name_;
};

}  // namespace gen_dump
