/*
 * Reads the dump into scratch storage, counts revisions per stored user name, and gives each user
 * the name and email the chosen address rule produces. It then sorts the list by revision count.
 */
#include "mw_import/authors_listing.h"

#include <algorithm>
#include <unordered_map>

#include "mw_import/scratch_dump.h"
#include "mw_plan/author_addresses.h"
#include "mw_plan/git_identity.h"
#include "mw_plan/history_plan.h"

int mw_import_authors(const char *sql_path, const mw_import_options &options,
                      std::vector<author_count> *out, mw_failure *failure) {
  scratch_dump dump;
  if (read_to_scratch(sql_path, options, &dump, failure) != 0) return -1;
  const bool hide = options.writing.planning.hide_deleted;
  std::unordered_map<std::string, uint64_t> counts;
  for (const mw_revision_t &rev : dump.store->revisions) {
    // With hide_deleted set, revisions whose user was hidden by deletion are not counted for
    // anyone.
    if (hide && (rev.deleted & kDeletedUser) != 0) continue;
    ++counts[std::string(mw_store_user(dump.store.get(), rev))];
  }
  out->clear();
  const bool unique = options.writing.planning.addresses == address_rule::unique;
  // Unique addresses are built from the whole store only when that rule is chosen; otherwise an
  // empty instance is a placeholder that is never asked.
  const unique_addresses addresses =
      unique ? unique_addresses::of_store(*dump.store) : unique_addresses({}, {});
  for (auto &[user, revisions] : counts) {
    author_count counted{user, revisions, "", ""};
    if (unique) {
      counted.name = unique_rule_author_name(user.c_str());
      counted.email = addresses.of(user);
    } else {
      // The email is formatted from the already fixed-up name, not from the raw user.
      counted.name = git_utf8_fixup(git_author_name(user.c_str()));
      char email[kAuthorEmailSize];
      format_author_email(counted.name.c_str(), email, sizeof email);
      counted.email = git_recorded_ident(email);
    }
    out->push_back(std::move(counted));
  }
  // Ties go to the user string in ascending order, so the output order does not depend on the hash
  // map's iteration order.
  std::sort(out->begin(), out->end(), [](const author_count &a, const author_count &b) {
    return a.revisions != b.revisions ? a.revisions > b.revisions : a.user < b.user;
  });
  return 0;
}
