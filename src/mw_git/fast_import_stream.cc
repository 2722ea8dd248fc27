#include "mw_git/fast_import_stream.h"

#include "mw_plan/lfs_attributes.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "mw_git/notes_fanout.h"
#include "mw_git/upload_reading.h"
#include "mw_plan/git_identity.h"
#include "mw_plan/kept_holdings.h"
#include "mw_store/store.h"

namespace {

// The stream is handed on in pieces of about this size.
constexpr size_t kFlushAt = 1 << 20;

// Comment bytes sent after a request for an answer: twice the buffer a
// pipe gets in the C library.
constexpr size_t kRequestPadding = size_t{8} * 1024;

// Commit ids asked of fast-import at a time: its answers (up to 65 bytes
// each) must fit in a pipe of one page, as a pipe may be when its owner has
// many, or fast-import would stop writing them while this process still
// writes the questions.
constexpr size_t kIdsPerRequest = 48;

// Comment lines sent after a question: the stream may reach fast-import
// through a program that holds what it passes on until its buffer fills (a
// wrapper around git, a tee); the question must not wait there for bytes
// that only come after the answer.
void pad_request(std::string *buffer) {
  const std::string comment = "#" + std::string(126, ' ') + "\n";
  for (size_t i = 0; i < kRequestPadding / comment.size(); ++i) *buffer += comment;
}

bool needs_quoting(std::string_view path) {
  if (!path.empty() && path.front() == '"') return true;
  for (unsigned char c : path)
    if (c < 0x20 || c == 0x7f) return true;
  return false;
}

}  // namespace

std::string fast_import_path(std::string_view path) {
  if (!needs_quoting(path)) return std::string(path);
  std::string quoted = "\"";
  for (unsigned char c : path) {
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7f) {
      char octal[5];
      snprintf(octal, sizeof octal, "\\%03o", c);
      quoted += octal;
    } else {
      quoted += static_cast<char>(c);
    }
  }
  quoted += '"';
  return quoted;
}

fast_import_stream::fast_import_stream(stream_target target, stream_sink sink, mw_failure *failure,
                                       stream_checkpoints checkpoints)
    : target_(std::move(target)),
      sink_(std::move(sink)),
      failure_(failure),
      checkpoints_(std::move(checkpoints)) {}

bool fast_import_stream::holds_mark(uint64_t mark) const {
  return mark < checkpoints_.marks_held.size() && checkpoints_.marks_held[mark];
}

const std::string &fast_import_stream::commit_ref() const {
  return checkpoints_.work_ref.empty() ? target_.branch_ref : checkpoints_.work_ref;
}

const std::string &fast_import_stream::notes_ref() const {
  static const std::string notes = kNotesRef;
  return checkpoints_.work_ref.empty() ? notes : checkpoints_.notes_work_ref;
}

void fast_import_stream::note(size_t commit_index, const std::string &text) {
  if (target_.notes_fanout >= 0) {
    buffer_ += "M 100644 inline ";
    buffer_ += note_path(commit_ids_[commit_index], target_.notes_fanout);
  } else {
    buffer_ += "N inline ";
    if (target_.made_commits.empty()) {
      buffer_ += ':';
      buffer_ += std::to_string(commit_mark(commit_index));
    } else {
      buffer_ += target_.made_commits[commit_index];
    }
  }
  buffer_ += '\n';
  data(text);
}

// fast-import writes out everything it has. The notes wait for the end:
// notes written at a checkpoint would be left behind by the final notes
// commit, which has the notes ref's commit as its parent. The ids of the
// commits so far are learnt on the way, when the notes need them.
int fast_import_stream::checkpoint() {
  const size_t known_until = std::min(commits_written_, plan_->timeline_commits());
  if (known_until > ids_known_until_) {
    if (ask_commit_ids(ids_known_until_, known_until) != 0) return -1;
    ids_known_until_ = known_until;
  }
  // fast-import answers on its standard output once the checkpoint is
  // written out: only then do these commits count as made.
  buffer_ += "checkpoint\n\nprogress tessel-checkpoint ";
  buffer_ += std::to_string(commits_written_);
  buffer_ += "\n\n";
  checkpointed_at_ = commits_written_;
  last_checkpoint_ms_ = checkpoints_.now_ms ? checkpoints_.now_ms() : 0;
  return flush();
}

int fast_import_stream::fail_sink(int error) {
  sink_error_ = error;
  *failure_ = failure_printf("Cannot write the fast-import stream: %s", strerror(error));
  return -1;
}

// No answer: fast-import has gone, and its own message says why.
int fast_import_stream::fail_reply() {
  reply_missing_ = true;
  *failure_ = failure_of_message("git fast-import did not name the commits it wrote");
  return -1;
}

int fast_import_stream::flush() {
  if (buffer_.empty()) return 0;
  int rc = sink_(buffer_);
  buffer_.clear();
  return rc == 0 ? 0 : fail_sink(rc);
}

int fast_import_stream::put(std::string_view bytes) {
  buffer_.append(bytes);
  return buffer_.size() >= kFlushAt ? flush() : 0;
}

void fast_import_stream::data(std::string_view bytes) {
  buffer_ += "data ";
  buffer_ += std::to_string(bytes.size());
  buffer_ += '\n';
  buffer_.append(bytes);
  buffer_ += '\n';
}

void fast_import_stream::ident(const char *role, const std::string &name, const std::string &email,
                               int64_t date) {
  buffer_ += role;
  buffer_ += ' ';
  buffer_ += name;
  buffer_ += " <";
  buffer_ += email;
  buffer_ += "> ";
  buffer_ += std::to_string(date);
  buffer_ += " +0000\n";
}

// Marks 1 to N are the texts of the store's N revisions (by position in
// the plan's order, so a revision the history leaves out keeps its number
// unused), N + 1 the empty file, and the commits follow.
uint64_t fast_import_stream::commit_mark(size_t commit_index) const {
  return plan_->store().revisions.size() + 2 + commit_index;
}

int fast_import_stream::begin(history_plan &plan) {
  plan_ = &plan;
  if (!target_.made_commits.empty()) {
    if (target_.made_commits.size() != plan.commits()) {
      *failure_ = failure_of_message("The commits made do not match the planned history");
      return -1;
    }
    commit_ids_ = target_.made_commits;
  }
  const size_t revisions = plan.store().revisions.size();
  by_page_.resize(revisions);
  for (size_t i = 0; i < revisions; ++i) by_page_[i] = static_cast<uint32_t>(i);
  std::sort(by_page_.begin(), by_page_.end(), [&](uint32_t a, uint32_t b) {
    const uint32_t page_a = plan.ordered_revision(a).page_id;
    const uint32_t page_b = plan.ordered_revision(b).page_id;
    return page_a != page_b ? page_a < page_b : a < b;
  });
  text_sent_.assign(revisions, false);
  for (size_t i = 0; i < revisions; ++i) text_sent_[i] = holds_mark(i + 1);
  empty_blob_sent_ = holds_mark(revisions + 1);
  ids_known_until_ = std::min(checkpoints_.commits_done, plan.timeline_commits());
  checkpointed_at_ = checkpoints_.commits_done;
  if (checkpoints_.now_ms) last_checkpoint_ms_ = checkpoints_.now_ms();
  buffer_.reserve(kFlushAt + 65536);
  return put("feature done\n");
}

int fast_import_stream::send_blob(uint64_t mark, const char *bytes, uint64_t len) {
  buffer_ += "blob\nmark :";
  buffer_ += std::to_string(mark);
  buffer_ += "\ndata ";
  buffer_ += std::to_string(len);
  buffer_ += '\n';
  // A large text goes straight to the sink rather than through the buffer.
  if (len >= kFlushAt) {
    if (flush() != 0) return -1;
    int rc = sink_(std::string_view(bytes, len));
    if (rc != 0) return fail_sink(rc);
  } else if (len != 0) {
    buffer_.append(bytes, len);
  }
  return put("\n");
}

// An upload's bytes go inline, straight from where they are kept to the
// sink: never a mark (the marks of an interrupted stream stay the same),
// never the whole file in memory.
int fast_import_stream::send_upload(const planned_commit &commit) {
  const upload_bytes &where = *commit.upload_source;
  buffer_ += "M 100644 inline ";
  buffer_ += fast_import_path(commit.path);
  buffer_ += "\ndata ";
  buffer_ += std::to_string(where.size);
  buffer_ += '\n';
  if (flush() != 0) return -1;
  const auto pass_on = [this](std::string_view block) {
    const int rc = sink_(block);
    return rc == 0 ? 0 : fail_sink(rc);
  };
  if (read_upload_blocks(where, pass_on, failure_) != 0) return -1;
  buffer_ += '\n';
  return 0;
}

// Sends the texts of every revision of the commit's page, in commit order,
// the first time one of them is needed. A text the history hides is never
// sent: fast-import would keep it in the pack even unreferenced.
int fast_import_stream::send_page_texts(const planned_commit &commit) {
  if (text_sent_[commit.text_index]) return 0;
  const history_plan &plan = *plan_;
  const uint32_t page = commit.text_from->page_id;
  auto it = std::lower_bound(
      by_page_.begin(), by_page_.end(), page,
      [&](uint32_t index, uint32_t id) { return plan.ordered_revision(index).page_id < id; });
  for (; it != by_page_.end() && plan.ordered_revision(*it).page_id == page; ++it) {
    const mw_revision_t &rev = plan.ordered_revision(*it);
    if (text_sent_[*it] || !plan.takes(*it) || plan.hides_text(rev)) continue;
    uint64_t len = 0;
    text_buffer text = mw_store_read_revision_text(&plan.store(), rev, &len);
    if (send_blob(*it + 1, text.get(), text ? len : 0) != 0) return -1;
    text_sent_[*it] = true;
  }
  return 0;
}

// The file a revision commit writes is its page's now; an interrupted
// stream's commits count as well, for the holdings cover the whole import.
void fast_import_stream::hold(size_t index, const planned_commit &commit) {
  // An "Initialize" commit is noted with its page, so that the file it
  // wrote is found again once the page is renamed or deleted.
  const bool initializes =
      commit.revision == nullptr && commit.upload == nullptr && !commit.path.empty();
  if (initializes) initialized_.emplace_back(index, commit.page_id);
  if (target_.holdings_path.empty()) return;
  if (initializes) written_paths_[commit.page_id] = commit.path;
  if (commit.upload != nullptr) {
    std::string key = upload_version_key(plan_->store(), *commit.upload);
    written_upload_paths_[upload_name_of_key(key)] = commit.path;
    added_uploads_.push_back(std::move(key));
    return;
  }
  if (commit.revision == nullptr) return;
  const mw_revision_t &rev = *commit.revision;
  added_revisions_.emplace_back(rev.rev_id, rev.page_id);
  added_marks_[rev.rev_id] = plan_->left_out(rev);
  if (commit.writes_file) {
    written_paths_[rev.page_id] = commit.path;
    return;
  }
  // A renamed page's file brought to its new path from the branch head.
  for (const file_change &change : commit.changes)
    if (!change.blob.empty()) written_paths_[rev.page_id] = change.path;
}

int fast_import_stream::write(const planned_commit &commit) {
  const size_t index = commits_written_++;
  hold(index, commit);
  // Recorded by the interrupted stream this one continues, or made by
  // another writer.
  if (index < checkpoints_.commits_done || !target_.made_commits.empty()) return 0;
  uint64_t blob_mark = 0;
  if (!commit.writes_file || commit.upload_source != nullptr) {
    // No file change: the commit's tree is its parent's.
  } else if (commit.text_from != nullptr) {
    if (send_page_texts(commit) != 0) return -1;
    blob_mark = commit.text_index + 1;
  } else {
    blob_mark = plan_->store().revisions.size() + 1;
    if (!empty_blob_sent_) {
      if (send_blob(blob_mark, nullptr, 0) != 0) return -1;
      empty_blob_sent_ = true;
    }
  }
  buffer_ += "commit ";
  buffer_ += commit_ref();
  buffer_ += "\nmark :";
  buffer_ += std::to_string(commit_mark(index));
  buffer_ += '\n';
  ident("author", commit.author_name, commit.author_email, commit.date);
  ident("committer", commit.committer_name, commit.committer_email, commit.date);
  data(commit.message);
  if (index == 0 && !target_.parent.empty()) {
    buffer_ += "from ";
    buffer_ += target_.parent;
    buffer_ += '\n';
  } else if (index != 0 && index == checkpoints_.commits_done) {
    // The first commit of a continued stream: fast-import knows the
    // previous one by its imported mark only.
    buffer_ += "from :";
    buffer_ += std::to_string(commit_mark(index - 1));
    buffer_ += '\n';
  }
  for (const file_change &change : commit.changes) {
    buffer_ += change.blob.empty() ? "D " : "M 100644 ";
    if (!change.blob.empty()) {
      buffer_ += change.blob;
      buffer_ += ' ';
    }
    buffer_ += fast_import_path(change.path);
    buffer_ += '\n';
  }
  if (!commit.attributes.empty()) {
    buffer_ += "M 100644 inline ";
    buffer_ += kAttributesPath;
    buffer_ += '\n';
    data(commit.attributes);
  }
  if (commit.upload_source != nullptr && commit.lfs_pointer) {
    std::string pointer;
    if (!target_.lfs_pointer) {
      *failure_ = failure_printf("No Git LFS store for %s", commit.path.c_str());
      return -1;
    }
    if (target_.lfs_pointer(commit, &pointer) != 0) return -1;
    buffer_ += "M 100644 inline ";
    buffer_ += fast_import_path(commit.path);
    buffer_ += '\n';
    data(pointer);
  } else if (commit.upload_source != nullptr) {
    if (send_upload(commit) != 0) return -1;
  } else if (commit.writes_file) {
    buffer_ += "M 100644 :";
    buffer_ += std::to_string(blob_mark);
    buffer_ += ' ';
    buffer_ += fast_import_path(commit.path);
    buffer_ += '\n';
  }
  if (put("\n") != 0) return -1;
  if (checkpoints_.work_ref.empty()) return 0;
  const size_t since = commits_written_ - checkpointed_at_;
  const bool due =
      since >= checkpoints_.every_commits ||
      (checkpoints_.now_ms && checkpoints_.now_ms() - last_checkpoint_ms_ >= checkpoints_.every_ms);
  return due ? checkpoint() : 0;
}

// The notes are written in one commit whether the stream was interrupted
// or not, so that a continued import ends with the same notes commit.
int fast_import_stream::finish() {
  const size_t timeline_commits = plan_->timeline_commits();
  const bool records = !target_.record_path.empty() && commits_written_ != 0;
  const bool holdings = !target_.holdings_path.empty() && commits_written_ != 0;
  if (holdings && target_.holdings_base != nullptr) {
    if (write_holdings() != 0) return -1;
  }
  if (ask_commit_ids(0, timeline_commits) != 0 ||
      (!initialized_.empty() && ask_commit_ids(initialized_.front().first, commits_written_) != 0))
    return -1;
  if (timeline_commits != 0 || records || holdings || !initialized_.empty()) {
    buffer_ += "commit ";
    buffer_ += notes_ref();
    buffer_ += '\n';
    ident("committer", kImporterName, kImporterEmail, plan_->closing_date());
    data(kNotesMessage);
    if (!target_.notes_parent.empty()) {
      buffer_ += "from ";
      buffer_ += target_.notes_parent;
      buffer_ += '\n';
    }
    if (records) {
      buffer_ += "M 100644 inline ";
      buffer_ += fast_import_path(target_.record_path);
      buffer_ += '\n';
      data(target_.record);
      // A mapping an earlier import kept would contradict this record.
      if (!target_.authors_path.empty() && !target_.authors.empty()) {
        buffer_ += "M 100644 inline ";
        buffer_ += fast_import_path(target_.authors_path);
        buffer_ += '\n';
        data(target_.authors);
      } else if (!target_.authors_path.empty()) {
        buffer_ += "D ";
        buffer_ += fast_import_path(target_.authors_path);
        buffer_ += '\n';
      }
    }
    if (holdings) {
      if (target_.holdings_base != nullptr) {
        buffer_ += "M 100644 inline ";
        buffer_ += fast_import_path(target_.holdings_path);
        buffer_ += '\n';
        data(holdings_text_);
        holdings_text_.clear();
      } else {
        // Whatever an earlier import kept would describe another head.
        buffer_ += "D ";
        buffer_ += fast_import_path(target_.holdings_path);
        buffer_ += '\n';
      }
    }
    // Revision and upload commits come first in the plan.
    for (size_t i = 0; i < timeline_commits; ++i) {
      note(i, plan_->commit_note(i));
      if (put("") != 0) return -1;
    }
    for (const auto &[index, page_id] : initialized_) {
      note(index, "mediawiki-page: " + std::to_string(page_id) + "\n");
      if (put("") != 0) return -1;
    }
    buffer_ += '\n';
  }
  buffer_ += "done\n";
  return flush();
}

// Asks fast-import for the id of the last commit (every command before has
// been read by then), and makes the holdings that describe it.
int fast_import_stream::write_holdings() {
  if (!target_.made_commits.empty()) return made_holdings(target_.made_commits.back());
  buffer_ += "get-mark :";
  buffer_ += std::to_string(commit_mark(commits_written_ - 1));
  buffer_ += '\n';
  pad_request(&buffer_);
  if (flush() != 0) return -1;
  std::string head;
  if (!target_.read_reply || target_.read_reply(&head) != 0) return fail_reply();
  return made_holdings(std::move(head));
}

int fast_import_stream::made_holdings(std::string head) {
  kept_holdings kept;
  kept.head = std::move(head);
  kept.notes_parent = target_.notes_parent;
  const branch_holdings &base = *target_.holdings_base;
  std::sort(added_revisions_.begin(), added_revisions_.end());
  kept.revisions.reserve(base.revisions.size() + added_revisions_.size());
  kept.revision_pages.reserve(kept.revisions.capacity());
  const bool base_pages_known = base.revision_pages.size() == base.revisions.size();
  // Both sorted: merged, and a revision in both (a text filled in) takes
  // the page of its newer commit.
  size_t b = 0, a = 0;
  while (b < base.revisions.size() || a < added_revisions_.size()) {
    const bool take_added =
        b == base.revisions.size() ||
        (a < added_revisions_.size() && added_revisions_[a].first <= base.revisions[b]);
    if (take_added) {
      const auto [rev, page] = added_revisions_[a++];
      if (b < base.revisions.size() && base.revisions[b] == rev) ++b;
      if (!kept.revisions.empty() && kept.revisions.back() == rev) {
        kept.revision_pages.back() = page;
        continue;
      }
      kept.revisions.push_back(rev);
      kept.revision_pages.push_back(page);
    } else {
      kept.revisions.push_back(base.revisions[b]);
      kept.revision_pages.push_back(base_pages_known ? base.revision_pages[b] : 0);
      ++b;
    }
  }
  kept.marks.insert(base.marks.begin(), base.marks.end());
  for (const auto &[rev, mark] : plan_->seen_hidden_marks()) kept.marks[rev] = mark;
  for (const auto &[rev, mark] : added_marks_) {
    if (mark != 0)
      kept.marks[rev] = mark;
    else
      kept.marks.erase(rev);
  }
  for (const auto &[page, held] : base.pages) kept.page_paths.emplace(page, held.path);
  for (auto &[page, path] : written_paths_) kept.page_paths[page] = std::move(path);
  kept.uploads.insert(base.uploads.begin(), base.uploads.end());
  kept.uploads.insert(added_uploads_.begin(), added_uploads_.end());
  kept.upload_paths.insert(base.upload_paths.begin(), base.upload_paths.end());
  for (auto &[name, path] : written_upload_paths_) kept.upload_paths[name] = std::move(path);
  holdings_text_ = encode_kept_holdings(kept);
  return 0;
}

// Learns the ids of revision commits [from, to) not learnt yet, when the
// notes go in at their paths; those of an interrupted stream's commits too,
// whose marks fast-import imported.
int fast_import_stream::ask_commit_ids(size_t from, size_t to) {
  if (target_.notes_fanout < 0) return 0;
  if (commit_ids_.size() < to) commit_ids_.resize(to);
  std::vector<size_t> asked;
  // Sends the questions so far and reads their answers.
  const auto answered = [&] {
    if (asked.empty()) return true;
    pad_request(&buffer_);
    if (flush() != 0) return false;
    for (size_t index : asked) {
      if (!target_.read_reply || target_.read_reply(&commit_ids_[index]) != 0) {
        fail_reply();
        return false;
      }
      if (!is_object_id(commit_ids_[index])) {
        *failure_ = failure_of_message("git fast-import did not name the commits it wrote");
        return false;
      }
    }
    asked.clear();
    return true;
  };
  for (size_t i = from; i < to; ++i) {
    if (!commit_ids_[i].empty()) continue;
    buffer_ += "get-mark :";
    buffer_ += std::to_string(commit_mark(i));
    buffer_ += '\n';
    asked.push_back(i);
    if (asked.size() == kIdsPerRequest && !answered()) return -1;
  }
  return answered() ? 0 : -1;
}
