// What the expat callbacks do with a MediaWiki XML export: a stack of the
// elements open (the skipped ones only counted), the field being read, and
// the page and revision being built, which go to the store as they close.
// Texts go to the store's spool piece by piece as their characters arrive.
#pragma once

#include <expat.h>

#include <cstdint>
#include <string>
#include <vector>

#include "mw_xml/export_elements.h"
#include "mw_xml/page_titles.h"
#include "mw_xml/upload_contents.h"

struct dump_reading;
struct mw_store_t;

class export_reader {
 public:
  // import_mode 1 records pages, revisions and texts; 0 only counts.
  // parser is stopped when a text cannot be spooled (reading->failure says
  // why).
  export_reader(mw_store_t *store, dump_reading *reading, int import_mode, XML_Parser parser);

  // The expat callbacks, with the reader as user data. Character data is
  // asked for only inside the elements whose characters are kept: expat
  // then passes over the rest (white space between elements, skipped
  // content) without a call.
  static void XMLCALL on_start(void *reader, const XML_Char *name, const XML_Char **attributes);
  static void XMLCALL on_end(void *reader, const XML_Char *name);
  static void XMLCALL on_characters(void *reader, const XML_Char *data, int len);
  static void XMLCALL on_xml_declaration(void *reader, const XML_Char *version,
                                         const XML_Char *encoding, int standalone);

  void start(const char *name, const char **attributes);
  void end();
  void characters(const char *data, int len);
  // Characters of the open text element's body read without expat: decoded,
  // line ends as written.
  void text_characters(const char *data, size_t len);

  // Whether the innermost open element is a main slot's text whose start
  // tag began at byte `index` of expat's input (as expat's index type
  // holds it, which may be narrower).
  bool main_text_open_at(int64_t index) const {
    return skipped_depth_ == 0 && nodes_.back() == export_node::text &&
           text_tag_index_ == static_cast<XML_Index>(index);
  }
  // Whether the document is in UTF-8, as far as its declaration says.
  bool utf8_document() const { return utf8_; }
  // Whether a text could not be spooled (the reading's failure says why).
  bool failed() const;

  // Whether the root element was opened and not yet closed: at the end of
  // the input, the file was cut short.
  bool inside_root() const { return nodes_.size() > 1; }
  // The innermost element the reader knows that is open ("text").
  const char *innermost() const { return node_name(nodes_.back()); }

 private:
  struct revision_fields {
    uint32_t id = 0;
    char timestamp[16] = {};
    std::string user;
    uint32_t user_id = 0;  // 0 for an IP editor, or when the export does not say
    std::string comment;
    uint8_t deleted = 0;
  };
  // What an upload element says besides what it shares with a revision.
  struct upload_state {
    revision_fields edit;
    std::string name;
    std::string archive;
    std::string sha1;
    uint64_t size = 0;
    bool has_contents = false;  // a <contents> was read to its end
    bool contents_checked = false;
    mw_text_ref_t stretch{};
    uint64_t decoded_size = 0;
    std::string decoded_sha1;
  };
  // How the text element being read stands.
  enum class text_state { none, awaiting, spooling, stub, hidden };

  // The page's <redirect title=...>, when it has one.
  std::string redirect_;
  bool is_redirect_ = false;

  void open_page();
  void close_page();
  void open_revision();
  void close_revision();
  void open_upload();
  void close_upload();
  void open_contents(const char **attributes);
  void close_contents();
  void stop_for_contents(upload_contents::outcome outcome);
  // Stops the reading: the upload's contents are `why` ("not base64").
  void stop_for_upload(const std::string &why);
  upload_fault contents_fault() const;
  void open_text(const char **attributes);
  void close_text();
  void keep_field(export_node node);
  const char *line_end_as_written(int *len) const;
  void stop_for_spool_failure();
  // Reads the field as a page's or revision's id into *id; an id MediaWiki
  // never writes (0, or beyond 32 bits, or no number) stops an import,
  // naming it and its element.
  void keep_id(const char *element, uint32_t *id);
  void listen(bool on);
  void spool(const char *data, size_t len);
  bool flush_pending();

  mw_store_t *store_;
  dump_reading *reading_;
  const bool importing_;
  XML_Parser parser_;
  std::vector<export_node> nodes_;  // nodes_[0] is the document
  uint64_t skipped_depth_ = 0;      // elements open inside a skipped one
  std::string field_;
  namespace_names namespaces_;
  int32_t namespace_key_ = 0;

  std::string title_;
  bool has_ns_ = false;
  int32_t ns_ = 0;
  uint32_t page_id_ = 0;
  revision_fields revision_;
  upload_state upload_;
  // The revision's or the upload's fields, whichever element is open.
  revision_fields *edit_ = &revision_;
  upload_contents contents_;
  text_state text_ = text_state::none;
  XML_Index text_tag_index_ = -1;  // where the open text's start tag began
  bool utf8_ = true;
  // Pieces of the open text not yet handed to the spool: expat gives a
  // text line by line, and one write per line would cost more than the
  // parse.
  std::string pending_;
};
