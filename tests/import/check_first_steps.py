"""Checks what the import's first steps left in a working folder against an
independent reading of the export, for the sample-export tests.

    check_first_steps.py EXPORT FOLDER

FOLDER holds data2.txt, data.dbf and core.dbf made from EXPORT. The tables are
read with dbfread. Prints "ok" and the counts, or one line per difference
(at most 20), and exits with 1 when there is any.
"""
import os
import sys

from dbfread import DBF

CHUNK_BREAK = b"|||\r\n   "


def normalised(export):
    """data2.txt as the chunk rules give it, one chunk of 100 bytes at a time."""
    out = []
    at = 0
    while True:
        chunk = export[at:at + 100]
        at += 100
        n = len(chunk)
        buffer = chunk + b" " * (100 - n)
        buffer = buffer.replace(b"\xff", b"").replace(b"\xfe", b"")
        if len(buffer) == 100 and buffer[99:] == b"\r":
            buffer = buffer[:99]
        buffer = buffer.replace(b"\n", b"\r\n").replace(b"\r\r", b"\r")
        if b"\n" not in buffer:
            buffer += CHUNK_BREAK
        if n < 100:
            out.append(buffer.rstrip(b" "))
            return b"".join(out)
        out.append(buffer)


def lines_of(copy):
    """The lines of data2.txt, each without the line-end bytes at its end."""
    pieces = copy.split(b"\n")
    if pieces[-1] == b"":
        pieces.pop()
    return [p.rstrip(b"\r\n\x1a") for p in pieces]


def records_of(lines):
    """Per record, the last value of PM and TC: from the first tag that holds
    "PT", each "PT " tag opening the next record."""
    start = next((i for i, line in enumerate(lines) if b"PT" in line[:3].ljust(3)), None)
    if start is None:
        return []
    records = [{}]
    for line in lines[start + 1:]:
        tag = line[:3].ljust(3)
        if tag == b"PT ":
            records.append({})
        elif tag in (b"PM ", b"TC "):
            records[-1][tag] = line[3:].ljust(210)[:210]
    # A "PT " row as the very last row opens no record.
    if len(lines) > start + 1 and lines[-1][:3].ljust(3) == b"PT ":
        records.pop()
    if len(lines) == start + 1:
        return []
    return records


def number_at_start(value):
    text = value.lstrip(b" \t")
    digits = b""
    for c in text:
        if 48 <= c <= 57 or (c in b"+-" and not digits):
            digits += bytes([c])
        else:
            break
    try:
        return int(digits)
    except ValueError:
        return 0


def main():
    export_path, folder = sys.argv[1], sys.argv[2]
    with open(export_path, "rb") as f:
        export = f.read()
    problems = []
    with open(os.path.join(folder, "data2.txt"), "rb") as f:
        copy = f.read()
    expected_copy = normalised(export)
    if copy != expected_copy:
        first = next((i for i in range(min(len(copy), len(expected_copy))) if copy[i] != expected_copy[i]),
                     min(len(copy), len(expected_copy)))
        problems.append("data2.txt differs from offset %d (%d bytes, expected %d)"
                        % (first, len(copy), len(expected_copy)))

    lines = lines_of(expected_copy)
    rows = list(DBF(os.path.join(folder, "data.dbf"), raw=True))
    if len(rows) != len(lines):
        problems.append("data.dbf has %d rows, expected %d" % (len(rows), len(lines)))
    for i, (row, line) in enumerate(zip(rows, lines)):
        if row["FIELDN"] != line[:3].ljust(3) or row["DATA"] != line[3:].ljust(210):
            problems.append("data.dbf row %d: %r %r" % (i + 1, row["FIELDN"], row["DATA"][:40]))

    records = records_of(lines)
    core = list(DBF(os.path.join(folder, "core.dbf"), encoding="latin-1"))
    if len(core) != len(records):
        problems.append("core.dbf has %d rows, expected %d" % (len(core), len(records)))
    for k, (row, record) in enumerate(zip(core, records), start=1):
        pmid = record.get(b"PM ", b" ")[:10].rstrip(b" ").decode("latin-1")
        tc = number_at_start(record.get(b"TC ", b" "))
        if row["NR"] != "n%d" % k or row["PMID"] != pmid or row["TC"] != tc:
            problems.append("core.dbf row %d: %r %r %r, expected n%d %r %r"
                            % (k, row["NR"], row["PMID"], row["TC"], k, pmid, tc))

    if problems:
        for p in problems[:20]:
            print(p)
        sys.exit(1)
    print("ok %d lines, %d records" % (len(lines), len(records)))


main()
