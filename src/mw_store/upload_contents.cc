// An export that carries its files holds each version's bytes, base64, in
// the upload element. They are decoded into the spool as they arrive, so
// that a file is never held whole, and read back through the spool's path
// by whatever writes them out.
#include <cstdint>
#include <vector>

#include "mw_store/store.h"

// Opens, fills and closes stretches of the store's text spool that hold an upload's decoded
// contents, files each stretch under an upload's position, and later hands every upload its place
// in the spool. begin refuses while a revision text is open and marks where the stretch starts.
// append adds bytes, end turns them into a reference, and file attaches that reference to the
// upload. upload_bytes flushes the spool and maps each cleanly filed version to a path, offset and
// size, reporting faulted ones as problems instead.
int mw_store_begin_contents(mw_store_t *store) {
  if (store == nullptr || store->text_open) return -1;
  if (store_ensure_spool(store) != 0) return -1;
  store->contents_open = true;
  // The stretch starts at the spool's current end, so end can take its length as how far the spool
  // has grown since.
  store->open_contents_offset = store->spool_end;
  return 0;
}

int mw_store_append_contents(mw_store_t *store, const void *bytes, uint64_t len) {
  if (store == nullptr || !store->contents_open) return -1;
  return store_write_spool(store, bytes, len);
}

int mw_store_end_contents(mw_store_t *store, mw_text_ref_t *stretch) {
  if (store == nullptr || !store->contents_open) return -1;
  store->contents_open = false;
  // contents_open is cleared before this check, so even a refused end closes the stretch.
  if (store->spool_end >= mw_text_ref_t::kLimit) return -1;
  *stretch = mw_text_ref_t::of(0, store->open_contents_offset,
                               store->spool_end - store->open_contents_offset);
  return 0;
}

int mw_store_file_contents(mw_store_t *store, uint32_t upload, const mw_text_ref_t &stretch,
                           upload_fault fault) {
  if (store == nullptr || upload >= store->uploads.size()) return -1;
  // Uploads must be filed in strictly rising positions, so filing the same upload twice or one
  // before the last is refused, and upload_contents stays sorted without duplicates.
  if (!store->upload_contents.empty() && store->upload_contents.back().stretch.text_id >= upload)
    return -1;
  mw_upload_contents_t filed{stretch, fault};
  // The reference's text_id is reused to hold the upload's position, while its offset and length
  // keep the place in the spool.
  filed.stretch.text_id = upload;
  store->upload_contents.push_back(filed);
  return 0;
}

int mw_store_upload_bytes(mw_store_t *store, std::vector<upload_bytes> *bytes,
                          std::vector<upload_problem> *problems) {
  if (store == nullptr) return -1;
  // Flushing first makes every appended byte readable at the offsets given out below.
  if (mw_store_flush_texts(store) != 0) return -1;
  // Every version starts with an empty path, so one with no filed contents or with faulted
  // contents reads as not at hand.
  bytes->assign(store->uploads.size(), upload_bytes{});
  for (size_t i = 0; i < store->upload_contents.size(); ++i) {
    const mw_upload_contents_t &filed = store->upload_contents[i];
    const uint32_t position = filed.stretch.text_id;
    // A faulted version gets no path; it is reported only when the caller passes a problems list.
    if (filed.fault != upload_fault::none) {
      if (problems != nullptr) {
        upload_problem problem;
        problem.position = position;
        problem.what = upload_problem::kind::different;
        problem.shown = mw_store_upload_shown(*store, store->uploads[position]);
        problem.why = filed.fault == upload_fault::size_differs
                          ? "its contents in the export are not as long as its <size>"
                          : "the SHA-1 of its contents in the export is not its <sha1base36>";
        problems->push_back(std::move(problem));
      }
      continue;
    }
    // The bytes are read back from the spool's own file, text_path, at the stretch's offset.
    upload_bytes &where = (*bytes)[position];
    where.path = store->text_path;
    where.offset = filed.stretch.spool_offset();
    where.size = filed.stretch.length();
  }
  return 0;
}
