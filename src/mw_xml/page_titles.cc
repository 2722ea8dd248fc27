/*
 * Keeps siteinfo's namespaces as two maps, key to local name and local name to key, which
 * namespace_of and stored_title consult.
 */
#include "mw_xml/page_titles.h"

void namespace_names::add(int32_t key, std::string_view local_name) {
  names_[key] = std::string(local_name);
  // With duplicate local names the first key stays. An empty name gets no reverse entry.
  if (!local_name.empty()) keys_.try_emplace(std::string(local_name), key);
}

int32_t namespace_names::namespace_of(std::string_view title) const {
  const size_t colon = title.find(':');
  if (colon == std::string_view::npos || colon == 0) return 0;
  auto it = keys_.find(std::string(title.substr(0, colon)));
  return it == keys_.end() ? 0 : it->second;
}

std::string namespace_names::stored_title(std::string_view title, int32_t ns) const {
  auto it = names_.find(ns);
  if (ns != 0 && it != names_.end() && !it->second.empty()) {
    const std::string &prefix = it->second;
    // The prefix is removed only when a colon follows it: "User talk:Some page" in a namespace
    // named "User talk" becomes "Some_page".
    if (title.size() > prefix.size() && title[prefix.size()] == ':' &&
        title.compare(0, prefix.size(), prefix) == 0)
      title.remove_prefix(prefix.size() + 1);
  }
  std::string stored(title);
  for (char &c : stored)
    if (c == ' ') c = '_';
  return stored;
}
