// The column layouts MediaWiki has given the tables the reader maps, from
// release 1.19 on, for dumps that carry no table definitions (mysqldump
// --no-create-info). A table's layout is picked from its first row: by the
// number of values, then by what each value looks like.
#pragma once

#include "mw_lexer/tables.h"

struct dump_reading;
struct sql_schema;
struct sql_value_t;

// For a table whose columns the dump never named: picks its layout from the
// row of n values and registers that layout's columns in schema under
// table_name, so that this row and every later one map by name. False when
// no layout is certain (none fits, or the fitting ones place the columns
// the reader reads differently); reading->failure then names the dump, the
// table and the row's width, and the scan stops. (Every table with a
// layout here is one the history needs.)
bool adopt_known_layout(sql_schema *schema, dump_reading *reading, mw_table kind,
                        const char *table_name, const sql_value_t *values, int n);
