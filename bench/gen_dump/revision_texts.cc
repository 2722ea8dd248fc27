#include "revision_texts.h"

#include <algorithm>
#include <string_view>

#include "names.h"
#include "wikitext.h"

namespace gen_dump {
namespace {

// What one edit does to the word or sentence it lands on.
enum EditOp { kInsert, kReplace, kDelete };

// Words are inserted before, replaced or deleted only where the word is
// plain, so that an edit seldom lands inside a link, a template or a tag.
bool plain_word(std::string_view w) {
  if (w.empty() || w.size() > 40) return false;
  return w.find_first_of("[]{}|<>'=*#!:") == std::string_view::npos;
}

}  // namespace

// Revision k of a page rebuilt from the page's blocks, with no memory of the
// revisions before it.
void RevisionTexts::gen_text(std::string &t, const PageAttr &pa, u32 k, u32 rev) {
  base_text(t, pa, k);
  finish_text(t, pa, rev);
}

void RevisionTexts::base_text(std::string &t, const PageAttr &pa, u32 k) const {
  t.clear();
  Rng r(H(wiki_.seed(), pa.id, k, kSaltText));
  if (pa.redirect) {
    PageAttr tg = wiki_.page_attr(pa.target);
    t += "#REDIRECT [[";
    if (tg.ns) {
      t += ns_name(tg.ns);
      t += ':';
    }
    for (char c : tg.title) t += (c == '_') ? ' ' : c;
    t += "]]";
    if (!cfg_.meta && r.below(2)) t += "\n\n{{R from move}}";
  } else if (cfg_.meta) {
    u32 target = 20 + r.below(70);
    while (t.size() < target) {
      if (!t.empty()) t += ' ';
      u32 d = r.below(100);
      if (d < 8) {
        t += "[[";
        title_words(t, r, 1 + r.below(2));
        t += "]]";
      } else if (d < 12) {
        t += "''";
        word(t, r);
        t += "''";
      } else
        word(t, r);
    }
    if (t[0] >= 'a' && t[0] <= 'z') t[0] = static_cast<char>(t[0] - 32);
    t += '.';
    if (r.below(5) == 0) t += "\n{{Stub}}";
  } else {
    // Later revisions grow towards the page's size; each block keeps its
    // content for 4..32 revisions so consecutive revisions share most text.
    u32 grow = std::min<u32>(8, k + 1);
    u64 tgt = static_cast<u64>(pa.base_size) * (60 + 5 * grow) / 100;
    tgt = tgt * (95 + r.below(11)) / 100;
    u64 pseed = H(wiki_.seed(), pa.id, kSaltBlock);
    for (u32 j = 0; t.size() < tgt; ++j) {
      u64 bh = H(pseed, j);
      u32 sh = 2 + static_cast<u32>(bh % 4);
      u32 off = static_cast<u32>((bh >> 8) & ((1u << sh) - 1));
      u32 epoch = (k + off) >> sh;
      Rng br(H(pseed, j, epoch, 1));
      block(t, br, j, pa.title);
    }
    t += "== References ==\n<references />\n\n";
    for (u32 i = 0; i < pa.ncat; ++i) {
      t += "[[Category:";
      for (char c : wiki_.category_name(pa.cats[i])) t += (c == '_') ? ' ' : c;
      t += "]]\n";
    }
  }
}

// The page's line ends and the revision's rare control bytes, on the text as
// the dump stores it (--evolve keeps them out of the page's running text).
void RevisionTexts::finish_text(std::string &t, const PageAttr &pa, u32 rev) {
  if (pa.crlf) {
    tmp_.clear();
    for (char c : t) {
      if (c == '\n') tmp_ += '\r';
      tmp_ += c;
    }
    t.swap(tmp_);
  }
  // Rare control bytes that mysqldump writes as \0 and \Z.
  u64 rh = H(wiki_.seed(), rev, kSaltRare);
  bool nul = rev == 5 || rh % 1500 == 0;
  bool ctz = rev == 6 || (rh >> 20) % 1500 == 0;
  for (int pass = 0; pass < 2; ++pass) {
    if (!(pass == 0 ? nul : ctz) || t.empty()) continue;
    size_t pos = static_cast<size_t>((rh >> (pass ? 40 : 8)) % t.size());
    while (pos < t.size() && t[pos] != ' ') ++pos;
    t.insert(pos, 1, pass == 0 ? '\0' : '\x1A');
  }
}

// At the word after the first space at or after `from`, before `end`.
void RevisionTexts::edit_word(std::string &t, Rng &r, size_t from, size_t end, int op) const {
  size_t space = t.find(' ', from);
  if (space == std::string::npos || space + 1 >= end) return;
  size_t w = space + 1, e = w;
  while (e < end && t[e] != ' ' && t[e] != '\n') ++e;
  if (!plain_word(std::string_view(t).substr(w, e - w))) return;
  std::string add;
  if (op == kInsert) {
    add = ' ';
    word(add, r);
    t.insert(space, add);
  } else if (op == kDelete) {
    t.erase(space, e - space);
  } else {
    word(add, r);
    t.replace(w, e - w, add);
  }
}

// The sentence after the first ". " at or after `from`: it ends at the next
// full stop followed by a space or the line's end, on the same line.
void RevisionTexts::edit_sentence(std::string &t, Rng &r, size_t from, size_t end, int op) const {
  size_t stop = t.find(". ", from);
  if (stop == std::string::npos || stop + 2 >= end) return;
  size_t b = stop + 2, e = b;
  while (e < end && t[e] != '\n' &&
         !(t[e] == '.' && e + 1 < t.size() && (t[e + 1] == ' ' || t[e + 1] == '\n')))
    ++e;
  if (e >= end || t[e] != '.') return;
  std::string add;
  if (op == kInsert) {
    sentence(add, r, 5, 22);
    add += ' ';
    t.insert(b, add);
  } else if (op == kDelete) {
    if (t[e + 1] == ' ')
      t.erase(b, e + 2 - b);  // and the space after it
    else
      t.erase(stop + 1, e - stop);  // last on its line: the space before
  } else {
    sentence(add, r, 5, 22);
    t.replace(b, e + 1 - b, add);
  }
}

// One revision's edits to a page's running text: one to four small changes,
// each a word or a sentence inserted, replaced or deleted, and in one
// revision out of 25 a new paragraph. Edits stay in the body, before the
// references and categories every article ends with. Inserting is likelier
// while the text is under three quarters of the page's size and deleting
// above it, so a text grows from its first version and then holds its size.
void RevisionTexts::edit_text(std::string &t, const PageAttr &pa, u32 k) const {
  Rng r(H(wiki_.seed(), pa.id, k, kSaltEdit));
  const size_t target = static_cast<size_t>(pa.base_size) * 3 / 4;
  auto body_end = [&t] {
    size_t e = t.find("== References ==");
    return e == std::string::npos ? t.size() : e;
  };
  if (r.below(25) == 0 && body_end() > 0) {
    size_t at = t.find("\n\n", r.below(static_cast<u32>(body_end())));
    if (at != std::string::npos && at < body_end()) {
      std::string add;
      block(add, r, 1, pa.title);
      t.insert(at + 2, add);
    }
  }
  const u32 n = 1 + r.below(4);
  for (u32 i = 0; i < n; ++i) {
    const size_t end = body_end();
    if (end < 2) break;
    const bool grow = t.size() < target;
    const u32 d = r.below(100);
    const int op = d < (grow ? 45u : 20u) ? kInsert : d < (grow ? 80u : 55u) ? kReplace : kDelete;
    const size_t from = r.below(static_cast<u32>(end));
    if (r.below(100) < 55)
      edit_word(t, r, from, end, op);
    else
      edit_sentence(t, r, from, end, op);
  }
}

// The text of revision `rev`, the k-th of its page (k counts from 0, and
// successive calls for one page come with k = 0, 1, 2, ...).
void RevisionTexts::text(std::string &t, const PageAttr &pa, u32 k, u32 rev) {
  if (!cfg_.evolve || pa.redirect) {
    gen_text(t, pa, k, rev);
    return;
  }
  if (page_text_.size() <= pa.id) page_text_.resize(pa.id + 1);
  std::string &current = page_text_[pa.id];
  if (k == 0)
    base_text(current, pa, 0);
  else
    edit_text(current, pa, k);
  t = current;
  finish_text(t, pa, rev);
}

}  // namespace gen_dump
