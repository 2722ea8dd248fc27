// Page titles as an export writes them ("User talk:Some page") into the
// database's form that page files are named after: namespace prefix removed
// (the local name siteinfo gives the namespace, then a colon), spaces as
// underscores ("Some_page").
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

class namespace_names {
 public:
  // Records siteinfo's local name of a namespace ("" for the main one).
  void add(int32_t key, std::string_view local_name);

  // The namespace a title's prefix names, for formats before 0.6, which
  // give no ns element: 0 when the text before the first colon is no
  // namespace's local name.
  int32_t namespace_of(std::string_view title) const;

  // The title as stored for a page of namespace ns: without that
  // namespace's prefix, when it has one, and with '_' for ' '.
  std::string stored_title(std::string_view title, int32_t ns) const;

 private:
  std::unordered_map<int32_t, std::string> names_;
  std::unordered_map<std::string, int32_t> keys_;
};
