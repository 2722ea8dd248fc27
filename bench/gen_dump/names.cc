/*
 * Builds each name straight from its number. Titles, categories and users index fixed word tables
 * with base-64 digits of the id, addresses are printed from the id, and comment_text draws from a
 * stream seeded by the wiki's seed and the comment id, so the same id always yields the same name.
 */
#include "names.h"

#include <cstdio>

#include "formatting.h"
#include "random.h"
#include "vocabulary.h"
#include "wikitext.h"

namespace gen_dump {

const char *ns_name(int ns) {
  switch (ns) {
    case 1: return "Talk";
    case 2: return "User";
    case 4: return "Project";
    case 6: return "File";
    case 10: return "Template";
    case 14: return "Category";
    default: return "";
  }
}

// Distinct page ids give distinct titles: the id picks a block (3, 4 or 5
// tokens) and a bijective scramble of the id inside the block.
void page_title(std::string &s, u32 pid) {
  s.clear();
  if (pid == 1) {
    s = "Main_Page";
    return;
  }
  // Ids from 2 on fill blocks one after another: the first 2^18 ids take three tokens, the next
  // 2^24 take four, and so on. For example, pid 2 + 2^18 leaves x = 0 and ntok = 4.
  u64 x = pid - 2;
  int ntok = 3;
  u64 span = u64(1) << 18;
  while (x >= span) {
    x -= span;
    ++ntok;
    span = u64(1) << (6 * ntok);
  }
  u64 mask = span - 1;
  // Multiplying by an odd constant and adding, modulo the block's power of two, maps the block
  // onto itself one to one. Titles therefore stay distinct, while neighbouring ids look unrelated.
  u64 y = (x * 0x2545F4914F6CDD1DULL + 0x9E3779B97ULL) & mask;
  for (int i = 0; i < ntok; ++i) {
    if (i) s += '_';
    s += kTitleTok[(y >> (6 * i)) & 63];
  }
}

void category_name(std::string &s, u32 c) {
  s.clear();
  s += kTitleTok[c % 64];
  s += '_';
  s += kCatWord[(c / 64) % 64];
  // Ids under 4096 get no number. From 4096 on, the same token pairs repeat with c/4096 appended,
  // so 4100 ends in _1.
  if (c >= 4096) {
    s += '_';
    put_u64(s, c / 4096);
  }
}

void user_name(std::string &s, u32 uid) {
  s.clear();
  if (uid == 1) {
    s = "Admin";
    return;
  }
  if (uid == 2) {
    s = "MediaWiki default";
    return;
  }
  u32 i = uid - 3;
  s += kUserName[i % 64];
  if (i >= 64) {
    s += ' ';
    s += kUserName[(i / 64) % 64];
  }
  if (i >= 4096) {
    s += ' ';
    put_u64(s, i / 4096);
  }
}

void ip_name(std::string &s, u32 ip) {
  s.clear();
  u32 n = ip / 2 + 1;
  char b[64];
  if (ip % 2 == 0)
    std::snprintf(b, sizeof b, "10.%u.%u.%u", (n >> 16) & 255, (n >> 8) & 255, n & 255);
  else
    std::snprintf(b, sizeof b, "2001:DB8:0:0:0:0:%X:%X", (n >> 16) & 0xFFFF, n & 0xFFFF);
  s = b;
}

void comment_text(std::string &s, u64 wiki_seed, u32 cid) {
  s.clear();
  if (cid <= 1) return;
  Rng r(H(wiki_seed, cid, kSaltComment));
  u32 kind = r.below(100);
  if (kind < 30) {
    s += "/* ";
    s += kSections[r.below(count_of(kSections))];
    s += " */ ";
    int n = 1 + r.below(6);
    for (int i = 0; i < n; ++i) {
      if (i) s += ' ';
      word(s, r);
    }
  } else if (kind < 40) {
    static constexpr std::string_view k[] = {"typo",  "fix",  "ce",     "rvv",    "+cat", "sp",
                                             "links", "tidy", "update", "expand", "ref"};
    s += k[r.below(count_of(k))];
  } else if (kind < 50) {
    std::string ip, user;
    ip_name(ip, r.below(1000));
    user_name(user, 3 + r.below(200));
    s += "Reverted edits by [[Special:Contributions/";
    s += ip;
    s += "|";
    s += ip;
    s += "]] ([[User talk:";
    s += ip;
    s += "|talk]]) to last version by ";
    s += user;
  } else if (kind < 60) {
    s += "Created page with '";
    int n = 3 + r.below(8);
    for (int i = 0; i < n; ++i) {
      if (i) s += ' ';
      word(s, r);
    }
    s += "'";
  } else if (kind < 68) {
    s += "added \"citation needed\" for ";
    word(s, r);
  } else {
    int n = 2 + r.below(10);
    for (int i = 0; i < n; ++i) {
      if (i) s += ' ';
      word(s, r);
    }
  }
}

}  // namespace gen_dump
