// The upload tables of MediaWiki 1.44 on: a filerevision row is one version
// of the file its fr_file names, and only the file row says what the
// version is called and whether it is the file's latest (file_latest) or a
// version of a deleted file (file_deleted). The rows may come in any
// order, so each version's record is finished at the end of the scan.
//
// A wiki part way through that migration writes both these tables and
// image, oldimage and filearchive. The older tables win: a filerevision
// version of a name and time they hold too is the same version, and is
// dropped. They are the only ones to keep a deleted version's storage key,
// by which its bytes are found.
#pragma once

#include <cstdint>

#include "mw_store/growable_array.h"
#include "mw_store/id_index.h"

struct mw_store_t;

class file_versions {
 public:
  // A file row; name is a reference into the store's arena. The first row
  // of an id wins.
  void add_file(uint32_t file_id, uint32_t name, uint32_t latest, bool deleted);
  // The store's last upload record came from filerevision row fr_id of
  // file file_id; 0 for an id the row did not give.
  void add_version(const mw_store_t &store, uint32_t fr_id, uint32_t file_id);

  // Gives every version its file's name and its kind: the latest version
  // of a file is current, the others old, every version of a deleted file
  // deleted. A version whose file row is missing keeps no name, and is
  // current when it has no archive name (as MediaWiki names only older
  // versions so), else old. Then drops the versions held twice, as above.
  void finish(mw_store_t &store);

 private:
  struct file_row {
    uint32_t name;
    uint32_t latest;
    bool deleted;
  };
  struct version {
    uint32_t position;  // in the store's uploads
    uint32_t fr_id;
    uint32_t file_id;
  };

  void drop_versions_held_twice(mw_store_t &store) const;

  id_table<file_row> files_;
  growable_array<version> versions_;
};
