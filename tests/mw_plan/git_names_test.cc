/*
 * Checks how page titles become repository paths. sanitize_title_to_filename replaces nine bytes
 * and appends the extension within a buffer. namespace_directory names a namespace's directory.
 * page_file_path joins these into a flat or sharded path. Path parts that could leave the root,
 * reach git's directory, clash with a namespace or work directory, or take a page file's name get
 * an extra '_'. Exhaustive runs over short titles check that every path is distinct, safe and
 * never another path's directory. Other extensions and their validation come last.
 */
#include "mw_plan/git_names.h"

#include <climits>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// out_size is the size of the buffer handed to the function, and expected is the whole string it
// must hold.
struct FileNameCase {
  std::string title;
  size_t out_size;
  std::string expected;
};

TEST(SanitizeTitleToFilename, ReplacesNineBytesAndAppendsExtension) {
  const std::string long_title(300, 'x');
  // A 256-byte buffer allows at most 253 bytes of name. In the 300-byte case, 248 'x' plus ".wiki"
  // fill exactly 253. In the 251-byte case, ".wiki" would overflow that limit, so the title is cut
  // to 248 bytes; it then ends in ".wiki" and gets no second one. An 8-byte buffer has room for
  // ".wiki" alone. The ".wiki" match is case-sensitive, so "Foo.WIKI" is extended.
  const FileNameCase cases[] = {
      {"Main Page", 256, "Main_Page.wiki"},
      {"a b\"c*d:e<f>g?h\\i|j", 256, "a_b_c_d_e_f_g_h_i_j.wiki"},
      // Control bytes, punctuation and UTF-8 pass unchanged.
      {"%&#'.\x01\x7f\xc3\xa9", 256, "%&#'.\x01\x7f\xc3\xa9.wiki"},
      {"Foo.wiki", 256, "Foo.wiki"},
      {"Foo.WIKI", 256, "Foo.WIKI.wiki"},
      {"", 256, ".wiki"},
      {".wiki", 256, ".wiki"},
      {"Talk/Foo", 256, "Talk/Foo.wiki"},
      {long_title, 256, std::string(248, 'x') + ".wiki"},
      {std::string(243, 'x') + ".wiki" + "yyy", 256, std::string(243, 'x') + ".wiki"},
      {"Anything", 8, ".wiki"},
      {"ab", 10, "ab.wiki"},
  };
  for (const FileNameCase &c : cases) {
    // The '#' fill makes sure the result was terminated by the function rather than by the
    // buffer's prior contents.
    std::vector<char> out(c.out_size, '#');
    sanitize_title_to_filename(c.title.c_str(), out.data(), out.size());
    EXPECT_EQ(std::string(out.data()), c.expected) << "title " << c.title;
    // Every result leaves at least three bytes of the buffer unused.
    EXPECT_LE(strlen(out.data()), c.out_size - 3);
  }
}

// A 7-byte buffer, a null title and a null output each leave the buffer untouched, while the table
// above shows that 8 bytes is enough to write.
TEST(SanitizeTitleToFilename, LeavesBufferUntouchedWhenItCannotWrite) {
  char out[16];
  memset(out, '#', sizeof out);
  sanitize_title_to_filename("Foo", out, 7);
  sanitize_title_to_filename(nullptr, out, sizeof out);
  sanitize_title_to_filename("Foo", nullptr, sizeof out);
  for (char c : out) EXPECT_EQ(c, '#');
}

// Namespace 0 is the root, 1 to 15 have names, and every other number, negative ones and INT32_MIN
// included, is written as Namespace_ followed by its decimal value.
TEST(NamespaceDirectory, NamesTheFifteenAndNumbersTheRest) {
  const std::pair<int32_t, std::string> cases[] = {
      {0, ""},
      {1, "Talk"},
      {2, "User"},
      {3, "User_talk"},
      {4, "Project"},
      {5, "Project_talk"},
      {6, "File"},
      {7, "File_talk"},
      {8, "MediaWiki"},
      {9, "MediaWiki_talk"},
      {10, "Template"},
      {11, "Template_talk"},
      {12, "Help"},
      {13, "Help_talk"},
      {14, "Category"},
      {15, "Category_talk"},
      {16, "Namespace_16"},
      {-1, "Namespace_-1"},
      {-2, "Namespace_-2"},
      {INT32_MIN, "Namespace_-2147483648"},
  };
  for (const auto &[ns, expected] : cases) EXPECT_EQ(namespace_directory(ns), expected) << ns;
}

struct PathCase {
  int32_t ns;
  std::string title;
  std::string expected;
};

// A title is split on '/', and each part is sanitized on its own. A whole title of ".." is a file
// name, not a directory, so it becomes ".." followed by ".wiki".
TEST(PageFilePath, PlacesNamespacesAndSubpagesInDirectories) {
  const PathCase cases[] = {
      {0, "Foo", "Foo.wiki"},
      {1, "Foo", "Talk/Foo.wiki"},
      {-1, "Foo", "Namespace_-1/Foo.wiki"},
      {1, "Foo/Archive 1", "Talk/Foo/Archive_1.wiki"},
      {0, "a/b/c", "a/b/c.wiki"},
      {0, "a/", "a/.wiki"},
      {0, "..", "...wiki"},
  };
  for (const PathCase &c : cases)
    EXPECT_EQ(page_file_path(c.ns, c.title.c_str()), c.expected) << c.title;
  // A null title is treated as empty.
  EXPECT_EQ(page_file_path(0, nullptr), ".wiki");
}

// In these cases, an empty part between slashes becomes "_". A part of "." or "..", a ".git" in
// any case or with a trailing dot, or a "GIT~1" gets a leading '_', while ".gitx" is left alone. A
// prefix that already looks escaped gets one more '_', so no two titles meet.
TEST(PageFilePath, RewritesDirectoriesThatWouldEscapeOrClash) {
  const PathCase cases[] = {
      {0, "a//b", "a/_/b.wiki"},
      {0, "/a", "_/a.wiki"},
      {0, "./x", "_./x.wiki"},
      {0, "../x", "_../x.wiki"},
      {0, "a/../../x", "a/_../_../x.wiki"},
      {1, "../../x", "Talk/_../_../x.wiki"},
      {0, ".git/config", "_.git/config.wiki"},
      {0, ".GiT/x", "_.GiT/x.wiki"},
      {0, ".git./x", "_.git./x.wiki"},
      {0, "GIT~1/x", "_GIT~1/x.wiki"},
      {0, ".gitx/x", ".gitx/x.wiki"},
      // Already escaped-looking parts get one more '_'.
      {0, "_/x", "__/x.wiki"},
      {0, "_../x", "__../x.wiki"},
      {0, "__.git/x", "___.git/x.wiki"},
      // A directory never takes a page file's name.
      {0, "A.wiki/B", "A.wiki_/B.wiki"},
      {0, "A.wiki_/B", "A.wiki__/B.wiki"},
      // In the root of namespace 0, namespace and work directories are kept.
      {0, "Talk/Foo", "Talk_/Foo.wiki"},
      {0, "Talk_/Foo", "Talk__/Foo.wiki"},
      {0, "Namespace_-1/x", "Namespace_-1_/x.wiki"},
      {0, ".tessel_tmp/commit_msg.txt", ".tessel_tmp_/commit_msg.txt.wiki"},
      {1, "Talk/Foo", "Talk/Talk/Foo.wiki"},
      {0, "Namespace_/x", "Namespace_/x.wiki"},
  };
  for (const PathCase &c : cases)
    EXPECT_EQ(page_file_path(c.ns, c.title.c_str()), c.expected) << c.title;
}

// Splits on every '/' and keeps empty parts, so "a//b" gives {"a", "", "b"} and "" gives {""}.
std::vector<std::string> parts_of(const std::string &path) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t end; (end = path.find('/', start)) != std::string::npos; start = end + 1)
    parts.push_back(path.substr(start, end - start));
  parts.push_back(path.substr(start));
  return parts;
}

// Distinct paths, no path that is another's directory, no part that could
// leave the root: what git and the file system need of a page's file.
void expect_safe_and_distinct(const std::vector<std::pair<int32_t, std::string>> &pages) {
  // paths holds every page path, and directories holds every ancestor directory of those paths.
  std::set<std::string> paths, directories;
  for (const auto &[ns, title] : pages) {
    std::string path = page_file_path(ns, title.c_str());
    EXPECT_TRUE(paths.insert(path).second) << "shared path " << path;
    std::string dir;
    for (const std::string &part : parts_of(path)) {
      EXPECT_FALSE(part.empty() || part == "." || part == "..") << path;
      // NAME_MAX is the longest single file name the system allows, so each part must fit as one
      // name.
      EXPECT_LE(part.size(), static_cast<size_t>(NAME_MAX)) << path;
      // Only the prefix built so far is inserted, before the current part is appended, so a path
      // itself is never recorded as a directory.
      if (!dir.empty()) directories.insert(dir);
      dir += (dir.empty() ? "" : "/") + part;
    }
  }
  // A page path equal to any directory would need a file and a directory of the same name.
  for (const std::string &d : directories) EXPECT_EQ(paths.count(d), 0u) << d;
}

TEST(PageFilePath, EveryShortTitleGetsItsOwnSafePath) {
  // All titles of up to six bytes over '.', '/', '_' and 'a'.
  std::vector<std::pair<int32_t, std::string>> pages = {{0, ""}};
  // Builds titles breadth-first. Each round appends each of the four bytes to every title of the
  // previous round, and [from, to) marks that round. The loop stops once a six-byte title exists.
  for (size_t from = 0; pages.back().second.size() < 6;) {
    size_t to = pages.size();
    for (size_t i = from; i < to; ++i)
      for (char c : {'.', '/', '_', 'a'}) pages.emplace_back(0, pages[i].second + c);
    from = to;
  }
  // 1 + 4 + 16 + 64 + 256 + 1024 + 4096 titles of lengths 0 to 6 make 5461.
  ASSERT_EQ(pages.size(), 5461u);
  expect_safe_and_distinct(pages);
}

// The expected directories come from md5sum over the title's bytes up to
// its first '/'.
TEST(PageFilePath, ShardedLayoutPutsPagesUnderTheirTitlesHash) {
  const PathCase cases[] = {
      {0, "Mount_Etna", "7/7c/Mount_Etna.wiki"},
      {1, "Mount_Etna", "Talk/7/7c/Mount_Etna.wiki"},
      {-1, "Mount_Etna", "Namespace_-1/7/7c/Mount_Etna.wiki"},
      // A subpage lives beside its page: the hash is of "Notes".
      {0, "Notes", "f/f4/Notes.wiki"},
      {0, "Notes/2019", "f/f4/Notes/2019.wiki"},
      {3, "Notes/2019/May", "User_talk/f/f4/Notes/2019/May.wiki"},
      // UTF-8 titles are hashed as the bytes the dump holds.
      {0, "Caf\xc3\xa9", "4/46/Caf\xc3\xa9.wiki"},
      {0, "\xe6\x9d\xb1\xe4\xba\xac", "7/70/\xe6\x9d\xb1\xe4\xba\xac.wiki"},
      // The title as stored, before blanks become underscores.
      {0, "Main_Page", "8/8e/Main_Page.wiki"},
      {0, "Main Page", "9/95/Main_Page.wiki"},
      // Directories that could escape or clash are rewritten as in the flat
      // layout ...
      {0, "../escape", "5/58/_../escape.wiki"},
      {0, "/a", "d/d4/_/a.wiki"},
      {0, ".git/config", "a/a5/_.git/config.wiki"},
      {0, "A.wiki/B", "c/cb/A.wiki_/B.wiki"},
      // ... but below the shard directories no title's directory can take a
      // namespace's or the work directory's place.
      {0, "Talk/Foo", "d/d7/Talk/Foo.wiki"},
      {0, ".tessel_tmp/x", "5/51/.tessel_tmp/x.wiki"},
  };
  for (const PathCase &c : cases)
    EXPECT_EQ(page_file_path(c.ns, c.title.c_str(), page_layout::sharded), c.expected) << c.title;
  // A null title is hashed as empty, so it shares its shard with "/a", whose part before the first
  // '/' is also empty.
  EXPECT_EQ(page_file_path(0, nullptr, page_layout::sharded), "d/d4/.wiki");
}

TEST(PageFilePath, ShardedPathsAreSafeAndDistinct) {
  // All titles of up to five bytes over '.', '/', '_' and 'a', and the
  // titles that clash in the flat root.
  std::vector<std::pair<int32_t, std::string>> pages = {{0, ""}};
  // The same enumeration to five bytes gives 1365 titles, before the five extra ones.
  for (size_t from = 0; pages.back().second.size() < 5;) {
    size_t to = pages.size();
    for (size_t i = from; i < to; ++i)
      for (char c : {'.', '/', '_', 'a'}) pages.emplace_back(0, pages[i].second + c);
    from = to;
  }
  // "Talk" and "Talk/Foo" in namespace 0, next to "Foo" in namespace 1, would clash in the flat
  // root. Under shard directories they must still come out distinct.
  for (const auto &extra : std::vector<std::pair<int32_t, std::string>>{
           {0, "Talk"}, {0, "Talk/Foo"}, {1, "Foo"}, {0, ".tessel_tmp/x"}, {0, "A.wiki/B"}})
    pages.push_back(extra);
  std::set<std::string> paths, directories;
  for (const auto &[ns, title] : pages) {
    const std::string path = page_file_path(ns, title.c_str(), page_layout::sharded);
    EXPECT_TRUE(paths.insert(path).second) << "shared path " << path;
    std::string dir;
    for (const std::string &part : parts_of(path)) {
      EXPECT_FALSE(part.empty() || part == "." || part == "..") << path;
      if (!dir.empty()) directories.insert(dir);
      dir += (dir.empty() ? "" : "/") + part;
    }
  }
  for (const std::string &d : directories) EXPECT_EQ(paths.count(d), 0u) << d;
}

TEST(PageFilePath, NamespaceAndWorkDirectoriesNeverClashWithPages) {
  expect_safe_and_distinct({{0, "A"},
                            {0, "A.wiki/B"},
                            {0, "A.wiki_/B"},
                            {0, "Talk"},
                            {0, "Talk/Foo"},
                            {1, "Foo"},
                            {0, "Talk_/Foo"},
                            {-1, "x"},
                            {0, "Namespace_-1/x"},
                            {0, ".tessel_tmp/x"},
                            {0, ".tessel_tmp_/x"}});
  // rfind with position 0 is a starts-with test: the title ".tessel_tmp/x" must not produce a path
  // inside the work directory.
  EXPECT_NE(page_file_path(0, ".tessel_tmp/x").rfind(".tessel_tmp/", 0), 0u);
}

}  // namespace

namespace {

// ".mediawiki" takes over every role of ".wiki". It is not appended twice, it marks a directory
// that needs a '_', and ".wiki" becomes an ordinary ending. The 300-byte title is cut to 243 bytes
// so that the ten-byte extension ends the name at 253.
TEST(PageFilePath, AnotherExtensionTakesTheRolesOfWiki) {
  const struct {
    int32_t ns;
    std::string title;
    std::string expected;
  } cases[] = {
      {0, "Main Page", "Main_Page.mediawiki"},
      {0, "Notes.mediawiki", "Notes.mediawiki"},  // no second extension
      {0, "Notes.wiki", "Notes.wiki.mediawiki"},
      // A directory never takes a page file's name, for this extension.
      {0, "A.mediawiki/B", "A.mediawiki_/B.mediawiki"},
      {0, "A.wiki/B", "A.wiki/B.mediawiki"},
      {1, "", "Talk/.mediawiki"},
      // The name stays within 253 bytes, extension included.
      {0, std::string(300, 'x'), std::string(243, 'x') + ".mediawiki"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(page_file_path(c.ns, c.title.c_str(), page_layout::flat, ".mediawiki"), c.expected)
        << c.title;
  // The dot plus kMaxExtensionSize - 1 bytes make the longest extension accepted, since one byte
  // more is refused below. The name still stops at 253 bytes.
  const std::string longest(kMaxExtensionSize - 1, 'e');
  EXPECT_EQ(
      page_file_path(0, std::string(300, 'x').c_str(), page_layout::flat, "." + longest).size(),
      253u);
}

TEST(ValidPageExtension, AcceptsFileNameEndingsOnly) {
  // An extension must start with '.' and may hold more dots and the bytes "-_+~", as ".txt.gz" and
  // ".a-b_c+d~" show.
  for (const char *good : {".wiki", ".mediawiki", ".md", ".x", ".txt.gz", ".a-b_c+d~"})
    EXPECT_TRUE(valid_page_extension(good)) << good;
  const std::string too_long = "." + std::string(kMaxExtensionSize, 'e');
  // Refused: empty, a lone dot, no leading dot, "..", "...", ".git" in any case, a slash, a blank,
  // a colon or a line feed, and one byte too long.
  for (const std::string &bad :
       {std::string(""), std::string("."), std::string("wiki"), std::string(".."),
        std::string("..."), std::string(".git"), std::string(".GIT"), std::string(".a/b"),
        std::string(".a b"), std::string(".a:b"), std::string(".a\nb"), too_long})
    EXPECT_FALSE(valid_page_extension(bad)) << bad;
}

}  // namespace
