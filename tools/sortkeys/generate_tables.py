#!/usr/bin/env python3
"""Turns measured text keys of the General sort order into the engine's code table.

Input, general_keys.txt.gz beside this script: one line per code unit of the Basic Multilingual
Plane outside the surrogate range, "CODE KEY1 KEY2 KEY3", where KEY1 is the key of the text that
is that one character c, KEY2 the key of U+00E9 c U+00E9 and KEY3 the key of c c c c "-" (hex; the
text part of an ascending key, from the first weight to the closing 00).

Each character's codes are read off KEY1 and KEY2 (its primary weights, accent bytes, accent
modifier, unprintable code, East Asian mark); then every measured key, KEY3 included, is computed
again from the decoded table and must come out byte for byte, or the script stops. The table is
written to src/jet/index/text_sort_codes_general.cpp.

Other sort orders come from entries Access stored (stored_keys_LCID.txt: the text column's bytes of
each entry and its text). A character takes part in such an order only when it stands in a stored
entry that the derived table reproduces byte for byte: its General code where that fits, or for CJK
ideographs the two weight bytes the entries show. Characters of no such entry stay without a code.

Characters whose weights are those of two or more letters ("ss" for U+00DF) stand for that many
positions in some keys Access writes; the ones whose count is confirmed by entries Access stored
are listed in CONFIRMED_EXPANSIONS (the engine refuses the others where the count would matter).

    generate_tables.py           regenerate the table
    generate_tables.py --check   exit 1 when the committed table differs from what the data give
"""

import gzip
import itertools
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, "general_keys.txt.gz")
OUTPUT = os.path.join(HERE, "..", "..", "src", "jet", "index", "text_sort_codes_general.cpp")

END_TEXT = 0x01
MARK_SUFFIX = bytes([0xFF, 0x02, 0x80, 0xFF, 0x80])  # closes the East Asian marks
E_ACUTE = 0xE9
E_ACUTE_PRIMARY, E_ACUTE_ACCENT = 0x51, 0x0E

# Expansions whose position count Access's own entries show, with the entries that show it.
CONFIRMED_EXPANSIONS = {
    0x00DF: 'Northwind "NuNuCa Nuß-Nougat-Creme", "Plutzer Lebensmittelgroßmärkte AG"',
}

KINDS = {"ignored": 0, "simple": 1, "international": 2, "unprintable": 3, "modifier": 4}


class Fail(Exception):
    pass


class Code:
    __slots__ = ("kind", "primary", "extra", "unprintable", "modifier", "mark")

    def __init__(self, kind, primary=b"", extra=b"", unprintable=b"", modifier=0, mark=0):
        self.kind, self.primary, self.extra = kind, primary, extra
        self.unprintable, self.modifier, self.mark = unprintable, modifier, mark

    def key(self):
        return (self.kind, self.primary, self.extra, self.unprintable, self.modifier, self.mark)


def split_key(key):
    """The sections of a measured key: primary, accents, marks (None when absent), unprintables."""
    if not key or key[-1] != 0x00:
        raise Fail("key does not end in 00")
    key = key[:-1]
    first_end = key.index(END_TEXT)
    primary, rest = key[:first_end], key[first_end + 1:]
    end = rest.find(bytes([END_TEXT]))
    accents = rest if end < 0 else rest[:end]
    rest = b"" if end < 0 else rest[end:]
    marks, unprintables = None, b""
    if rest:
        if rest[:2] != b"\x01\x01":
            raise Fail("unexpected bytes after the accents")
        rest = rest[2:]
        if rest[:1] != b"\x01":
            at = rest.find(MARK_SUFFIX)
            if at < 0:
                raise Fail("marks without their closing bytes")
            marks, rest = rest[:at], rest[at + len(MARK_SUFFIX):]
            if rest:
                if rest[:1] != b"\xff":
                    raise Fail("unexpected bytes after the marks")
                rest = rest[1:]
        if rest:
            if rest[:1] != b"\x01":
                raise Fail("unprintables without their opening byte")
            unprintables = rest[1:]
    return primary, accents, marks, unprintables


def decode(key1, key2):
    """A character's codes from the keys of c alone (key1) and of U+00E9 c U+00E9 (key2). The
    weights come from key2, since a text's trailing blanks do not count (key1 of U+0020 is empty)."""
    _, _, marks1, unprintables1 = split_key(key1)
    primary2, accents2, marks2, _ = split_key(key2)
    if len(primary2) < 2 or primary2[0] != E_ACUTE_PRIMARY or primary2[-1] != E_ACUTE_PRIMARY:
        raise Fail("the weights of U+00E9 are missing")
    primary = primary2[1:-1]
    if not accents2 or accents2[-1] != E_ACUTE_ACCENT:
        raise Fail("the accent of the last character is missing")
    if unprintables1:
        if primary or len(unprintables1) < 4 or unprintables1[2] != 0x06:
            raise Fail("unprintable character with weights")
        return Code("unprintable", unprintable=unprintables1[3:])
    mark = 0
    if marks1 is not None:
        mark = {b"\xa0": 2, b"": 3}.get(marks2)
        if mark is None:
            raise Fail("unknown East Asian mark")
    if accents2[0] != E_ACUTE_ACCENT:
        if primary or len(accents2) != 2:
            raise Fail("accent modifier with weights")
        return Code("modifier", modifier=accents2[0] - E_ACUTE_ACCENT, mark=mark)
    middle = accents2[1:-1]
    if not primary:
        if middle or mark:
            raise Fail("accents without weights")
        return Code("ignored")
    if middle == b"\x02":
        middle = b""
    return Code("international" if middle else "simple", primary=primary, extra=middle, mark=mark)


def encode(table, text, pairs=None):
    """The key of a text (code units) from the codes, positions counted per character; `pairs`
    (code unit pair -> Code) are the pairs an order reads as one letter."""
    while text and text[-1] == 0x20:
        text = text[:-1]
    return encode_codes([table[u] if isinstance(u, int) else pairs[u] for u in letters(text, pairs)])


def letters(text, pairs):
    """The text's code units, with each pair an order reads as one letter taken together."""
    out, i = [], 0
    while i < len(text):
        if pairs and i + 1 < len(text) and (text[i], text[i + 1]) in pairs:
            out.append((text[i], text[i + 1]))
            i += 2
        else:
            out.append(text[i])
            i += 1
    return out


def encode_codes(codes):
    out = bytearray()
    accents, accent_chars, prefix = None, 0, 0
    unprintables, marks = bytearray(), bytearray()
    position = 0
    for c in codes:
        here = position
        if c.primary:
            out += c.primary
            position += 1
        if c.extra or c.modifier:
            if accents is None:
                accents = bytearray()
            if accent_chars < here:
                accents += b"\x02" * (here - accent_chars)
                accent_chars = here
            if c.extra:
                accents += c.extra
                accent_chars += 1
            elif accents:
                accents[-1] = (accents[-1] + c.modifier) & 0xFF
            else:
                accents.append(c.modifier)
                prefix = 1
        if c.unprintable:
            place = here if accents is None else len(accents) + (here - accent_chars) - prefix
            value = (7 + 4 * place) | 0x8000
            unprintables += bytes([value >> 8, value & 0xFF, 0x06]) + c.unprintable
        if c.mark:
            marks.append(c.mark)
    out.append(END_TEXT)
    if accents is not None:
        while accents and accents[-1] <= 0x02:
            accents.pop()
    if accents:
        out += accents
    if marks or unprintables:
        out += b"\x01\x01"
        if marks:
            while marks and marks[-1] == 3:
                marks.pop()
            for i in range(0, len(marks), 3):
                b = 0x80
                for k, m in enumerate(marks[i:i + 3]):
                    b |= m << ((2 - k) * 2)
                out.append(b)
            out += MARK_SUFFIX
            if unprintables:
                out.append(0xFF)
        if unprintables:
            out.append(END_TEXT)
            out += unprintables
    out.append(0x00)
    return bytes(out)


def load():
    table, measured = {}, []
    with gzip.open(DATA, "rt", encoding="ascii") as f:
        for line in f:
            cu, k1, k2, k3 = line.split()
            cu = int(cu, 16)
            keys = bytes.fromhex(k1), bytes.fromhex(k2), bytes.fromhex(k3)
            try:
                table[cu] = decode(keys[0], keys[1])
            except (Fail, ValueError) as e:
                raise SystemExit("U+%04X: %s" % (cu, e))
            measured.append((cu, keys))
    for cu, keys in measured:
        texts = [cu], [E_ACUTE, cu, E_ACUTE], [cu, cu, cu, cu, ord("-")]
        for text, key in zip(texts, keys):
            computed = encode(table, text)
            if computed != key:
                raise SystemExit("U+%04X: the decoded codes do not give the measured key %s (computed %s)"
                                 % (cu, key.hex(), computed.hex()))
    return table, len(measured)


def is_ideograph(cu):
    return 0x3400 <= cu <= 0x4DBF or 0x4E00 <= cu <= 0x9FFF or 0xF900 <= cu <= 0xFAFF


# Letters an order writes with two characters, by order. Entries Access stored show which of them
# it weighs as one letter and with which weights; the others (and their other case forms) are
# refused in that order until entries show them.
LETTER_PAIRS = {
    1050: ["DŽ", "Dž", "dŽ", "dž", "LJ", "Lj", "lJ", "lj", "NJ", "Nj", "nJ", "nj"],
}


# Characters an order weighs in a way the encoder does not write, by order, with what the entries
# show. They are left out of the order (refused), and the entries holding them are not recomputed.
LEFT_OUT = {
    # The prolonged sound mark: its entries ("データ", "テーマ") hold a second group in the East
    # Asian marks section (FF 9C 02 80 FF 80 where General writes FF 02 80 FF 80).
    1041: {0x30FC},
}


def read_entries(path):
    entries = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            key, _, text = line.rstrip("\n").split("\t", 2)
            key = bytes.fromhex(key)
            if key[:1] != b"\x7f":
                raise SystemExit("%s: not an ascending value: %s" % (path, line))
            entries.append((key[1:], [ord(ch) for ch in text]))
    return entries


def primary_of(key):
    return key[:key.index(END_TEXT)]


def solve_weights(codes, pairs, key, text, unknown):
    """Weights for the unknown characters of one entry, read off its primary section with every
    other character's weights known: each unknown character is tried as a simple character of one
    or two weight bytes. Returns {code unit: Code} when exactly that gives the stored key."""
    units = letters(text, pairs)
    primary = primary_of(key)
    known = sum(len((pairs[u] if isinstance(u, tuple) else codes[u]).primary)
                for u in units if isinstance(u, tuple) or u not in unknown)
    occurrences = [u for u in units if isinstance(u, int) and u in unknown]
    order = sorted(unknown)
    if len(order) > 8:
        return None
    found = []
    for sizes in itertools.product((1, 2), repeat=len(order)):
        size = dict(zip(order, sizes))
        if known + sum(size[u] for u in occurrences) != len(primary):
            continue
        at, weights = 0, {}
        for u in units:
            if isinstance(u, int) and u in unknown:
                w = primary[at:at + size[u]]
                if weights.setdefault(u, w) != w:
                    break
                at += size[u]
            else:
                at += len((pairs[u] if isinstance(u, tuple) else codes[u]).primary)
        else:
            trial = dict(codes)
            trial.update({u: Code("simple", primary=w) for u, w in weights.items()})
            if encode(trial, text, pairs) == key:
                found.append({u: trial[u] for u in weights})
                continue
            # One unknown character: as a letter with the accent byte the entry holds at its places.
            if len(weights) == 1:
                (u, w), = weights.items()
                accents = key[len(primary) + 1:].split(bytes([END_TEXT]))[0].rstrip(b"\x00")
                places = {accents[i:i + 1] for i, v in enumerate(units) if v == u}
                if len(places) == 1 and places != {b""} and next(iter(places))[0] > 0x02:
                    trial[u] = Code("international", primary=w, extra=next(iter(places)))
                    if encode(trial, text, pairs) == key:
                        found.append({u: trial[u]})
    # Only an entry that admits one reading settles its characters.
    return found[0] if len(found) == 1 else None


def solve_pair(codes, pairs, key, text, allowed):
    """The one letter pair of an entry (among `allowed`) whose weights, read off the primary
    section, give the stored key; None when no pair or more than one does."""
    found = None
    primary = primary_of(key)
    for i in range(len(text) - 1):
        pair = (text[i], text[i + 1])
        if pair not in allowed or pair in pairs:
            continue
        trial_pairs = dict(pairs)
        trial_pairs[pair] = None
        units = letters(text, trial_pairs)
        before = []
        for u in units:
            if u == pair:
                break
            before.append(u)
        start = sum(len((pairs[u] if isinstance(u, tuple) else codes[u]).primary) for u in before)
        rest = sum(len((pairs[u] if isinstance(u, tuple) else codes[u]).primary)
                   for u in units if u != pair) - start
        others = sum(1 for u in units if u == pair)
        size = (len(primary) - start - rest) // max(others, 1)
        if size < 1 or size > 2:
            continue
        weights = primary[start:start + size]
        # As a simple letter, or with the accent byte the entry holds at the pair's place.
        place = len(before)
        accents = key[len(primary) + 1:].split(bytes([END_TEXT]))[0].rstrip(b"\x00")
        candidates = [Code("simple", primary=weights)]
        if place < len(accents) and accents[place] > 0x02:
            candidates.append(Code("international", primary=weights, extra=accents[place:place + 1]))
        for candidate in candidates:
            trial_pairs[pair] = candidate
            if encode(codes, text, trial_pairs) == key:
                if found is not None and found[0] != pair:
                    return None
                found = (pair, candidate)
                break
    return found


def derive_order(table, path, lcid):
    """The measured characters of another sort order: code unit -> Code (General's or the weights
    the entries show), and the letter pairs it reads as one letter: pair -> Code, or None where
    no entry shows the pair's weights."""
    entries = read_entries(path)
    left_out = LEFT_OUT.get(lcid, set())
    skipped = [e for e in entries if set(e[1]) & left_out]
    entries = [e for e in entries if not set(e[1]) & left_out]
    own = {}
    for key, text in entries:
        at = 0
        for cu in text:
            c = table.get(cu)
            if c is None:
                raise SystemExit("%s: U+%04X has no General code to start from" % (path, cu))
            if is_ideograph(cu):
                weight = key[at:at + 2]
                if own.setdefault(cu, weight) != weight:
                    raise SystemExit("%s: U+%04X has two different weights" % (path, cu))
                at += 2
            else:
                at += len(c.primary)
    codes = dict(table)
    for cu, weight in own.items():
        codes[cu] = Code("simple", primary=weight)
    allowed = {(ord(p[0]), ord(p[1])) for p in LETTER_PAIRS.get(lcid, [])}
    pairs = {}
    settled = set(own)  # characters whose code is no longer General's guess
    unread = []
    while True:
        confirmed, failing = set(settled), []
        for key, text in entries:
            if encode(codes, text, pairs) == key:
                confirmed.update(text)
            else:
                failing.append((key, text))
        if not failing:
            break
        failing.sort(key=lambda e: len(set(e[1]) - confirmed))
        progress = False
        for key, text in failing:
            unknown = set(text) - confirmed
            solved = solve_weights(codes, pairs, key, text, unknown) if unknown else None
            if solved:
                codes.update(solved)
                settled.update(solved)
                progress = True
                break
            pair = solve_pair(codes, pairs, key, text, allowed)
            if pair:
                pairs[pair[0]] = pair[1]
                progress = True
                break
        if progress:
            continue
        # No entry left settles a character. One whose characters are all known would need a rule
        # the encoder lacks: stop. The others stay unread: the characters only they hold are
        # refused, and they are reported.
        for key, text in failing:
            if not set(text) - confirmed:
                raise SystemExit("%s: %s is not reproduced (stored %s, computed %s)"
                                 % (path, "".join(map(chr, text)), key.hex(),
                                    (encode(codes, text, pairs) or b"").hex()))
        unread = failing
        break
    if unread:
        print("sort order %d: %d entries leave their characters open, refused: %s" % (
            lcid, len(unread), " ".join(sorted({"U+%04X" % cu for _, t in unread for cu in t} -
                                                {"U+%04X" % cu for cu in confirmed}))))
    entries = [e for e in entries if e not in unread]
    order = {}
    for key, text in entries:
        for cu in text:
            order[cu] = codes[cu]
    for pair in allowed:
        pairs.setdefault(pair, None)
    if skipped:
        print("sort order %d: %d entries not recomputed, holding %s" % (
            lcid, len(skipped), " ".join("U+%04X" % cu for cu in sorted(left_out))))
    return order, pairs, len(entries)


def elements(singles, doubles, c):
    """How many letters' weights a character's primary is: 1, or 2 and more for expansions."""
    p = c.primary
    if c.kind not in ("simple", "international") or c.mark:
        return 1
    if len(p) == 2 and p[:1] in singles and p[1:] in singles:
        return 2
    if len(p) <= 2:
        return 1
    count, i = 0, 0
    while i < len(p):
        if p[i:i + 1] in singles:
            i += 1
        elif p[i:i + 2] in doubles:
            i += 2
        else:
            raise SystemExit("cannot split the weights %s" % p.hex())
        count += 1
    return count


def weight_initializer(code):
    """An own code's weights and accent byte (0: none)."""
    if code is None:
        return "0, {0, 0, 0, 0}, 0"
    accent = 0
    if code.kind == "international" and len(code.extra) == 1:
        accent = code.extra[0]
    elif code.kind != "simple":
        raise SystemExit("an order's own code is neither simple nor a letter with one accent byte")
    if len(code.primary) > 4 or code.mark:
        raise SystemExit("an order's own code has more than 4 weight bytes or a mark")
    w = list(code.primary) + [0] * (4 - len(code.primary))
    return "%d, {0x%02X, 0x%02X, 0x%02X, 0x%02X}, 0x%02X" % (len(code.primary), w[0], w[1], w[2], w[3], accent)


def emit_orders(orders):
    lines = []
    for lcid, (order, pairs, count) in sorted(orders.items()):
        lines.append("// Sort order %d: %d characters, %d letter pairs, from %d entries Access stored "
                     "(stored_keys_%d.txt)." % (lcid, len(order), len(pairs), count, lcid))
        lines.append("const OrderCharacter kOrder%d[] = {" % lcid)
        for cu in sorted(order):
            c = order[cu]
            if c.key() == GENERAL[cu].key():
                lines.append("    {0x%04X, 0, {0, 0, 0, 0}, 0}," % cu)
            else:
                lines.append("    {0x%04X, %s}," % (cu, weight_initializer(c)))
        lines.append("};")
        if pairs:
            lines.append("const OrderPair kPairs%d[] = {" % lcid)
            for pair in sorted(pairs):
                lines.append("    {0x%04X, 0x%04X, %s}," % (pair[0], pair[1], weight_initializer(pairs[pair])))
            lines.append("};")
    lines.append("const MeasuredOrder kMeasuredOrders[] = {")
    for lcid, (order, pairs, count) in sorted(orders.items()):
        pair_part = ("kPairs%d, sizeof kPairs%d / sizeof kPairs%d[0]" % (lcid, lcid, lcid)) if pairs else "nullptr, 0"
        lines.append("    {%d, kOrder%d, sizeof kOrder%d / sizeof kOrder%d[0], %s}," % (lcid, lcid, lcid, lcid, pair_part))
    lines.append("};")
    lines.append("const size_t kMeasuredOrderCount = sizeof kMeasuredOrders / sizeof kMeasuredOrders[0];")
    lines.append("")
    return lines


GENERAL = {}


def emit(table, measured_count, orders):
    singles = {c.primary for c in table.values() if c.kind == "simple" and len(c.primary) == 1 and not c.mark}
    doubles = {c.primary for c in table.values() if c.kind == "simple" and len(c.primary) == 2 and not c.mark}
    stream = bytearray()
    runs = {"explicit": 0, "next": 0, "ignored": 0, "unknown": 0}
    cu = 0
    previous = None
    while cu <= 0xFFFF:
        c = table.get(cu)
        if c is None or c.kind == "ignored":  # surrogates (no code), or characters weighing nothing
            def same(other):
                return other is None if c is None else other is not None and other.kind == "ignored"
            n = 1
            while n < 64 and cu + n <= 0xFFFF and same(table.get(cu + n)):
                n += 1
            stream.append((0x80 if c is None else 0x00) | (n - 1))
            runs["unknown" if c is None else "ignored"] += 1
            cu += n
            previous = None
            continue

        def follows(prev, cur):
            if prev is None or prev.kind != "simple" or cur.kind != "simple" or prev.mark or cur.mark:
                return False
            if len(prev.primary) != len(cur.primary):
                return False
            return int.from_bytes(cur.primary, "big") == int.from_bytes(prev.primary, "big") + 1

        if follows(previous, c):
            n = 1
            last = c
            while n < 64 and follows(last, table.get(cu + n)):
                last = table[cu + n]
                n += 1
            stream.append(0x40 | (n - 1))
            runs["next"] += 1
            cu += n
            previous = last
            continue
        stream.append(0xC0 | KINDS[c.kind])
        if c.kind == "unprintable":
            payload = c.unprintable
        elif c.kind == "modifier":
            payload = bytes([c.modifier])
        else:
            payload = c.extra
        stream.append(len(c.primary))
        stream += c.primary
        stream.append(len(payload))
        stream += payload
        stream.append(c.mark)
        runs["explicit"] += 1
        previous = c
        cu += 1

    expansions = []
    for cu in sorted(table):
        n = elements(singles, doubles, table[cu])
        if n > 1:
            expansions.append((cu, n, cu in CONFIRMED_EXPANSIONS))

    kinds = {}
    for c in table.values():
        kinds[c.kind] = kinds.get(c.kind, 0) + 1
    lines = []
    lines.append("// Generated by tools/sortkeys/generate_tables.py from tools/sortkeys/general_keys.txt.gz;")
    lines.append("// do not edit. %d code units measured: %s; %d with East Asian marks." % (
        measured_count, ", ".join("%d %s" % (kinds[k], k) for k in sorted(kinds)),
        sum(1 for c in table.values() if c.mark)))
    lines.append("#include \"jet/index/text_sort_codes_general.h\"")
    lines.append("")
    lines.append("namespace jet::index::general {")
    lines.append("")
    lines.append("const uint8_t kCodeStream[] = {")
    for i in range(0, len(stream), 24):
        lines.append("    " + ", ".join("0x%02X" % b for b in stream[i:i + 24]) + ",")
    lines.append("};")
    lines.append("const size_t kCodeStreamSize = sizeof kCodeStream;")
    lines.append("")
    lines.append("const Expansion kExpansions[] = {")
    for cu, n, confirmed in expansions:
        lines.append("    {0x%04X, %d, %s}," % (cu, n, "true" if confirmed else "false"))
    lines.append("};")
    lines.append("const size_t kExpansionCount = sizeof kExpansions / sizeof kExpansions[0];")
    lines.append("")
    lines += emit_orders(orders)
    lines.append("}  // namespace jet::index::general")
    return "\n".join(lines) + "\n", runs, len(stream), len(expansions)


def main():
    table, measured_count = load()
    GENERAL.update(table)
    orders = {}
    for name in sorted(os.listdir(HERE)):
        if name.startswith("stored_keys_") and name.endswith(".txt"):
            lcid = int(name[len("stored_keys_"):-len(".txt")])
            orders[lcid] = derive_order(table, os.path.join(HERE, name), lcid)
    text, runs, size, expansion_count = emit(table, measured_count, orders)
    if "--check" in sys.argv[1:]:
        with open(OUTPUT, encoding="utf-8") as f:
            if f.read() != text:
                print("text_sort_codes_general.cpp is not what general_keys.txt.gz gives: run "
                      "tools/sortkeys/generate_tables.py")
                return 1
        print("text_sort_codes_general.cpp agrees with the %d measured code units" % measured_count)
        return 0
    with open(OUTPUT, "w", encoding="utf-8") as f:
        f.write(text)
    print("%d code units, every measured key recomputed; stream %d bytes (%s); %d expansions"
          % (measured_count, size, ", ".join("%d %s" % (v, k) for k, v in runs.items()), expansion_count))
    for lcid, (order, pairs, count) in sorted(orders.items()):
        print("sort order %d: %d entries reproduced, %d characters (%d with weights of their own), "
              "letter pairs: %s" % (lcid, count, len(order),
                                    sum(1 for cu in order if order[cu].key() != table[cu].key()),
                                    ", ".join("%s%s %s" % (chr(p[0]), chr(p[1]), "refused" if c is None else (c.primary + c.extra).hex())
                                              for p, c in sorted(pairs.items())) or "none"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
