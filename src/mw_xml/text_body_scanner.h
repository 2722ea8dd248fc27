// The characters of a text element, read without expat. A text is almost
// every byte of an export, and expat's tokenizer costs more on it than the
// rest of an import's reading; between `<text ...>` and `</text>` MediaWiki
// writes plain UTF-8 with five entities and character references, which a
// scan for '<' and '&' decodes at memory speed.
//
// The scanner takes only what it is sure expat would read the same way:
// anything else (CDATA, comments, elements, entities of a DTD, a byte or a
// reference expat refuses) stops it, and the rest of the text is expat's,
// which reads it, or refuses it with its own message, as it always has.
#pragma once

#include <cstddef>
#include <cstdint>

// Where a scan stopped.
enum class body_stop : uint8_t {
  exhausted,   // every byte was read
  incomplete,  // the bytes from `at` begin a token that the next block ends
  closed,      // `at` is the '<' of the element's end tag (`</text` then '>' or space)
  refer,       // from `at` on, the text is for expat to read
};

struct body_scan_result {
  body_stop stop;
  const uint8_t *at;
};

// Receives the decoded characters, in order, in pieces.
using body_sink = void (*)(void *context, const char *data, size_t len);

// The longest token the scanner waits for across a block boundary
// ("&#x10FFFF;" with a few leading zeros); a longer one is expat's.
inline constexpr size_t kLongestBodyToken = 16;

class text_body_scanner {
 public:
  // Starts a new text: the line and column counts start at zero.
  void begin();

  // Reads the text's bytes [p, end) and hands their characters to sink:
  // entities and character references decoded, carriage returns kept as
  // written (as the export reader keeps them). Stops at the end tag, at what
  // only expat may read, or before a token that needs bytes past `end`
  // (which the next call must be given again, followed by more).
  body_scan_result scan(const uint8_t *p, const uint8_t *end, body_sink sink, void *context);

  // How far the bytes read so far move the position in the document, as
  // expat counts it: line breaks (CR LF, LF, and a lone CR each one), and
  // characters (code points, each written byte sequence or reference
  // counted by its raw characters) since the last line break, or since the
  // text began when there was none.
  uint64_t line_breaks() const { return line_breaks_; }
  uint64_t columns() const { return columns_; }

 private:
  uint64_t line_breaks_ = 0;
  uint64_t columns_ = 0;
  bool after_cr_ = false;
};
