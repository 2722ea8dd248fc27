// Writes a planned history as a git fast-import stream: each page's texts
// one after another (fast-import deltifies a blob only against the one it
// received just before), then the commits that refer to them by mark, then
// one note per revision and upload commit on refs/notes/tessel, then
// "done". An upload's bytes go inline in its commit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "mw_git/commit_writer.h"
#include "mw_plan/branch_holdings.h"
#include "platform/failure.h"

inline constexpr char kNotesRef[] = "refs/notes/tessel";
// The message of every commit of kNotesRef an import makes.
inline constexpr char kNotesMessage[] = "Notes of the revisions tessel imported\n";

// Where the stream goes: 0, or an errno value.
using stream_sink = std::function<int(std::string_view bytes)>;

struct stream_target {
  std::string branch_ref;    // "refs/heads/main"
  std::string parent;        // commit id the first commit continues; "" for none
  std::string notes_parent;  // current commit of the notes ref; "" for none
  // A file written into the notes' tree beside the notes (path, content):
  // the record of the import; path "" for none.
  std::string record_path;
  std::string record;
  // The authors mapping kept beside the record (recorded_authors.h):
  // written with it, or removed when empty; path "" for neither.
  std::string authors_path;
  std::string authors;
  // The holdings the notes' tree keeps for the next import (kept_holdings),
  // written with the record: holdings_base, what the branch held before
  // (empty for a new branch), with what this import adds. A null base is
  // one not known (an import told to append everything), and the file is
  // removed instead. Path "" for neither.
  std::string holdings_path;
  std::shared_ptr<const branch_holdings> holdings_base;
  // One line fast-import answered on its --cat-blob-fd, without the '\n':
  // how the stream learns the ids of the commits it wrote. 0 or -1.
  std::function<int(std::string *line)> read_reply;
  // How the notes join the notes tree of notes_parent: -1, through
  // fast-import's N command, which reads the whole tree first (see
  // notes_fanout.h); otherwise as files at their paths under this fanout,
  // the one the tree has and keeps, for which the stream asks fast-import
  // the id of each noted commit (read_reply).
  int notes_fanout = -1;
  // The commits of the plan, already made in order by another writer (the
  // command engine): the stream then writes no commit and no text, only
  // the notes commit for these, with the record and the holdings.
  std::vector<std::string> made_commits;
  // The pointer file of a commit whose upload goes through Git LFS, its
  // object stored (lfs_objects.h): 0, or -1 with the failure described.
  // Null: such a commit fails the stream.
  std::function<int(const planned_commit &commit, std::string *pointer)> lfs_pointer;
};

// Checkpoints: fast-import writes its packs, marks and refs every so many
// commits or milliseconds, whichever comes first. The commits then go to
// work_ref and the final notes commit to notes_work_ref: fast-import moves
// neither the branch nor refs/notes/tessel, which the repository moves
// together once fast-import has finished (mw_repo/import_transaction.h).
// A stream that continues an interrupted one starts after its first
// commits_done commits (whose marks fast-import has imported), and does
// not send again the texts whose marks it has. Neither work ref may exist
// when the stream starts.
struct stream_checkpoints {
  std::string work_ref;  // "": no checkpoints, commits go to the branch
  std::string notes_work_ref;
  size_t every_commits = 5000;
  int64_t every_ms = 60000;
  std::function<int64_t()> now_ms;
  size_t commits_done = 0;
  std::vector<bool> marks_held;  // by mark; true: fast-import has it
};

class fast_import_stream final : public commit_writer {
 public:
  // *failure is where a failure is described.
  fast_import_stream(stream_target target, stream_sink sink, mw_failure *failure,
                     stream_checkpoints checkpoints = {});

  int begin(history_plan &plan) override;
  int write(const planned_commit &commit) override;
  // Writes the notes and "done" and hands every byte to the sink.
  int finish() override;

  // Whether the failure was fast-import's: it stopped reading the stream,
  // or did not answer a question. Its own message then says why.
  bool fast_import_failed() const { return sink_error_ != 0 || reply_missing_; }

 private:
  int put(std::string_view bytes);
  int flush();
  int send_page_texts(const planned_commit &commit);
  int send_upload(const planned_commit &commit);
  int send_blob(uint64_t mark, const char *bytes, uint64_t len);
  void data(std::string_view bytes);
  void ident(const char *role, const std::string &name, const std::string &email, int64_t date);
  uint64_t commit_mark(size_t commit_index) const;
  int fail_sink(int error);
  int fail_reply();
  bool holds_mark(uint64_t mark) const;
  int checkpoint();
  // The note of the commit_index-th commit.
  void note(size_t commit_index, const std::string &text);
  const std::string &commit_ref() const;
  const std::string &notes_ref() const;
  void hold(size_t index, const planned_commit &commit);
  int write_holdings();
  int made_holdings(std::string head);
  int ask_commit_ids(size_t from, size_t to);

  stream_target target_;
  stream_sink sink_;
  mw_failure *failure_;
  int sink_error_ = 0;
  bool reply_missing_ = false;
  history_plan *plan_ = nullptr;
  std::string buffer_;
  // The revisions in commit order, regrouped page by page.
  std::vector<uint32_t> by_page_;
  std::vector<bool> text_sent_;  // by position in the plan's order
  bool empty_blob_sent_ = false;
  size_t commits_written_ = 0;
  stream_checkpoints checkpoints_;
  // Revision commits whose ids checkpoints have learnt; when the last
  // checkpoint was.
  size_t ids_known_until_ = 0;
  size_t checkpointed_at_ = 0;  // commits written at the last checkpoint
  int64_t last_checkpoint_ms_ = 0;
  // What the revision commits add to the holdings: their revisions, and
  // page id -> the file each page's latest one wrote.
  std::vector<std::pair<uint32_t, uint32_t>> added_revisions_;  // revision, page
  std::unordered_map<uint32_t, std::string> written_paths_;
  // What the upload commits add: their versions' keys, and by upload name
  // the file its latest one wrote.
  std::vector<std::string> added_uploads_;
  std::unordered_map<std::string, std::string> written_upload_paths_;
  // What the commits of the holdings' revisions left out of them (0: nothing).
  std::unordered_map<uint32_t, uint8_t> added_marks_;
  // The "Initialize" commits: commit index and page id.
  std::vector<std::pair<size_t, uint32_t>> initialized_;
  std::string holdings_text_;
  // The ids of the revision commits, by commit index, as fast-import named
  // them (only when notes are written at their paths).
  std::vector<std::string> commit_ids_;
};

// The path as a fast-import command takes it: as it is, or C-quoted when
// it holds a byte that would end or change the command.
std::string fast_import_path(std::string_view path);
