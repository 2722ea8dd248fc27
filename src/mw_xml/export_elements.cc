/*
 * Resolves an element's name to an export_node by searching only the table of children its parent
 * admits. The same name (id, timestamp, comment) therefore resolves by where it stands, and any
 * name outside the parent's table is skipped with everything inside it. node_name maps a node back
 * to its element name for messages.
 */
#include "mw_xml/export_elements.h"

#include <cstring>

namespace {

struct named {
  const char *name;
  export_node node;
};

// A linear scan with strcmp over at most eight names, where the first match wins.
template <size_t N>
export_node find(const named (&children)[N], const char *name) {
  for (const named &child : children)
    if (strcmp(child.name, name) == 0) return child.node;
  return export_node::skipped;
}

// Only a mediawiki root is read; any other root element is skipped whole.
constexpr named kRoot[] = {{"mediawiki", export_node::mediawiki}};
constexpr named kMediawiki[] = {{"page", export_node::page}, {"siteinfo", export_node::siteinfo}};
constexpr named kSiteinfo[] = {{"generator", export_node::generator},
                               {"dbname", export_node::dbname},
                               {"base", export_node::site_base},
                               {"namespaces", export_node::namespaces}};
constexpr named kNamespaces[] = {{"namespace", export_node::namespace_name}};
constexpr named kPage[] = {{"revision", export_node::revision},
                           {"title", export_node::title},
                           {"ns", export_node::page_ns},
                           {"id", export_node::page_id},
                           {"redirect", export_node::page_redirect},
                           {"upload", export_node::upload}};
// timestamp, contributor and comment are the same nodes here as under an upload, so the reader
// decides by its open element where their values go.
constexpr named kRevision[] = {{"text", export_node::text},
                               {"id", export_node::revision_id},
                               {"timestamp", export_node::timestamp},
                               {"minor", export_node::minor},
                               {"contributor", export_node::contributor},
                               {"comment", export_node::comment}};
// An upload's src and rel are passed over: where a version lies in the
// upload folder follows from its name and archive name.
constexpr named kUpload[] = {
    {"contents", export_node::contents},       {"timestamp", export_node::timestamp},
    {"contributor", export_node::contributor}, {"comment", export_node::comment},
    {"filename", export_node::filename},       {"archivename", export_node::archivename},
    {"size", export_node::upload_size},        {"sha1base36", export_node::sha1base36}};
// username and ip both name the editor, while id here is the user's, not a page's or revision's.
constexpr named kContributor[] = {
    {"username", export_node::username}, {"id", export_node::user_id}, {"ip", export_node::ip}};

}  // namespace

export_node child_node(export_node parent, const char *name) {
  switch (parent) {
    case export_node::document: return find(kRoot, name);
    case export_node::mediawiki: return find(kMediawiki, name);
    case export_node::siteinfo: return find(kSiteinfo, name);
    case export_node::namespaces: return find(kNamespaces, name);
    case export_node::page: return find(kPage, name);
    case export_node::revision: return find(kRevision, name);
    case export_node::upload: return find(kUpload, name);
    case export_node::contributor: return find(kContributor, name);
    // Field nodes, text, contents and skipped have no table, so any element inside them is
    // skipped.
    default: return export_node::skipped;
  }
}

const char *node_name(export_node node) {
  switch (node) {
    // skipped and document stand for no element of their own, so they give "".
    case export_node::skipped:
    case export_node::document: return "";
    case export_node::mediawiki: return "mediawiki";
    case export_node::siteinfo: return "siteinfo";
    case export_node::generator: return "generator";
    case export_node::dbname: return "dbname";
    case export_node::site_base: return "base";
    case export_node::namespaces: return "namespaces";
    case export_node::namespace_name: return "namespace";
    case export_node::page: return "page";
    case export_node::title: return "title";
    case export_node::page_ns: return "ns";
    case export_node::page_id: return "id";
    case export_node::page_redirect: return "redirect";
    case export_node::minor: return "minor";
    case export_node::revision: return "revision";
    // page_id, revision_id and user_id all give "id", so the name alone does not tell them apart.
    case export_node::revision_id: return "id";
    case export_node::timestamp: return "timestamp";
    case export_node::contributor: return "contributor";
    case export_node::username: return "username";
    case export_node::user_id: return "id";
    case export_node::ip: return "ip";
    case export_node::comment: return "comment";
    case export_node::text: return "text";
    case export_node::upload: return "upload";
    case export_node::filename: return "filename";
    case export_node::archivename: return "archivename";
    case export_node::upload_size: return "size";
    case export_node::sha1base36: return "sha1base36";
    case export_node::contents: return "contents";
  }
  // Reached only for a value outside the enumerators, since the switch returns for each of them.
  return "";
}
