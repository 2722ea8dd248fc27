/*
 * Reads a dump published as several files into one store, as if it were one dump. The paths are
 * put in natural order and checked by device and inode so that no file comes twice. Each part is
 * then read through mw_read_dump, with a parts_progress wrapper turning each part's byte count
 * into one running total for the caller's hooks. After each part, the store's wiki name and
 * completion time are taken as that part's own, and its identity is compared with the first
 * part's. With import_mode 1, the page and revision positions each part added (part_span) are then
 * checked for ids held by two parts.
 */
#include "mw_reader/read_parts.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include "mw_reader/read_dump.h"
#include "mw_store/store.h"

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// a before b, digit runs compared as numbers (leading zeros ignored).
bool natural_less(const std::string &a, const std::string &b) {
  // A digit run in both strings is compared as a number: "h2" against "h10" meets runs "2" and
  // "10", and the shorter run after leading zeros is the smaller number, so "h2" comes first.
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (is_digit(a[i]) && is_digit(b[j])) {
      size_t ei = i, ej = j;
      while (ei < a.size() && is_digit(a[ei])) ++ei;
      while (ej < b.size() && is_digit(b[ej])) ++ej;
      // Leading zeros are skipped but the last digit of a run is kept, so "007" compares as "7"
      // and "000" as "0"; runs of equal length then compare character by character, which is
      // numeric order.
      size_t si = i, sj = j;
      while (si + 1 < ei && a[si] == '0') ++si;
      while (sj + 1 < ej && b[sj] == '0') ++sj;
      if (ei - si != ej - sj) return ei - si < ej - sj;
      const int c = a.compare(si, ei - si, b, sj, ej - sj);
      if (c != 0) return c < 0;
      i = ei;
      j = ej;
      continue;
    }
    if (a[i] != b[j]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]);
    ++i;
    ++j;
  }
  // Once one string runs out, the one with less left over comes first. Strings equal by number
  // fall back to plain comparison so the order stays strict: for "p07" and "p7" both runs read
  // "7", and '0' < '7' puts "p07" first.
  if ((a.size() - i) != (b.size() - j)) return a.size() - i < b.size() - j;
  return a < b;
}

// Which wiki a part is of, as far as it says.
struct wiki_identity {
  std::string database;
  std::string base;
  bool operator==(const wiki_identity &) const = default;
  // Names the wiki in refusals, for example "database 'x', base y"; the base is left out when the
  // part gave none.
  std::string words() const {
    std::string w = "database '" + database + "'";
    if (!base.empty()) w += ", base " + base;
    return w;
  }
};

// The bytes of the parts read before the current one, added to what the
// current part's reader counts.
struct parts_progress {
  const mw_lexer_hooks *outer = nullptr;
  uint64_t before = 0;
};

// Adds the bytes of the parts already read, so the caller's hook sees one growing count across all
// parts. It is installed only when the caller has an on_block, so outer is never null here.
void on_part_block(void *context, uint64_t bytes_read) {
  auto *p = static_cast<parts_progress *>(context);
  p->outer->on_block(p->outer->context, p->before + bytes_read);
}

// The records a part added: positions [begin, end) of the store's tables.
struct part_span {
  size_t pages_begin, pages_end;
  size_t revisions_begin, revisions_end;
};

// The first id two parts both hold, named with both files; "" when none.
template <typename IdAt>
std::string overlap(const std::vector<std::string> &paths, const std::vector<part_span> &spans,
                    size_t part_span::*begin, size_t part_span::*end, IdAt id_at,
                    const char *what) {
  // Every (id, part) pair is sorted so equal ids sit together. The first adjacent pair with the
  // same id from different parts is reported; an id repeated within one part is not. With pairs
  // (5,0), (5,0), (5,1), the second pair is skipped and the third is reported.
  std::vector<std::pair<uint32_t, uint32_t>> held;  // id, part
  for (uint32_t part = 0; part < spans.size(); ++part)
    for (size_t i = spans[part].*begin; i < spans[part].*end; ++i)
      held.emplace_back(id_at(i), part);
  std::sort(held.begin(), held.end());
  for (size_t i = 1; i < held.size(); ++i)
    if (held[i].first == held[i - 1].first && held[i].second != held[i - 1].second)
      return std::string(what) + " " + std::to_string(held[i].first) + " is in both " +
             paths[held[i - 1].second] + " and " + paths[held[i].second] +
             ": parts of one dump hold each page and revision once (is one part given twice, "
             "or are they of two dumps?)";
  return "";
}

// Device and inode catch one file given under two paths, such as a link or a relative and an
// absolute path. A path that cannot be stat'ed is skipped here and left for mw_read_dump to
// report.
bool same_file_twice(const std::vector<std::string> &paths, mw_failure *failure) {
  std::vector<std::pair<std::pair<dev_t, ino_t>, size_t>> seen;
  for (size_t i = 0; i < paths.size(); ++i) {
    struct stat st {};
    if (stat(paths[i].c_str(), &st) != 0) continue;  // the reading says why
    for (const auto &[file, at] : seen)
      if (file.first == st.st_dev && file.second == st.st_ino) {
        *failure = failure_of_message(paths[at] + " and " + paths[i] +
                                      " are the same file: give each part once");
        return true;
      }
    seen.push_back({{st.st_dev, st.st_ino}, i});
  }
  return false;
}

}  // namespace

std::vector<std::string> parts_in_reading_order(std::vector<std::string> paths) {
  std::stable_sort(paths.begin(), paths.end(), natural_less);
  return paths;
}

std::string parts_name(const std::vector<std::string> &paths) {
  if (paths.empty()) return "";
  const std::vector<std::string> ordered = parts_in_reading_order(paths);
  if (ordered.size() == 1) return ordered[0];
  const size_t more = ordered.size() - 1;
  // Three paths give "first and 2 more parts", where first is the earliest in reading order.
  return ordered[0] + " and " + std::to_string(more) + (more == 1 ? " more part" : " more parts");
}

int mw_read_dump_parts(const std::vector<std::string> &paths, mw_store_t *store, int import_mode,
                       mw_failure *failure, const mw_lexer_hooks *hooks, dump_reading *reading,
                       sql_schema *schema) {
  // A single path goes straight to mw_read_dump, without the identity or overlap checks.
  if (paths.size() == 1)
    return mw_read_dump(paths[0].c_str(), store, import_mode, failure, hooks, reading, schema);
  if (paths.empty() || store == nullptr) {
    *failure = failure_of_message("Invalid arguments");
    return -1;
  }
  const std::vector<std::string> ordered = parts_in_reading_order(paths);
  if (same_file_twice(ordered, failure)) return -1;
  // A local reading stands in when the caller passes none, since each part's ending is still
  // weighed below.
  dump_reading own;
  if (reading == nullptr) reading = &own;
  parts_progress progress{hooks, 0};
  // When the caller has no on_block, part_hooks stays default and the parts report no bytes.
  mw_lexer_hooks part_hooks;
  if (hooks != nullptr && hooks->on_block != nullptr) {
    part_hooks.on_block = on_part_block;
    part_hooks.context = &progress;
  }
  uint64_t total_size = 0;
  wiki_identity first;
  bool faulty_kept = false;
  std::vector<part_span> spans;
  for (size_t part = 0; part < ordered.size(); ++part) {
    const std::string &path = ordered[part];
    // Each part says for itself which wiki it is of and whether its dump
    // was completed; a part that does not say keeps what the one before
    // said of the completion.
    store->wiki_name[0] = '\0';
    // Copied before the clear so that a part without its own completion line can take back the
    // previous part's time below.
    const std::string completed_before = store->dump_timestamp;
    store->dump_timestamp[0] = '\0';
    part_span span{store->pages.size(), 0, store->revisions.size(), 0};
    dump_reading this_part;
    this_part.chosen_database = reading->chosen_database;
    const int rc =
        mw_read_dump(path.c_str(), store, import_mode, failure, &part_hooks, &this_part, schema);
    // file_size after each read is taken as that part's size. It is replaced by the running total,
    // so after the loop it covers all parts, and progress starts the next part after it.
    total_size += store->file_size;
    store->file_size = total_size;
    progress.before = total_size;
    span.pages_end = store->pages.size();
    span.revisions_end = store->revisions.size();
    spans.push_back(span);
    // Judged before the timestamp is restored, so a part lacking its own completion line still
    // counts as ending wrongly.
    const bool faulty = !mw_dump_ending_warnings(this_part, *store).empty();
    if (store->dump_timestamp[0] == '\0')
      snprintf(store->dump_timestamp, sizeof store->dump_timestamp, "%s", completed_before.c_str());
    const wiki_identity identity{store->wiki_name, this_part.site_base};
    // Each part's ending overwrites the last until one ends wrongly, and that one is then kept.
    // This runs before the rc check, so a failing part's ending is reported too.
    if (!faulty_kept) {
      *reading = std::move(this_part);
      faulty_kept = faulty;
    }
    // mw_read_dump has already described the failure; later parts are not read.
    if (rc != 0) return -1;
    if (part == 0) {
      first = identity;
    } else if (!(identity == first)) {
      *failure = failure_of_message(path + " is not a part of the same wiki's dump as " +
                                    ordered[0] + " (" + identity.words() + " against " +
                                    first.words() + "): give the parts of one dump");
      return -1;
    }
  }
  if (import_mode == 0) return 0;
  // Pages are checked first; revisions are checked only when no page repeats, so at most one
  // overlap is reported.
  std::string twice = overlap(
      ordered, spans, &part_span::pages_begin, &part_span::pages_end,
      [store](size_t i) { return store->pages[i].page_id; }, "page");
  if (twice.empty())
    twice = overlap(
        ordered, spans, &part_span::revisions_begin, &part_span::revisions_end,
        [store](size_t i) { return store->revisions[i].rev_id; }, "revision");
  if (!twice.empty()) {
    *failure = failure_of_message(std::move(twice));
    return -1;
  }
  return 0;
}
