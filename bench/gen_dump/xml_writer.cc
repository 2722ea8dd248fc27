/*
 * Writes the wiki as a MediaWiki XML export: a fixed siteinfo header, then each page that is not
 * deleted, with its revisions in id order, assembled in member buffers and handed to DumpOutput.
 * RevisionTexts regenerates the text of every revision, deleted pages included, while LaterDump
 * decides which pages are left out, which title is shown and which revision fields are hidden.
 * put_xml escapes all character data, and put_ts_iso formats timestamps.
 */
#include "xml_writer.h"

#include <vector>

#include "formatting.h"
#include "names.h"
#include "revision_texts.h"

namespace gen_dump {
namespace {

// "YYYY-MM-DDTHH:MM:SSZ", as an XML export writes a timestamp.
void put_ts_iso(std::string &s, u64 t) {
  // civil() splits Unix seconds into calendar fields, which are written at the fixed widths of the
  // format above.
  Civil c = civil(t);
  put4(s, c.y);
  s += '-';
  put2(s, c.mo);
  s += '-';
  put2(s, c.d);
  s += 'T';
  put2(s, c.h);
  s += ':';
  put2(s, c.mi);
  s += ':';
  put2(s, c.s);
  s += 'Z';
}

// Character data as MediaWiki's XmlDumpWriter escapes it (htmlspecialchars):
// & < > " escaped, carriage returns left raw. NUL and 0x1A, which XML 1.0
// cannot carry, become U+FFFD.
void put_xml(std::string &s, std::string_view v) {
  // from is the start of the run not yet copied; each escaped byte flushes the run before it, so
  // plain text is appended in bulk: "a<b" gives "a", then "&lt;", then "b" after the loop.
  size_t from = 0;
  for (size_t i = 0; i < v.size(); ++i) {
    const char *rep = nullptr;
    switch (v[i]) {
      case '&': rep = "&amp;"; break;
      case '<': rep = "&lt;"; break;
      case '>': rep = "&gt;"; break;
      case '"': rep = "&quot;"; break;
      case '\0':
      // U+FFFD takes three UTF-8 bytes, so an escaped text can be longer than its bytes= length,
      // which counts the stored text.
      case '\x1A': rep = "\xEF\xBF\xBD"; break;
      default: continue;
    }
    s.append(v.data() + from, i - from);
    s += rep;
    from = i + 1;
  }
  s.append(v.data() + from, v.size() - from);
}

}  // namespace

// The siteinfo, then each page with its revisions in id order.
void XmlExportWriter::write(DumpOutput &out) {
  out.put(
      "<mediawiki xmlns=\"http://www.mediawiki.org/xml/export-0.11/\" "
      "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
      "xsi:schemaLocation=\"http://www.mediawiki.org/xml/export-0.11/ "
      "http://www.mediawiki.org/xml/export-0.11.xsd\" version=\"0.11\" xml:lang=\"en\">\n"
      "  <siteinfo>\n    <sitename>Wiki</sitename>\n    <dbname>wikidb</dbname>\n"
      "    <base>http://localhost/index.php/Main_Page</base>\n"
      "    <generator>MediaWiki 1.39.0</generator>\n    <case>first-letter</case>\n"
      "    <namespaces>\n      <namespace key=\"0\" case=\"first-letter\" />\n");
  // Namespace 0 is already in the header; these are the other namespaces page_attr can give.
  for (int ns : {1, 2, 4, 6, 10, 14}) {
    row_ = "      <namespace key=\"";
    put_i64(row_, ns);
    row_ += "\" case=\"first-letter\">";
    row_ += ns_name(ns);
    row_ += "</namespace>\n";
    out.put(row_);
  }
  out.put("    </namespaces>\n  </siteinfo>\n");

  std::vector<std::vector<u32>> by_page(wiki_.page_count() + 1);
  // Revisions are visited in ascending id, so each page's list comes out in id order; slot 0 stays
  // empty.
  for (u32 r = 1; r <= wiki_.revision_count(); ++r) by_page[wiki_.revision(r).page].push_back(r);
  RevisionTexts texts(wiki_);
  for (u32 p = 1; p <= wiki_.page_count(); ++p) {
    const PageAttr pa = wiki_.page_attr(p);
    if (later_.deleted(p)) {
      u32 k = 0;  // keeps the page's running text as the SQL dump's
      for (u32 r : by_page[p]) texts.text(text_, pa, k++, r);
      // A deleted page writes nothing.
      continue;
    }
    row_ = "  <page>\n    <title>";
    tmp_.clear();
    // Pages outside the main namespace get its name and a colon before the title; underscores
    // become spaces and the whole title is escaped.
    if (pa.ns != 0) {
      tmp_ += ns_name(pa.ns);
      tmp_ += ':';
    }
    for (char c : later_.shown_title(pa)) tmp_ += c == '_' ? ' ' : c;
    put_xml(row_, tmp_);
    row_ += "</title>\n    <ns>";
    put_i64(row_, pa.ns);
    row_ += "</ns>\n    <id>";
    put_u64(row_, p);
    row_ += "</id>\n";
    out.put(row_);
    u32 k = 0;
    for (u32 r : by_page[p]) {
      const Rev &v = wiki_.revision(r);
      texts.text(text_, pa, k++, r);
      row_ = "    <revision>\n      <id>";
      put_u64(row_, r);
      row_ += "</id>\n";
      // Only a page's first revision has parent 0, and it gets no parentid element.
      if (v.parent != 0) {
        row_ += "      <parentid>";
        put_u64(row_, v.parent);
        row_ += "</parentid>\n";
      }
      row_ += "      <timestamp>";
      put_ts_iso(row_, v.ts);
      row_ += "</timestamp>\n";
      // hidden is a bit set: 4 hides the contributor, 2 the comment and 1 the text.
      const u32 hidden = later_.hidden(r);
      wiki_.actor_name(name_, v.actor);
      if (hidden & 4) {
        row_ += "      <contributor deleted=\"deleted\" />\n";
      } else {
        row_ += "      <contributor>\n";
      }
      if (hidden & 4) {
      } else if (wiki_.actor(v.actor).user != 0) {
        row_ += "        <username>";
        put_xml(row_, name_);
        row_ += "</username>\n        <id>";
        put_u64(row_, wiki_.actor(v.actor).user);
        row_ += "</id>\n";
      } else {
        row_ += "        <ip>";
        put_xml(row_, name_);
        row_ += "</ip>\n";
      }
      if (!(hidden & 4)) row_ += "      </contributor>\n";
      if (v.minor) row_ += "      <minor />\n";
      wiki_.comment_text(tmp_, v.comment);
      // An empty comment text, such as comment 1, writes no comment element at all.
      if (hidden & 2) {
        row_ += "      <comment deleted=\"deleted\" />\n";
      } else if (!tmp_.empty()) {
        row_ += "      <comment>";
        put_xml(row_, tmp_);
        row_ += "</comment>\n";
      }
      row_ += "      <origin>";
      // origin is the revision id, since revision r uses content row r.
      put_u64(row_, r);
      row_ +=
          "</origin>\n      <model>wikitext</model>\n      <format>text/x-wiki</format>\n"
          "      <text bytes=\"";
      put_u64(row_, text_.size());
      row_ += "\" sha1=\"";
      row_.append(v.sha1, 31);
      // A hidden text keeps its bytes= and sha1= attributes but loses its body.
      if (hidden & 1) {
        row_ += "\" deleted=\"deleted\" />\n      <sha1>";
      } else {
        row_ += "\" xml:space=\"preserve\">";
        put_xml(row_, text_);
        row_ += "</text>\n      <sha1>";
      }
      row_.append(v.sha1, 31);
      row_ += "</sha1>\n    </revision>\n";
      out.put(row_);
    }
    out.put("  </page>\n");
  }
  out.put("</mediawiki>\n");
  out.flush();
}

}  // namespace gen_dump
