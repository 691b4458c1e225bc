#!/usr/bin/env python3
"""Builds the seed sets of the fuzz targets from the project's own tests and fixtures.

    fuzz/seeds.py OUT_DIR [KEPT_TEST_FILES_DIR]

OUT_DIR gets one folder per target (reg, designer, json, query). The texts come from the string
literals of the tests and of the product's own queries (adjacent literals joined, escapes decoded),
and, when KEPT_TEST_FILES_DIR is given, from the files the tests wrote there (run the tests with
OVS_KEEP_TEST_FILES=1; the kept folders are under build/tmp): .reg stores, designer projects with
their forms, JSON dumps and row arrays. The JSON dumps of the Access-made corpus (../shared) are
dump seeds too when present. Seeds are named by the hash of their bytes, so a rerun adds nothing twice.
"""
import hashlib
import pathlib
import re
import sys

TOP = pathlib.Path(__file__).resolve().parent.parent
SEP = b"\x1e"  # separates the parts of a reg or designer input (see the targets)

ESCAPES = {"n": b"\n", "r": b"\r", "t": b"\t", "0": b"\0", "\\": b"\\", '"': b'"', "'": b"'", "?": b"?",
           "a": b"\a", "b": b"\b", "f": b"\f", "v": b"\v"}
# Character literals are matched too (group 4), so that a '"' does not open a string.
LITERAL = re.compile(r'(?:u8)?R"([^(\s]*)\((.*?)\)\1"|(?:u8)?"((?:[^"\\\n]|\\.)*)"|\'((?:[^\'\\\n]|\\.)+)\'',
                     re.S)
GAP = re.compile(r'(?:\s|//[^\n]*\n|/\*.*?\*/)*', re.S)


def decode(body):
    out = bytearray()
    i = 0
    while i < len(body):
        c = body[i]
        if c != "\\":
            out += c.encode("utf-8")
            i += 1
            continue
        e = body[i + 1]
        if e == "x":
            m = re.match(r"[0-9a-fA-F]*", body[i + 2:])
            if not m.group(0):
                out += b"\\x"
                i += 2
                continue
            out.append(int(m.group(0), 16) & 0xFF)
            i += 2 + len(m.group(0))
        elif e in "01234567" and re.match(r"[0-7]{1,3}", body[i + 1:]).group(0) != "0":
            m = re.match(r"[0-7]{1,3}", body[i + 1:])
            out.append(int(m.group(0), 8) & 0xFF)
            i += 1 + len(m.group(0))
        else:
            out += ESCAPES.get(e, e.encode("utf-8"))
            i += 2
    return bytes(out)


def literals(path):
    """The string literals of a C++ file, adjacent ones joined as the compiler joins them."""
    text = path.read_text(encoding="utf-8", errors="replace")
    found, pos, current, end = [], 0, None, -1
    for m in LITERAL.finditer(text):
        if m.group(4) is not None:
            continue
        value = m.group(2).encode("utf-8") if m.group(2) is not None else decode(m.group(3))
        if current is not None and GAP.fullmatch(text, end, m.start()):
            current += value
        else:
            if current is not None:
                found.append(current)
            current = value
        end = m.end()
    if current is not None:
        found.append(current)
    return found


def files(*patterns):
    for pattern in patterns:
        yield from sorted(TOP.glob(pattern))


def save(folder, data):
    folder.mkdir(parents=True, exist_ok=True)
    (folder / hashlib.sha1(data).hexdigest()).write_bytes(data)


def main():
    out = pathlib.Path(sys.argv[1])
    kept = pathlib.Path(sys.argv[2]) if len(sys.argv) > 2 else None

    for path in files("tests/jet/query/*.cpp", "tests/jet/dao/*.cpp", "src/database/*.cpp", "tests/database/*.cpp"):
        for s in literals(path):
            if len(s) < 400 and (b"=" in s or s.lstrip().upper().startswith(b"SELECT")):
                save(out / "query", s)

    for path in files("tests/**/*.cpp", "tests/**/*.h"):
        for s in literals(path):
            if s.startswith((b"Windows Registry", b"REGEDIT4", b"\xff\xfe")) or b"[HKEY_" in s:
                save(out / "reg", s)
                save(out / "reg", s + SEP + b"Orvella\\Projects\\Anlage" + SEP + b"Path" + SEP + b"C:\\Projekte\\Anlage")
            if s.lstrip().startswith((b"{", b"[")) and (b'"tables"' in s or b'":' in s):
                save(out / "json", s)

    shared = TOP.parent / "shared" / "jet-corpus"
    for path in sorted(shared.glob("*.json")) if shared.is_dir() else []:
        if path.stat().st_size < 20000:
            save(out / "json", path.read_bytes())

    if kept is not None and kept.is_dir():
        for path in sorted(kept.rglob("*")):
            if not path.is_file():
                continue
            suffix = path.suffix.lower()
            if suffix == ".reg":
                save(out / "reg", path.read_bytes())
            elif suffix == ".json" and path.stat().st_size < 20000:
                save(out / "json", path.read_bytes())
            elif suffix == ".vbp":
                # The project file, then its forms, modules and controls in the order the designer
                # target lays them out (see fuzz_designer_copy.cpp).
                parts = [path.read_bytes()]
                for ext, nth in ((".frm", 0), (".bas", 0), (".ctl", 0), (".frm", 1)):
                    near = sorted(p for p in path.parent.iterdir() if p.suffix.lower() == ext)
                    parts.append(near[nth].read_bytes() if len(near) > nth else b"")
                save(out / "designer", SEP.join(parts))


if __name__ == "__main__":
    main()
