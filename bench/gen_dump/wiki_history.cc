/*
 * Builds the synthetic wiki's history in memory. The constructor fixes the seed and the category
 * names with their byte-order ranks. start() resets every table to a fresh install, and grow()
 * then appends revisions one by one, each drawing its timestamp, page, actor and comment from a
 * stream seeded by its revision id. Page attributes are never stored: page_attr() redraws them
 * from the page id whenever grow() or a writer needs them. The revision, page, actor and user
 * tables keep an empty slot 0 so ids start at 1, and grow() relies on start() having put those
 * slots in place.
 */
#include "wiki_history.h"

#include <algorithm>

#include "checksums.h"
#include "names.h"
#include "random.h"
#include "revision_texts.h"

namespace gen_dump {

WikiHistory::WikiHistory(const Config &config) : cfg_(config) {
  gseed_ = mix64(config.seed ^ 0x7E55E1D0C0FFEEULL) ^ (config.meta ? 0xA5A5A5A5ULL : 0);
  ncats_ = config.meta ? 3000 : 300;
  cat_names_.resize(ncats_);
  for (u32 c = 0; c < ncats_; ++c) gen_dump::category_name(cat_names_[c], c);
  // cat_rank_[c] becomes the position of category c's name in sorted order, so page_attr can order
  // a page's categories by name with integer comparisons only.
  std::vector<u32> order(ncats_);
  for (u32 c = 0; c < ncats_; ++c) order[c] = c;
  std::sort(order.begin(), order.end(),
            [&](u32 x, u32 y) { return cat_names_[x] < cat_names_[y]; });
  cat_rank_.resize(ncats_);
  for (u32 i = 0; i < ncats_; ++i) cat_rank_[order[i]] = i;
}

u32 WikiHistory::used_categories() const {
  u32 n = 0;
  for (const auto &c : cats_) n += c.pages > 0;
  return n;
}

PageAttr WikiHistory::page_attr(u32 pid) const {
  PageAttr pa;
  pa.id = pid;
  Rng r(H(gseed_, pid, kSaltPage));
  u32 nsr = r.below(100);
  // Page 1 is always in the main namespace; otherwise the 100 draws split 80 to namespace 0, 5 to
  // 1, 4 to 2, 2 each to 4 and 6, 4 to 10 and 3 to 14.
  if (pid == 1) nsr = 0;
  pa.ns = nsr < 80   ? 0
          : nsr < 85 ? 1
          : nsr < 89 ? 2
          : nsr < 91 ? 4
          : nsr < 93 ? 6
          : nsr < 97 ? 10
                     : 14;
  page_title(pa.title, pid);
  if (pa.ns == 6) pa.title += (r.below(2) ? ".jpg" : ".png");
  u32 redir_pm = cfg_.meta ? 50 : 20;
  // Page 1 never redirects, and a target is drawn from 1..pid-1, so a redirect always names an
  // earlier page.
  pa.redirect = pid > 1 && r.pm(redir_pm);
  pa.target = pa.redirect ? 1 + r.below(pid - 1) : 0;
  // Roughly log-uniform between 3.4 KB and 19 KB (integer interpolation in a
  // table of 3400 * e^(1.72 i / 16), so no floating point is involved).
  static constexpr u32 kSizes[17] = {3400, 3786, 4216,  4694,  5227,  5820,  6480,  7216, 8035,
                                     8947, 9962, 11093, 12351, 13753, 15314, 17052, 18987};
  // u has 16 bits: the top 4 pick segment 0..15 and the low 12 the point inside it, so seg + 1 is
  // at most 16. For u = 6144: seg 1, frac 2048, size 3786 + (430 * 2048 >> 12) = 4001.
  u32 u = r.below(1u << 16);
  u32 seg = u >> 12, frac = u & 4095;
  pa.base_size = kSizes[seg] +
                 static_cast<u32>((static_cast<u64>(kSizes[seg + 1] - kSizes[seg]) * frac) >> 12);
  pa.crlf = pid == 2 || r.below(40) == 0;
  pa.random12 = r.next() % 1000000000000ULL;
  pa.ncat = cfg_.meta ? 2 + r.below(7) : 1 + r.below(4);
  for (u32 i = 0; i < pa.ncat; ++i) {
    for (;;) {
      // The product of two uniform draws divided by ncats_ favours low category numbers and stays
      // below ncats_; a duplicate is simply redrawn, and ncat is at most 8, well under the
      // category count.
      u32 c = static_cast<u32>((static_cast<u64>(r.below(ncats_)) * r.below(ncats_)) / ncats_);
      bool dup = false;
      for (u32 j = 0; j < i; ++j) dup |= pa.cats[j] == c;
      if (!dup) {
        pa.cats[i] = c;
        break;
      }
    }
  }
  // Rows of categorylinks come in (cl_from, cl_to) order.
  std::sort(pa.cats, pa.cats + pa.ncat, [&](u32 x, u32 y) { return cat_rank_[x] < cat_rank_[y]; });
  pa.sort_prefix = r.below(100) < 8;
  return pa;
}

void WikiHistory::actor_name(std::string &s, u32 aid) const {
  const Actor &a = actors_[aid];
  if (a.user)
    user_name(s, a.user);
  else
    ip_name(s, a.ip);
}

void WikiHistory::comment_text(std::string &s, u32 cid) const {
  gen_dump::comment_text(s, gseed_, cid);
}

void WikiHistory::start() {
  revs_.assign(1, Rev{});
  pages_.assign(1, PageState{});
  actors_.assign(1, Actor{});
  users_.assign(1, User{});
  cats_.assign(ncats_, CatCount{});
  // A fresh install: user 1 "Admin", user 2 "MediaWiki default".
  for (u32 uid = 1; uid <= 2; ++uid) {
    actors_.push_back(Actor{uid, 0});
    users_.push_back(User{uid, kBaseTime - 60, kBaseTime - 60, 0});
  }
  ncomments_ = 1;  // comment 1 is the empty summary
  nips_ = 0;
  ncatlinks_ = 0;
  nredirects_ = 0;
}

// Adds revisions; in size mode stops once the estimated dump size (fixed
// part plus the rows every revision brings) reaches the target.
void WikiHistory::grow(u64 fixed_bytes, SizeMeter &meter) {
  // Per-mille chance of a new page: the configured new_page_pm when non-zero, else 400 for meta
  // and 250 otherwise.
  const u32 p_new_pm = cfg_.new_page_pm != 0 ? cfg_.new_page_pm : cfg_.meta ? 400 : 250;
  const u32 new_actor_pm = cfg_.meta ? 30 : 50;
  const u64 mean_gap = cfg_.meta ? 150 : 3000;
  u64 est = fixed_bytes;
  u64 last_cost = 0;
  u32 nused_cats = used_categories();
  u64 ts = kBaseTime;
  RevisionTexts texts(*this);
  std::string text;
  if (!cfg_.by_size)
    revs_.reserve(cfg_.revisions + 1);
  else
    revs_.reserve(cfg_.size / (cfg_.meta ? 400 : 8000) + 16);
  for (u32 r = 1;; ++r) {
    if (!cfg_.by_size) {
      if (r > cfg_.revisions) break;
    } else if (r > 1 && est + last_cost / 2 >= cfg_.size) {
      break;
    }
    if (r == 0xFFFFFFFFu) break;
    Rng rr(H(gseed_, r, kSaltRev));
    if (cfg_.evolve) {
      // Gaps are uniform in 1..2*mean_gap-1, averaging mean_gap seconds; without evolve, 6
      // revisions in 100 keep the previous timestamp.
      if (r > 1) ts += 1 + rr.below(static_cast<u32>(2 * mean_gap - 1));
    } else if (r > 1 && rr.below(100) >= 6) {
      ts += 1 + rr.below(static_cast<u32>(2 * mean_gap - 1));
    }

    // Page: new (while under the limit), a recently created one or any one;
    // with --evolve, any one or one of the oldest, which a wiki's readers
    // (and so its editors) find first.
    u32 pid;
    bool newpage = false;
    if (r == 1 || (rr.pm(p_new_pm) && page_count() < cfg_.max_pages)) {
      // Slot 0 makes pages_.size() the next page id; nrev starts at 0 and is raised once this
      // revision is stored.
      pid = static_cast<u32>(pages_.size());
      pages_.push_back(PageState{r, r, 0});
      newpage = true;
    } else if (cfg_.evolve) {
      u32 n = page_count();
      // Half the time a uniform page, otherwise 1 + x*y/n with x, y below n, which stays in 1..n
      // and favours the oldest pages.
      pid = rr.below(2) ? 1 + rr.below(n)
                        : 1 + static_cast<u32>((static_cast<u64>(rr.below(n)) * rr.below(n)) / n);
    } else if (rr.below(2)) {
      // One of the newest min(P, 50) pages: for P = 120 this is 71..120.
      pid = page_count() - rr.below(std::min<u32>(page_count(), 50));
    } else {
      pid = 1 + rr.below(page_count());
    }

    // Actor: revision 1 by "MediaWiki default", then mostly regulars.
    u64 cost = 0;
    u32 aid;
    if (r == 1) {
      aid = 2;
    } else if (rr.pm(new_actor_pm) || actors_.size() < 4) {
      aid = static_cast<u32>(actors_.size());
      if (rr.below(10) < 7) {
        u32 uid = static_cast<u32>(users_.size());
        actors_.push_back(Actor{uid, 0});
        users_.push_back(User{aid, ts - 600, ts, 0});
        cost += meter.user_added(uid);
      } else {
        actors_.push_back(Actor{0, nips_++});
      }
      cost += meter.actor_added(aid);
    } else {
      u32 a = static_cast<u32>(actors_.size() - 1);
      // Existing actors are skewed toward low ids the same way, and 2 is mapped to 1, so actor 2
      // makes only revision 1.
      aid = 1 + static_cast<u32>((static_cast<u64>(rr.below(a)) * rr.below(a)) / a);
      if (aid == 2) aid = 1;
    }
    if (u32 uid = actors_[aid].user) {
      users_[uid].edits++;
      users_[uid].touched = ts;
    }

    // Comment: new, empty or an existing one.
    u32 cid;
    u32 cr = rr.below(100);
    // cr gives 0..54 a new comment, 55..64 the empty one and 65..99 any existing comment, possibly
    // the empty one again.
    if (r == 1 || (cr >= 55 && cr < 65)) {
      cid = 1;
    } else if (cr < 55) {
      cid = ++ncomments_;
      cost += meter.comment_added(cid);
    } else {
      cid = 1 + rr.below(ncomments_);
    }

    PageState &ps = pages_[pid];
    // k is this revision's index within its page, read before nrev grows, so a page's first
    // revision gets 0.
    u32 k = ps.nrev;
    PageAttr pa = page_attr(pid);
    texts.text(text, pa, k, r);

    Rev v{};
    v.page = pid;
    v.actor = aid;
    v.comment = cid;
    v.parent = newpage ? 0 : ps.latest_rev;
    v.len = static_cast<u32>(text.size());
    v.minor = (r > 1 && rr.below(100) < 22) ? 1 : 0;
    v.ts = ts;
    u8 digest[20];
    sha1(text.data(), text.size(), digest);
    base36_31(digest, v.sha1);
    revs_.push_back(v);
    ps.latest_rev = r;
    ps.nrev++;

    // The meter is asked after the revision is pushed, and page_added after the page's first
    // revision, as SizeMeter expects.
    cost += meter.revision_added(r, text);
    if (newpage) {
      cost += meter.page_added(pa);
      for (u32 i = 0; i < pa.ncat; ++i) {
        CatCount &cc = cats_[pa.cats[i]];
        cc.pages++;
        // A category's first page brings its row, numbered by the running count of used
        // categories.
        if (cc.pages == 1) cost += meter.category_used(++nused_cats, pa.cats[i]);  // its row
        if (pa.ns == 14) cc.subcats++;
        if (pa.ns == 6) cc.files++;
      }
      ncatlinks_ += pa.ncat;
      if (pa.redirect) nredirects_++;
    }
    est += cost;
    last_cost = cost;
  }
}

}  // namespace gen_dump
