"""Checks the author and address tables of an import against its export.

    check_authors_addresses.py EXPORT

Run in the working folder after an import of EXPORT. The tables are read
with dbfread, the export as raw bytes, independently of the program:

- au.dbf has, for each record, one row per AU line of the export (the tag
  line and its continuation lines), in line order, holding the line's text;
- every csau.dbf row names a full-name position (aunr of af.dbf) of its own
  record;
- every cs.dbf row has a country that is not blank.

Prints one summary line; exits with 1 and a line per fault on failure.
"""

import sys
from collections import defaultdict

from dbfread import DBF


def rows(table):
    return list(DBF(table, raw=True))


def number(value):
    return int(value.strip(b" ") or b"0")


def text(value):
    return value.rstrip(b" ")


def export_authors(path):
    """The AU lines of every record, keyed by record key, as the line table
    sees them: a line's tag is its first three characters, padded; three
    blanks continue the field above."""
    data = open(path, "rb").read().replace(b"\xff", b"").replace(b"\xfe", b"")
    authors = defaultdict(list)
    record = 0
    field = None
    for line in data.split(b"\n"):
        line = line.rstrip(b"\r")
        tag = line[:3].ljust(3)
        if tag == b"PT ":
            record += 1
            field = None
            continue
        if tag != b"   ":
            field = tag
            if record and tag == b"AU ":
                authors[b"n%d" % record].append(text(line[3:])[:80])
        elif record and field == b"AU ":
            authors[b"n%d" % record].append(text(line[3:])[:80])
    return authors, record


def main():
    faults = []
    expected, records = export_authors(sys.argv[1])

    found = defaultdict(list)
    for row in rows("au.dbf"):
        found[text(row["NR"])].append((number(row["AUNR"]), text(row["AU"])))
    for key in set(expected) | set(found):
        want = [(i + 1, name) for i, name in enumerate(expected.get(key, []))]
        if found.get(key, []) != want:
            faults.append("au.dbf rows of %s: %r, export %r" % (key.decode(), found.get(key), want))

    positions = {(text(r["NR"]), number(r["AUNR"])) for r in rows("af.dbf")}
    links = rows("csau.dbf")
    for row in links:
        if (text(row["NR"]), number(row["AFNR"])) not in positions:
            faults.append("csau.dbf row %r names no af.dbf position" % (dict(row),))

    addresses = rows("cs.dbf")
    for row in addresses:
        if not row["COUNTRY"].strip(b" "):
            faults.append("cs.dbf row %r has a blank country" % (dict(row),))

    print("records %d, au %d, csau %d, cs %d" % (records, sum(len(v) for v in found.values()), len(links),
                                                 len(addresses)))
    for fault in faults[:20]:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
