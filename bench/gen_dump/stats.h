// --stats FILE: a small JSON file with the row counts of the generated
// tables, which tests and benchmarks compare with what a reader of the dump
// reports.
#pragma once

#include "int_types.h"
#include "wiki_history.h"

namespace gen_dump {

// tables_declared: how many CREATE TABLE statements the SQL dump holds (0
// when none was written); bytes: the size of the dump written. Exits the
// program if the file cannot be written.
void write_stats(const WikiHistory &wiki, u32 tables_declared, u64 bytes);

}  // namespace gen_dump
