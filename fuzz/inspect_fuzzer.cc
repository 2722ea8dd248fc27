// The exported inspection over arbitrary bytes. The first byte chooses
// whether the rest is also stored compressed (gzip, bzip2, xz, zstd); the
// report of the compressed file must then match the plain file's in
// everything but its path and size, since the reader sees the same bytes.
#include <yyjson.h>

#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "mw_source/compressed_source.h"
#include "tessel.h"

namespace {

// Lets unique_doc free a parsed report with yyjson_doc_free.
struct DocFree {
  void operator()(yyjson_doc *doc) const { yyjson_doc_free(doc); }
};
using unique_doc = std::unique_ptr<yyjson_doc, DocFree>;

// The report parsed, or null for the failure report "{}", which must come
// with a message.
unique_doc inspect(const std::string &path) {
  // The report and the last error must agree: "{}" needs a non-empty error, and any other report
  // needs an empty one.
  const char *json = tessel_inspect_dump_json(path.c_str());
  fuzz::check(json != nullptr, "the report is null");
  const char *error = tessel_last_error();
  fuzz::check(error != nullptr, "the last error is null");
  if (std::strcmp(json, "{}") == 0) {
    fuzz::check(error[0] != '\0', "a failed inspection gives no message");
    return nullptr;
  }
  fuzz::check(error[0] == '\0', "a report comes with an error message", error);
  unique_doc doc(yyjson_read(json, std::strlen(json), 0));
  fuzz::check(doc != nullptr, "the report is not JSON", json);
  fuzz::check(yyjson_is_obj(yyjson_doc_get_root(doc.get())), "the report is no object", json);
  return doc;
}

// Aborts when the key is missing or is not an unsigned integer, so every count asked for must be
// in the report.
uint64_t field(const unique_doc &doc, const char *key) {
  yyjson_val *v = yyjson_obj_get(yyjson_doc_get_root(doc.get()), key);
  fuzz::check(yyjson_is_uint(v), "a count is missing from the report", key);
  return yyjson_get_uint(v);
}

// Both reports must have the same number of fields. Each field of the plain report, apart from
// sql_path and file_size, must equal the field of that name in the packed one. A key missing from
// the packed report yields null there, so the equality fails.
void check_same_reports(const unique_doc &plain, const unique_doc &packed) {
  yyjson_val *a = yyjson_doc_get_root(plain.get());
  yyjson_val *b = yyjson_doc_get_root(packed.get());
  fuzz::check(yyjson_obj_size(a) == yyjson_obj_size(b), "the reports differ in their fields");
  yyjson_obj_iter it = yyjson_obj_iter_with(a);
  while (yyjson_val *key = yyjson_obj_iter_next(&it)) {
    const char *name = yyjson_get_str(key);
    if (std::strcmp(name, "sql_path") == 0 || std::strcmp(name, "file_size") == 0) continue;
    fuzz::check(yyjson_equals(yyjson_obj_iter_get_val(key), yyjson_obj_get(b, name)),
                "the compressed dump's report differs from the plain one's", name);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0) return 0;
  // For example, a first byte of 7 gives kind 2, which is bzip2; a first byte of 5 gives 0, no
  // compression.
  const int kind = data[0] % 5;
  const std::string_view body(reinterpret_cast<const char *>(data) + 1, size - 1);

  const unique_doc plain = inspect(fuzz::write_scratch_file("plain", body));
  if (plain) {
    fuzz::check(field(plain, "file_size") == body.size(), "the file size is wrong");
    // A page or revision takes at least one byte of the file, so its count cannot exceed the size.
    fuzz::check(field(plain, "total_pages") <= body.size() &&
                    field(plain, "total_revisions") <= body.size(),
                "more rows than bytes");
  }
  const auto *head = reinterpret_cast<const uint8_t *>(body.data());
  // A body whose head already looks compressed is taken by the reader as compressed data. Its
  // plain report would then not describe the same bytes as the packed file, so the comparison is
  // skipped.
  if (kind == 0 ||
      detect_compression(head, std::min(body.size(), kCompressionMagicSize)) != compression::none)
    return 0;
  const std::string packed_bytes = fuzz::compress(kind, body);
  const unique_doc packed = inspect(fuzz::write_scratch_file("packed", packed_bytes));
  // Compression must not change whether inspection succeeds: both reports fail or both succeed.
  fuzz::check((plain == nullptr) == (packed == nullptr),
              "only one of the plain and the compressed dump could be inspected");
  if (plain) {
    fuzz::check(field(packed, "file_size") == packed_bytes.size(),
                "the compressed file size is wrong");
    check_same_reports(plain, packed);
  }
  return 0;
}
