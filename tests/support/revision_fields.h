// A revision's user, comment and timestamp as strings, for comparisons in
// the tests.
#pragma once

#include <string>

#include "mw_store/store.h"

inline std::string user_of(const mw_store_t *store, const mw_revision_t &rev) {
  return mw_store_user(store, rev);
}
inline std::string comment_of(const mw_store_t *store, const mw_revision_t &rev) {
  return mw_store_comment(store, rev);
}
inline std::string timestamp_of(const mw_store_t *store, const mw_revision_t &rev) {
  return mw_store_timestamp(store, rev).text;
}
