// The history an import records, commit by commit, worked out once for
// every writer: paths, identities, dates, messages and order. The writers
// only write what the plan gives them, so two writers cannot disagree.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "mw_plan/author_addresses.h"
#include "mw_plan/branch_holdings.h"
#include "mw_plan/git_names.h"
#include "mw_plan/portable_names.h"
#include "mw_store/uploads.h"

struct mw_store_t;
struct mw_page_t;
struct mw_revision_t;

// A file a commit changes besides its page's own: removed (blob "") or
// written with a blob the repository already holds.
struct file_change {
  std::string path;
  std::string blob;
};

struct planned_commit {
  // The page file, relative to the root, '/' between its parts.
  std::string path;
  // The revision this commit records; null for an "Initialize" commit and
  // for an upload's.
  const mw_revision_t *revision = nullptr;
  // The upload version this commit records, and where its bytes are read
  // from (the file at path holds them afterwards); null for the others.
  const mw_upload_t *upload = nullptr;
  const upload_bytes *upload_source = nullptr;
  // The upload's file holds a Git LFS pointer to its bytes instead of the
  // bytes themselves (the writers store the object).
  bool lfs_pointer = false;
  // Not empty: the commit also makes the root's .gitattributes hold
  // exactly this, for an LFS pointer whose pattern it lacked so far.
  std::string attributes;
  // Whose text the file holds afterwards (the revision itself, or an
  // earlier one of its page when its own text is hidden); null: the file
  // is empty. text_index is its position in the plan's order of the
  // store's revisions.
  const mw_revision_t *text_from = nullptr;
  size_t text_index = 0;
  // False when the commit leaves the file as it is: a revision whose text
  // is hidden and comes before any shown text of its page in this history
  // (the file may hold what an earlier import wrote, or not exist).
  bool writes_file = true;
  // Made before the page's own file: the file of a page renamed on the
  // wiki leaves its old path (and comes to the new one from the branch
  // head when the commit writes no text), and the closing commits of a
  // continued branch move or remove files.
  std::vector<file_change> changes;
  std::string author_name;
  std::string author_email;
  std::string committer_name;
  std::string committer_email;
  int64_t date = 0;     // seconds since the epoch, UTC; author and committer
  std::string message;  // as recorded: cleaned, ending in '\n', never empty
  uint32_t page_id = 0;
  uint32_t rev_id = 0;  // 0 for an "Initialize" commit
  // What the progress callback hears after this commit.
  const char *title = "";  // the page's title as stored; valid with the store
  int pages_done = 0;
  int revisions_done = 0;
};

// The name and address a wiki user's revisions are recorded under instead
// of the ones made from the user name.
struct mapped_identity {
  std::string name;
  std::string email;
};

// 100 KiB: diagrams and icons stay plain blobs that diff, photos and
// documents go to LFS.
inline constexpr uint64_t kDefaultLfsThreshold = 100 * 1024;

struct plan_settings {
  // Leave out what revision deletion hid: a hidden text keeps the page's
  // previous text, a hidden comment or user gives a fixed placeholder.
  bool hide_deleted = false;
  // The page files' extension, valid by valid_page_extension.
  std::string extension = kDefaultExtension;
  // User names exactly as the dump stores them -> author and committer of
  // their revisions. A user hidden by revision deletion stays hidden.
  std::unordered_map<std::string, mapped_identity> authors;
  // Namespaces whose pages the history holds; empty: every namespace. A
  // revision whose page the dump lacks counts as namespace 0, where its
  // file goes.
  std::unordered_set<int32_t> namespaces;
  // How page files are spread over directories, and named.
  page_layout layout = page_layout::flat;
  name_rule names = name_rule::plain;
  // How the authors' addresses (and, for imported users, names) are made
  // from user names: ascii, the first rule, or unique (author_addresses.h),
  // over every user of the dump, so that the history's users never share
  // an address whatever part of the dump the history holds.
  address_rule addresses = address_rule::ascii;
  // What the branch holds already; null: the history is the whole dump.
  // Otherwise the revisions it holds are left out, the file of a page
  // renamed since moves with the page's first new commit (or with one
  // closing commit when the page has none), the files of pages the dump no
  // longer has in the chosen namespaces go in one more, and "Initialize"
  // commits are made only for pages the branch has no file of.
  std::shared_ptr<const branch_holdings> holdings;
  // Where the bytes of each upload version are, by position in the
  // store's uploads; null: the history holds no upload. Otherwise each
  // version whose entry has a path gets a commit among the revisions' (a
  // version left out by hide_deleted, or outside the chosen namespaces,
  // excepted); a continued branch takes those whose versions it does not
  // hold, and loses the files of uploads deleted on the wiki since.
  std::shared_ptr<const std::vector<upload_bytes>> upload_files;
  // Upload versions of at least lfs_threshold bytes are committed as Git
  // LFS pointers (0: all of them), and .gitattributes names their
  // patterns; false: every upload is committed as it is.
  bool lfs = false;
  uint64_t lfs_threshold = kDefaultLfsThreshold;
};

// Whether a history made with settings commits upload versions at all (the
// File namespace among those chosen), and whether it commits upload when
// its bytes are at hand (not left out by hide_deleted).
bool plan_takes_uploads(const plan_settings &settings);
bool plan_takes_upload(const mw_upload_t &upload, const plan_settings &settings);

// A page whose file a continued branch moves: its title changed on the
// wiki, or another page took its file name.
struct moved_page {
  uint32_t page_id;
  std::string from;
  std::string to;
};

// How a note names an upload version, and the holdings keep it:
// "NAME@TIMESTAMP", the name as the dump stores it (made valid UTF-8, a
// line end as a space), the 14-digit time of the version.
std::string upload_version_key(const mw_store_t &store, const mw_upload_t &upload);

// The name in a key of upload_version_key; "" for a key without '@'.
std::string upload_name_of_key(const std::string &key);

// The fields revision deletion hid of rev, as the kLeftOut* bits of
// branch_holdings.h (what an import leaving hidden fields out leaves out).
uint8_t hidden_fields(const mw_revision_t &rev);

// A file a continued branch removes: its page is no longer in the dump (or
// no longer in the chosen namespaces). page_id 0: the file of an older
// build's "Initialize" commit, whose page no note names.
struct removed_page {
  uint32_t page_id;
  std::string path;
};

// What follows a removed file's path where it is named: " (page 3)".
std::string removed_page_words(uint32_t page_id);

// A page that shares its file name with a page of a lower id and so was
// given a name of its own.
struct renamed_page {
  uint32_t page_id;
  int32_t namespace_id;
  std::string title;
  std::string path;
};

// Walks the commits of a store's history: one per revision, in the order
// of rev_compare (the plan keeps its own order of the store's revisions,
// and leaves the store as it is), with one per upload version among them
// by time (before the revisions of its second; versions of one second in
// the store's order), then one "Initialize" commit per page
// that no revision touched, in page order; pages outside the chosen
// namespaces and their revisions have none. The store must outlive the
// plan and not change while it is used. Allocation failure throws
// std::bad_alloc.
class history_plan {
 public:
  explicit history_plan(const mw_store_t &store, plan_settings settings = {});
  history_plan(const history_plan &) = delete;
  history_plan &operator=(const history_plan &) = delete;

  // Fills out with the next commit; false after the last.
  bool next(planned_commit &out);

  const mw_store_t &store() const { return store_; }
  const plan_settings &settings() const { return settings_; }
  page_layout layout() const { return settings_.layout; }
  // The revision commits come first (with the upload commits among them):
  // the revision of the i-th revision commit, for i below
  // revision_commits().
  size_t revision_commits() const;
  const mw_revision_t &revision_of_commit(size_t i) const;
  // The commits of the uploads, among the first timeline_commits() commits
  // with the revisions'.
  size_t upload_commits() const { return uploads_.size(); }
  size_t timeline_commits() const { return revision_commits() + uploads_.size(); }
  // The note of the commit at index, below timeline_commits(): a
  // revision's (revision_note) or an upload's (upload_note).
  std::string commit_note(size_t index) const;
  // "mediawiki-upload: NAME@TIMESTAMP" (the name as the dump stores it,
  // the 14-digit time of the version), then "mediawiki-hidden: " with the
  // fields hidden on the wiki the commit leaves out ("comment user"). Each
  // line ends in '\n'.
  std::string upload_note(const mw_upload_t &upload) const;
  // Where the commits of the upload named name write it (the path its
  // versions share).
  const std::vector<std::pair<std::string, std::string>> &upload_paths() const {
    return upload_paths_;
  }

  // All the store's revisions, the history's and the ones it leaves out,
  // in the plan's order: the one at position index, below the store's
  // number of revisions. takes() and planned_commit::text_index count
  // positions in this order.
  const mw_revision_t &ordered_revision(size_t index) const;

  // Whether the history holds the page, and a revision of the page id.
  bool includes(const mw_page_t &page) const;
  bool includes_page_id(uint32_t page_id) const;

  // Whether the text of a revision stays out of the history: a hidden text
  // when hidden fields are left out, and always one the dump lacks.
  bool hides_text(const mw_revision_t &rev) const;

  // What the commit of a revision leaves out of it (kLeftOut*,
  // kMissingText of branch_holdings.h): 0 when it records it whole.
  uint8_t left_out(const mw_revision_t &rev) const;

  // Whether the revision at position index of the plan's order is part of
  // this history (in the chosen namespaces, and not held by the branch
  // already).
  bool takes(size_t index) const;

  // The path of every page file the history ends with (a continued branch:
  // of its pages, old and new), each once, in no particular order.
  std::unordered_set<std::string> page_paths() const;

  // The note of a revision's commit: "mediawiki-revision: N" and
  // "mediawiki-page: M" lines, then "mediawiki-minor: 1" for a minor edit,
  // then, on the latest revision of a page that is a redirect,
  // "mediawiki-redirect: TARGET": the target's title as the dump stores
  // titles, after its namespace's directory name and ':' outside the main
  // namespace ("Help:How_to_edit"), after its interwiki prefix and ':' on
  // another wiki; then "mediawiki-hidden: " with the fields hidden on the
  // wiki that the commit leaves out ("text comment user", those of them
  // that are), and "mediawiki-missing: text" when the dump lacked the
  // text, so that a later import knows what the history holds. Each line
  // ends in '\n'.
  std::string revision_note(const mw_revision_t &rev) const;

  // The date of the "Initialize" commits: the last revision commit's, or
  // with no revisions the dump's completion time, else the fallback date.
  int64_t closing_date() const { return closing_date_; }

  // Pages renamed because their file name was taken, by page id.
  const std::vector<renamed_page> &renamed_pages() const { return renamed_; }
  // Page files whose paths differ from another's only in ASCII letter case:
  // one file on a case-insensitive file system.
  uint64_t case_collisions() const { return case_collisions_; }
  // Revisions with a text, comment or user hidden by revision deletion.
  uint64_t hidden_revisions() const { return hidden_revisions_; }
  // Revisions the branch holds already with a text, comment or user that
  // the dump shows hidden now, when hidden fields are left out, and that
  // the branch's commit wrote: the branch has them as they were. By id.
  const std::vector<uint32_t> &hidden_since() const { return hidden_since_; }
  // The marks of hidden_since's revisions once this import has warned of
  // them (kSeenHiddenShift), by id: what the holdings keep from now on.
  const std::vector<std::pair<uint32_t, uint8_t>> &seen_hidden_marks() const {
    return seen_hidden_marks_;
  }
  // The files a continued branch moves and removes.
  const std::vector<moved_page> &moved_pages() const { return moved_; }
  const std::vector<removed_page> &removed_pages() const { return removed_; }
  // The uploaded files a continued branch removes: upload name (as the
  // notes name it) and path, by path.
  const std::vector<std::pair<std::string, std::string>> &removed_uploads() const {
    return removed_uploads_;
  }
  // Every commit next() gives.
  size_t commits() const;
  // The pages whose files its commits write: those of the revisions, then
  // those of the "Initialize" commits (the last commit's pages_done).
  size_t pages_committed() const { return touched_ids_.size() + untouched_commits_; }
  // The "Initialize" commits of pages that no revision touched, among
  // commits().
  size_t initialize_commits() const { return untouched_commits_; }
  // Revisions of the dump the branch holds already.
  uint64_t revisions_held() const { return revisions_held_; }
  // Revisions the branch holds without their text, which this dump holds:
  // each gets a commit again, among the revision commits.
  uint64_t texts_filled_in() const { return texts_filled_in_; }
  // Revisions of the history whose text the dump lacks.
  uint64_t missing_texts() const { return missing_texts_; }
  // Page records and revisions outside the chosen namespaces.
  uint64_t pages_left_out() const { return pages_left_out_; }
  uint64_t revisions_left_out() const {
    return store_revisions() - revision_commits() - revisions_held_;
  }

 private:
  bool next_revision(planned_commit &out);
  bool next_upload(planned_commit &out);
  void choose_uploads();
  void plan_upload_removals();
  void note_held_lfs_patterns(const std::function<bool(uint32_t, uint32_t)> &by_time);
  // Author and committer of a commit by user, or by the hidden user.
  void identify(const char *user, bool user_hidden, planned_commit &out) const;
  bool next_untouched(planned_commit &out);
  bool next_closing(planned_commit &out);
  bool gets_initialize(const mw_page_t &page) const;
  std::string redirect_line(const mw_revision_t &rev) const;
  void plan_continuation();
  void closing_commit(planned_commit &out, std::vector<file_change> changes,
                      const std::string &message);
  void give_colliding_pages_names_of_their_own();
  std::string path_of(const mw_page_t &page) const;
  // The path of a page's title before any "~ID".
  std::string unmarked_path(const mw_page_t &page) const;
  std::string unknown_page_path() const;
  size_t store_revisions() const;
  void choose_revisions();
  // Position of a page id in touched_ids_, or npos when no revision has it.
  size_t touched_position(uint32_t page_id) const;

  const mw_store_t &store_;
  plan_settings settings_;
  // The store's revisions (their indices in it) by rev_compare, those equal
  // in order of the dump.
  std::vector<uint32_t> order_;
  int64_t closing_date_;
  // Positions of the history's revisions in order_; empty when every
  // revision is in the history.
  std::vector<uint32_t> kept_;
  bool filtered_ = false;
  size_t next_revision_ = 0;
  size_t next_page_ = 0;
  int revisions_done_ = 0;
  int pages_done_ = 0;
  // The page ids of the revisions, sorted, each once; and which of them a
  // revision commit has written so far.
  std::vector<uint32_t> touched_ids_;
  std::vector<bool> written_;
  // The latest revision of each page whose text the history shows.
  std::unordered_map<uint32_t, size_t> shown_text_;
  // Renamed pages, by their record (the first record of their id).
  std::unordered_map<const mw_page_t *, std::string> own_paths_;
  std::vector<renamed_page> renamed_;
  uint64_t case_collisions_ = 0;
  // The latest revision (its id) of each redirect page, by page id.
  std::unordered_map<uint32_t, uint32_t> latest_of_redirect_;
  // Under the unique rule: every user's address.
  std::unique_ptr<unique_addresses> addresses_;
  uint64_t hidden_revisions_ = 0;
  uint64_t missing_texts_ = 0;
  uint64_t pages_left_out_ = 0;

  // Continuing a branch: the paths the history's pages end at, the pages
  // whose first new commit moves their file (by id: the old path), the
  // closing commits (moves of pages without a new revision, removals).
  std::unordered_set<std::string> targets_;
  std::unordered_map<uint32_t, std::string> moves_at_first_commit_;
  std::vector<file_change> closing_moves_;
  std::vector<file_change> closing_removals_;
  int closing_done_ = 0;
  int64_t closing_commit_date_ = 0;
  size_t untouched_commits_ = 0;
  uint64_t revisions_held_ = 0;
  uint64_t texts_filled_in_ = 0;
  std::vector<uint32_t> hidden_since_;
  std::vector<std::pair<uint32_t, uint8_t>> seen_hidden_marks_;
  std::vector<moved_page> moved_;
  std::vector<removed_page> removed_;

  // The upload versions the history commits, in commit order: their
  // position in the store's uploads, the revision commits before them,
  // their path; and by upload name, the path.
  struct planned_upload {
    uint32_t index;
    size_t before;
    std::string path;
  };
  std::vector<planned_upload> uploads_;
  std::vector<std::pair<std::string, std::string>> upload_paths_;
  size_t next_upload_ = 0;
  // The patterns of .gitattributes so far, and its bytes.
  std::unordered_set<std::string> lfs_patterns_;
  std::string lfs_attributes_;
  // The commit index of each of uploads_.
  std::vector<size_t> upload_commit_at_;
  // Continuing a branch: the closing commit's removals of uploaded files.
  std::vector<file_change> upload_removals_;
  std::vector<std::pair<std::string, std::string>> removed_uploads_;
};
