#!/usr/bin/env python3
"""Cuts small seeds for the fuzzers out of real wiki dumps: the header, the
CREATE TABLE and the first rows of each MediaWiki table a history needs, or
for an XML export its site information and first pages. The seeds stay a
few kilobytes so that the fuzzers mutate structure rather than bulk.

    fuzz/cut_seeds.py DUMP.sql OUT.sql
    fuzz/cut_seeds.py DUMP.xml OUT.xml
"""
import re
import sys

TABLES = {"page", "revision", "text", "slots", "content", "actor", "comment",
          "revision_comment_temp", "revision_actor_temp", "categorylinks"}
ROWS_PER_TABLE = 3
TEXT_BYTES = 300


def cut_sql(data: bytes) -> bytes:
    out = []
    lines = data.split(b"\n")
    for line in lines[:12]:
        if line.startswith(b"--") or line.startswith(b"/*!"):
            out.append(line)
    statements = re.split(rb";\n", data)
    for st in statements:
        m = re.search(rb"(CREATE TABLE|INSERT INTO) `(\w+)`", st)
        if not m or m.group(2).decode() not in TABLES:
            continue
        st = st[m.start():]
        if m.group(1) == b"INSERT INTO":
            head, _, values = st.partition(b"VALUES")
            rows = re.split(rb"\),\s*\(", values)[:ROWS_PER_TABLE]
            rows = [re.sub(rb"'((?:[^'\\]|\\.){%d})(?:[^'\\]|\\.)*'" % TEXT_BYTES,
                           rb"'\1'", r) for r in rows]
            st = head + b"VALUES" + b"),\n(".join(rows)
            if not st.endswith(b")"):
                st += b")"
        out.append(st + b";")
    out.append(b"-- Dump completed on 2024-01-01  0:00:00")
    return b"\n".join(out) + b"\n"


def cut_xml(data: bytes) -> bytes:
    end_info = data.index(b"</siteinfo>") + len(b"</siteinfo>")
    pages = re.findall(rb"  <page>.*?</page>", data[end_info:], re.S)[:2]
    pages = [re.sub(rb"(<text[^>]*>)([^<]{0,%d})[^<]*(</text>)" % TEXT_BYTES,
                    rb"\1\2\3", p) for p in pages]
    return data[:end_info] + b"\n" + b"\n".join(pages) + b"\n</mediawiki>\n"


def main() -> None:
    source, target = sys.argv[1], sys.argv[2]
    data = open(source, "rb").read()
    cut = cut_xml(data) if source.endswith(".xml") else cut_sql(data)
    open(target, "wb").write(cut)


if __name__ == "__main__":
    main()
