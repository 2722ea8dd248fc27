/*
 * Turns a kept_holdings into bytes and back. The head id, the notes parent, the revisions, the
 * page paths, the optional marks and per-revision pages, and the uploads are written as lines in a
 * fixed order, closed by a SHA-256 line over every byte before it. decode_kept_holdings checks
 * that digest first, then walks the body with cursor. It accepts only the same order, strictly
 * increasing keys and no trailing bytes, and writes *kept only when everything succeeds. The
 * optional sections are recognised by their headings, so files written without them still decode.
 */
#include "mw_plan/kept_holdings.h"

#include <openssl/evp.h>

#include <charconv>
#include <cstdio>

namespace {

constexpr std::string_view kMagic = "tessel holdings 1\n";
constexpr std::string_view kDigestKey = "sha256 ";

// The hex SHA-256 of bytes; "" when the crypto library refuses.
std::string sha256_hex(std::string_view bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_sha256(), nullptr) != 1) return "";
  std::string hex;
  hex.reserve(size_t{size} * 2);
  for (unsigned int i = 0; i < size; ++i) {
    char two[3];
    snprintf(two, sizeof two, "%02x", digest[i]);
    hex += two;
  }
  return hex;
}

// Reads the bytes of a file written by encode_kept_holdings, front to back;
// every step fails on anything else.
class cursor {
 public:
  // Each method either consumes what it matched and returns true, or returns false with nothing
  // consumed. This lets the decoder probe for optional headings and carry on when they are absent.
  explicit cursor(std::string_view text) : text_(text) {}

  bool literal(std::string_view what) {
    if (text_.substr(0, what.size()) != what) return false;
    text_.remove_prefix(what.size());
    return true;
  }
  // Digits up to the byte end, which is consumed.
  template <typename T>
  bool number(T *value, char end) {
    const char *first = text_.data(), *last = first + text_.size();
    auto [ptr, ec] = std::from_chars(first, last, *value);
    // Fails on no digits, on text that ends before the terminator, or on a different terminator.
    // from_chars also refuses a leading '+', spaces, a '-' for unsigned T, and overflow. For "12
    // x" with end ' ', *value becomes 12 and "12 " is consumed.
    if (ec != std::errc() || ptr == first || ptr == last || *ptr != end) return false;
    text_.remove_prefix(static_cast<size_t>(ptr - first) + 1);
    return true;
  }
  bool line(std::string_view *value) {
    const size_t end = text_.find('\n');
    if (end == std::string_view::npos) return false;
    *value = text_.substr(0, end);
    text_.remove_prefix(end + 1);
    return true;
  }
  bool bytes(size_t n, std::string_view *value) {
    if (text_.size() < n) return false;
    *value = text_.substr(0, n);
    text_.remove_prefix(n);
    return true;
  }
  bool at_end() const { return text_.empty(); }

 private:
  std::string_view text_;
};

// A length, a space and that many bytes, then the byte end.
bool counted(cursor &at, std::string_view *value, char end) {
  size_t length = 0;
  // "3 abc\n" gives "abc". The count, not a delimiter, bounds the value, so names and paths may
  // hold spaces or newlines.
  return at.number(&length, ' ') && at.bytes(length, value) &&
         at.literal(std::string_view(&end, 1));
}

bool read_uploads(cursor &at, kept_holdings *read) {
  size_t versions = 0, paths = 0;
  if (!at.literal("uploads ") || !at.number(&versions, '\n')) return false;
  for (size_t i = 0; i < versions; ++i) {
    std::string_view key;
    if (!counted(at, &key, '\n')) return false;
    // Keys must be strictly increasing, so a duplicate or an out-of-order key fails. This also
    // lets each insert go at end() as a hint.
    if (!read->uploads.empty() && key <= *read->uploads.rbegin()) return false;
    read->uploads.emplace_hint(read->uploads.end(), key);
  }
  if (!at.literal("upload paths ") || !at.number(&paths, '\n')) return false;
  for (size_t i = 0; i < paths; ++i) {
    std::string_view name, path;
    if (!counted(at, &name, ' ') || !counted(at, &path, '\n')) return false;
    if (!read->upload_paths.empty() && name <= read->upload_paths.rbegin()->first) return false;
    read->upload_paths.emplace_hint(read->upload_paths.end(), name, path);
  }
  return true;
}

}  // namespace

bool is_object_id(std::string_view text) {
  // 40 or 64 lowercase hex digits, the lengths of SHA-1 and SHA-256 object ids; uppercase is
  // refused.
  return (text.size() == 40 || text.size() == 64) &&
         text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

std::string kept_holdings_path(const std::string &branch_ref) {
  // "refs/heads/main" gives "tessel-holdings/refs/heads/main".
  return "tessel-holdings/" + branch_ref;
}

std::string encode_kept_holdings(const kept_holdings &kept) {
  std::string out(kMagic);
  out += "head " + kept.head + "\n";
  out += "notes " + kept.notes_parent + "\n";
  out += "revisions " + std::to_string(kept.revisions.size()) + "\n";
  // Revisions are written as steps from the previous one: [5, 7, 12] becomes 5, 2, 5. The decoder
  // accepts only positive steps after the first, so the list reads back only if it is strictly
  // increasing.
  uint32_t previous = 0;
  for (uint32_t rev : kept.revisions) {
    out += std::to_string(rev - previous);
    out += '\n';
    previous = rev;
  }
  out += "pages " + std::to_string(kept.page_paths.size()) + "\n";
  for (const auto &[page, path] : kept.page_paths) {
    out += std::to_string(page);
    out += ' ';
    out += std::to_string(path.size());
    out += ' ';
    out += path;
    out += '\n';
  }
  // Only a history with something left out has the section, so that the
  // files of every other history read as they always did.
  if (!kept.marks.empty()) {
    out += "marks " + std::to_string(kept.marks.size()) + "\n";
    for (const auto &[rev, mark] : kept.marks)
      out += std::to_string(rev) + ' ' + std::to_string(mark) + '\n';
  }
  // Written only with exactly one page per revision, because the decoder reads as many numbers as
  // there are revisions and has no count of its own for them.
  if (!kept.revision_pages.empty() && kept.revision_pages.size() == kept.revisions.size()) {
    out += "revision pages\n";
    for (uint32_t page : kept.revision_pages) out += std::to_string(page) + '\n';
  }
  out += "uploads " + std::to_string(kept.uploads.size()) + "\n";
  for (const std::string &key : kept.uploads) out += std::to_string(key.size()) + ' ' + key + '\n';
  out += "upload paths " + std::to_string(kept.upload_paths.size()) + "\n";
  for (const auto &[name, path] : kept.upload_paths) {
    out += std::to_string(name.size()) + ' ';
    out += name;
    out += ' ' + std::to_string(path.size()) + ' ';
    out += path;
    out += '\n';
  }
  // The digest covers the magic line through the last upload path. It is appended last, so decode
  // can split it off with rfind.
  const std::string digest = sha256_hex(out);
  out += std::string(kDigestKey) + digest + "\n";
  return out;
}

bool decode_kept_holdings(std::string_view bytes, kept_holdings *kept) {
  // The digest line closes the file and covers every byte before it.
  if (bytes.empty() || bytes.back() != '\n') return false;
  // The search starts at the last byte and must find the key at the start of a line. The hex
  // digest cannot contain "sha256 ", so the match found is the closing line.
  const size_t digest_at = bytes.rfind(kDigestKey, bytes.size() - 1);
  if (digest_at == std::string_view::npos || (digest_at != 0 && bytes[digest_at - 1] != '\n'))
    return false;
  const std::string_view body = bytes.substr(0, digest_at);
  const std::string_view digest =
      bytes.substr(digest_at + kDigestKey.size(), bytes.size() - 1 - digest_at - kDigestKey.size());
  const std::string expected = sha256_hex(body);
  // A failing crypto library gives "", which is treated as a mismatch.
  if (expected.empty() || digest != expected) return false;

  cursor at(body);
  std::string_view head, notes;
  size_t revisions = 0, pages = 0;
  if (!at.literal(kMagic) || !at.literal("head ") || !at.line(&head) || !is_object_id(head) ||
      !at.literal("notes ") || !at.line(&notes) || (!notes.empty() && !is_object_id(notes)) ||
      !at.literal("revisions ") || !at.number(&revisions, '\n'))
    return false;
  kept_holdings read;
  read.head = std::string(head);
  read.notes_parent = std::string(notes);
  // Each id takes two bytes at least: a count beyond that is no file's.
  if (revisions > body.size() / 2) return false;
  read.revisions.reserve(revisions);
  // Summing in 64 bits lets the total be checked against UINT32_MAX before it is narrowed.
  uint64_t rev = 0;
  for (size_t i = 0; i < revisions; ++i) {
    uint32_t step = 0;
    // Only the first step may be 0, since revision 0 is a valid first id.
    if (!at.number(&step, '\n') || (i != 0 && step == 0)) return false;
    rev += step;
    if (rev > UINT32_MAX) return false;
    read.revisions.push_back(static_cast<uint32_t>(rev));
  }
  if (!at.literal("pages ") || !at.number(&pages, '\n')) return false;
  for (size_t i = 0; i < pages; ++i) {
    uint32_t page = 0;
    size_t length = 0;
    std::string_view path;
    if (!at.number(&page, ' ') || !at.number(&length, ' ') || !at.bytes(length, &path) ||
        !at.literal("\n"))
      return false;
    if (!read.page_paths.empty() && page <= read.page_paths.rbegin()->first) return false;
    read.page_paths.emplace_hint(read.page_paths.end(), page, std::string(path));
  }
  size_t marks = 0;
  // With no "marks " heading, the cursor is left as it was and marks stays 0. Marks must be from 1
  // to 255 to fit the uint8_t.
  if (at.literal("marks ") && !at.number(&marks, '\n')) return false;
  for (size_t i = 0; i < marks; ++i) {
    uint32_t rev = 0;
    unsigned mark = 0;
    if (!at.number(&rev, ' ') || !at.number(&mark, '\n') || mark == 0 || mark > 0xff) return false;
    if (!read.marks.empty() && rev <= read.marks.rbegin()->first) return false;
    read.marks.emplace_hint(read.marks.end(), rev, static_cast<uint8_t>(mark));
  }
  if (at.literal("revision pages\n")) {
    read.revision_pages.reserve(read.revisions.size());
    for (size_t i = 0; i < read.revisions.size(); ++i) {
      uint32_t page = 0;
      if (!at.number(&page, '\n')) return false;
      read.revision_pages.push_back(page);
    }
  }
  // Anything left after the optional sections must be the uploads section. A file that ends here
  // reads with uploads_kept false.
  read.uploads_kept = !at.at_end();
  if (read.uploads_kept && !read_uploads(at, &read)) return false;
  if (!at.at_end()) return false;
  *kept = std::move(read);
  return true;
}
