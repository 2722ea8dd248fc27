// The elements of a MediaWiki XML export (formats 0.3 to 0.11) that the
// reader keeps something of, each known only where it belongs: an `id` is a
// page's in a page, a revision's in a revision, and a user's in a
// contributor.
#pragma once

#include <cstdint>

enum class export_node : uint8_t {
  skipped,   // passed over with everything it contains
  document,  // outside the root element
  mediawiki,
  siteinfo,
  generator,
  dbname,
  site_base,  // the wiki's main page address: with dbname, which wiki it is
  namespaces,
  namespace_name,
  page,
  title,
  page_ns,
  page_id,
  page_redirect,  // <redirect title="..."/>
  revision,
  revision_id,
  timestamp,
  minor,  // <minor/>
  contributor,
  username,
  user_id,
  ip,
  comment,
  text,    // the main slot's text; other slots' content elements are skipped
  upload,  // one version of a File: page's file
  filename,
  archivename,  // an older version's name in the archive
  upload_size,
  sha1base36,
  contents,  // the version's bytes, base64
};

// What the element `name` is inside parent; skipped for anything this
// reader does not read (logitem, sha1, model, an upload's src and rel, ...).
export_node child_node(export_node parent, const char *name);

// Whether the character data of the element is a field the reader keeps.
inline bool is_field(export_node node) {
  switch (node) {
    case export_node::generator:
    case export_node::dbname:
    case export_node::site_base:
    case export_node::namespace_name:
    case export_node::title:
    case export_node::page_ns:
    case export_node::page_id:
    case export_node::revision_id:
    case export_node::timestamp:
    case export_node::username:
    case export_node::user_id:
    case export_node::ip:
    case export_node::comment:
    case export_node::filename:
    case export_node::archivename:
    case export_node::upload_size:
    case export_node::sha1base36: return true;
    default: return false;
  }
}

// The element's name, for messages ("text"); "" outside the root.
const char *node_name(export_node node);
