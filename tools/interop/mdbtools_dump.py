#!/usr/bin/env python3
"""Rows of a Jet database as mdbtools reads them, in the canonical dump form.

    mdbtools_dump.py FILE SCHEMA.json

mdbtools (mdb-json) has no notion of the dump's column types, so the tables and columns are taken
from SCHEMA.json (a dump of the same file, e.g. from `ovs-jet export`) and only the rows come from
mdb-json: compare the result with tools/jetdump-compare --no-schema. Known mdbtools limits: a
zero-length text reads as Null, Binary values stop at a zero byte, dates outside 1899..4637 are
garbled; fixtures compared this way avoid them.
"""
import json
import subprocess
import sys


def convert(ctype, v):
    if v is None:
        return None
    if ctype == "BOOLEAN":
        return bool(v)
    if ctype in ("BINARY", "OLE"):
        return v.encode("latin-1").hex() if isinstance(v, str) else v
    if ctype in ("MONEY", "NUMERIC"):
        return str(v)
    if ctype == "GUID":
        g = str(v).upper()
        return g if g.startswith("{") else "{" + g + "}"
    return v


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    path, schema_path = sys.argv[1], sys.argv[2]
    with open(schema_path, encoding="utf-8") as f:
        schema = json.load(f)
    for table in schema["tables"]:
        out = subprocess.run(["mdb-json", "-T", "%Y-%m-%dT%H:%M:%S", path, table["name"]],
                             check=True, capture_output=True).stdout.decode("utf-8")
        rows = []
        for line in out.splitlines():
            if not line.strip():
                continue
            obj = json.loads(line)
            rows.append([convert(c["type"], obj.get(c["name"])) for c in table["columns"]])
        table["rows"] = rows
        table["rowCount"] = len(rows)
        table["indexes"] = []
    json.dump(schema, sys.stdout, ensure_ascii=False, indent=1)
    return 0


if __name__ == "__main__":
    sys.exit(main())
