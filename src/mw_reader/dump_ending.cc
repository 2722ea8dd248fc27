// Telling how a dump ended, SQL or XML: whole, or cut short; and what else
// the reading found that the callers word alike.
#include <algorithm>
#include <string>
#include <vector>

#include "mw_reader/read_dump.h"
#include "mw_store/store.h"

// Empty for a clean ending; otherwise names where reading stopped, using end_table as the table
// name for an INSERT and as the element name for XML.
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
  // Example: path d.sql ending in_comment at offset 120 gives "d.sql ends inside a comment at byte
  // 120: the file looks cut short".
  return reading.path + " ends inside " + inside + " at byte " +
         std::to_string(reading.end_offset) + ": the file looks cut short";
}

std::vector<std::string> mw_dump_ending_warnings(const dump_reading &reading,
                                                 const mw_store_t &store) {
  std::vector<std::string> warnings;
  std::string cut = mw_dump_cut_message(reading);
  // A cut message replaces the header check: the missing completion line is only warned about when
  // the ending was clean, the dump had a mysqldump header and the store holds no dump timestamp.
  if (!cut.empty())
    warnings.push_back(std::move(cut));
  else if (reading.mysqldump_header && store.dump_timestamp[0] == '\0')
    warnings.emplace_back("no 'Dump completed' line: the dump may be incomplete");
  return warnings;
}

std::string mw_no_wiki_rows_message(const mw_store_t &store, const std::string &path) {
  // A single page row or revision row is enough for the dump to count as a wiki.
  if (store.rows_page != 0 || store.rows_revision != 0) return "";
  return path + " holds no MediaWiki page or revision rows";
}

std::string mw_database_list(const std::vector<std::string> &databases) {
  std::string list;
  for (size_t i = 0; i < databases.size(); ++i) {
    // Commas between names and "and" before the last: three names give `a`, `b` and `c`, two give
    // `a` and `b`, one gives just `a`.
    if (i > 0) list += i + 1 == databases.size() ? " and " : ", ";
    list += "`" + databases[i] + "`";
  }
  return list;
}

std::string mw_several_databases_message(const dump_reading &reading) {
  // With fewer than two databases there is nothing to choose between.
  if (reading.databases.size() < 2) return "";
  return reading.path + " holds " + std::to_string(reading.databases.size()) + " databases, " +
         mw_database_list(reading.databases) +
         ": each is a wiki of its own, and one history holds one wiki (give --database NAME "
         "to read one, or dump each database alone)";
}

std::string mw_chosen_database_problem(const dump_reading &reading, const mw_store_t &store) {
  const std::string &chosen = reading.chosen_database;
  if (chosen.empty()) return "";
  std::vector<std::string> named = reading.databases;
  // With no database names seen, the wiki name from the header stands for the one database, so
  // choosing that name still succeeds.
  if (named.empty() && store.wiki_name[0] != '\0') named.emplace_back(store.wiki_name);
  if (std::find(named.begin(), named.end(), chosen) != named.end()) return "";
  return reading.path + " holds no database `" + chosen + "` (it names " +
         (named.empty() ? std::string("none") : mw_database_list(named)) + ")";
}

std::string mw_repeated_rows_note(const dump_reading &reading) {
  // Empty unless some kind of row was repeated; uploads are mentioned only when nonzero, while
  // pages and revisions are always listed together.
  if (reading.repeated_pages == 0 && reading.repeated_revisions == 0 &&
      reading.repeated_uploads == 0)
    return "";
  std::string uploads;
  if (reading.repeated_uploads != 0)
    uploads = ", " + std::to_string(reading.repeated_uploads) + " upload versions";
  return "rows given twice alike, read once: " + std::to_string(reading.repeated_pages) +
         " pages, " + std::to_string(reading.repeated_revisions) + " revisions" + uploads +
         " (is the same database dumped twice?)";
}
