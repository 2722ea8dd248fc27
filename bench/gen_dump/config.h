// The dump asked for on the command line (see command_line.h for what each
// option means); every part of the generator reads it, none changes it.
#pragma once

#include <string>

#include "int_types.h"

namespace gen_dump {

struct Config {
  u64 size = 0;
  u64 revisions = 0;
  bool by_size = false;
  bool legacy = false;
  bool meta = false;
  u64 seed = 1;
  bool esc_tabs = false;
  bool evolve = false;
  bool xml = false;  // --format xml: the same wiki as dumpBackup.php --full writes it
  u32 max_pages = 0xFFFFFFFFu;
  u32 new_page_pm = 0;  // 0: the mix's own rate
  u64 later_than = 0;   // --later-than: 0 for none
  std::string out;
  std::string stats;
};

}  // namespace gen_dump
