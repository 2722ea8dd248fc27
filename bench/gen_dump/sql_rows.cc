/*
 * Each method builds one table row's tuple into a caller's string, clearing it first so one buffer
 * serves many rows. Values come from WikiHistory, with titles and rev_deleted taken from
 * LaterDump. legacy_ picks the 1.27 column layout for page and revision. SqlSizeMeter measures the
 * dump by building these same rows.
 */
#include "sql_rows.h"

#include <cstdio>

#include "checksums.h"
#include "formatting.h"
#include "names.h"
#include "random.h"
#include "wikitext.h"

namespace gen_dump {
namespace {

// Empties s and opens a row's tuple. Not `s = "("`: there GCC 12 at -O3
// warns, wrongly, of an overlapping copy (-Wrestrict), which fails the
// project's Release builds.
void start_tuple(std::string &s) {
  s.clear();
  s += '(';
}

}  // namespace

void SqlRows::row_actor(std::string &s, u32 aid) const {
  const Actor &a = wiki_.actor(aid);
  start_tuple(s);
  put_u64(s, aid);
  s += ',';
  // actor_user is written as NULL when the actor's user id is 0.
  if (a.user)
    put_u64(s, a.user);
  else
    s += "NULL";
  s += ',';
  std::string n;
  wiki_.actor_name(n, aid);
  quoting_.put_quoted(s, n);
  s += ')';
}

void SqlRows::row_user(std::string &s, u32 uid) const {
  const User &u = wiki_.user(uid);
  // Seeding from the wiki seed, uid and a salt ties the password and token to this user rather
  // than to call order.
  Rng r(H(wiki_.seed(), uid, kSaltUser));
  static const char b64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  static const char hex[] = "0123456789abcdef";
  std::string n;
  user_name(n, uid);
  start_tuple(s);
  put_u64(s, uid);
  s += ',';
  quoting_.put_quoted(s, n);
  s += ",'',";
  // User 2 gets an empty password and a fixed token string instead of random ones.
  if (uid == 2) {
    s += "'','',NULL,'',";
    put_ts14(s, u.touched);
    s += ",'*** INVALID ***\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0',NULL,NULL,NULL,";
  } else {
    // Random runs of 22 and 86 base64 characters fill a pbkdf2-shaped password string.
    s += "':pbkdf2:sha512:30000:64:";
    for (int i = 0; i < 22; ++i) s += b64[r.below(64)];
    s += "==:";
    for (int i = 0; i < 86; ++i) s += b64[r.below(64)];
    s += "==','',NULL,'',";
    put_ts14(s, u.touched);
    s += ",'";
    for (int i = 0; i < 32; ++i) s += hex[r.below(16)];
    s += "',NULL,NULL,NULL,";
  }
  put_ts14(s, u.reg);
  s += ',';
  put_u64(s, u.edits);
  s += ",NULL)";
}

void SqlRows::row_comment(std::string &s, u32 cid) {
  wiki_.comment_text(tmp_, cid);
  u32 c = crc32_of(tmp_);
  // comment_hash is a signed int column, so the CRC is read as int32; for example, 0x80000000
  // becomes -2147483648.
  int64_t hash = static_cast<int64_t>(static_cast<int32_t>(c));
  start_tuple(s);
  put_u64(s, cid);
  s += ',';
  put_i64(s, hash);
  s += ',';
  quoting_.put_quoted(s, tmp_);
  s += ",NULL)";
}

void SqlRows::row_page(std::string &s, const PageAttr &pa) const {
  const PageState &ps = wiki_.page(pa.id);
  const Rev &latest = wiki_.revision(ps.latest_rev);
  start_tuple(s);
  put_u64(s, pa.id);
  s += ',';
  put_i64(s, pa.ns);
  s += ',';
  quoting_.put_quoted(s, later_.shown_title(pa));
  if (legacy_) s += ",''";
  s += pa.redirect ? ",1," : ",0,";
  // page_is_new is 1 only for a page with a single revision.
  s += ps.nrev == 1 ? "1," : "0,";
  // page_random is random12 mod 10^12 written as twelve decimal places with trailing zeros cut.
  // For example, 120000000000 gives 0.12 and 5 gives 0.000000000005.
  if (pa.random12 == 0) {
    s += '0';
  } else {
    char b[24];
    std::snprintf(b, sizeof b, "%012llu",
                  static_cast<unsigned long long>(pa.random12 % 1000000000000ULL));
    int e = 12;
    while (e > 0 && b[e - 1] == '0') --e;
    s += "0.";
    s.append(b, e);
  }
  s += ',';
  // page_links_updated is latest.ts + 31, or NULL when random12 ends in 0.
  put_ts14(s, latest.ts + 30);
  s += ',';
  if (pa.random12 % 10 == 0)
    s += "NULL";
  else
    put_ts14(s, latest.ts + 31);
  s += ',';
  put_u64(s, ps.latest_rev);
  s += ',';
  put_u64(s, latest.len);
  s += ",'wikitext',NULL)";
}

void SqlRows::row_revision(std::string &s, u32 r) {
  const Rev &v = wiki_.revision(r);
  start_tuple(s);
  put_u64(s, r);
  s += ',';
  put_u64(s, v.page);
  s += ',';
  // Legacy rows hold the comment text and user name inline, while current rows point at comment
  // and actor ids.
  if (legacy_) {
    put_u64(s, r);  // rev_text_id
    s += ',';
    wiki_.comment_text(tmp_, v.comment);
    quoting_.put_quoted(s, tmp_);
    s += ',';
    put_u64(s, wiki_.actor(v.actor).user);
    s += ',';
    wiki_.actor_name(name_, v.actor);
    quoting_.put_quoted(s, name_);
  } else {
    put_u64(s, v.comment);
    s += ',';
    put_u64(s, v.actor);
  }
  s += ',';
  put_ts14(s, v.ts);
  s += v.minor ? ",1," : ",0,";
  put_u64(s, later_.hidden(r));
  s += ',';
  put_u64(s, v.len);
  s += ',';
  put_u64(s, v.parent);
  s += ",'";
  s.append(v.sha1, 31);
  // Legacy revision rows end with NULL content model and content format.
  s += legacy_ ? "',NULL,NULL)" : "')";
}

void SqlRows::row_content(std::string &s, u32 r) const {
  const Rev &v = wiki_.revision(r);
  start_tuple(s);
  put_u64(s, r);
  s += ',';
  put_u64(s, v.len);
  s += ",'";
  s.append(v.sha1, 31);
  // content_model 1 and an address naming text row r.
  s += "',1,'tt:";
  put_u64(s, r);
  s += "')";
}

void SqlRows::row_slots(std::string &s, u32 r) const {
  start_tuple(s);
  put_u64(s, r);
  s += ",1,";
  put_u64(s, r);
  s += ',';
  put_u64(s, r);
  s += ')';
}

void SqlRows::row_cl(std::string &s, const PageAttr &pa, u32 i) const {
  std::string key, prefix;
  const std::string &cn = wiki_.category_name(pa.cats[i]);
  // With a sort prefix, the key starts with the title's part after its last '_' plus a newline, so
  // Foo_bar gives BAR\nFOO BAR.
  if (pa.sort_prefix) {
    size_t us = pa.title.rfind('_');
    prefix = pa.title.substr(us == std::string::npos ? 0 : us + 1);
    key = prefix;
    key += '\n';
  }
  for (char c : pa.title) key += (c == '_') ? ' ' : c;
  // Only ASCII a-z is uppercased, and the key is then cut to cl_sortkey's 230 bytes.
  for (char &c : key)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  if (key.size() > 230) key.resize(230);
  start_tuple(s);
  put_u64(s, pa.id);
  s += ',';
  quoting_.put_quoted(s, cn);
  s += ',';
  quoting_.put_quoted(s, key);
  s += ',';
  quoting_.put_quoted(s, prefix);
  s += ',';
  // cl_timestamp is the first revision's ts + 45, written in SQL timestamp form.
  put_ts_sql(s, wiki_.revision(wiki_.page(pa.id).first_rev).ts + 45);
  s += ",'uppercase',";
  s += pa.ns == 14 ? "'subcat')" : pa.ns == 6 ? "'file')" : "'page')";
}

void SqlRows::row_redirect(std::string &s, const PageAttr &pa) const {
  PageAttr tg = wiki_.page_attr(pa.target);
  start_tuple(s);
  put_u64(s, pa.id);
  s += ',';
  put_i64(s, tg.ns);
  s += ',';
  quoting_.put_quoted(s, later_.shown_title(tg));
  s += ",'','')";
}

void SqlRows::row_category(std::string &s, u32 cat_id, u32 c) const {
  const std::string &cn = wiki_.category_name(c);
  start_tuple(s);
  put_u64(s, cat_id);
  s += ',';
  quoting_.put_quoted(s, cn);
  s += ',';
  put_u64(s, wiki_.category(c).pages);
  s += ',';
  put_u64(s, wiki_.category(c).subcats);
  s += ',';
  put_u64(s, wiki_.category(c).files);
  s += ')';
}

void SqlRows::row_search(std::string &s, const PageAttr &pa) const {
  std::string t;
  // si_title is the title with underscores as spaces and ASCII letters lowercased.
  for (char c : pa.title)
    t += (c == '_') ? ' ' : (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
  start_tuple(s);
  put_u64(s, pa.id);
  s += ',';
  quoting_.put_quoted(s, t);
  s += ",'";
  Rng r(H(wiki_.seed(), pa.id, kSaltSearch));
  std::string body;
  int n = 10 + r.below(30);
  for (int i = 0; i < n; ++i) {
    if (i) body += ' ';
    word(body, r);
  }
  quoting_.put_escaped(s, body);
  s += "')";
}

// SqlSizeMeter::revision_added counts this row as 1+digits+2+escaped size+10+1 bytes without
// building it, so any change to this layout must change that sum.
void SqlRows::row_text(std::string &s, u32 id, const std::string &text) const {
  start_tuple(s);
  put_u64(s, id);
  s += ",'";
  quoting_.put_escaped(s, text);
  s += "','utf-8')";
}

}  // namespace gen_dump
