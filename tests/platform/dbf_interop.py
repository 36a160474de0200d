"""Reads and writes dBASE tables with other libraries, for the interop tests.

    dbf_interop.py dbfread TABLE     lists TABLE as dbfread reads it
    dbf_interop.py dbf TABLE         lists TABLE as python3-dbf reads it
    dbf_interop.py write TABLE       writes the sample table with python3-dbf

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


def list_dbfread(path):
    import dbfread
    table = dbfread.DBF(path, encoding="latin-1", load=True)
    for f in table.fields:
        print("F %s %s %d %d" % (f.name, f.type, f.length, f.decimal_count))
    # dbfread keeps live and deleted records apart; the record number puts
    # them back in order.
    rows = [(False, r) for r in table.records] + [(True, r) for r in table.deleted]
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
    for deleted in flags:
        record = next(dead) if deleted else next(live)
        print(line(deleted, record.values()))


def list_dbf(path):
    import dbf
    table = dbf.Table(path, codepage="cp1252")
    table.open(dbf.READ_ONLY)
    for name in table.field_names:
        info = table.field_info(name)
        print("F %s %s %d %d" % (name.upper(), chr(info.field_type), info.length, info.decimal))
    memos = [n for n in table.field_names if chr(table.field_info(n).field_type) == "M"]
    for record in table:
        values = [record[n] for n in table.field_names]
        # python3-dbf reads a memo on up to a doubled end mark; ours end with
        # a single one, where their text ends.
        for i, n in enumerate(table.field_names):
            if n in memos and isinstance(values[i], str):
                values[i] = values[i].split("\x1a", 1)[0]
        print(line(dbf.is_deleted(record), values))
    table.close()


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
    {"dbfread": list_dbfread, "dbf": list_dbf, "write": write_sample}[mode](path)
