// What stands between the byte stream and expat: every byte goes to expat
// except the bodies of the main slot's texts, which the text body scanner
// reads and hands to the export reader, so that expat sees an empty
// `<text ...></text>` with the attributes as written.
//
// Which `<text` is the main slot's is expat's to say, not a guess of ours:
// the feed hands expat the bytes up to the '>' of what looks like a text's
// start tag, and takes the body only when the export reader has just opened
// a main text element at exactly that tag. A `<text` inside a comment, a
// CDATA section, a processing instruction or another slot's content is then
// passed on like any other byte, and so is every byte of a document in
// UTF-16 (whose tags are no such bytes) or in an encoding its declaration
// names other than UTF-8.
#pragma once

#include <expat.h>

#include <cstddef>
#include <cstdint>
#include <memory>

#include "mw_source/byte_stream.h"
#include "mw_xml/text_body_scanner.h"

class export_reader;

class xml_feed {
 public:
  // scan_texts false hands every byte to expat.
  xml_feed(XML_Parser parser, export_reader *reader, bool scan_texts);

  // Hands s's remaining bytes on, block by block, then ends the document.
  // False when expat refused the document or was stopped, or the reader
  // failed; the caller asks expat for the error code.
  bool feed(byte_stream_t *s);
  bool finish();

  // The position of expat's current event as the document has it, the
  // bytes expat never saw counted in: 1-based line, 0-based column.
  uint64_t line() const;
  uint64_t column() const;

  // Texts whose characters were read here, in whole or up to where expat
  // took over.
  uint64_t texts_scanned() const { return texts_scanned_; }

 private:
  enum class mode : uint8_t { pass, body };

  bool take(const uint8_t *p, const uint8_t *end);
  const uint8_t *pass(const uint8_t *p, const uint8_t *end);
  const uint8_t *body(const uint8_t *p, const uint8_t *end);
  bool parse(const uint8_t *p, const uint8_t *end);
  void end_body();
  static void to_reader(void *feed, const char *data, size_t len);

  XML_Parser parser_;
  export_reader *reader_;
  bool scan_texts_;
  bool failed_ = false;
  mode mode_ = mode::pass;

  // Recognizing `<text` then white space, '>' or '/', and the rest of the
  // tag up to its '>' outside quotes, across blocks. Where expat's input
  // held the '<', to match the element the reader opens.
  uint8_t matched_ = 0;  // bytes of "<text" matched; 5 past the delimiter
  bool in_tag_ = false;
  uint8_t quote_ = 0;
  int64_t tag_index_ = 0;
  int64_t fed_ = 0;  // bytes handed to expat so far

  text_body_scanner scanner_;
  uint64_t texts_scanned_ = 0;
  // expat's position (line, column) when the body began: where it still is.
  uint64_t body_line_ = 0;
  uint64_t body_column_ = 0;
  // What the bodies expat did not see add to its count: lines everywhere;
  // columns only on the line it was on when the last body ended.
  uint64_t line_shift_ = 0;
  uint64_t column_line_ = 0;
  int64_t column_shift_ = 0;

  // A token of a body cut by a block's end, then the next block after it.
  std::unique_ptr<uint8_t[]> joined_;
  size_t carried_ = 0;
};
