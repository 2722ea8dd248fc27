// The users of the real dumps beside the project, by the unique rule: no
// two distinct user names, of one wiki or of all of them together, share an
// address, and the user ids the dumps hold are the ones the wiki keeps.
#include <yyjson.h>

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "mw_plan/author_addresses.h"
#include "mw_reader/read_dump.h"
#include "mw_store/store.h"
#include "support/test_support.h"

namespace {

std::string folded(std::string s) {
  for (char &c : s) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  return s;
}

// Every name a dump holds (revisions' users and every actor row's name),
// with the id the dump gives it.
std::map<std::string, uint32_t> names_of(const mw_store_t &store) {
  std::map<std::string, uint32_t> names;
  for (uint32_t n = 0; n < store.names.size(); ++n)
    names[store.names.text(n)] = n < store.user_ids.size() ? store.user_ids[n] : 0;
  return names;
}

// The user names of a truth file's revisions.
std::vector<std::string> truth_users(const std::string &path) {
  std::vector<std::string> users;
  yyjson_doc *doc = yyjson_read_file(path.c_str(), 0, nullptr, nullptr);
  if (doc == nullptr) return users;
  yyjson_val *revisions = yyjson_obj_get(yyjson_doc_get_root(doc), "revisions");
  size_t i, max;
  yyjson_val *rev;
  yyjson_arr_foreach(revisions, i, max, rev) {
    const char *user = yyjson_get_str(yyjson_obj_get(rev, "user"));
    if (user == nullptr) user = yyjson_get_str(yyjson_obj_get(rev, "actor_name"));
    if (user != nullptr) users.emplace_back(user);
  }
  yyjson_doc_free(doc);
  return users;
}

void expect_apart(const std::map<std::string, uint32_t> &names, const char *what) {
  std::vector<address_user> users;
  for (const auto &[name, id] : names) users.push_back({name, id});
  const unique_addresses addresses(users, {"importer", "usernameremoved"});
  std::map<std::string, std::string> owner;  // folded address -> name
  for (const auto &entry : names) {
    const std::string &name = entry.first;
    const std::string address = folded(addresses.of(name));
    auto [at, added] = owner.emplace(address, name);
    EXPECT_TRUE(added) << what << ": '" << name << "' and '" << at->second << "' share " << address;
  }
}

TEST(RealWorldAddresses, NoTwoUsersOfTheRealDumpsShareAnAddress) {
  const std::string folder = testing_support::real_world_dir();
  if (folder.empty()) GTEST_SKIP() << "real-world dumps not found at " << TESSEL_REAL_WORLD_DIR;
  std::map<std::string, uint32_t> everyone;
  int dumps = 0;
  for (const auto &entry : std::filesystem::directory_iterator(folder)) {
    const std::string path = entry.path().string();
    if (entry.path().extension() != ".sql" && entry.path().extension() != ".xml") continue;
    SCOPED_TRACE(path);
    ++dumps;
    testing_support::TempDir work;
    unique_store store(mw_store_create(work.path().c_str()));
    mw_failure failure;
    ASSERT_EQ(mw_read_dump(path.c_str(), store.get(), 1, &failure), 0) << failure.user_message();
    std::map<std::string, uint32_t> names = names_of(*store);
    for (const std::string &user : truth_users(path + ".truth.json")) {
      EXPECT_EQ(names.count(user), 1u) << user << " of the truth is not among the dump's users";
      names.emplace(user, 0);
    }
    expect_apart(names, path.c_str());
    for (const auto &[name, id] : names) everyone.emplace(name, id);
  }
  EXPECT_GT(dumps, 0);
  expect_apart(everyone, "all dumps together");
  EXPECT_GE(everyone.size(), 8u);
}

// The wiki's own user ids (actor_user of the live database, in the truth
// of the uploads wiki) reach the store from the SQL dump's actor table and
// from the export's <contributor><id>.
TEST(RealWorldAddresses, UserIdsAreTheWikisOwn) {
  const std::string folder = testing_support::real_world_dir();
  if (folder.empty()) GTEST_SKIP() << "real-world dumps not found at " << TESSEL_REAL_WORLD_DIR;
  yyjson_doc *truth =
      yyjson_read_file((folder + "/mw1.39-uploads-truth.json").c_str(), 0, nullptr, nullptr);
  if (truth == nullptr) GTEST_SKIP() << "no mw1.39-uploads-truth.json in " << folder;
  std::map<std::string, uint32_t> ids;
  size_t i, max;
  yyjson_val *rev;
  yyjson_arr_foreach(yyjson_obj_get(yyjson_doc_get_root(truth), "revisions"), i, max, rev) {
    yyjson_val *user = yyjson_obj_get(rev, "actor_user");
    if (yyjson_is_int(user) || yyjson_is_uint(user))
      ids[yyjson_get_str(yyjson_obj_get(rev, "actor_name"))] =
          static_cast<uint32_t>(yyjson_get_uint(user));
  }
  yyjson_doc_free(truth);
  ASSERT_GE(ids.size(), 3u);
  for (const char *dump : {"mw1.39-uploads-wiki.sql", "mw1.39-uploads-wiki.xml"}) {
    SCOPED_TRACE(dump);
    testing_support::TempDir work;
    unique_store store(mw_store_create(work.path().c_str()));
    mw_failure failure;
    ASSERT_EQ(mw_read_dump((folder + "/" + dump).c_str(), store.get(), 1, &failure), 0);
    const std::map<std::string, uint32_t> names = names_of(*store);
    for (const auto &[name, id] : ids) {
      ASSERT_EQ(names.count(name), 1u) << name;
      EXPECT_EQ(names.at(name), id) << name;
    }
  }
}

}  // namespace
