#include "mw_xml/xml_feed.h"

#include <cstring>

#include "mw_xml/export_reader.h"

xml_feed::xml_feed(XML_Parser parser, export_reader *reader, bool scan_texts)
    : parser_(parser), reader_(reader), scan_texts_(scan_texts) {
  // Expat 2.6 (and fixes of older ones) puts off reading again a token
  // that a call left unfinished until much more input has come, against
  // quadratic reparsing. That stays on: a text whose start tag it puts off
  // (only when the tag came in pieces smaller than itself) goes to expat.
  if (scan_texts_) joined_ = std::make_unique<uint8_t[]>(kStreamBlock + kLongestBodyToken);
}

bool xml_feed::feed(byte_stream_t *s) {
  for (;;) {
    if (s->pos >= s->len && !stream_refill(s)) return true;
    const uint8_t *p = s->buf + s->pos;
    const uint8_t *end = s->buf + s->len;
    s->pos = s->len;
    if (!take(p, end)) return false;
  }
}

bool xml_feed::finish() {
  if (mode_ == mode::body) {
    // The input ended inside a text: a token it cut short is expat's to
    // judge, as it always was.
    end_body();
    mode_ = mode::pass;
    const size_t carried = carried_;
    carried_ = 0;
    if (carried != 0 && !parse(joined_.get(), joined_.get() + carried)) return false;
  }
  return XML_Parse(parser_, nullptr, 0, XML_TRUE) == XML_STATUS_OK;
}

uint64_t xml_feed::line() const { return XML_GetCurrentLineNumber(parser_) + line_shift_; }

uint64_t xml_feed::column() const {
  const uint64_t line = XML_GetCurrentLineNumber(parser_);
  const uint64_t column = XML_GetCurrentColumnNumber(parser_);
  return line == column_line_ ? static_cast<uint64_t>(static_cast<int64_t>(column) + column_shift_)
                              : column;
}

bool xml_feed::take(const uint8_t *p, const uint8_t *end) {
  if (carried_ != 0) {
    memcpy(joined_.get() + carried_, p, static_cast<size_t>(end - p));
    end = joined_.get() + carried_ + (end - p);
    p = joined_.get();
    carried_ = 0;
  }
  while (p < end && !failed_) p = mode_ == mode::pass ? pass(p, end) : body(p, end);
  return !failed_;
}

bool xml_feed::parse(const uint8_t *p, const uint8_t *end) {
  if (p == end) return true;
  const auto len = static_cast<int>(end - p);
  if (XML_Parse(parser_, reinterpret_cast<const char *>(p), len, XML_FALSE) != XML_STATUS_OK)
    failed_ = true;
  fed_ += len;
  return !failed_;
}

const uint8_t *xml_feed::pass(const uint8_t *p, const uint8_t *end) {
  if (!scan_texts_) {
    parse(p, end);
    return end;
  }
  static constexpr char kStartTag[] = "<text";
  const uint8_t *q = p;
  while (q < end) {
    if (in_tag_) {
      const uint8_t c = *q;
      if (c == '<') {
        // No tag holds a '<', not even in quotes: that was no start tag.
        in_tag_ = false;
        matched_ = 0;
      } else if (quote_ != 0) {
        if (c == quote_) quote_ = 0;
        ++q;
      } else if (c == '"' || c == '\'') {
        quote_ = c;
        ++q;
      } else if (c == '>') {
        in_tag_ = false;
        matched_ = 0;
        ++q;
        if (!parse(p, q)) return end;
        p = q;
        if (reader_->main_text_open_at(tag_index_) && reader_->utf8_document()) {
          mode_ = mode::body;
          ++texts_scanned_;
          body_line_ = XML_GetCurrentLineNumber(parser_);
          body_column_ = XML_GetCurrentColumnNumber(parser_);
          scanner_.begin();
          return q;
        }
      } else {
        ++q;
      }
    } else if (matched_ == 0) {
      const void *less = memchr(q, '<', static_cast<size_t>(end - q));
      if (less == nullptr) break;
      q = static_cast<const uint8_t *>(less);
      tag_index_ = fed_ + (q - p);
      matched_ = 1;
      ++q;
    } else if (matched_ < 5) {
      if (*q == static_cast<uint8_t>(kStartTag[matched_])) {
        ++matched_;
        ++q;
      } else {
        matched_ = 0;  // the byte is looked at again: it may be a '<'
      }
    } else {
      const uint8_t c = *q;
      in_tag_ = c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '>' || c == '/';
      quote_ = 0;
      if (!in_tag_) matched_ = 0;  // <textual>: another element
    }
  }
  parse(p, end);
  return end;
}

const uint8_t *xml_feed::body(const uint8_t *p, const uint8_t *end) {
  const body_scan_result r = scanner_.scan(p, end, to_reader, this);
  if (reader_->failed()) {
    failed_ = true;
    return end;
  }
  switch (r.stop) {
    case body_stop::exhausted: return end;
    case body_stop::incomplete:
      carried_ = static_cast<size_t>(end - r.at);
      memmove(joined_.get(), r.at, carried_);
      return end;
    case body_stop::closed:
    case body_stop::refer: break;
  }
  end_body();
  mode_ = mode::pass;
  return r.at;
}

void xml_feed::to_reader(void *feed, const char *data, size_t len) {
  static_cast<xml_feed *>(feed)->reader_->text_characters(data, len);
}

void xml_feed::end_body() {
  const int64_t shift = column_line_ == body_line_ ? column_shift_ : 0;
  const int64_t start_column = static_cast<int64_t>(body_column_) + shift;
  const int64_t end_column = scanner_.line_breaks() == 0
                                 ? start_column + static_cast<int64_t>(scanner_.columns())
                                 : static_cast<int64_t>(scanner_.columns());
  line_shift_ += scanner_.line_breaks();
  column_line_ = body_line_;
  column_shift_ = end_column - static_cast<int64_t>(body_column_);
}
