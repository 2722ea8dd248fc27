/*
 * Writes the dump as a fixed header, then one block per table, then a footer that carries the
 * completion date. write picks the legacy or the current table list, and each entry goes through
 * table. table emits the DDL with its AUTO_INCREMENT spliced in and hands an Inserts to one rows_
 * member. That member fills the shared row_ buffer from wiki_ and passes each row to Inserts; some
 * members skip pages that later_ reports as deleted.
 */
#include "sql_writer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "formatting.h"
#include "revision_texts.h"
#include "sql_table_definitions.h"

namespace gen_dump {
namespace {

// What mysqldump writes before the first table and after the last, as
// MySQL 8.0.36 writes it.
constexpr std::string_view kHeader =
    "-- MySQL dump 10.13  Distrib 8.0.36, for Linux (x86_64)\n"
    "--\n"
    "-- Host: localhost    Database: wikidb\n"
    "-- ------------------------------------------------------\n"
    "-- Server version\t8.0.36\n"
    "\n"
    "/*!40101 SET @OLD_CHARACTER_SET_CLIENT=@@CHARACTER_SET_CLIENT */;\n"
    "/*!40101 SET @OLD_CHARACTER_SET_RESULTS=@@CHARACTER_SET_RESULTS */;\n"
    "/*!40101 SET @OLD_COLLATION_CONNECTION=@@COLLATION_CONNECTION */;\n"
    "/*!50503 SET NAMES utf8mb4 */;\n"
    "/*!40103 SET @OLD_TIME_ZONE=@@TIME_ZONE */;\n"
    "/*!40103 SET TIME_ZONE='+00:00' */;\n"
    "/*!40014 SET @OLD_UNIQUE_CHECKS=@@UNIQUE_CHECKS, UNIQUE_CHECKS=0 */;\n"
    "/*!40014 SET @OLD_FOREIGN_KEY_CHECKS=@@FOREIGN_KEY_CHECKS, FOREIGN_KEY_CHECKS=0 */;\n"
    "/*!40101 SET @OLD_SQL_MODE=@@SQL_MODE, SQL_MODE='NO_AUTO_VALUE_ON_ZERO' */;\n"
    "/*!40111 SET @OLD_SQL_NOTES=@@SQL_NOTES, SQL_NOTES=0 */;\n";

// The date and time follow.
constexpr std::string_view kFooterBeforeDate =
    "/*!40103 SET TIME_ZONE=@OLD_TIME_ZONE */;\n"
    "\n"
    "/*!40101 SET SQL_MODE=@OLD_SQL_MODE */;\n"
    "/*!40014 SET FOREIGN_KEY_CHECKS=@OLD_FOREIGN_KEY_CHECKS */;\n"
    "/*!40014 SET UNIQUE_CHECKS=@OLD_UNIQUE_CHECKS */;\n"
    "/*!40101 SET CHARACTER_SET_CLIENT=@OLD_CHARACTER_SET_CLIENT */;\n"
    "/*!40101 SET CHARACTER_SET_RESULTS=@OLD_CHARACTER_SET_RESULTS */;\n"
    "/*!40101 SET COLLATION_CONNECTION=@OLD_COLLATION_CONNECTION */;\n"
    "/*!40111 SET SQL_NOTES=@OLD_SQL_NOTES */;\n"
    "\n"
    "-- Dump completed on ";

}  // namespace

// Counts the table, then writes its preamble and CREATE TABLE, then the rows between LOCK TABLES
// and UNLOCK TABLES; everything goes through out, so the order of put calls is the order in the
// dump.
void SqlDumpWriter::table(DumpOutput &out, std::string_view name, std::string_view ddl,
                          u64 auto_inc, void (SqlDumpWriter::*rows)(Inserts &)) {
  ++tables_declared_;
  std::string s;
  s += "\n--\n-- Table structure for table `";
  s += name;
  s += "`\n--\n\nDROP TABLE IF EXISTS `";
  s += name;
  s += "`;\n/*!40101 SET @saved_cs_client     = @@character_set_client */;\n"
       "/*!50503 SET character_set_client = utf8mb4 */;\n";
  // '@AI@' marks where the table option goes; a DDL without it is copied whole, and at + 4 skips
  // the four marker bytes.
  size_t at = ddl.find("@AI@");
  if (at == std::string_view::npos) {
    s += ddl;
  } else {
    s += ddl.substr(0, at);
    // Values 0 and 1 leave no clause; e.g. with 5 pages np is 6, and ' AUTO_INCREMENT=6' replaces
    // the marker.
    if (auto_inc > 1) {
      s += " AUTO_INCREMENT=";
      put_u64(s, auto_inc);
    }
    s += ddl.substr(at + 4);
  }
  s += "\n/*!40101 SET character_set_client = @saved_cs_client */;\n\n--\n-- Dumping data for "
       "table `";
  s += name;
  s += "`\n--\n\nLOCK TABLES `";
  s += name;
  s += "` WRITE;\n/*!40000 ALTER TABLE `";
  s += name;
  s += "` DISABLE KEYS */;\n";
  // The preamble goes out before Inserts is built on the same out, so the rows follow DISABLE
  // KEYS.
  out.put(s);
  Inserts w(out, name);
  (this->*rows)(w);
  // Rows reach Inserts only through w, so finish comes after the rows member returns and before
  // the ENABLE KEYS text.
  w.finish();
  s = "/*!40000 ALTER TABLE `";
  s += name;
  s += "` ENABLE KEYS */;\nUNLOCK TABLES;\n";
  out.put(s);
}

void SqlDumpWriter::rows_actor(Inserts &w) {
  // Actor ids run from 1 to actor_count inclusive; row_ is a member buffer reused for every row of
  // every table.
  for (u32 a = 1; a <= wiki_.actor_count(); ++a) {
    rows_.row_actor(row_, a);
    w.row(row_);
  }
}

void SqlDumpWriter::rows_category(Inserts &w) {
  u32 id = 0;
  for (u32 c = 0; c < wiki_.category_count(); ++c) {
    // Only categories that have pages get a row, numbered 1, 2, ... in category order; e.g. if
    // category 1 of 0..2 has no pages, categories 0 and 2 get ids 1 and 2.
    if (!wiki_.category(c).pages) continue;
    rows_.row_category(row_, ++id, c);
    w.row(row_);
  }
}

void SqlDumpWriter::rows_categorylinks(Inserts &w) {
  for (u32 p = 1; p <= wiki_.page_count(); ++p) {
    // Deleted pages get no rows here, as in rows_page, rows_redirect and rows_revision; each
    // remaining page gives one row per category, ncat in all.
    if (later_.deleted(p)) continue;
    PageAttr pa = wiki_.page_attr(p);
    for (u32 i = 0; i < pa.ncat; ++i) {
      rows_.row_cl(row_, pa, i);
      w.row(row_);
    }
  }
}

void SqlDumpWriter::rows_comment(Inserts &w) {
  for (u32 c = 1; c <= wiki_.comment_count(); ++c) {
    rows_.row_comment(row_, c);
    w.row(row_);
  }
}

void SqlDumpWriter::rows_content(Inserts &w) {
  // Every revision id gets a content row, with no check on whether its page is deleted.
  for (u32 r = 1; r <= wiki_.revision_count(); ++r) {
    rows_.row_content(row_, r);
    w.row(row_);
  }
}

void SqlDumpWriter::rows_content_models(Inserts &w) {
  row_ = "(1,'wikitext')";
  w.row(row_);
}

void SqlDumpWriter::rows_interwiki(Inserts &w) {
  // Fixed rows, already written as SQL tuples with their own quotes, so row_ is assigned rather
  // than built.
  static constexpr std::string_view rows[] = {
      "('mediawikiwiki','https://www.mediawiki.org/wiki/$1','https://www.mediawiki.org/w/"
      "api.php','',0,0)",
      "('wikipedia','https://en.wikipedia.org/wiki/$1','https://en.wikipedia.org/w/"
      "api.php','',0,0)",
      "('wikt','https://en.wiktionary.org/wiki/$1','','',0,0)",
  };
  for (auto r : rows) {
    row_ = r;
    w.row(row_);
  }
}

void SqlDumpWriter::rows_logging(Inserts &w) {
  // The account creation of user 1.
  row_ = "(1,'create','create',";
  // Stamped just before kBaseTime, as a quoted fourteen-digit value.
  put_ts14(row_, kBaseTime - 60);
  // The legacy and current logging tables differ in the number and order of their columns, so
  // legacy_ chooses the middle of the tuple.
  if (legacy_)
    row_ += ",1,'Admin',2,'Admin',0,'',";
  else
    row_ += ",1,2,'Admin',0,1,";
  // The C++ escapes produce \" in the SQL text, which is the mysqldump escape for a double quote
  // inside a single-quoted value.
  row_ += "'a:1:{s:9:\\\"4::userid\\\";i:1;}',0)";
  w.row(row_);
}

void SqlDumpWriter::rows_objectcache(Inserts &w) {
  // The value holds escaped double quotes, an escaped apostrophe, a doubled backslash, \n and \0,
  // so a reader's unescaping of each form is exercised.
  row_ =
      "('wikidb:messages:en:status','a:2:{s:4:\\\"text\\\";s:10:\\\"it\\'s\\\\done\\n\\\";s:3:"
      "\\\"nul\\\";s:1:\\\"\\0\\\";}',";
  // Legacy ends with one 'YYYY-MM-DD HH:MM:SS' value; current ends with a fourteen-digit
  // timestamp, a seventeen-digit zero string and NULL.
  row_ += legacy_ ? "'2038-01-19 03:14:07')" : "'20380119031407','00000000000000000',NULL)";
  w.row(row_);
}

void SqlDumpWriter::rows_page(Inserts &w) {
  for (u32 p = 1; p <= wiki_.page_count(); ++p) {
    if (later_.deleted(p)) continue;
    rows_.row_page(row_, wiki_.page_attr(p));
    w.row(row_);
  }
}

void SqlDumpWriter::rows_redirect(Inserts &w) {
  for (u32 p = 1; p <= wiki_.page_count(); ++p) {
    if (later_.deleted(p)) continue;
    PageAttr pa = wiki_.page_attr(p);
    if (!pa.redirect) continue;
    rows_.row_redirect(row_, pa);
    w.row(row_);
  }
}

void SqlDumpWriter::rows_revision(Inserts &w) {
  for (u32 r = 1; r <= wiki_.revision_count(); ++r) {
    if (later_.deleted(wiki_.revision(r).page)) continue;
    rows_.row_revision(row_, r);
    w.row(row_);
  }
}

void SqlDumpWriter::rows_searchindex(Inserts &w) {
  // At most three rows, for pages 1 to min(page_count, 3), with no deleted-page check.
  for (u32 p = 1; p <= std::min<u32>(wiki_.page_count(), 3); ++p) {
    rows_.row_search(row_, wiki_.page_attr(p));
    w.row(row_);
  }
}

void SqlDumpWriter::rows_site_stats(Inserts &w) {
  u32 good = 0;
  // good counts the pages in namespace 0 that are not redirects, over every page id including
  // deleted ones.
  for (u32 p = 1; p <= wiki_.page_count(); ++p) {
    PageAttr pa = wiki_.page_attr(p);
    good += pa.ns == 0 && !pa.redirect;
  }
  u32 nusers = wiki_.user_count();
  row_ = "(1,";
  // Legacy rows carry one more column, written as 0, right after the id.
  if (legacy_) row_ += "0,";
  put_u64(row_, wiki_.revision_count());
  row_ += ',';
  put_u64(row_, good);
  row_ += ',';
  put_u64(row_, wiki_.page_count());
  row_ += ',';
  put_u64(row_, nusers);
  row_ += ',';
  // A third of the users plus one, capped at the user count: 10 users give min(10, 4) = 4, 1 user
  // gives 1, and 0 users give 0.
  put_u64(row_, std::min<u32>(nusers, 1 + nusers / 3));
  row_ += ",0)";
  w.row(row_);
}

void SqlDumpWriter::rows_slot_roles(Inserts &w) {
  row_ = "(1,'main')";
  w.row(row_);
}

void SqlDumpWriter::rows_slots(Inserts &w) {
  for (u32 r = 1; r <= wiki_.revision_count(); ++r) {
    rows_.row_slots(row_, r);
    w.row(row_);
  }
}

void SqlDumpWriter::rows_text(Inserts &w) {
  // k[page] counts the revisions of that page seen so far. Because revisions are visited in id
  // order, it gives each revision's position within its page, starting at 0. Slot 0 stays unused
  // because page ids start at 1.
  std::vector<u32> k(wiki_.page_count() + 1, 0);
  RevisionTexts texts(wiki_);
  for (u32 r = 1; r <= wiki_.revision_count(); ++r) {
    const Rev &v = wiki_.revision(r);
    PageAttr pa = wiki_.page_attr(v.page);
    texts.text(text_, pa, k[v.page]++, r);
    // The regenerated text must have the length v.len recorded for its revision; any mismatch
    // stops the program with status 3.
    if (text_.size() != v.len) {
      std::fprintf(stderr, "gen_dump: internal error: text of revision %u changed\n", r);
      std::exit(3);
    }
    rows_.row_text(row_, r, text_);
    w.row(row_);
  }
}

void SqlDumpWriter::rows_updatelog(Inserts &w) {
  static constexpr std::string_view rows[] = {
      "('filearchive-fa_major_mime-patch-fa_major_mime-chemical.sql',NULL)",
      "('image-img_major_mime-patch-img_major_mime-chemical.sql',NULL)",
      "('oldimage-oi_major_mime-patch-oi_major_mime-chemical.sql',NULL)",
      "('user_former_groups-ufg_group-patch-ufg_group-length-increase-255.sql',NULL)",
  };
  for (auto r : rows) {
    row_ = r;
    w.row(row_);
  }
}

void SqlDumpWriter::rows_user(Inserts &w) {
  for (u32 u = 1; u <= wiki_.user_count(); ++u) {
    rows_.row_user(row_, u);
    w.row(row_);
  }
}

void SqlDumpWriter::rows_user_groups(Inserts &w) {
  // Current rows have a third column written as NULL and add interface-admin; legacy rows have two
  // columns.
  static constexpr std::string_view cur[] = {"(1,'bureaucrat',NULL)", "(1,'interface-admin',NULL)",
                                             "(1,'sysop',NULL)"};
  static constexpr std::string_view old[] = {"(1,'bureaucrat')", "(1,'sysop')"};
  if (legacy_) {
    for (auto r : old) {
      row_ = r;
      w.row(row_);
    }
  } else {
    for (auto r : cur) {
      row_ = r;
      w.row(row_);
    }
  }
}

void SqlDumpWriter::write(DumpOutput &out) {
  // Reset, so tables_declared reports only this write.
  tables_declared_ = 0;
  out.put(kHeader);
  // The next AUTO_INCREMENT value is the count plus one; the user count is widened to u64 before
  // one is added.
  const u64 nr = wiki_.revision_count() + 1, np = wiki_.page_count() + 1;
  const u64 nusers = u64(wiki_.user_count()) + 1;
  if (legacy_) {
    // Tables go in name order; rows_none gives a table its DDL and lock statements but no rows.
    table(out, "archive", kDdlArchiveLegacy, 0, &SqlDumpWriter::rows_none);
    table(out, "category", kDdlCategory, wiki_.used_categories() + 1,
          &SqlDumpWriter::rows_category);
    table(out, "categorylinks", kDdlCategorylinksLegacy, 0, &SqlDumpWriter::rows_categorylinks);
    table(out, "externallinks", kDdlExternallinksLegacy, 0, &SqlDumpWriter::rows_none);
    table(out, "interwiki", kDdlInterwiki, 0, &SqlDumpWriter::rows_interwiki);
    // logging, content_models and slot_roles each get one row with id 1, so their counter starts
    // at 2.
    table(out, "logging", kDdlLoggingLegacy, 2, &SqlDumpWriter::rows_logging);
    table(out, "objectcache", kDdlObjectcacheLegacy, 0, &SqlDumpWriter::rows_objectcache);
    table(out, "page", kDdlPageLegacy, np, &SqlDumpWriter::rows_page);
    table(out, "page_props", kDdlPageProps, 0, &SqlDumpWriter::rows_none);
    table(out, "pagelinks", kDdlPagelinksLegacy, 0, &SqlDumpWriter::rows_none);
    table(out, "recentchanges", kDdlRecentchangesLegacy, 0, &SqlDumpWriter::rows_none);
    table(out, "redirect", kDdlRedirect, 0, &SqlDumpWriter::rows_redirect);
    table(out, "revision", kDdlRevisionLegacy, nr, &SqlDumpWriter::rows_revision);
    table(out, "searchindex", kDdlSearchindex, 0, &SqlDumpWriter::rows_searchindex);
    table(out, "site_stats", kDdlSiteStatsLegacy, 0, &SqlDumpWriter::rows_site_stats);
    table(out, "templatelinks", kDdlTemplatelinksLegacy, 0, &SqlDumpWriter::rows_none);
    table(out, "text", kDdlTextLegacy, nr, &SqlDumpWriter::rows_text);
    table(out, "updatelog", kDdlUpdatelog, 0, &SqlDumpWriter::rows_updatelog);
    table(out, "user", kDdlUser, nusers, &SqlDumpWriter::rows_user);
    table(out, "user_groups", kDdlUserGroupsLegacy, 0, &SqlDumpWriter::rows_user_groups);
    table(out, "watchlist", kDdlWatchlistLegacy, 0, &SqlDumpWriter::rows_none);
  } else {
    // Only the current schema has actor, comment, content, content_models, slot_roles and slots.
    table(out, "actor", kDdlActor, u64(wiki_.actor_count()) + 1, &SqlDumpWriter::rows_actor);
    table(out, "archive", kDdlArchive, 0, &SqlDumpWriter::rows_none);
    table(out, "category", kDdlCategory, wiki_.used_categories() + 1,
          &SqlDumpWriter::rows_category);
    table(out, "categorylinks", kDdlCategorylinks, 0, &SqlDumpWriter::rows_categorylinks);
    table(out, "comment", kDdlComment, wiki_.comment_count() + 1, &SqlDumpWriter::rows_comment);
    table(out, "content", kDdlContent, nr, &SqlDumpWriter::rows_content);
    table(out, "content_models", kDdlContentModels, 2, &SqlDumpWriter::rows_content_models);
    table(out, "externallinks", kDdlExternallinks, 0, &SqlDumpWriter::rows_none);
    table(out, "interwiki", kDdlInterwiki, 0, &SqlDumpWriter::rows_interwiki);
    table(out, "logging", kDdlLogging, 2, &SqlDumpWriter::rows_logging);
    table(out, "objectcache", kDdlObjectcache, 0, &SqlDumpWriter::rows_objectcache);
    table(out, "page", kDdlPage, np, &SqlDumpWriter::rows_page);
    table(out, "page_props", kDdlPageProps, 0, &SqlDumpWriter::rows_none);
    table(out, "pagelinks", kDdlPagelinks, 0, &SqlDumpWriter::rows_none);
    table(out, "recentchanges", kDdlRecentchanges, 0, &SqlDumpWriter::rows_none);
    table(out, "redirect", kDdlRedirect, 0, &SqlDumpWriter::rows_redirect);
    table(out, "revision", kDdlRevision, nr, &SqlDumpWriter::rows_revision);
    table(out, "searchindex", kDdlSearchindex, 0, &SqlDumpWriter::rows_searchindex);
    table(out, "site_stats", kDdlSiteStats, 0, &SqlDumpWriter::rows_site_stats);
    table(out, "slot_roles", kDdlSlotRoles, 2, &SqlDumpWriter::rows_slot_roles);
    table(out, "slots", kDdlSlots, 0, &SqlDumpWriter::rows_slots);
    table(out, "templatelinks", kDdlTemplatelinks, 0, &SqlDumpWriter::rows_none);
    table(out, "text", kDdlText, nr, &SqlDumpWriter::rows_text);
    table(out, "updatelog", kDdlUpdatelog, 0, &SqlDumpWriter::rows_updatelog);
    table(out, "user", kDdlUser, nusers, &SqlDumpWriter::rows_user);
    table(out, "user_groups", kDdlUserGroups, 0, &SqlDumpWriter::rows_user_groups);
    table(out, "watchlist", kDdlWatchlist, 0, &SqlDumpWriter::rows_none);
  }
  // The footer ends with later_'s completion date and a fixed 12:00:00, and then out is flushed.
  std::string footer(kFooterBeforeDate);
  footer += later_.completion_date();
  footer += " 12:00:00\n";
  out.put(footer);
  out.flush();
}

}  // namespace gen_dump
