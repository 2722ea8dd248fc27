/*
 * Turns the elements of a MediaWiki XML export, as expat reports them, into the store's page,
 * revision, text and upload records. The start and end handlers keep a stack of export_node
 * values, and skipped_depth_ counts the levels inside an element that is passed over. The
 * character handler is switched on only while a kept field, a text or upload contents is open, and
 * routes characters to field_, to the spool through pending_, or to the contents decoder. Page,
 * revision and upload state are reset when their element opens and filed when it closes; edit_
 * picks whether the shared timestamp, contributor and comment go to the revision or the upload.
 * The first failure is recorded in reading_, and it stops the parser.
 */
#include "mw_xml/export_reader.h"

#include <strings.h>

#include <cerrno>
#include <cstring>

#include "mw_source/dump_reading.h"
#include "mw_store/store.h"
#include "mw_xml/field_values.h"
#include "platform/platform.h"

namespace {

// The value of attribute `name`, or null. expat passes name, value pairs
// and a null.
const char *attribute(const char **attributes, const char *name) {
  for (const char **a = attributes; a[0] != nullptr; a += 2)
    if (strcmp(a[0], name) == 0) return a[1];
  return nullptr;
}

// `deleted="deleted"` marks a field that revision deletion hid: the export
// holds no value for it.
bool marked_deleted(const char **attributes) {
  const char *deleted = attribute(attributes, "deleted");
  return deleted != nullptr && strcmp(deleted, "deleted") == 0;
}

}  // namespace

// Texts gather up to 64 KiB in pending_ before reaching the spool, so the many small pieces expat
// gives become fewer appends.
constexpr size_t kPendingText = size_t{64} * 1024;

export_reader::export_reader(mw_store_t *store, dump_reading *reading, int import_mode,
                             XML_Parser parser)
    : store_(store), reading_(reading), importing_(import_mode != 0), parser_(parser) {
  nodes_.reserve(16);
  // The stack starts at document so that the root element is looked up in the root table.
  nodes_.push_back(export_node::document);
  if (importing_) pending_.reserve(kPendingText);
  // The handlers find this reader only through the user data pointer, so the reader must outlive
  // the parse.
  XML_SetUserData(parser_, this);
  // No character handler is set here: listen turns one on only for elements whose characters are
  // kept.
  XML_SetElementHandler(parser_, on_start, on_end);
  XML_SetXmlDeclHandler(parser_, on_xml_declaration);
}

void XMLCALL export_reader::on_start(void *reader, const XML_Char *name,
                                     const XML_Char **attributes) {
  static_cast<export_reader *>(reader)->start(name, attributes);
}

void XMLCALL export_reader::on_end(void *reader, const XML_Char *) {
  static_cast<export_reader *>(reader)->end();
}

void XMLCALL export_reader::on_characters(void *reader, const XML_Char *data, int len) {
  static_cast<export_reader *>(reader)->characters(data, len);
}

void XMLCALL export_reader::on_xml_declaration(void *reader, const XML_Char *,
                                               const XML_Char *encoding, int) {
  // No encoding in the declaration counts as UTF-8; any other name, in whatever case, clears
  // utf8_.
  static_cast<export_reader *>(reader)->utf8_ =
      encoding == nullptr || strcasecmp(encoding, "UTF-8") == 0;
}

bool export_reader::failed() const { return reading_->failure.failed(); }

void export_reader::listen(bool on) {
  // With the handler off, the white space between elements and skipped content cost no calls.
  XML_SetCharacterDataHandler(parser_, on ? on_characters : nullptr);
}

void export_reader::start(const char *name, const char **attributes) {
  // Inside a skipped element only depth is counted, so its own start and end tags never touch the
  // node stack.
  if (skipped_depth_ != 0) {
    ++skipped_depth_;
    return;
  }
  const export_node node = child_node(nodes_.back(), name);
  if (node == export_node::skipped) {
    // The skipped element is not pushed; depth 1 stands for it until its end tag brings the depth
    // back to 0.
    skipped_depth_ = 1;
    return;
  }
  nodes_.push_back(node);
  // field_ is cleared at every kept element's start, so a field holds only its own characters.
  field_.clear();
  if (is_field(node)) listen(true);
  switch (node) {
    case export_node::namespace_name: {
      const char *key = attribute(attributes, "key");
      namespace_key_ = 0;
      // A missing key leaves namespace_key_ at 0.
      if (key != nullptr) parse_signed(key, &namespace_key_);
      break;
    }
    case export_node::page: open_page(); break;
    case export_node::revision: open_revision(); break;
    case export_node::contributor:
      // edit_ points at the open revision or upload, so a hidden contributor or comment is marked
      // on whichever holds it.
      if (marked_deleted(attributes)) edit_->deleted |= kDeletedUser;
      break;
    case export_node::comment:
      if (marked_deleted(attributes)) edit_->deleted |= kDeletedComment;
      break;
    case export_node::upload: open_upload(); break;
    case export_node::contents: open_contents(attributes); break;
    // The minor flag is kept among the revision's deleted bits, next to the deletion marks.
    case export_node::minor: revision_.deleted |= kMinorEdit; break;
    case export_node::page_redirect: {
      const char *target = attribute(attributes, "title");
      redirect_ = target != nullptr ? target : "";
      is_redirect_ = true;
      break;
    }
    case export_node::text:
      text_tag_index_ = XML_GetCurrentByteIndex(parser_);
      open_text(attributes);
      // A hidden text's characters are never read.
      if (text_ != text_state::hidden) listen(true);
      break;
    default: break;
  }
}

void export_reader::end() {
  // Each end inside a skipped element undoes one start, and the one that brings the depth to 0 is
  // the skipped element's own.
  if (skipped_depth_ != 0) {
    --skipped_depth_;
    return;
  }
  const export_node node = nodes_.back();
  nodes_.pop_back();
  // The handler goes off before filing, so no characters reach field_ or the spool after their
  // element ends.
  if (is_field(node) || node == export_node::text || node == export_node::contents) listen(false);
  switch (node) {
    case export_node::page: close_page(); break;
    case export_node::revision: close_revision(); break;
    case export_node::upload: close_upload(); break;
    case export_node::contents: close_contents(); break;
    case export_node::text: close_text(); break;
    default:
      // Only kept fields are filed; the end of a container such as siteinfo does nothing more.
      if (is_field(node)) keep_field(node);
      break;
  }
}

void export_reader::characters(const char *data, int len) {
  if (skipped_depth_ != 0) return;
  const export_node node = nodes_.back();
  if (node == export_node::text) {
    // A lone "\n" piece may stand for CR LF or CR in the file, so it is replaced by what the file
    // holds before being spooled.
    if (len == 1 && data[0] == '\n') data = line_end_as_written(&len);
    text_characters(data, static_cast<size_t>(len));
  } else if (node == export_node::contents) {
    const upload_contents::outcome taken = contents_.take(data, static_cast<size_t>(len));
    // Characters that cannot be decoded, or a failed spool write, stop the parse.
    if (taken != upload_contents::outcome::ok) stop_for_contents(taken);
  } else if (is_field(node)) {
    if (len == 1 && data[0] == '\n') data = line_end_as_written(&len);
    field_.append(data, static_cast<size_t>(len));
  }
}

void export_reader::text_characters(const char *data, size_t len) {
  // text_ becomes spooling even when only counting, so close_text still counts this text.
  if (text_ == text_state::awaiting || text_ == text_state::stub) {
    // A stub's text element has no characters; one that has them holds
    // its text after all.
    text_ = text_state::spooling;
    if (!importing_) {
      listen(false);  // counting needs no more of it
      return;
    }
    // The spooled text is filed under revision_.id as parsed so far.
    if (mw_store_begin_text(store_, revision_.id) != 0) {
      stop_for_spool_failure();
      return;
    }
  }
  // Later pieces reach the spool only while spooling during an import; a failed begin set text_ to
  // none, so they are dropped.
  if (text_ != text_state::spooling || !importing_) return;
  spool(data, len);
}

void export_reader::spool(const char *data, size_t len) {
  // A piece that would push pending_ past kPendingText flushes it first: 60000 bytes pending plus
  // 8000 more gives 68000 > 65536, so the 60000 go out and the 8000 start a new buffer; a failed
  // flush drops the piece.
  if (pending_.size() + len > kPendingText && !flush_pending()) return;
  // A piece of 64 KiB or more goes straight to the spool after the flush, keeping pending_ within
  // its reserve and the bytes in order.
  if (len >= kPendingText) {
    if (mw_store_append_text(store_, data, len) != 0) stop_for_spool_failure();
    return;
  }
  pending_.append(data, len);
}

bool export_reader::flush_pending() {
  if (pending_.empty()) return true;
  const int rc = mw_store_append_text(store_, pending_.data(), pending_.size());
  // pending_ is emptied even when the append fails, so its bytes are never written twice.
  pending_.clear();
  if (rc != 0) stop_for_spool_failure();
  return rc == 0;
}

// XML reads CR LF and a lone CR as LF, but MediaWiki writes the CRs of a
// text as they are stored, unescaped (its bytes attribute counts them), and
// the database dump holds them too: the line end is taken as the file has
// it, from the bytes of expat's current event.
const char *export_reader::line_end_as_written(int *len) const {
  int offset = 0;
  int size = 0;
  const char *context = XML_GetInputContext(parser_, &offset, &size);
  const int count = XML_GetCurrentByteCount(parser_);
  // "\n" stands when expat gives no context or the current byte is not a CR.
  if (context == nullptr || offset < 0 || offset >= size || context[offset] != '\r') return "\n";
  // A byte count of 2 means the event covered CR LF, so len widens to keep both bytes; a lone CR
  // stays one byte.
  if (count == 2) {
    *len = 2;
    return "\r\n";
  }
  return "\r";
}

void export_reader::keep_field(export_node node) {
  switch (node) {
    case export_node::generator:
      // The generator text fills both generator and mediawiki_version, each cut to its array by
      // copy_cut.
      copy_cut(store_->generator, sizeof store_->generator, field_.c_str());
      copy_cut(store_->mediawiki_version, sizeof store_->mediawiki_version, field_.c_str());
      break;
    case export_node::dbname:
      copy_cut(store_->wiki_name, sizeof store_->wiki_name, field_.c_str());
      break;
    case export_node::site_base: reading_->site_base = field_; break;
    case export_node::namespace_name: namespaces_.add(namespace_key_, field_); break;
    case export_node::title: title_ = field_; break;
    // has_ns_ records whether <ns> parsed; without it close_page derives the namespace from the
    // title.
    case export_node::page_ns: has_ns_ = parse_signed(field_, &ns_); break;
    case export_node::page_id: keep_id("<page><id>", &page_id_); break;
    case export_node::revision_id: keep_id("<revision><id>", &revision_.id); break;
    case export_node::timestamp:
      // edit_ sends an upload's timestamp to the upload and a revision's to the revision.
      timestamp_digits(field_, edit_->timestamp, sizeof edit_->timestamp);
      break;
    case export_node::username:
    // username and ip fill the same field: the editor's name either way.
    case export_node::ip: edit_->user = field_; break;
    case export_node::user_id: parse_unsigned(field_, &edit_->user_id); break;
    case export_node::comment: edit_->comment = field_; break;
    case export_node::filename: upload_.name = field_; break;
    case export_node::archivename: upload_.archive = field_; break;
    case export_node::upload_size: parse_unsigned(field_, &upload_.size); break;
    case export_node::sha1base36: upload_.sha1 = field_; break;
    default: break;
  }
}

void export_reader::open_page() {
  // Pages are counted when they open, whether importing or only counting.
  ++store_->rows_page;
  title_.clear();
  redirect_.clear();
  is_redirect_ = false;
  has_ns_ = false;
  ns_ = 0;
  page_id_ = 0;
}

void export_reader::close_page() {
  // Only an import files pages; counting stops here.
  if (!importing_) return;
  // With no parsed <ns>, the namespace is found from the title's prefix.
  const int32_t ns = has_ns_ ? ns_ : namespaces_.namespace_of(title_);
  mw_store_add_page(store_, page_id_, ns, namespaces_.stored_title(title_, ns).c_str());
  if (is_redirect_) {
    // The target is written as a title is shown ("Help:How to edit").
    const int32_t target_ns = namespaces_.namespace_of(redirect_);
    mw_store_mark_redirect(store_, page_id_);
    mw_store_add_redirect_target(store_, page_id_, target_ns,
                                 namespaces_.stored_title(redirect_, target_ns).c_str(), "");
  }
}

void export_reader::open_revision() {
  ++store_->rows_revision;
  revision_ = revision_fields{};
  // edit_ points back at the revision until an upload opens.
  edit_ = &revision_;
  text_ = text_state::none;
}

void export_reader::close_revision() {
  if (!importing_) return;
  // The text, when the export held one, is filed under the revision's id.
  mw_store_add_revision(store_, revision_.id, page_id_, revision_.id, revision_.timestamp,
                        revision_.user.c_str(), revision_.comment.c_str());
  // mw_store_add_revision appends, so back() is the record just added, and it takes the deleted
  // and minor bits the export marked.
  mw_revision_t &rev = store_->revisions.back();
  rev.deleted = revision_.deleted;
  // A user id is noted only for a named editor.
  if (!revision_.user.empty()) mw_store_note_user_id(store_, rev.user, revision_.user_id);
}

void export_reader::open_upload() {
  // A fresh upload_state drops the previous version's fields and contents, and edit_ now sends
  // timestamp, contributor and comment here.
  upload_ = upload_state{};
  edit_ = &upload_.edit;
}

// Upload records are kept when only counting too, as the SQL reader keeps
// them: inspect reports the versions and their bytes.
void export_reader::close_upload() {
  // edit_ returns to the revision so that later fields of the page do not land in this upload.
  edit_ = &revision_;
  upload_fields fields;
  // <filename> has been written since MediaWiki first exported uploads;
  // the page's title stands in for it all the same.
  const std::string title_name = namespaces_.stored_title(title_, 6);
  fields.name = upload_.name.empty() ? title_name.c_str() : upload_.name.c_str();
  fields.archive = upload_.archive.c_str();
  fields.sha1 = upload_.sha1.c_str();
  fields.timestamp = upload_.edit.timestamp;
  fields.user = upload_.edit.user.c_str();
  fields.comment = upload_.edit.comment.c_str();
  fields.size = upload_.size;
  // A version with an archive name is an older one; this reader never sets the deleted kind.
  fields.kind = upload_.archive.empty() ? upload_kind::current : upload_kind::old;
  fields.deleted = upload_.edit.deleted;
  // An export holds no bytes of a version whose file revision deletion
  // hid, and writes its contents empty: hidden, as the database marks it.
  const bool hidden = upload_.has_contents && upload_.decoded_size == 0 && upload_.size != 0;
  if (hidden) fields.deleted |= kDeletedText;
  mw_store_add_upload(store_, fields);
  // The record just added is the last one, so its index is the position its contents are filed
  // under.
  const auto position = static_cast<uint32_t>(store_->uploads.size() - 1);
  if (!upload_.edit.user.empty())
    mw_store_note_user_id(store_, store_->uploads.back().user, upload_.edit.user_id);
  // Only an import files contents, and only when the version had contents that were not hidden.
  if (!importing_ || !upload_.has_contents || hidden) return;
  // Filing is refused when positions do not rise, and that is reported like a spool failure.
  if (mw_store_file_contents(store_, position, upload_.stretch, contents_fault()) != 0)
    stop_for_spool_failure();
}

upload_fault export_reader::contents_fault() const {
  // Size is compared first, so a version of the wrong length reports size_differs even if its
  // SHA-1 differs too.
  if (upload_.decoded_size != upload_.size) return upload_fault::size_differs;
  // A version the export gives no SHA-1 for has nothing to be checked by.
  if (!upload_.sha1.empty() && upload_.decoded_sha1 != upload_.sha1)
    return upload_fault::sha1_differs;
  return upload_fault::none;
}

void export_reader::open_contents(const char **attributes) {
  const char *encoding = attribute(attributes, "encoding");
  // A missing encoding attribute is taken as base64.
  if (encoding != nullptr && strcmp(encoding, "base64") != 0) {
    stop_for_upload(std::string("in the encoding '") + encoding + "', not base64");
    return;
  }
  // When only counting, the decoder gets a null store instead of this one.
  const upload_contents::outcome begun = contents_.begin(importing_ ? store_ : nullptr);
  if (begun != upload_contents::outcome::ok) {
    stop_for_contents(begun);
    return;
  }
  listen(true);
}

void export_reader::close_contents() {
  const upload_contents::outcome finished = contents_.finish();
  // On a failed finish has_contents stays false, and the parse is stopped.
  if (finished != upload_contents::outcome::ok) {
    stop_for_contents(finished);
    return;
  }
  // Stretch, size and SHA-1 are kept until close_upload decides whether and how to file them.
  upload_.has_contents = true;
  upload_.stretch = contents_.stretch();
  upload_.decoded_size = contents_.size();
  upload_.decoded_sha1 = contents_.sha1();
}

void export_reader::stop_for_contents(upload_contents::outcome outcome) {
  // A spool failure is reported as a write error on the file; every other outcome counts as
  // contents that are not base64.
  if (outcome == upload_contents::outcome::spool_failed) {
    stop_for_spool_failure();
    return;
  }
  stop_for_upload("not base64");
}

void export_reader::stop_for_upload(const std::string &why) {
  // Only the first failure is kept, so later ones cannot replace the cause.
  if (!reading_->failure.failed())
    reading_->failure =
        failure_of_message(reading_->path + ": the contents of the upload '" +
                           (upload_.name.empty() ? title_ : upload_.name) + "' of the page '" +
                           title_ + "' are " + why + ": the export cannot be imported as it is");
  // XML_StopParser with XML_FALSE stops without resuming, and listening goes off so no more
  // characters are taken before expat returns.
  listen(false);
  XML_StopParser(parser_, XML_FALSE);
}

void export_reader::open_text(const char **attributes) {
  // The deleted mark is checked first, so a hidden text is never taken for a stub.
  if (marked_deleted(attributes)) {
    revision_.deleted |= kDeletedText;
    text_ = text_state::hidden;
  } else if (attribute(attributes, "location") != nullptr ||
             attribute(attributes, "id") != nullptr) {
    // A stub dump names where the text is kept instead of holding it.
    text_ = text_state::stub;
  } else {
    text_ = text_state::awaiting;
  }
}

void export_reader::close_text() {
  if (text_ == text_state::awaiting) {
    // <text/> or <text></text>: an empty text, which is a text all the same.
    ++store_->rows_text;
    // An empty text is still filed, with no bytes, so the revision has a text.
    if (importing_ && mw_store_add_text(store_, revision_.id, nullptr, 0) != 0)
      stop_for_spool_failure();
  } else if (text_ == text_state::spooling) {
    ++store_->rows_text;
    // The text is ended only after its pending bytes reach the spool; a failed flush has already
    // recorded the failure.
    if (importing_ && flush_pending() && mw_store_end_text(store_) != 0) stop_for_spool_failure();
  }
  // text_ returns to none so that characters outside a text are not spooled.
  text_ = text_state::none;
}

void export_reader::keep_id(const char *element, uint32_t *id) {
  // Zero is refused along with anything that does not parse, since ids run from 1.
  if (parse_unsigned(field_, id) && *id != 0) return;
  *id = 0;
  // When counting, a bad id becomes 0 without stopping the read.
  if (!importing_ || reading_->failure.failed()) return;
  // Only the first 40 characters of the field are quoted, so a long bad value does not flood the
  // message.
  constexpr size_t kShown = 40;
  reading_->failure = failure_of_message(
      reading_->path + ": " + element + " " + field_.substr(0, kShown) + " of the page '" + title_ +
      "' is no id MediaWiki writes (1 to 4294967295): the export cannot be imported "
      "as it is");
  XML_StopParser(parser_, XML_FALSE);
}

void export_reader::stop_for_spool_failure() {
  if (!reading_->failure.failed()) {
    // If errno is 0, EIO is reported instead.
    const int error_number = errno != 0 ? errno : EIO;
    // The failure names the text file, or the work folder while the spool has no path yet.
    reading_->failure = failure_of_errno(
        mw_failure::kind::write_file,
        store_->text_path.empty() ? store_->work_dir : store_->text_path, error_number);
  }
  // Clearing text_ and pending_ leaves later characters and close_text nothing to write to the
  // spool.
  text_ = text_state::none;
  pending_.clear();
  XML_StopParser(parser_, XML_FALSE);
}
