// The command line of gen_dump, which writes a synthetic MediaWiki database
// dump in the format `mysqldump` writes, or the same wiki as an XML export.
//
//   gen_dump (--size BYTES | --revisions N) [--schema current|legacy]
//            [--mix text|meta] [--seed S] [--out FILE] [--stats FILE]
//            [--escape-tabs] [--evolve] [--pages N] [--new-pages PM]
//            [--format sql|xml] [--later-than N]
//
//   --size BYTES     keep adding revisions until the dump is about BYTES long
//                    (suffixes K, M, G = 1024-based; fractions like 1.5G ok)
//   --revisions N    write exactly N revisions (N may be 0)
//   --schema         current: MediaWiki 1.39-style tables (actor, comment,
//                    content, slots, revision with rev_actor/rev_comment_id);
//                    legacy: MediaWiki 1.27-style tables (revision with
//                    rev_text_id, rev_comment, rev_user, rev_user_text).
//                    Default: current.
//   --mix            text: article-like wiki text of 2-20 KB per revision,
//                    texts dominate the bytes; meta: many pages, revisions and
//                    categorylinks rows with texts of tens of bytes.
//                    Default: text.
//   --seed S         64-bit seed (default 1).
//   --out FILE       write there instead of stdout.
//   --stats FILE     also write a small JSON file with the row counts of the
//                    generated tables (page, revision, text, slots, ...).
//   --escape-tabs    write TAB as \t inside strings.  Real mysqldump leaves
//                    TAB bytes raw (it only escapes \0 \n \r \\ \' \" \Z);
//                    this switch exercises the other accepted spelling.
//   --evolve         (text mix only) each revision of a page is the page's
//                    previous text with a few small edits, as on a real
//                    wiki: one to three words or sentences inserted,
//                    replaced or deleted, now and then a new paragraph, a
//                    few per cent of a text of a few KB; and every revision
//                    is later than the one before (no two share a second).
//                    Without it a page's revisions are rebuilt from blocks
//                    that change every 4..32 revisions, and 6% of revisions
//                    share the previous one's timestamp.
//   --pages N        at most N pages: once there are N, revisions go to
//                    existing pages only (default: no limit).
//   --new-pages PM   how many revisions in a thousand start a new page
//                    (default: 250 for --mix text, 400 for --mix meta); with
//                    --pages, a wiki of many pages and few revisions each.
//   --format         sql: the database dump (default); xml: the same wiki as
//                    MediaWiki's XML export (format 0.11, dumpBackup.php
//                    --full), texts escaped as MediaWiki escapes them. XML
//                    cannot carry the NUL and 0x1A bytes of the rare
//                    revisions that hold them: they become U+FFFD there.
//                    With --size, the size aimed at is the SQL dump's.
//   --later-than N   a later dump of the wiki whose earlier dump holds its
//                    first N revisions (the same arguments with
//                    --revisions N): since then, besides the revisions
//                    after N, 4% of the pages of that dump were renamed (same
//                    id, "Moved_" before the title), 2% deleted (their page
//                    and revision rows are gone, texts stay as MediaWiki
//                    keeps them), and 2% of its revisions that are not their
//                    page's latest hidden by revision deletion (rev_deleted
//                    1, 2, 4, 3 or 6); the dump was
//                    completed three months after the earlier one.
#pragma once

#include "config.h"

namespace gen_dump {

// The options as a Config. Prints the usage and exits: with status 0 for
// -h or --help, 2 for any argument it cannot take.
Config parse_command_line(int argc, char **argv);

}  // namespace gen_dump
