// The texts of a wiki's revisions, made afresh on every pass through its
// history: while planning (for each text's length and SHA-1), and again
// while writing the SQL text table or the XML export, so that no text is
// ever held for the whole dump.
//
// Without --evolve a page's revision is rebuilt from blocks that change
// every 4..32 revisions, a function of the page and the revision's number
// on it. With --evolve each revision is the page's previous text with a
// few small edits, so a pass must ask for each page's revisions in order,
// and this keeps every page's current text (a few KB a page).
#pragma once

#include <string>
#include <vector>

#include "int_types.h"
#include "random.h"
#include "wiki_history.h"

namespace gen_dump {

class RevisionTexts {
 public:
  explicit RevisionTexts(const WikiHistory &wiki) : wiki_(wiki), cfg_(wiki.config()) {}

  // The text of revision `rev`, the k-th of its page (k counts from 0, and
  // successive calls for one page come with k = 0, 1, 2, ...).
  void text(std::string &t, const PageAttr &pa, u32 k, u32 rev);

 private:
  void gen_text(std::string &t, const PageAttr &pa, u32 k, u32 rev);
  void base_text(std::string &t, const PageAttr &pa, u32 k) const;
  void finish_text(std::string &t, const PageAttr &pa, u32 rev);
  void edit_text(std::string &t, const PageAttr &pa, u32 k) const;
  void edit_word(std::string &t, Rng &r, size_t from, size_t end, int op) const;
  void edit_sentence(std::string &t, Rng &r, size_t from, size_t end, int op) const;

  const WikiHistory &wiki_;
  const Config &cfg_;
  std::vector<std::string> page_text_;  // --evolve: each page's latest text, LF line ends
  std::string tmp_;
};

}  // namespace gen_dump
