// Minor edits and redirects of the real dumps beside the project, as the
// readers find them: against the truth of the live database where it has
// them, and an SQL dump against the XML export of the same wiki.
#include <yyjson.h>

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "mw_reader/read_dump.h"
#include "mw_store/store.h"
#include "support/test_support.h"

namespace {

struct marks {
  std::set<uint32_t> minor;                   // revision ids
  std::map<uint32_t, std::string> redirects;  // page id -> "ns:title"
};

marks marks_of(const std::string &path) {
  marks out;
  testing_support::TempDir work;
  unique_store store(mw_store_create(work.path().c_str()));
  mw_failure failure;
  EXPECT_EQ(mw_read_dump(path.c_str(), store.get(), 1, &failure), 0) << failure.user_message();
  for (const mw_revision_t &rev : store->revisions)
    if ((rev.deleted & kMinorEdit) != 0) out.minor.insert(rev.rev_id);
  for (const mw_page_t &page : store->pages)
    if (const mw_redirect_t *r = mw_store_redirect(store.get(), page.page_id))
      out.redirects[page.page_id] =
          std::to_string(r->namespace_id) + ":" + store->strings.at(r->title);
  return out;
}

TEST(RealWorldNotes, TheMinorEditsAreTheDatabasesOwn) {
  const std::string folder = testing_support::real_world_dir();
  if (folder.empty()) GTEST_SKIP() << "real-world dumps not found at " << TESSEL_REAL_WORLD_DIR;
  yyjson_doc *truth =
      yyjson_read_file((folder + "/mw1.39-uploads-truth.json").c_str(), 0, nullptr, nullptr);
  if (truth == nullptr) GTEST_SKIP() << "no mw1.39-uploads-truth.json in " << folder;
  std::set<uint32_t> minor;
  size_t i, max, revisions = 0;
  yyjson_val *rev;
  yyjson_arr_foreach(yyjson_obj_get(yyjson_doc_get_root(truth), "revisions"), i, max, rev) {
    ++revisions;
    if (yyjson_get_uint(yyjson_obj_get(rev, "rev_minor_edit")) != 0)
      minor.insert(static_cast<uint32_t>(yyjson_get_uint(yyjson_obj_get(rev, "rev_id"))));
  }
  std::set<uint32_t> redirects;
  yyjson_val *page;
  yyjson_arr_foreach(yyjson_obj_get(yyjson_doc_get_root(truth), "pages"), i, max, page) {
    if (yyjson_get_uint(yyjson_obj_get(page, "page_is_redirect")) != 0)
      redirects.insert(static_cast<uint32_t>(yyjson_get_uint(yyjson_obj_get(page, "page_id"))));
  }
  yyjson_doc_free(truth);
  ASSERT_GT(revisions, 0u);
  for (const char *dump : {"mw1.39-uploads-wiki.sql", "mw1.39-uploads-wiki.xml"}) {
    SCOPED_TRACE(dump);
    const marks found = marks_of(folder + "/" + dump);
    EXPECT_EQ(found.minor, minor);
    std::set<uint32_t> found_redirects;
    for (const auto &entry : found.redirects) found_redirects.insert(entry.first);
    EXPECT_EQ(found_redirects, redirects);
  }
}

// The history wiki has minor edits (13 <minor/> in its export): the
// database dump, read from rev_minor_edit, must name the same revisions,
// and both must agree on the redirects.
TEST(RealWorldNotes, TheDumpAndTheExportOfOneWikiAgree) {
  const std::string folder = testing_support::real_world_dir();
  if (folder.empty()) GTEST_SKIP() << "real-world dumps not found at " << TESSEL_REAL_WORLD_DIR;
  const marks sql = marks_of(folder + "/mw1.39-history-gzip-texts.sql");
  const marks xml = marks_of(folder + "/mw1.39-history-gzip-texts.xml");
  const std::string text = testing_support::read_file(folder + "/mw1.39-history-gzip-texts.xml");
  size_t tags = 0;
  for (size_t at = text.find("<minor"); at != std::string::npos; at = text.find("<minor", at + 1))
    ++tags;
  EXPECT_EQ(xml.minor.size(), tags);
  EXPECT_GT(tags, 0u);
  EXPECT_EQ(sql.minor, xml.minor);
  EXPECT_EQ(sql.redirects, xml.redirects);
}

}  // namespace
