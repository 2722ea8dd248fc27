// The reader in import mode over arbitrary bytes, into a store with a text
// spool but no git: it never records more than it counted, and the history
// planned from it must be one git could take, in order, with every text
// readable back. (The counting pass skips the rows of tables it does not
// count without decoding them, so over a malformed statement its counts
// may differ from these; the inspection target covers that pass.)
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "mw_plan/history_plan.h"
#include "mw_reader/dump_loading.h"
#include "mw_store/store.h"
#include "path_checks.h"

namespace {

void check_identity(const std::string &name, const std::string &email) {
  fuzz::check(!name.empty(), "an empty author name");
  fuzz::check(name.find_first_of("<>\n") == std::string::npos, "an author name git would refuse",
              name);
  fuzz::check(!email.empty() && email.find_first_of("<>\n") == std::string::npos,
              "an address git would refuse", email);
}

void check_history(const mw_store_t &store) {
  history_plan plan(store);
  for (size_t i = 1; i < store.revisions.size(); ++i)
    fuzz::check(rev_compare(&store, plan.ordered_revision(i - 1), plan.ordered_revision(i)) <= 0,
                "the revisions are out of order");
  planned_commit commit;
  size_t revision_commits = 0;
  while (plan.next(commit)) {
    fuzz::check_page_path(commit.path);
    fuzz::check(!commit.message.empty() && commit.message.back() == '\n',
                "a commit message that is empty or lacks its last newline", commit.message);
    check_identity(commit.author_name, commit.author_email);
    check_identity(commit.committer_name, commit.committer_email);
    fuzz::check(commit.date >= 0, "a date before 1970");
    if (commit.revision != nullptr) ++revision_commits;
    if (commit.text_from == nullptr || !commit.writes_file) continue;
    uint64_t length = 0;
    text_buffer text = mw_store_read_revision_text(&store, *commit.text_from, &length);
    fuzz::check(mw_store_has_revision_text(&store, *commit.text_from) == (text != nullptr),
                "a text is found by one look-up and not by the other");
    if (!text) continue;
    fuzz::check(text.get()[length] == '\0', "a text read back lacks its NUL");
    uint64_t again_length = 0;
    text_buffer again = mw_store_read_revision_text(&store, *commit.text_from, &again_length);
    fuzz::check(
        again && again_length == length && std::memcmp(again.get(), text.get(), length) == 0,
        "a text reads back differently the second time");
  }
  fuzz::check(revision_commits == plan.revision_commits(), "revision commits went missing");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string path = fuzz::write_scratch_file(
      "dump", std::string_view(reinterpret_cast<const char *>(data), size));

  unique_store store(mw_store_create((fuzz::scratch_dir() + "/work").c_str()));
  mw_failure failure;
  dump_input input;
  input.path = path.c_str();
  const load_outcome outcome = load_dump(input, store.get(), &failure);
  if (outcome != load_outcome::loaded) {
    fuzz::check(failure.failed(), "a refused dump gives no cause");
    return 0;
  }
  fuzz::check(store->pages.size() <= store->rows_page &&
                  store->revisions.size() <= store->rows_revision &&
                  store->texts.size() <= store->rows_text + store->rows_revision,
              "more records than rows");
  check_history(*store);
  return 0;
}
