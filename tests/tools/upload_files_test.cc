// tessel import --files: the upload versions of a dump committed from the
// wiki's upload folder, checked first, and the ones missing or altered
// refused, or left out and named.
#include <yyjson.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_support.h"
#include "tools/tool_runs.h"

namespace {

using testing_support::git_out;
using testing_support::TempDir;
using testing_support::write_file;

const std::string kNewMap = std::string("new map\0\r\nbytes\n", 16);
const std::string kOldMap = "old map\n";
const std::string kNotes = "release notes\n";

std::string dump() { return std::string(TESSEL_TEST_FIXTURES) + "/uploads/with-bytes.sql"; }

// The folder as MediaWiki leaves it without hashing: the current versions
// at the top, the older ones under archive/ by their archive names.
std::string make_upload_folder(const std::string &dir) {
  const std::string folder = dir + "/images";
  std::filesystem::create_directories(folder + "/archive");
  write_file(folder + "/Map.png", kNewMap);
  write_file(folder + "/archive/20230305110000!Map.png", kOldMap);
  write_file(folder + "/Notes.txt", kNotes);
  write_file(folder + "/.htaccess", "Deny from all\n");
  return folder;
}

TEST(UploadFiles, EveryVersionIsCommittedFromTheFolderByItsUploader) {
  TempDir dir;
  const std::string folder = make_upload_folder(dir.path());
  const std::string wiki = dir / "wiki";

  const auto dry = run_tool({"import", "--dry-run", "--files", folder, dump(), wiki});
  ASSERT_EQ(dry.exit_code, 0) << dry.err;
  EXPECT_TRUE(contains(dry.out, "\n  commits:     4\n")) << dry.out;
  EXPECT_TRUE(contains(dry.out, "\n  uploaded files: 3 versions imported\n")) << dry.out;
  EXPECT_FALSE(std::filesystem::exists(wiki));

  const auto r = run_tool({"import", "--files", folder, dump(), wiki});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(contains(r.out, "\n  uploaded files: 3 versions imported\n")) << r.out;
  EXPECT_FALSE(contains(r.out, "not imported")) << r.out;

  const auto git = [&](const std::vector<std::string> &args) { return git_out(wiki, args); };
  EXPECT_EQ(
      git_out(wiki, {"log", "--reverse", "--format=%an|%ad|%s", "--date=format-local:%Y%m%d%H%M%S"},
              {"TZ=UTC"}),
      "Carol|20230301090000|First map\n"  // the old version, before the page's edit
      "Carol|20230301090000|First map\n"
      "Dave Jones|20230305110000|Bigger map\n"
      "Carol|20230306120000|Upload File:Notes.txt\n");
  EXPECT_EQ(git({"cat-file", "blob", "HEAD~3:File/Map.png"}), kOldMap);
  EXPECT_EQ(git({"ls-tree", "--name-only", "-r", "HEAD~3"}), "File/Map.png\n");
  EXPECT_EQ(git({"cat-file", "blob", "HEAD~1:File/Map.png"}), kNewMap);
  EXPECT_EQ(git({"cat-file", "blob", "HEAD:File/Notes.txt"}), kNotes);
  EXPECT_EQ(git({"ls-tree", "--name-only", "-r", "HEAD"}),
            "File/Map.png\nFile/Map.png.wiki\nFile/Notes.txt\n");
}

// A file gone from the folder, or not the bytes the dump gives: the
// import refuses before writing anything, and the dry run with it;
// --allow-missing-files imports the rest and names the file left out.
TEST(UploadFiles, AMissingOrAlteredFileIsRefusedOrLeftOutByName) {
  struct damage {
    const char *name;
    const char *file;  // in the folder
    bool remove;       // else overwritten
    const char *named;
    const char *imported;
  };
  const damage cases[] = {
      {"missing", "Notes.txt", true, "Notes.txt", "2 versions imported"},
      {"altered", "Map.png", false, "Map.png", "2 versions imported"},
      {"old version missing", "archive/20230305110000!Map.png", true, "Map.png (version of",
       "2 versions imported"},
  };
  for (const damage &c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string folder = make_upload_folder(dir.path());
    if (c.remove)
      std::filesystem::remove(folder + "/" + c.file);
    else
      write_file(folder + "/" + c.file, "something else\n");
    const std::string wiki = dir / "wiki";

    for (const char *dry : {"--dry-run", ""}) {
      SCOPED_TRACE(dry);
      std::vector<std::string> args = {"import", "--files", folder, dump(), wiki};
      if (dry[0] != '\0') args.insert(args.begin() + 1, dry);
      const auto refused = run_tool(args);
      EXPECT_EQ(refused.exit_code, 1);
      EXPECT_EQ(refused.out, "");
      EXPECT_TRUE(contains(refused.err, c.named)) << refused.err;
      EXPECT_TRUE(contains(refused.err, "--allow-missing-files")) << refused.err;
      EXPECT_FALSE(std::filesystem::exists(wiki));

      args.insert(args.begin() + 1, "--allow-missing-files");
      const auto allowed = run_tool(args);
      ASSERT_EQ(allowed.exit_code, 0) << allowed.err;
      EXPECT_TRUE(contains(allowed.out, std::string("\n  uploaded files: ") + c.imported + "\n"))
          << allowed.out;
      EXPECT_TRUE(contains(allowed.out,
                           "\n  uploaded files missing or altered: 1 version "
                           "not imported (--allow-missing-files)\n    " +
                               std::string(c.named)))
          << allowed.out;
    }
    EXPECT_EQ(git_out(wiki, {"rev-list", "--count", "HEAD"}), "3\n");
  }
}

// A branch an import wrote stays as it was when a later import is refused.
TEST(UploadFiles, ARefusedImportLeavesTheBranchAsItWas) {
  TempDir dir;
  const std::string wiki = dir / "wiki";
  const auto first = run_tool({"import", dump(), wiki});
  ASSERT_EQ(first.exit_code, 0) << first.err;
  EXPECT_TRUE(contains(first.out, "uploaded files: 3 versions not imported; --files DIR"))
      << first.out;
  const std::string head = git_out(wiki, {"rev-parse", "HEAD"});
  const std::string folder = make_upload_folder(dir.path());
  std::filesystem::remove(folder + "/Map.png");
  const auto refused = run_tool({"import", "--files", folder, dump(), wiki});
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_TRUE(contains(refused.err, "Map.png")) << refused.err;
  EXPECT_EQ(git_out(wiki, {"rev-parse", "HEAD"}), head);
}

// An upload folder that is not there is told of before anything else.
TEST(UploadFiles, AFolderThatCannotBeOpenedIsRefused) {
  TempDir dir;
  const std::string wiki = dir / "wiki";
  const auto r = run_tool({"import", "--files", dir / "nowhere", dump(), wiki});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_TRUE(contains(r.err, dir / "nowhere")) << r.err;
  EXPECT_FALSE(std::filesystem::exists(wiki));
}

// One upload version as the live database had it.
struct truth_version {
  std::string blob, uploader, time, summary;
  bool operator==(const truth_version &) const = default;
};

// The versions still on the wiki (not those of the deleted file), by
// "name@timestamp" as the notes write them, with each name's path.
std::map<std::string, truth_version> live_versions(const std::string &folder) {
  std::map<std::string, truth_version> out;
  yyjson_doc *truth =
      yyjson_read_file((folder + "/mw1.39-uploads-truth.json").c_str(), 0, nullptr, nullptr);
  if (truth == nullptr) return out;
  size_t i = 0, max = 0;
  yyjson_val *version = nullptr;
  const auto text = [&](const char *key) {
    const char *value = yyjson_get_str(yyjson_obj_get(version, key));
    return std::string(value == nullptr ? "" : value);
  };
  yyjson_arr_foreach(yyjson_obj_get(yyjson_doc_get_root(truth), "uploads"), i, max, version) {
    if (text("kind") == "filearchive") continue;
    out[text("name") + "@" + text("timestamp")] = {text("git_blob"), text("actor_name"),
                                                   text("timestamp"), text("comment_text")};
  }
  yyjson_doc_free(truth);
  return out;
}

// Each upload commit of the branch: its note's "name@timestamp", and what
// it records.
std::map<std::string, truth_version> committed_versions(const std::string &wiki) {
  std::map<std::string, truth_version> out;
  const std::string log = git_out(wiki,
                                  {"log", "--notes=tessel", "--date=format-local:%Y%m%d%H%M%S",
                                   "--format=%H%x01%an%x01%ad%x01%s%x01%N%x02"},
                                  {"TZ=UTC"});
  std::istringstream records(log);
  std::string record;
  while (std::getline(records, record, '\x02')) {
    std::vector<std::string> field;
    std::istringstream fields(record);
    for (std::string f; std::getline(fields, f, '\x01');) field.push_back(f);
    if (field.size() < 5) continue;
    const std::string kNote = "mediawiki-upload: ";
    const size_t at = field[4].find(kNote);
    if (at == std::string::npos) continue;
    const std::string version =
        field[4].substr(at + kNote.size(), field[4].find('\n', at) - at - kNote.size());
    std::string commit = field[0];
    commit.erase(0, commit.find_first_not_of('\n'));
    // The one file the commit changes is the upload's.
    std::string path = git_out(wiki, {"-c", "core.quotepath=off", "diff-tree", "--root",
                                      "--no-commit-id", "-r", "--name-only", commit});
    EXPECT_EQ(std::count(path.begin(), path.end(), '\n'), 1) << version << ": " << path;
    path.erase(path.find('\n'));
    std::string blob = git_out(wiki, {"rev-parse", commit + ":" + path});
    blob.erase(blob.find('\n'));
    out[version] = {blob, field[1], field[2], field[3]};
  }
  return out;
}

std::string head_tree(const std::string &wiki) {
  return git_out(wiki, {"rev-parse", "HEAD^{tree}"});
}

// The real wiki: every version still on the wiki committed from its SQL
// dump and upload folder exactly as the live database and the folder hold
// it, and its export with the files' contents giving the same history.
TEST(UploadFiles, TheRealWikiImportsEveryVersionExactly) {
  const std::string real = testing_support::real_world_dir();
  if (real.empty()) GTEST_SKIP() << "real-world dumps not found at " << TESSEL_REAL_WORLD_DIR;
  const std::string sql = real + "/mw1.39-uploads-wiki.sql";
  const std::string images = real + "/mw1.39-uploads-images";
  if (!std::filesystem::exists(sql) || !std::filesystem::is_directory(images))
    GTEST_SKIP() << "no mw1.39-uploads-wiki.sql with its images folder in " << real;
  const std::map<std::string, truth_version> truth = live_versions(real);
  ASSERT_EQ(truth.size(), 8u);

  TempDir dir;
  const auto from_sql = run_tool({"import", "--files", images, sql, dir / "sql"});
  ASSERT_EQ(from_sql.exit_code, 0) << from_sql.err;
  EXPECT_TRUE(contains(from_sql.out,
                       "\n  uploaded files: 8 versions imported (2 deleted or "
                       "hidden left out; --include-hidden imports them)\n"))
      << from_sql.out;
  const std::map<std::string, truth_version> committed = committed_versions(dir / "sql");
  ASSERT_EQ(committed.size(), truth.size());
  for (const auto &[version, want] : truth) {
    SCOPED_TRACE(version);
    ASSERT_EQ(committed.count(version), 1u);
    const truth_version &got = committed.at(version);
    EXPECT_EQ(got.blob, want.blob);
    EXPECT_EQ(got.uploader, want.uploader);
    EXPECT_EQ(got.time, want.time);
    EXPECT_EQ(got.summary, want.summary);
  }

  const std::string xml = real + "/mw1.39-uploads-wiki-with-files.xml";
  if (!std::filesystem::exists(xml)) GTEST_SKIP() << "no mw1.39-uploads-wiki-with-files.xml";
  const auto from_xml = run_tool({"import", xml, dir / "xml"});
  ASSERT_EQ(from_xml.exit_code, 0) << from_xml.err;
  EXPECT_TRUE(contains(from_xml.out, "\n  uploaded files: 8 versions imported\n")) << from_xml.out;
  EXPECT_EQ(head_tree(dir / "xml"), head_tree(dir / "sql"));
  EXPECT_EQ(committed_versions(dir / "xml"), committed);
  // No upload summary of this wiki is empty, so the export hides none.
  EXPECT_EQ(git_out(dir / "xml", {"rev-parse", "HEAD"}),
            git_out(dir / "sql", {"rev-parse", "HEAD"}));
}

}  // namespace
