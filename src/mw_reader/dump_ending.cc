// Telling how a dump ended, SQL or XML: whole, or cut short.
#include <string>
#include <vector>

#include "mw_reader/read_dump.h"
#include "mw_store/store.h"

std::string mw_dump_cut_message(const mw_store_t &store) {
  std::string inside;
  switch (store.end) {
    case mw_store_t::ending::clean: return "";
    case mw_store_t::ending::in_insert:
      inside = "an INSERT statement for table `" + store.end_table + "`";
      break;
    case mw_store_t::ending::in_statement: inside = "a statement"; break;
    case mw_store_t::ending::in_comment: inside = "a comment"; break;
    case mw_store_t::ending::in_element: inside = "the <" + store.end_table + "> element"; break;
  }
  return store.dump_path + " ends inside " + inside + " at byte " +
         std::to_string(store.end_offset) + ": the file looks cut short";
}

std::vector<std::string> mw_dump_ending_warnings(const mw_store_t &store) {
  std::vector<std::string> warnings;
  std::string cut = mw_dump_cut_message(store);
  if (!cut.empty())
    warnings.push_back(std::move(cut));
  else if (store.mysqldump_header && store.dump_timestamp[0] == '\0')
    warnings.emplace_back("no 'Dump completed' line: the dump may be incomplete");
  return warnings;
}
