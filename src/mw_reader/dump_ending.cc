// Telling how a dump ended, SQL or XML: whole, or cut short.
#include <string>
#include <vector>

#include "mw_reader/read_dump.h"
#include "mw_store/store.h"

std::string mw_dump_cut_message(const dump_reading &reading) {
  std::string inside;
  switch (reading.end) {
    case dump_reading::ending::clean: return "";
    case dump_reading::ending::in_insert:
      inside = "an INSERT statement for table `" + reading.end_table + "`";
      break;
    case dump_reading::ending::in_statement: inside = "a statement"; break;
    case dump_reading::ending::in_comment: inside = "a comment"; break;
    case dump_reading::ending::in_element:
      inside = "the <" + reading.end_table + "> element";
      break;
  }
  return reading.path + " ends inside " + inside + " at byte " +
         std::to_string(reading.end_offset) + ": the file looks cut short";
}

std::vector<std::string> mw_dump_ending_warnings(const dump_reading &reading,
                                                 const mw_store_t &store) {
  std::vector<std::string> warnings;
  std::string cut = mw_dump_cut_message(reading);
  if (!cut.empty())
    warnings.push_back(std::move(cut));
  else if (reading.mysqldump_header && store.dump_timestamp[0] == '\0')
    warnings.emplace_back("no 'Dump completed' line: the dump may be incomplete");
  return warnings;
}
