#include "mw_plan/author_addresses.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

TEST(UniqueLocalPart, KeepsLettersAndDigitsOfEveryScriptAndBlanksAsUnderscores) {
  const struct {
    const char *user, *local;
  } cases[] = {
      {"Alice", "Alice"},
      {"Bob Smith", "Bob_Smith"},
      {"Jos\xc3\xa9", "Jos\xc3\xa9"},                            // José
      {"\xe6\x9d\x8e\xe9\x9b\xb7", "\xe6\x9d\x8e\xe9\x9b\xb7"},  // 李雷
      {"\xe7\x8e\x8b\xe8\x8a\xb3", "\xe7\x8e\x8b\xe8\x8a\xb3"},  // 王芳
      {"\xd0\x9e\xd0\xbb\xd1\x8c\xd0\xb3\xd0\xb0", "\xd0\x9e\xd0\xbb\xd1\x8c\xd0\xb3\xd0\xb0"},
      {"Zo\xc3\xab \xc3\x9cnicode", "Zo\xc3\xab_\xc3\x9cnicode"},  // Zoë Ünicode
      {"imported>Ghost Editor", "imported~Ghost_Editor"},
      {"A.B-C_D~E", "A.B-C_D~E"},
      {"Foo (bar)!", "Foo_bar"},
      {"\xe2\x80\x9cQuoted\xe2\x80\x9d \xc2\xab"
       "x\xc2\xbb",
       "Quoted_x"},                          // “Quoted” «x»
      {"Smile \xf0\x9f\x98\x80", "Smile_"},  // the emoji goes, its blank stays
      {"192.0.2.44", "192.0.2.44"},
      {"2001:DB8:0:0:0:0:0:1", "2001-DB8-0-0-0-0-0-1"},
      {"2001:DB8::1", "2001-DB8--1"},
      {"!!!", ""},
      {"\xff\xfe", "\xc3\xbf\xc3\xbe"},  // not UTF-8: read as Latin-1, as git records the name
  };
  for (const auto &c : cases) EXPECT_EQ(unique_local_part(c.user), c.local) << c.user;
  // Cut at a character's end.
  std::string long_name;
  for (int i = 0; i < 100; ++i) long_name += "\xe6\x9d\x8e";
  const std::string cut = unique_local_part(long_name);
  EXPECT_EQ(cut.size(), 126u);
  EXPECT_EQ(cut, long_name.substr(0, 126));
}

TEST(IsIpEditor, TellsAddressesFromNames) {
  for (const char *ip : {"192.0.2.44", "10.0.0.1", "2001:DB8::1", "::1", "FE80:0:0:0:0:0:0:1"})
    EXPECT_TRUE(is_ip_editor(ip)) << ip;
  for (const char *name : {"Alice", "1.2.3", "1.2.3.4.5", "1234.1.1.1", "a:b", "2001:db8:x::1", ""})
    EXPECT_FALSE(is_ip_editor(name)) << name;
}

TEST(UniqueAddresses, UsersWhoWouldMeetAreToldApartTheLowestIdKeepingTheAddress) {
  const std::vector<address_user> users = {
      {"Foo!", 5}, {"Foo?", 3}, {"Foo", 0},   {"Importer", 1},   {"!!!", 7},    {"???", 0},
      {"BOB", 2},  {"Bob", 4},  {"Alice", 9}, {"192.0.2.44", 0}, {"Foo~3", 11},
  };
  const unique_addresses addresses(users, {"importer", "usernameremoved"});
  EXPECT_EQ(addresses.of("Foo?"), "Foo@wiki.invalid");
  EXPECT_EQ(addresses.of("Foo!"), "Foo~5@wiki.invalid");
  // No id: a hash of the name, the same in every import.
  EXPECT_EQ(addresses.of("Foo").rfind("Foo~", 0), 0u);
  EXPECT_EQ(addresses.of("Foo").size(), std::string("Foo~12345678@wiki.invalid").size());
  EXPECT_EQ(addresses.of("Importer"), "Importer~1@wiki.invalid");  // the importer's is reserved
  EXPECT_EQ(addresses.of("!!!"), "user~7@wiki.invalid");
  EXPECT_EQ(addresses.of("BOB"), "BOB@wiki.invalid");  // hosts compare addresses ignoring case
  EXPECT_EQ(addresses.of("Bob"), "Bob~4@wiki.invalid");
  EXPECT_EQ(addresses.of("Alice"), "Alice@wiki.invalid");
  EXPECT_EQ(addresses.of("192.0.2.44"), "192.0.2.44@wiki.invalid");
  // A name that looks like another's mark keeps its own address first.
  EXPECT_EQ(addresses.of("Foo~3"), "Foo~3@wiki.invalid");

  std::set<std::string> folded;
  for (const address_user &u : users) {
    std::string a = addresses.of(u.name);
    for (char &c : a) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    EXPECT_TRUE(folded.insert(a).second) << u.name << " shares " << a;
  }
  // Stable: the same users in another order give the same addresses.
  std::vector<address_user> reversed(users.rbegin(), users.rend());
  const unique_addresses again(reversed, {"importer", "usernameremoved"});
  for (const address_user &u : users) EXPECT_EQ(again.of(u.name), addresses.of(u.name)) << u.name;
}

TEST(UniqueAddresses, AMarkThatIsTakenAlreadyIsMadeLongerUntilItIsFree) {
  // "X~2" is a user of its own; the second "X", of id 2, cannot take it.
  const unique_addresses addresses({{"X", 1}, {"X!", 2}, {"X~2", 3}}, {});
  EXPECT_EQ(addresses.of("X"), "X@wiki.invalid");
  EXPECT_EQ(addresses.of("X~2"), "X~2@wiki.invalid");
  EXPECT_EQ(addresses.of("X!"), "X~2~2@wiki.invalid");
  // A name at the longest keeps its mark whole.
  const std::string long_name(200, 'a');
  const unique_addresses cut({{long_name + "!", 1}, {long_name + "?", 2}}, {});
  EXPECT_EQ(cut.of(long_name + "?"), std::string(125, 'a') + "~2@wiki.invalid");
}

}  // namespace
