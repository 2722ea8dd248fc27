// The history of a synthetic wiki: its pages, revisions, users, actors,
// comments and categories, planned revision by revision from the seed.
// The dump writers (SQL and XML) read it and write the same wiki; the
// texts are made again while writing (revision_texts.h), only their length
// and SHA-1 are kept here.
//
// Identical arguments give identical histories: all randomness comes from
// random.h, never from the C++ library. The wiki depends on --seed and
// --mix only, not on --schema or --format: the same seed and mix describe
// the same pages, revisions, users, comments and texts in either schema and
// either format, and a smaller wiki is a prefix (by revision id) of a larger
// one.
//
// Ids: pages 1..P, revisions 1..R; revision r uses content row r, text row r
// (content_address 'tt:r' / rev_text_id r) and slot (r, role 1). rev_sha1 and
// content_sha1 are the real base-36 SHA-1 of the text, rev_len/page_len its
// byte length, comment_hash the signed CRC-32 of the comment text, as
// MediaWiki computes them. Revision 5 holds a NUL byte and revision 6 a 0x1A
// byte (plus rare random ones), page 2 uses CRLF line ends.
#pragma once

#include <string>
#include <vector>

#include "config.h"
#include "int_types.h"

namespace gen_dump {

struct Rev {
  u32 page, actor, comment, parent;
  u32 len;
  u32 minor;
  u64 ts;
  char sha1[31];  // base 36, as stored in rev_sha1 / content_sha1
};
struct PageState {
  u32 first_rev, latest_rev, nrev;
};
struct Actor {
  u32 user;
  u32 ip;
};  // user == 0: anonymous actor number `ip`
struct User {
  u32 actor;
  u64 reg;
  u64 touched;
  u32 edits;
};
struct CatCount {
  u32 pages, subcats, files;
};

constexpr u64 kBaseTime = 1104537600;  // 2005-01-01 00:00:00 UTC
constexpr u32 kMaxCats = 8;

// What a page is, drawn from its id alone: namespace, title, whether it
// redirects and where, the size its text grows to, its line ends and its
// categories.
struct PageAttr {
  u32 id = 0;
  int ns = 0;
  std::string title;  // db form, underscores
  bool redirect = false;
  u32 target = 0;
  u32 base_size = 0;
  bool crlf = false;
  u64 random12 = 0;
  u32 ncat = 0;
  u32 cats[kMaxCats] = {};
  bool sort_prefix = false;
};

// What each addition to the history adds to the SQL dump, in bytes, asked at
// the moment of the addition, so that --size can stop adding revisions once
// the dump would reach its size. (A row written at the end may differ a
// little: a user's edit count, a page's latest revision, grow later.)
class SizeMeter {
 public:
  virtual ~SizeMeter() = default;
  virtual u64 user_added(u32 uid) = 0;
  virtual u64 actor_added(u32 aid) = 0;
  virtual u64 comment_added(u32 cid) = 0;
  // After the revision is in the history; `text` is the text it stores.
  virtual u64 revision_added(u32 r, const std::string &text) = 0;
  // After the page's first revision is in the history.
  virtual u64 page_added(const PageAttr &pa) = 0;
  // Category c gets its first page and the category row numbered cat_id.
  virtual u64 category_used(u32 cat_id, u32 c) = 0;
};

class WikiHistory {
 public:
  explicit WikiHistory(const Config &config);

  // A fresh install: user 1 "Admin" and user 2 "MediaWiki default", no page.
  void start();
  // Adds the revisions: --revisions of them, or with --size until the dump
  // (fixed_bytes of what does not grow with the revisions, plus what
  // `meter` counts for each addition) reaches the size.
  void grow(u64 fixed_bytes, SizeMeter &meter);

  const Config &config() const { return cfg_; }
  // The seed of every random stream of this wiki.
  u64 seed() const { return gseed_; }

  u32 revision_count() const { return static_cast<u32>(revs_.size() - 1); }
  u32 page_count() const { return static_cast<u32>(pages_.size() - 1); }
  u32 actor_count() const { return static_cast<u32>(actors_.size() - 1); }
  u32 user_count() const { return static_cast<u32>(users_.size() - 1); }
  u32 comment_count() const { return ncomments_; }
  u64 category_link_count() const { return ncatlinks_; }
  u32 redirect_count() const { return nredirects_; }
  // Every category a page may be in; used_categories() of them have pages.
  u32 category_count() const { return ncats_; }
  u32 used_categories() const;

  const Rev &revision(u32 r) const { return revs_[r]; }
  const PageState &page(u32 pid) const { return pages_[pid]; }
  const Actor &actor(u32 aid) const { return actors_[aid]; }
  const User &user(u32 uid) const { return users_[uid]; }
  const CatCount &category(u32 c) const { return cats_[c]; }
  const std::string &category_name(u32 c) const { return cat_names_[c]; }

  PageAttr page_attr(u32 pid) const;
  void actor_name(std::string &s, u32 aid) const;
  void comment_text(std::string &s, u32 cid) const;

 private:
  const Config &cfg_;
  u64 gseed_;
  u32 ncats_;
  std::vector<Rev> revs_;
  std::vector<PageState> pages_;
  std::vector<Actor> actors_;
  std::vector<User> users_;
  std::vector<CatCount> cats_;
  u32 ncomments_ = 0;
  u32 nips_ = 0;
  u64 ncatlinks_ = 0;
  u32 nredirects_ = 0;
  std::vector<std::string> cat_names_;
  std::vector<u32> cat_rank_;  // position of each category name in byte order
};

}  // namespace gen_dump
