// Article texts go to a spool file as they are parsed and are read back one
// at a time during the export; only a small index entry stays in memory.
// Texts are written through the file's stream and read back at their
// offsets with pread, which leaves the stream's position alone: reading
// needs nothing of the store but its entries.
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "mw_store/store.h"

int mw_store_begin_text(mw_store_t *store, uint32_t text_id) {
  if (store == nullptr) return -1;
  if (store->text_open && mw_store_end_text(store) != 0) return -1;
  if (store_ensure_spool(store) != 0) return -1;
  store->text_open = true;
  store->open_text_id = text_id;
  store->open_text_offset = store->spool_end;
  return 0;
}

int mw_store_append_text(mw_store_t *store, const void *bytes, uint64_t len) {
  if (store == nullptr || !store->text_open) return -1;
  return store_write_spool(store, bytes, len);
}

int store_ensure_spool(mw_store_t *store) {
  if (store->text_file) return 0;
  if (store->work_dir.empty()) store->work_dir.assign(1, '.');
  return store_open_spool(store);
}

int store_write_spool(mw_store_t *store, const void *bytes, uint64_t len) {
  if (len == 0 || bytes == nullptr) return 0;
  size_t written = fwrite(bytes, 1, len, store->text_file.get());
  store->spool_end += written;
  return written == len ? 0 : -1;
}

int mw_store_end_text(mw_store_t *store) {
  if (store == nullptr || !store->text_open) return -1;
  store->text_open = false;
  // Beyond what an entry can hold: a spool this large cannot be written.
  if (store->spool_end >= mw_text_ref_t::kLimit) return -1;
  store->texts.push_back(mw_text_ref_t::of(store->open_text_id, store->open_text_offset,
                                           store->spool_end - store->open_text_offset));
  try {
    store->text_index.add(store->open_text_id);
  } catch (...) {
    store->texts.pop_back();
    throw;
  }
  return 0;
}

int mw_store_add_text(mw_store_t *store, uint32_t text_id, const void *bytes, uint64_t len) {
  if (mw_store_begin_text(store, text_id) != 0) return -1;
  if (mw_store_append_text(store, bytes, len) != 0) {
    store->text_open = false;
    return -1;
  }
  return mw_store_end_text(store);
}

namespace {

const mw_text_ref_t *find_text(const mw_store_t *store, uint32_t text_id) {
  const size_t at =
      store->text_index.find(text_id, [store](size_t i) { return store->texts[i].text_id; });
  return at == id_index::npos ? nullptr : &store->texts[at];
}

text_buffer read_entry(const mw_store_t *store, const mw_text_ref_t *ref, uint64_t *out_len) {
  if (ref == nullptr) return nullptr;
  FILE *f = store->text_file.get();
  // Bytes still in the stream's buffer are not in the file yet; with
  // nothing buffered this costs no system call.
  if (fflush(f) != 0) return nullptr;
  const uint64_t length = ref->length();
  text_buffer buf(static_cast<char *>(malloc(length + 1)));
  if (!buf) return nullptr;
  const int fd = fileno(f);
  uint64_t got = 0;
  while (got < length) {
    const ssize_t n =
        pread(fd, buf.get() + got, length - got, static_cast<off_t>(ref->spool_offset() + got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<uint64_t>(n);
  }
  buf.get()[got] = '\0';
  if (out_len != nullptr) *out_len = got;
  return buf;
}

bool readable(const mw_store_t *store) {
  return store != nullptr && store->text_file && !store->texts.empty();
}

}  // namespace

namespace {

const mw_text_ref_t *locate_revision_text(const mw_store_t *store, const mw_revision_t &rev) {
  return rev.text == text_link::text_id ? find_text(store, rev.text_id) : nullptr;
}

}  // namespace

text_buffer mw_store_read_text(const mw_store_t *store, uint32_t id, uint64_t *out_len) {
  if (out_len != nullptr) *out_len = 0;
  if (!readable(store)) return nullptr;
  return read_entry(store, find_text(store, id), out_len);
}

text_buffer mw_store_read_text_entry(const mw_store_t *store, size_t position, uint64_t *out_len) {
  if (out_len != nullptr) *out_len = 0;
  if (!readable(store) || position >= store->texts.size()) return nullptr;
  return read_entry(store, &store->texts[position], out_len);
}

bool mw_store_has_text(const mw_store_t *store, uint32_t id) {
  return readable(store) && find_text(store, id) != nullptr;
}

text_buffer mw_store_read_revision_text(const mw_store_t *store, const mw_revision_t &rev,
                                        uint64_t *out_len) {
  if (out_len != nullptr) *out_len = 0;
  if (!readable(store)) return nullptr;
  return read_entry(store, locate_revision_text(store, rev), out_len);
}

bool mw_store_has_revision_text(const mw_store_t *store, const mw_revision_t &rev) {
  return readable(store) && locate_revision_text(store, rev) != nullptr;
}

int mw_store_flush_texts(mw_store_t *store) {
  if (store == nullptr || !store->text_file) return 0;
  return fflush(store->text_file.get()) == 0 ? 0 : -1;
}
