// Reading a dump of either kind: a mysqldump file for the SQL reader or a
// MediaWiki XML export for the XML reader, compressed or not, told apart by
// its first bytes. Both fill the same store, and leave beside it how the
// reading went (dump_reading).
#pragma once

#include <string>
#include <vector>

#include "mw_lexer/lexer.h"
#include "mw_source/dump_reading.h"
#include "platform/failure.h"

struct mw_store_t;
struct sql_schema;

// Reads the dump at path into store. import_mode 1 builds records and
// spools texts; 0 only counts. hooks (may be null) hear of the bytes read.
// reading, when not null, receives the dump's name (path) and how it
// ended. schema, when not null, holds the tables a schema file declared
// (mw_lexer_read_schema), by which an SQL dump's rows are read besides its
// own declarations. 0 after a complete read; -1 with the failure described
// when an argument is null, the file cannot be opened or read, the XML is
// not well-formed, or a record cannot be stored. A dump cut short is read
// as far as it goes: see mw_dump_cut_message.
int mw_read_dump(const char *path, mw_store_t *store, int import_mode, mw_failure *failure,
                 const mw_lexer_hooks *hooks = nullptr, dump_reading *reading = nullptr,
                 sql_schema *schema = nullptr);

// The same over an open descriptor (standard input, a pipe, a file), which
// the reader owns from then on and closes; name stands for it in messages
// and in reading->path. A pipe's compression and format are told from its
// first bytes, as a file's are.
int mw_read_dump_descriptor(int fd, const char *name, mw_store_t *store, int import_mode,
                            mw_failure *failure, const mw_lexer_hooks *hooks = nullptr,
                            dump_reading *reading = nullptr, sql_schema *schema = nullptr);

// What the read found wrong with how the dump ends, as sentences naming the
// dump by the path it was read from: that it ends inside a statement or an
// XML element ("the file looks cut short"), or that its mysqldump header
// promised a "Dump completed" line that never came (the store has no
// completion time). Empty for a dump that ends as it should.
std::string mw_dump_cut_message(const dump_reading &reading);
std::vector<std::string> mw_dump_ending_warnings(const dump_reading &reading,
                                                 const mw_store_t &store);

// What a dump with no MediaWiki page or revision rows is refused with:
// "PATH holds no MediaWiki page or revision rows"; "" when it holds some.
std::string mw_no_wiki_rows_message(const mw_store_t &store, const std::string &path);

// The databases an SQL dump names, as a list to read ("`a`, `b` and
// `c`"), and what a dump of several is refused with; "" for a dump of one
// or none.
std::string mw_database_list(const std::vector<std::string> &databases);
std::string mw_several_databases_message(const dump_reading &reading);

// What a reading asked for a database (reading.chosen_database) is
// refused with when the dump holds no such database: "" when it does (or
// none was asked for). A dump that names no database by USE or CREATE
// DATABASE holds the one its header names (store.wiki_name).
std::string mw_chosen_database_problem(const dump_reading &reading, const mw_store_t &store);

// The line that tells of rows read twice and kept once; "" when none were.
std::string mw_repeated_rows_note(const dump_reading &reading);
