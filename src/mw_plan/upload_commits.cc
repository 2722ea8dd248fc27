// The upload versions of a history: which are committed, where, in what
// order among the revisions, and what their commits say.
#include <algorithm>
#include <functional>
#include <unordered_map>

#include "mw_plan/git_identity.h"
#include "mw_plan/history_plan.h"
#include "mw_plan/lfs_attributes.h"
#include "mw_plan/message_cleanup.h"
#include "mw_plan/upload_paths.h"
#include "mw_store/store.h"

namespace {

constexpr int32_t kFileNamespace = 6;

}  // namespace

bool plan_takes_uploads(const plan_settings &settings) {
  return settings.namespaces.empty() || settings.namespaces.count(kFileNamespace) != 0;
}

// A deleted file's versions, and a version whose bytes revision deletion
// hid, stay out like a hidden text.
bool plan_takes_upload(const mw_upload_t &upload, const plan_settings &settings) {
  if (!plan_takes_uploads(settings)) return false;
  if (!settings.hide_deleted) return true;
  return upload.kind != upload_kind::deleted && (upload.deleted & kDeletedText) == 0;
}

void history_plan::choose_uploads() {
  if (settings_.upload_files == nullptr || !plan_takes_uploads(settings_)) return;
  const branch_holdings *held = settings_.holdings.get();
  if (held != nullptr) plan_upload_removals();
  const std::vector<upload_bytes> &files = *settings_.upload_files;
  std::vector<uint32_t> chosen;
  for (size_t i = 0; i < store_.uploads.size() && i < files.size(); ++i) {
    if (files[i].path.empty() || !plan_takes_upload(store_.uploads[i], settings_)) continue;
    if (held != nullptr && held->holds_upload(upload_version_key(store_, store_.uploads[i])))
      continue;
    chosen.push_back(static_cast<uint32_t>(i));
  }
  const auto by_time = [&](uint32_t a, uint32_t b) {
    return time_compare(store_.strings, store_.uploads[a].time, store_.uploads[b].time) < 0;
  };
  if (held != nullptr) note_held_lfs_patterns(by_time);
  if (chosen.empty()) return;
  std::stable_sort(chosen.begin(), chosen.end(), by_time);

  // One path per file, kept apart from every page's and from every other
  // file's; names are placed in their first version's order. A file the
  // branch holds stays where it is.
  std::unordered_set<std::string> placed;
  std::unordered_map<std::string, std::string> held_path;  // by upload name as stored
  std::unordered_set<std::string> pages = page_paths();
  if (held != nullptr) {
    std::unordered_set<std::string> held_uploads;
    for (const auto &[name, path] : held->upload_paths) held_uploads.insert(path);
    pages.insert(targets_.begin(), targets_.end());
    for (const auto &[path, blob] : held->files)
      if (held_uploads.count(path) == 0) pages.insert(path);
    for (const auto &[name, path] : held->upload_paths) placed.insert(path);
    for (uint32_t index : chosen) {
      const std::string name =
          upload_name_of_key(upload_version_key(store_, store_.uploads[index]));
      auto at = held->upload_paths.find(name);
      if (at != held->upload_paths.end())
        held_path.emplace(mw_store_upload_name(&store_, store_.uploads[index]), at->second);
    }
  }
  const std::unordered_set<std::string> taken = paths_and_directories(pages);
  std::unordered_map<std::string, size_t> path_of_name;
  for (uint32_t index : chosen) {
    const char *name = mw_store_upload_name(&store_, store_.uploads[index]);
    if (path_of_name.count(name) != 0) continue;
    auto kept = held_path.find(name);
    std::string path = kept != held_path.end()
                           ? kept->second
                           : place_upload(upload_file_path(name, settings_.layout, settings_.names,
                                                           settings_.extension),
                                          taken, &placed);
    path_of_name.emplace(name, upload_paths_.size());
    upload_paths_.emplace_back(name, std::move(path));
  }

  // An upload goes before the revisions of its own second.
  size_t before = 0;
  uploads_.reserve(chosen.size());
  upload_commit_at_.reserve(chosen.size());
  for (uint32_t index : chosen) {
    const mw_upload_t &upload = store_.uploads[index];
    while (before < revision_commits() &&
           time_compare(store_.strings, revision_of_commit(before).time, upload.time) < 0)
      ++before;
    const char *name = mw_store_upload_name(&store_, upload);
    upload_commit_at_.push_back(before + uploads_.size());
    uploads_.push_back({index, before, upload_paths_[path_of_name.at(name)].second});
  }
}

// The .gitattributes lines the branch's own LFS pointers brought, in the
// order a fresh import writes them, so that a continued branch's next line
// is added to them rather than taking their place.
void history_plan::note_held_lfs_patterns(const std::function<bool(uint32_t, uint32_t)> &by_time) {
  if (!settings_.lfs) return;
  const branch_holdings &held = *settings_.holdings;
  std::vector<uint32_t> kept;
  for (size_t i = 0; i < store_.uploads.size(); ++i) {
    const mw_upload_t &upload = store_.uploads[i];
    // The size the pointer was chosen by: that of the bytes found.
    const std::vector<upload_bytes> &files = *settings_.upload_files;
    const uint64_t size =
        i < files.size() && !files[i].path.empty() ? files[i].size : upload.size();
    if (plan_takes_upload(upload, settings_) && size >= settings_.lfs_threshold &&
        held.holds_upload(upload_version_key(store_, upload)))
      kept.push_back(static_cast<uint32_t>(i));
  }
  std::stable_sort(kept.begin(), kept.end(), by_time);
  for (uint32_t index : kept) {
    const std::string key = upload_version_key(store_, store_.uploads[index]);
    auto at = held.upload_paths.find(upload_name_of_key(key));
    if (at == held.upload_paths.end()) continue;
    std::string pattern = lfs_pattern(at->second);
    if (lfs_patterns_.insert(pattern).second) lfs_attributes_ += lfs_attributes_line(pattern);
  }
}

// A file the branch holds from an import whose upload has no version on
// the wiki any more (deleted, its versions in the archive or gone): its
// file goes like a deleted page's. Only a file at the path the branch's
// own upload commit wrote, and still at the head, is touched; a path a
// page of the dump ends at is that page's now.
void history_plan::plan_upload_removals() {
  const branch_holdings &held = *settings_.holdings;
  std::unordered_set<std::string> on_wiki;
  for (const mw_upload_t &upload : store_.uploads)
    if (upload.kind != upload_kind::deleted)
      on_wiki.insert(upload_name_of_key(upload_version_key(store_, upload)));
  std::vector<std::pair<std::string, std::string>> gone;
  for (const auto &[name, path] : held.upload_paths)
    if (on_wiki.count(name) == 0 && held.files.count(path) != 0 && targets_.count(path) == 0)
      gone.emplace_back(path, name);
  std::sort(gone.begin(), gone.end());
  for (auto &[path, name] : gone) {
    upload_removals_.push_back({path, ""});
    removed_uploads_.push_back({std::move(name), std::move(path)});
  }
}

std::string upload_version_key(const mw_store_t &store, const mw_upload_t &upload) {
  std::string name = mw_store_upload_name(&store, upload);
  std::replace(name.begin(), name.end(), '\n', ' ');
  return git_utf8_fixup(name) + "@" + mw_store_upload_timestamp(&store, upload).text;
}

std::string upload_name_of_key(const std::string &key) {
  const size_t at = key.rfind('@');
  return at == std::string::npos ? std::string() : key.substr(0, at);
}

std::string history_plan::upload_note(const mw_upload_t &upload) const {
  std::string note = "mediawiki-upload: " + upload_version_key(store_, upload) + "\n";
  if (settings_.hide_deleted && (upload.deleted & (kDeletedComment | kDeletedUser)) != 0) {
    note += "mediawiki-hidden:";
    if ((upload.deleted & kDeletedComment) != 0) note += " comment";
    if ((upload.deleted & kDeletedUser) != 0) note += " user";
    note += "\n";
  }
  return note;
}

std::string history_plan::commit_note(size_t index) const {
  auto at = std::lower_bound(upload_commit_at_.begin(), upload_commit_at_.end(), index);
  if (at != upload_commit_at_.end() && *at == index)
    return upload_note(store_.uploads[uploads_[at - upload_commit_at_.begin()].index]);
  const size_t uploads_before = static_cast<size_t>(at - upload_commit_at_.begin());
  return revision_note(revision_of_commit(index - uploads_before));
}

bool history_plan::next_upload(planned_commit &out) {
  if (next_upload_ >= uploads_.size() || uploads_[next_upload_].before > next_revision_)
    return false;
  const planned_upload &planned = uploads_[next_upload_++];
  const mw_upload_t &upload = store_.uploads[planned.index];
  const bool hide = settings_.hide_deleted;
  const char *name = mw_store_upload_name(&store_, upload);
  out.path = planned.path;
  out.revision = nullptr;
  out.upload = &upload;
  out.upload_source = &(*settings_.upload_files)[planned.index];
  out.text_from = nullptr;
  out.text_index = 0;
  out.writes_file = true;
  out.changes.clear();
  out.lfs_pointer = settings_.lfs && out.upload_source->size >= settings_.lfs_threshold;
  out.attributes.clear();
  if (out.lfs_pointer) {
    std::string pattern = lfs_pattern(planned.path);
    if (lfs_patterns_.insert(pattern).second) {
      lfs_attributes_ += lfs_attributes_line(pattern);
      out.attributes = lfs_attributes_;
    }
  }
  identify(mw_store_upload_user(&store_, upload), hide && (upload.deleted & kDeletedUser) != 0,
           out);
  out.date = git_date_seconds(mw_store_upload_timestamp(&store_, upload).text);
  if (hide && (upload.deleted & kDeletedComment) != 0) {
    out.message = std::string(kHiddenCommentSubject) + "\n";
  } else {
    // git refuses a message it cleans to nothing.
    std::string message = git_cleanup_message(mw_store_upload_comment(&store_, upload));
    if (message.empty()) message = git_cleanup_message(std::string("Upload File:") + name);
    out.message = git_utf8_fixup(message);
  }
  out.page_id = 0;
  out.rev_id = 0;
  out.title = name;
  out.pages_done = pages_done_;
  out.revisions_done = revisions_done_;
  return true;
}
