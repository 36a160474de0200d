"""Checks cr.dbf against the export it was imported from, read a second way.

    cited_references_check.py DATA_TXT CR_DBF CORE_DBF

The references of each record are counted straight from the export's lines:
every line of the CR field (its tag line and each continuation line) gives a
reference, less the lines that the import joins to the reference above them
and the references that keep no text. A line longer than a 100-byte block of
the file without a line end is cut there, and the import joins the two parts
again; a reference ending in ", DOI" takes the next line as its DOI.

Then every row's record key must be a key of core.dbf, the rows must come in
record order, and every DOI part must begin with "DOI". Prints what differs
and exits with 1, or prints a summary and exits with 0.
"""
import collections
import sys

from dbfread import DBF

BLOCK = 100
MARK = b"|||"


def line_spans(data):
    """(start, end) of each line, end being the offset of its LF (or of the
    end of the file for a last line without one)."""
    spans, start = [], 0
    while start < len(data):
        lf = data.find(b"\n", start)
        end = len(data) if lf < 0 else lf
        spans.append((start, end))
        start = end + 1
    return spans


def rows_of_line(data, start, end):
    """The line's text split where a whole block of the file holds no line
    end: every part but the last ends with the cut mark; the parts after the
    first are continuation rows (their text is what follows the cut)."""
    cuts = []
    first_block = -(-start // BLOCK)  # the first block that begins in the line
    block = first_block
    while block * BLOCK + BLOCK <= end:
        cuts.append(block * BLOCK + BLOCK)
        block += 1
    parts, at = [], start
    for cut in cuts:
        parts.append(data[at:cut] + MARK)
        at = cut
    parts.append(data[at:end])
    rows = []
    for i, part in enumerate(parts):
        part = part.replace(b"\r" + MARK, MARK).rstrip(b"\r\x1a")
        rows.append(part[3:] if i == 0 else part)
    return rows


def is_continuation(line):
    return line[:3].ljust(3) == b"   "


def references(rows):
    """The texts the import keeps from the rows of one CR field (and the row
    after it, which a final ", DOI" may take)."""
    texts, i = [], 0
    block_end = len(rows) - 1  # the last row is the one after the field
    while i < block_end:
        text = rows[i].rstrip(b" ")
        i += 1
        if MARK in text:
            if i < len(rows):
                text += rows[i].strip(b" ")
                i += 1
            text = text.replace(MARK, b"")
        if b", DOI" in text:
            if text.endswith(b", DOI") and i < len(rows):
                i += 1
            text = text[: text.index(b", DOI")]
        text = text[:90].rstrip(b" ")
        if text and text[0] >= 0x20:
            texts.append(text)
    return texts


def expected_counts(data):
    spans = line_spans(data)
    lines = [data[s:e] for s, e in spans]
    counts = collections.Counter()
    record = 0
    i = 0
    while i < len(lines):
        line = lines[i]
        if line.startswith(b"PT "):
            record += 1
        if record == 0 or not line.startswith(b"CR "):
            i += 1
            continue
        field = [i]
        i += 1
        while i < len(lines) and is_continuation(lines[i]):
            field.append(i)
            i += 1
        rows = []
        for n in field:
            rows += rows_of_line(data, *spans[n])
        # The row after the field, which a final ", DOI" may take; a "PT "
        # row is never taken, and at the end there is nothing to take.
        after = i < len(lines) and not lines[i].startswith(b"PT ")
        rows.append(lines[i][3:] if after else b"")
        counts["n%d" % record] += len(references(rows))
    return counts


def main():
    data = open(sys.argv[1], "rb").read()
    expected = expected_counts(data)
    keys = [r["NR"] for r in DBF(sys.argv[3], encoding="latin-1", load=False)]
    key_set = set(keys)
    problems = []
    got = collections.Counter()
    last = 0
    for n, row in enumerate(DBF(sys.argv[2], encoding="latin-1", load=False), 1):
        nr, doi = row["NR"], row["DOI"]
        got[nr] += 1
        if nr not in key_set:
            problems.append("row %d: record key %r is not in core.dbf" % (n, nr))
        elif int(nr[1:]) < last:
            problems.append("row %d: record key %s after n%d" % (n, nr, last))
        else:
            last = int(nr[1:])
        if doi and not doi.startswith("DOI"):
            problems.append("row %d: DOI part %r" % (n, doi))
    for key in sorted(set(expected) | set(got), key=lambda k: int(k[1:])):
        if expected[key] != got[key]:
            problems.append("%s: %d rows, expected %d" % (key, got[key], expected[key]))
    for p in problems[:20]:
        print(p)
    if problems:
        return 1
    print("%d rows for %d records" % (sum(got.values()), len(keys)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
