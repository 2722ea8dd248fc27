// Dump metadata from mysqldump's header and footer comment lines.
#include <cstdio>
#include <cstring>

#include "mw_lexer/reader.h"
#include "mw_store/store.h"
#include "platform/platform.h"

namespace {

const char *skip_blanks(const char *p) {
  while (*p == ' ') ++p;
  return p;
}

const char *skip_separator(const char *p) {
  while (*p == ' ' || *p == '\t') ++p;
  return p;
}

void trim_trailing(char *text, const char *bytes) {
  size_t n = strlen(text);
  while (n > 0 && strchr(bytes, text[n - 1]) != nullptr) text[--n] = '\0';
}

}  // namespace

bool check_comment_hints(mw_store_t *store, const char *text) {
  if (store == nullptr || text == nullptr) return false;
  const char *words = skip_blanks(text);
  const bool header =
      strncmp(words, "MySQL dump", 10) == 0 || strncmp(words, "MariaDB dump", 12) == 0;
  if (const char *at = strstr(text, "Dump completed on")) {
    copy_cut(store->dump_timestamp, sizeof store->dump_timestamp,
             skip_blanks(at + strlen("Dump completed on")));
    trim_trailing(store->dump_timestamp, "\r\n");
  }
  // "-- Server version<TAB>10.11.19-MariaDB-0+deb12u1": the server's own
  // words, named after the server they come from; the separator is layout.
  if (const char *at = strstr(text, "Server version")) {
    const char *version = skip_separator(at + strlen("Server version"));
    snprintf(store->generator, sizeof store->generator, "%s %s",
             strstr(version, "MariaDB") != nullptr ? "MariaDB" : "MySQL", version);
    trim_trailing(store->generator, "\r\n \t");
  }
  // "-- Host: localhost    Database: wikidb"; a dump of several databases
  // names each ("-- Current Database: `wikidb`") and the first one counts.
  if (const char *at = strstr(text, "Database:"); at != nullptr && store->wiki_name[0] == '\0') {
    const char *name = skip_blanks(at + strlen("Database:"));
    if (*name == '`') ++name;
    copy_cut(store->wiki_name, sizeof store->wiki_name, name);
    trim_trailing(store->wiki_name, "\r\n `");
  }
  if (const char *at = strstr(text, "MediaWiki")) {
    copy_cut(store->mediawiki_version, sizeof store->mediawiki_version, at);
    trim_trailing(store->mediawiki_version, "\r\n ");
  }
  return header;
}
