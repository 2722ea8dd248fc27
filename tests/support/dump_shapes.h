// The same dump as mysqldump writes it with other options: made from a
// plain dump, so that a test can check that every shape reads the same.
#pragma once

#include <string>

namespace dump_shapes {

// Every INSERT INTO at the start of a line written as `form` instead
// ("INSERT IGNORE INTO", "REPLACE INTO", "INSERT DELAYED INTO").
std::string with_insert_form(const std::string &sql, const std::string &form);

// Names in double quotes instead of back-quotes (--compatible=ansi); quoted
// literals are left as they are.
std::string with_ansi_quotes(const std::string &sql);

// The dump without its CREATE TABLE statements (--no-create-info).
std::string data_only(const std::string &sql);

// Only the CREATE TABLE statements (what --no-data adds to the comments).
std::string definitions_only(const std::string &sql);

}  // namespace dump_shapes
