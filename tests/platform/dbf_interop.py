"""Reads and writes dBASE tables with other libraries, for the interop tests.

    dbf_interop.py dbfread TABLE     lists TABLE as dbfread reads it
    dbf_interop.py dbf TABLE         lists TABLE as python3-dbf reads it
    dbf_interop.py write TABLE       writes the sample table with python3-dbf
    dbf_interop.py memos TABLE       compares every memo of TABLE as both read it
    dbf_interop.py decode TABLE      reads TABLE with both in the code page it names

A listing has one line per field, "F name type width decimals", then one
line per record in record order, "L" (live) or "D" (deleted) followed by the
values, each after a "|". Texts lose their trailing blanks; "\\", "|", CR and
LF inside a value are escaped as \\\\, \\|, \\r and \\n.
"""
import datetime
import sys


def show(value):
    if value is None:
        return "None"
    if isinstance(value, bool):
        return "T" if value else "F"
    if isinstance(value, (datetime.date,)):
        return value.strftime("%Y%m%d")
    if isinstance(value, float) and value == int(value):
        return str(int(value))
    text = str(value).rstrip(" ")
    for old, new in (("\\", "\\\\"), ("|", "\\|"), ("\r", "\\r"), ("\n", "\\n")):
        text = text.replace(old, new)
    return text


def line(deleted, values):
    return ("D" if deleted else "L") + "".join("|" + show(v) for v in values)


def dbfread_rows(path, encoding):
    """(deleted, values) of every record in record order, as dbfread reads
    them."""
    import dbfread
    table = dbfread.DBF(path, encoding=encoding, load=True)
    # dbfread keeps live and deleted records apart; the record number puts
    # them back in order.
    with open(path, "rb") as raw:
        header = raw.read(12)
        start = header[8] | header[9] << 8
        length = header[10] | header[11] << 8
        raw.seek(start)
        flags = []
        while True:
            record = raw.read(length)
            if len(record) < length:
                break
            flags.append(record[0:1] == b"*")
    live = iter(table.records)
    dead = iter(table.deleted)
    rows = [(deleted, next(dead) if deleted else next(live)) for deleted in flags]
    return table, rows


def list_dbfread(path):
    table, rows = dbfread_rows(path, "latin-1")
    for f in table.fields:
        print("F %s %s %d %d" % (f.name, f.type, f.length, f.decimal_count))
    for deleted, record in rows:
        print(line(deleted, record.values()))


def list_dbf(path):
    import dbf
    table = dbf.Table(path, codepage="cp1252")
    table.open(dbf.READ_ONLY)
    for name in table.field_names:
        info = table.field_info(name)
        print("F %s %s %d %d" % (name.upper(), chr(info.field_type), info.length, info.decimal))
    for record in table:
        print(line(dbf.is_deleted(record), [record[n] for n in table.field_names]))
    table.close()


def compare_memos(path):
    """Every memo of the table as python3-dbf reads it (up to a doubled end
    mark) and as dbfread reads it (up to the first one), uncut: the same text
    for every record. Prints a summary line; exits with 1 and a line per
    differing memo otherwise."""
    import dbf
    # A code page that maps every byte to a character of its own: equal
    # texts are equal bytes.
    _, rows = dbfread_rows(path, "cp437")
    table = dbf.Table(path, codepage="cp437")
    table.open(dbf.READ_ONLY)
    memos = [n for n in table.field_names if chr(table.field_info(n).field_type) == "M"]
    faults, count, characters = [], 0, 0
    for number, (record, (_, row)) in enumerate(zip(table, rows), 1):
        for name in memos:
            by_dbf = record[name] or ""
            by_dbfread = row[name.upper()] or ""
            count += 1 if by_dbfread else 0
            characters += len(by_dbfread)
            if by_dbf != by_dbfread:
                faults.append("record %d, %s: python3-dbf %d characters, dbfread %d" %
                              (number, name.upper(), len(by_dbf), len(by_dbfread)))
    records = len(table)
    table.close()
    print("records %d, memos %d, characters %d" % (records, count, characters))
    if records != len(rows):
        faults.append("python3-dbf reads %d records, dbfread %d" % (records, len(rows)))
    for fault in faults[:20]:
        print(fault)
    sys.exit(1 if faults else 0)


def decode(path):
    """Every record of the table read with both libraries, each decoding the
    texts in the code page that the table's header names, as a user's
    program does. Prints the record counts; fails on the first text that
    does not decode."""
    import dbf
    import dbfread
    by_dbfread = sum(1 for _ in dbfread.DBF(path, char_decode_errors="strict"))
    table = dbf.Table(path)
    table.open(dbf.READ_ONLY)
    by_dbf = 0
    for record in table:
        [record[n] for n in table.field_names]
        by_dbf += 1
    table.close()
    print("dbfread %d records, python3-dbf %d" % (by_dbfread, by_dbf))


def write_sample(path):
    import dbf
    table = dbf.Table(path, "name C(20); qty N(8,2); note M; flag L; day D", dbf_type="db3", codepage="cp1252")
    table.open(dbf.READ_WRITE)
    table.append(("Ann", 1.5, "short memo", True, dbf.Date(2024, 1, 31)))
    table.append(("Bob", -2.25, "x" * 1500, False, dbf.Date(1999, 12, 31)))
    table.append(("Cy", 0, "", False, None))
    dbf.delete(table[1])
    table.close()


if __name__ == "__main__":
    mode, path = sys.argv[1], sys.argv[2]
    {"dbfread": list_dbfread, "dbf": list_dbf, "write": write_sample, "memos": compare_memos,
     "decode": decode}[mode](path)
