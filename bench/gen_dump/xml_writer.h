// The wiki as MediaWiki's XML export (format 0.11, as dumpBackup.php --full
// writes it): the same pages, revisions, users, comments and texts as the
// SQL dump of the same arguments, texts escaped as MediaWiki escapes them.
// XML cannot carry the NUL and 0x1A bytes of the rare revisions that hold
// them: they become U+FFFD there (the text's bytes= and sha1= still describe
// the text as stored).
#pragma once

#include <string>

#include "dump_output.h"
#include "later_dump.h"
#include "wiki_history.h"

namespace gen_dump {

class XmlExportWriter {
 public:
  XmlExportWriter(const WikiHistory &wiki, const LaterDump &later) : wiki_(wiki), later_(later) {}

  void write(DumpOutput &out);

 private:
  const WikiHistory &wiki_;
  const LaterDump &later_;
  std::string row_, text_, tmp_, name_;
};

}  // namespace gen_dump
