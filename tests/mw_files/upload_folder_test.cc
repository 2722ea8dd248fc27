// Each upload version's bytes found in a wiki's upload folder and checked,
// in folders laid out as MediaWiki lays them out, with what an untrusted
// dump or a tampered folder may hold.
#include "mw_files/upload_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <yyjson.h>

#include <map>
#include <string>
#include <vector>

#include "mw_reader/read_dump.h"
#include "mw_store/store.h"
#include "support/test_support.h"

namespace {

using testing_support::TempDir;
using testing_support::write_file;

constexpr auto kCurrent = upload_kind::current;
constexpr auto kOld = upload_kind::old;
constexpr auto kDeleted = upload_kind::deleted;
constexpr auto kMissing = upload_problem::kind::missing;
constexpr auto kDifferent = upload_problem::kind::different;

// Bytes and their SHA-1 in base 36, worked out apart from the code.
struct content {
  const char *bytes, *sha1;
};
constexpr content kMapV2{"map v2", "kj18c81ng9hzt9m5fix7sl22lrb9ofg"};
constexpr content kMapV1{"map v1", "57fsh0kpc17wxzwtisv9fj9v4akm9nb"};
constexpr content kOldLogo{"old logo", "o81wph3lnbyh4zuzvw6927plu08ymbf"};
constexpr content kChartV1{"chart v1", "r63j9z2a0ta9jmdak4ddt5zx3muw38l"};
constexpr content kLinked{"linked", "ttp70fzf7oc5nx2cqkewfoqbs8t9n6c"};
constexpr content kGrown{"grown", "orz0ei465ixosq7o8mgtxd22p0wlhsz"};

void make_parents(const std::string &root, const std::string &relative) {
  for (size_t slash = relative.find('/'); slash != std::string::npos;
       slash = relative.find('/', slash + 1))
    mkdir((root + "/" + relative.substr(0, slash)).c_str(), 0777);
}

void place(const std::string &root, const std::string &relative, const std::string &bytes) {
  make_parents(root, relative);
  write_file(root + "/" + relative, bytes);
}

struct version {
  upload_kind kind;
  std::string name, archive;
  const char *sha1;
  uint64_t size;
  uint8_t deleted;
  // Where the bytes must be found, relative to the folder; "" for a
  // problem of the kind below.
  std::string found;
  upload_problem::kind problem;
};

void add(mw_store_t *store, const version &v) {
  upload_fields f;
  f.name = v.name.c_str();
  f.archive = v.archive.c_str();
  f.sha1 = v.sha1;
  f.timestamp = "20230301000000";
  f.size = v.size;
  f.kind = v.kind;
  f.deleted = v.deleted;
  ASSERT_EQ(mw_store_add_upload(store, f), 0);
}

void expect_outcomes(const std::string &folder, const std::vector<version> &versions) {
  unique_store store(mw_store_create(nullptr));
  for (const version &v : versions) add(store.get(), v);
  upload_check check;
  const mw_failure failure = check_upload_folder(*store, folder, &check);
  ASSERT_FALSE(failure.failed()) << failure.user_message();
  ASSERT_EQ(check.bytes.size(), versions.size());
  std::map<size_t, upload_problem> problems;
  for (const upload_problem &p : check.problems) problems[p.position] = p;
  for (size_t i = 0; i < versions.size(); ++i) {
    const version &v = versions[i];
    SCOPED_TRACE(v.name + " " + v.archive);
    if (!v.found.empty()) {
      EXPECT_EQ(check.bytes[i].path, folder + "/" + v.found);
      EXPECT_EQ(check.bytes[i].size, v.size);
      EXPECT_EQ(problems.count(i), 0u) << problems[i].why;
    } else {
      EXPECT_EQ(check.bytes[i].path, "");
      ASSERT_EQ(problems.count(i), 1u);
      EXPECT_EQ(problems[i].what, v.problem) << problems[i].why;
      EXPECT_EQ(problems[i].shown, v.name + " (" +
                                       (v.kind == kDeleted ? "deleted version" : "version") +
                                       " of 20230301000000)");
    }
  }
  EXPECT_EQ(problems.size(), check.problems.size()) << "one problem per version";
}

// A hashed folder as MediaWiki fills it (a/ab from the MD5 of the name),
// and what a tampered one adds.
TEST(UploadFolder, HashedFolderVersionsAreFoundOrNamedAsProblems) {
  TempDir dir;
  const std::string folder = dir / "images";
  mkdir(folder.c_str(), 0777);
  place(folder, "4/43/Map.png", kMapV2.bytes);
  place(folder, "archive/4/43/20230305110000!Map.png", kMapV1.bytes);
  place(folder, std::string("deleted/o/8/1/") + kOldLogo.sha1 + ".jpg", kOldLogo.bytes);
  // An older version whose bytes revision deletion hid: its archive name
  // stays in the table, its bytes are in the deleted zone by content.
  place(folder, std::string("deleted/r/6/3/") + kChartV1.sha1 + ".svg", kChartV1.bytes);
  place(folder, "c/ca/Altered.png", "altered!");  // the size of "map v2" plus 2
  place(folder, "b/b0/Grown.png", "grown, and then some");
  place(folder, "6/69/Nosha.png", "any bytes");
  // The bytes a "../" archive name would reach, inside and outside the
  // folder: neither may be taken.
  place(folder, "archive/Escape.png", kMapV1.bytes);
  place(dir.path(), "Escape.png", kMapV1.bytes);
  // A link to the right bytes, a folder, a FIFO where files should be.
  place(dir.path(), "elsewhere/Linked.png", kLinked.bytes);
  make_parents(folder, "8/87/Linked.png");
  ASSERT_EQ(symlink((dir / "elsewhere/Linked.png").c_str(), (folder + "/8/87/Linked.png").c_str()),
            0);
  make_parents(folder, "a/a4/Folder.png/");
  make_parents(folder, "f/fa/Fifo.png");
  ASSERT_EQ(mkfifo((folder + "/f/fa/Fifo.png").c_str(), 0666), 0);

  expect_outcomes(
      folder,
      {
          {kCurrent, "Map.png", "", kMapV2.sha1, 6, 0, "4/43/Map.png", kMissing},
          {kOld, "Map.png", "20230305110000!Map.png", kMapV1.sha1, 6, 0,
           "archive/4/43/20230305110000!Map.png", kMissing},
          {kDeleted, "Old_logo.jpeg", std::string(kOldLogo.sha1) + ".jpg", kOldLogo.sha1, 8, 0,
           std::string("deleted/o/8/1/") + kOldLogo.sha1 + ".jpg", kMissing},
          // The row lost its storage key: the SHA-1 and the extension give it.
          {kDeleted, "Old_logo.JPEG", "", kOldLogo.sha1, 8, 0,
           std::string("deleted/o/8/1/") + kOldLogo.sha1 + ".jpg", kMissing},
          {kOld, "Chart.svg", "20230310000000!Chart.svg", kChartV1.sha1, 8, 1,
           std::string("deleted/r/6/3/") + kChartV1.sha1 + ".svg", kMissing},
          // Not hidden, so not looked for in the deleted zone.
          {kOld, "Chart.svg", "20230311000000!Chart.svg", kChartV1.sha1, 8, 0, "", kMissing},
          {kCurrent, "Missing.png", "", kMapV2.sha1, 6, 0, "", kMissing},
          {kCurrent, "Altered.png", "", kMapV2.sha1, 8, 0, "", kDifferent},
          {kCurrent, "Grown.png", "", kGrown.sha1, 5, 0, "", kDifferent},
          // No SHA-1 in the table: the size alone is checked.
          {kCurrent, "Nosha.png", "", "", 9, 0, "6/69/Nosha.png", kMissing},
          {kCurrent, "Nosha.png", "", "", 10, 0, "", kDifferent},
          {kOld, "Escape.png", "../../Escape.png", kMapV1.sha1, 6, 0, "", kMissing},
          {kOld, "Escape.png", "..", kMapV1.sha1, 6, 0, "", kMissing},
          {kCurrent, "../Escape.png", "", kMapV1.sha1, 6, 0, "", kMissing},
          {kDeleted, "Escape.png", "../../../Escape.png", kMapV1.sha1, 6, 0, "", kMissing},
          {kCurrent, "Linked.png", "", kLinked.sha1, 6, 0, "", kMissing},
          {kCurrent, "Folder.png", "", kMapV2.sha1, 6, 0, "", kMissing},
          {kCurrent, "Fifo.png", "", kMapV2.sha1, 6, 0, "", kMissing},
      });
}

// $wgHashedUploadDirectory off: the files straight in the folder, older
// versions straight in archive/.
TEST(UploadFolder, FlatFolderVersionsAreFoundOrNamedAsProblems) {
  TempDir dir;
  place(dir.path(), "Map.png", kMapV2.bytes);
  place(dir.path(), "archive/20230305110000!Map.png", kMapV1.bytes);
  place(dir.path(), "Altered.png", "altered!");
  place(dir.path(), "deleted/Old_logo.jpg", kOldLogo.bytes);
  expect_outcomes(dir.path(), {
                                  {kCurrent, "Map.png", "", kMapV2.sha1, 6, 0, "Map.png", kMissing},
                                  {kOld, "Map.png", "20230305110000!Map.png", kMapV1.sha1, 6, 0,
                                   "archive/20230305110000!Map.png", kMissing},
                                  {kCurrent, "Altered.png", "", kMapV2.sha1, 8, 0, "", kDifferent},
                                  {kCurrent, "Missing.png", "", kMapV2.sha1, 6, 0, "", kMissing},
                                  // Named by content in the deleted zone, never by file name.
                                  {kDeleted, "Old_logo.jpg", "", kOldLogo.sha1, 8, 0, "", kMissing},
                              });
}

TEST(UploadFolder, AFolderThatCannotBeOpenedIsAFailure) {
  TempDir dir;
  write_file(dir / "file", "not a folder");
  unique_store store(mw_store_create(nullptr));
  for (const std::string &folder : {dir / "absent", dir / "file"}) {
    upload_check check;
    const mw_failure failure = check_upload_folder(*store, folder, &check);
    EXPECT_TRUE(failure.failed()) << folder;
    EXPECT_NE(failure.user_message().find(folder), std::string::npos) << failure.user_message();
  }
}

const char *text_of(yyjson_val *obj, const char *key) {
  const char *t = yyjson_get_str(yyjson_obj_get(obj, key));
  return t != nullptr ? t : "";
}

// The real wiki's SQL dump and its upload folder as MediaWiki left them:
// every version whose bytes the folder holds is found where the live
// database said, and checked.
TEST(UploadFolder, ARealWikisVersionsAreFoundWhereMediaWikiPutThem) {
  const std::string real = testing_support::real_world_dir();
  if (real.empty()) GTEST_SKIP() << "real-world dumps not found at " << TESSEL_REAL_WORLD_DIR;
  const std::string truth_path = real + "/mw1.39-uploads-truth.json";
  yyjson_doc *truth = yyjson_read_file(truth_path.c_str(), 0, nullptr, nullptr);
  if (truth == nullptr) GTEST_SKIP() << truth_path << " not found";
  std::unique_ptr<yyjson_doc, decltype(&yyjson_doc_free)> owner(truth, yyjson_doc_free);

  unique_store store(mw_store_create(nullptr));
  mw_failure failure;
  const std::string dump = real + "/mw1.39-uploads-wiki.sql";
  ASSERT_EQ(mw_read_dump(dump.c_str(), store.get(), 1, &failure), 0) << failure.user_message();
  const std::string folder = real + "/mw1.39-uploads-images";
  upload_check check;
  failure = check_upload_folder(*store, folder, &check);
  ASSERT_FALSE(failure.failed()) << failure.user_message();

  // kind:name@timestamp -> where the bytes are, and their size.
  std::map<std::string, std::pair<std::string, uint64_t>> want;
  size_t on_disk = 0;
  size_t i, n;
  yyjson_val *u;
  yyjson_arr_foreach(yyjson_obj_get(yyjson_doc_get_root(truth), "uploads"), i, n, u) {
    const std::string kind = text_of(u, "kind");
    const upload_kind k = kind == "image" ? kCurrent : kind == "oldimage" ? kOld : kDeleted;
    const bool exists = yyjson_get_bool(yyjson_obj_get(u, "path_exists"));
    on_disk += exists ? 1 : 0;
    want[std::to_string(static_cast<int>(k)) + ":" + text_of(u, "name") + "@" +
         text_of(u, "timestamp")] = {exists ? folder + "/" + text_of(u, "path") : "",
                                     yyjson_get_uint(yyjson_obj_get(u, "bytes_on_disk"))};
  }
  ASSERT_EQ(store->uploads.size(), want.size());
  size_t found = 0;
  for (size_t p = 0; p < store->uploads.size(); ++p) {
    const mw_upload_t &up = store->uploads[p];
    const std::string key = std::to_string(static_cast<int>(up.kind)) + ":" +
                            mw_store_upload_name(store.get(), up) + "@" +
                            mw_store_upload_timestamp(store.get(), up).text;
    SCOPED_TRACE(key);
    ASSERT_EQ(want.count(key), 1u);
    EXPECT_EQ(check.bytes[p].path, want[key].first);
    if (!check.bytes[p].path.empty()) {
      EXPECT_EQ(check.bytes[p].size, want[key].second);
      ++found;
    }
  }
  EXPECT_EQ(found, on_disk);
  EXPECT_EQ(check.problems.size(), store->uploads.size() - on_disk);
}

}  // namespace
