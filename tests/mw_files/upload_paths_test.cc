// Where MediaWiki keeps an upload version's bytes, by the names the dump
// gives.
#include "mw_files/upload_paths.h"

#include <gtest/gtest.h>

#include <string>

// Each case pairs a name with whether safe_entry_name accepts it: the empty name, the dot entries,
// anything with a slash, and a name with a NUL inside are refused, while a leading dot or letters
// outside ASCII are not.
TEST(UploadPaths, OnlyNamesOfOneEntryReachTheFileSystem) {
  const struct {
    std::string name;
    bool safe;
  } cases[] = {
      {"Map.png", true},
      {"20230308090000!Harbour_at_dawn.png", true},
      {"Kräuter.gif", true},
      {"..png", true},
      {"", false},
      {".", false},
      {"..", false},
      {"../Map.png", false},
      {"a/b.png", false},
      {"/etc/passwd", false},
      {std::string("Map.png\0.txt", 12), false},
  };
  // The name is streamed on failure so the failing case can be told apart.
  for (const auto &c : cases) EXPECT_EQ(safe_entry_name(c.name), c.safe) << c.name;
}

// The folders MediaWiki made for the real wiki's files.
TEST(UploadPaths, HashedFoldersAreThoseOfTheNamesMd5) {
  // Each expected value is a one-character folder, then a two-character folder that starts with
  // that same character.
  EXPECT_EQ(hashed_folders("Harbour_at_dawn.png"), "5/5e/");
  EXPECT_EQ(hashed_folders("Kräuter.gif"), "c/cc/");
  EXPECT_EQ(hashed_folders("Annual_report_2023.pdf"), "f/fb/");
  EXPECT_EQ(hashed_folders("Team_photo.jpg"), "2/2c/");
}

// The key is the lowercased sha1, then a dot and the name's last extension in lowercase,
// normalised (JPEG to jpg, Tiff to tif, htm to html). No extension, or one with a character such
// as a hyphen, gives the bare sha1. An empty sha1 gives an empty key.
TEST(UploadPaths, DeletedKeysTakeTheSha1AndTheNormalExtension) {
  const struct {
    const char *sha1, *name, *key;
  } cases[] = {
      {"ojp3v151kogv5o9r214u7wtb5oj1mhj", "Obsolete_banner.jpg",
       "ojp3v151kogv5o9r214u7wtb5oj1mhj.jpg"},
      {"abc", "Photo.JPEG", "abc.jpg"},
      {"ABC", "Scan.Tiff", "abc.tif"},
      {"abc", "Page.htm", "abc.html"},
      {"abc", "Archive.tar.GZ", "abc.gz"},
      {"abc", "README", "abc"},
      {"abc", "Odd.p-g", "abc"},
      {"", "Photo.png", ""},
  };
  for (const auto &c : cases) EXPECT_EQ(deleted_storage_key(c.sha1, c.name), c.key) << c.name;
}
