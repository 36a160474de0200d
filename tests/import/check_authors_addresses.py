"""Checks the author and address tables of an import against its export.

    check_authors_addresses.py EXPORT

Run in the working folder after an import of EXPORT. The tables are read
with dbfread, the export as raw bytes, independently of the program:

- au.dbf has, for each record, one row per AU line of the export (the tag
  line and its continuation lines), in line order, holding the line's text;
- every csau.dbf row names a full-name position (aunr of af.dbf) of its own
  record;
- every cs.dbf row has a country that is not blank, but for reprint rows
  whose text was too wide for the field.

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


def line_rows(data, start, end):
    """The line table rows of the export line data[start:end] (its LF not
    included): the line is cut after every 100-byte chunk of the file that
    lies wholly inside it, the cut part ending with "|||" and the rest going
    on in a continuation row."""
    cuts = [c for c in range((start + 99) // 100 * 100, end, 100) if c + 100 <= end]
    pieces, at = [], start
    for c in cuts:
        pieces.append(data[at:c + 100] + b"|||")
        at = c + 100
    pieces.append(data[at:end])
    rows = [pieces[0]] + [b"   " + p for p in pieces[1:]]
    return [r.replace(b"\xff", b"").replace(b"\xfe", b"").rstrip(b"\r") for r in rows]


def export_authors(path):
    """The AU rows of every record, keyed by record key, as the line table
    sees them: a row's tag is its first three characters, padded; three
    blanks continue the field above. Each row gives its value without
    trailing blanks, cut to 80 characters. Also the keys of the records whose
    reprint address, from three characters after its first ")", is longer
    than the address field."""
    data = open(path, "rb").read()
    authors = defaultdict(list)
    reprints = defaultdict(list)
    record = 0
    field = None
    start = 0
    while start < len(data):
        end = data.find(b"\n", start)
        if end < 0:
            end = len(data)
        for row in line_rows(data, start, end):
            tag = row[:3].ljust(3)
            if tag == b"PT ":
                record += 1
                field = None
            elif tag != b"   ":
                field = tag
            if record and field == b"AU ":
                authors[b"n%d" % record].append(text(text(row[3:])[:80]))
        line = data[start:end].replace(b"\xff", b"").replace(b"\xfe", b"").rstrip(b"\r")
        if record and field == b"RP ":
            reprints[b"n%d" % record].append(text(line[3:]))
        start = end + 1
    too_wide = set()
    for key, lines in reprints.items():
        reprint = b" ".join(lines).replace(b"|||", b"")
        if b")" in reprint:
            reprint = reprint[reprint.index(b")") + 3:]
        if len(text(reprint)) > 254:
            too_wide.add(key)
    return authors, record, too_wide


def main():
    faults = []
    expected, records, too_wide = export_authors(sys.argv[1])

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
        # A reprint address cut to the field's width has no country left
        # when the cut falls after a comma.
        cut = number(row["CSNR"]) == 999 and text(row["NR"]) in too_wide
        if not cut and not row["COUNTRY"].strip(b" "):
            faults.append("cs.dbf row %r has a blank country" % (dict(row),))

    print("records %d, au %d, csau %d, cs %d, cut reprints %d" % (
        records, sum(len(v) for v in found.values()), len(links), len(addresses), len(too_wide)))
    for fault in faults[:20]:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
