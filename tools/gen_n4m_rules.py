#!/usr/bin/env python3
"""Writes the gennorm2 rules of the matching normalisation data "n4m".

The matching form composes canonically like NFC over a mapping made of:
canonical decompositions (none for U+226E and U+226F), simple case folding
(plus U+0130 to U+0069), a chosen subset of the compatibility mappings,
a few mappings of our own, and the removal of selected format characters.
Every code point's mapping is resolved here to its fixed point, so gennorm2
gets one-way mappings that are already fully decomposed, and round-trip
mappings only for the canonical compositions that survive the other rules.

Input: Debian's unicode-data (Unicode 15.0). Usage: gen_n4m_rules.py OUT.txt
"""

import os
import sys

import ucd

NO_CANONICAL = {0x226E, 0x226F}

NARROW_KEPT = set(range(0xFF61, 0xFF66)) | set(range(0xFFE8, 0xFFEF))
FONT_KEPT = ({0x2140, 0xFB29, 0x1D6C1, 0x1D6DB, 0x1D6FB, 0x1D715, 0x1D735,
              0x1D74F, 0x1D76F, 0x1D789, 0x1D7A9, 0x1D7C3}
             | set(range(0x1EE00, 0x1EEBC)))
ARABIC_FORM_KEPT = {0xFDFA, 0xFDFB, 0xFDFC}
COMPAT_TAKEN = (
    {0x0132, 0x0133, 0x013F, 0x0140, 0x0149, 0x03D2, 0x03F2, 0x03F9, 0x0587,
     0x0EB3, 0x0EDC, 0x0EDD, 0x0F77, 0x0F79, 0x1E9A, 0x2107, 0xFB4F}
    | set(range(0x01C4, 0x01CD)) | set(range(0x01F1, 0x01F4))
    | set(range(0x0675, 0x0679)) | set(range(0x2135, 0x2139))
    | set(range(0x3038, 0x303B)) | set(range(0xFB00, 0xFB07))
    | set(range(0xFB13, 0xFB18)))
assert len(COMPAT_TAKEN) == 52
SQUARE_TAKEN = {0x32FF, 0x1F23B}
# Isolated forms whose mapping starts with a space before the marks.
ISOLATED_MARKS = set(range(0xFC5E, 0xFC64)) | set(range(0xFE70, 0xFE7F, 2))

OWN = {
    0x309B: [0x3099], 0x309C: [0x309A],
    0x05F0: [0x05D5, 0x05D5], 0x05F1: [0x05D5, 0x05D9],
    0x05F2: [0x05D9, 0x05D9],
    0x0D7A: [0x0D23, 0x0D4D], 0x0D7B: [0x0D28, 0x0D4D],
    0x0D7C: [0x0D30, 0x0D4D], 0x0D7D: [0x0D32, 0x0D4D],
    0x0D7E: [0x0D33, 0x0D4D], 0x0D7F: [0x0D15, 0x0D4D],
    0x0130: [0x0069],
}
SQUARED_WORDS = [  # U+1F19B onwards
    "3d", "2nd scr", " 2k", "4k", "8k", " 5.1 ", " 7.1 ", " 22.2 ", " 60p ",
    " 120p ", "d", " hc ", " hdr ", " hi-res ", " lossless ", " shv ",
    " uhd ", " vod ",
]
for i, word in enumerate(SQUARED_WORDS):
    OWN[0x1F19B + i] = [ord(ch) for ch in word]

REMOVED = ({0x0640, 0x180F, 0xFE73, 0xE0000}
           | set(range(0x180B, 0x180E)) | set(range(0x200C, 0x2010))
           | set(range(0x202A, 0x202F)) | set(range(0x2065, 0x2070))
           | set(range(0xFE00, 0xFE10)) | set(range(0xFFF0, 0xFFF9))
           | set(range(0xE0002, 0xE0020)) | set(range(0xE0080, 0xE1000)))


def records(name):
    with open(os.path.join(ucd.UCD_DIR, name), encoding="utf-8") as f:
        for line in f:
            line = line.split("#", 1)[0].strip()
            if line:
                yield [field.strip() for field in line.split(";")]


def codes(text):
    return [int(x, 16) for x in text.split()]


class Data:
    def __init__(self):
        self.ccc = {}
        self.canonical = {}
        self.compat = {}  # code point -> (tag, mapping)
        for f in records("UnicodeData.txt"):
            cp = int(f[0], 16)
            if f[3] != "0":
                self.ccc[cp] = int(f[3])
            if not f[5]:
                continue
            if f[5].startswith("<"):
                tag, _, rest = f[5][1:].partition(">")
                self.compat[cp] = (tag, codes(rest))
            elif cp not in NO_CANONICAL:
                self.canonical[cp] = codes(f[5])
        self.folding = {}
        for f in records("CaseFolding.txt"):
            if f[1] in ("C", "S"):
                self.folding[int(f[0], 16)] = codes(f[2])
        self.excluded = ucd.property_ranges("DerivedNormalizationProps.txt",
                                            "Full_Composition_Exclusion")


def selected_compat(cp, tag, mapping):
    if tag == "wide":
        return mapping
    if tag == "narrow":
        return None if cp in NARROW_KEPT else mapping
    if tag == "font":
        return None if cp in FONT_KEPT else mapping
    if tag in ("initial", "medial", "final", "isolated"):
        if cp in ARABIC_FORM_KEPT:
            return None
        if cp in ISOLATED_MARKS:
            assert mapping[0] == 0x20, hex(cp)
            return mapping[1:]
        return mapping
    if tag == "compat":
        return mapping if cp in COMPAT_TAKEN else None
    if tag == "square":
        return mapping if cp in SQUARE_TAKEN else None
    return None


def one_step(data, cp):
    """The rule that applies to cp first, or None when none does. Taking a
    decomposition before case folding gives the same fixed points as the
    other order (NFKC_Casefold works the same way)."""
    if cp in REMOVED:
        return []
    if cp in OWN:
        return OWN[cp]
    if cp in data.canonical:
        return data.canonical[cp]
    if cp in data.compat:
        mapping = selected_compat(cp, *data.compat[cp])
        if mapping is not None:
            return mapping
    return data.folding.get(cp)


def reorder(data, seq):
    """Canonical ordering: stable sort of every run of non-starters."""
    out, run = [], []
    for cp in seq + [None]:
        if cp is not None and data.ccc.get(cp, 0):
            run.append(cp)
            continue
        out.extend(sorted(run, key=lambda c: data.ccc[c]))
        run = []
        if cp is not None:
            out.append(cp)
    return out


def build(data):
    full = {}

    def resolve(cp):
        if cp not in full:
            step = one_step(data, cp)
            if step is None:
                full[cp] = None
            else:
                seq = []
                for c in step:
                    mapped = resolve(c)
                    seq.extend([c] if mapped is None else mapped)
                full[cp] = reorder(data, seq)
        return full[cp]

    candidates = (set(data.canonical) | set(data.compat) | set(data.folding)
                  | set(OWN) | REMOVED)
    mappings = {cp: resolve(cp) for cp in sorted(candidates)}
    mappings = {cp: m for cp, m in mappings.items() if m is not None}

    # A canonical composition survives when the rules leave the character's
    # canonical decomposition in place and both parts can appear in
    # normalised text themselves.
    round_trip = {}

    def is_round_trip(cp):
        if cp not in round_trip:
            parts = data.canonical.get(cp)
            round_trip[cp] = (
                parts is not None and len(parts) == 2
                and cp not in data.excluded and cp not in OWN
                and cp not in REMOVED
                and all(c not in mappings or is_round_trip(c) for c in parts))
        return round_trip[cp]

    return mappings, {cp for cp in mappings if is_round_trip(cp)}


def main():
    data = Data()
    mappings, round_trip = build(data)
    lines = ["# Matching normalisation rules, generated by "
             "tools/gen_n4m_rules.py.", "* Unicode 15.0.0"]
    lines += ["%04X:%d" % (cp, ccc) for cp, ccc in sorted(data.ccc.items())]
    for cp, mapping in sorted(mappings.items()):
        if cp in round_trip:
            lines.append("%04X=%s" % (cp, " ".join(
                "%04X" % c for c in data.canonical[cp])))
        else:
            lines.append("%04X>%s" % (cp, " ".join("%04X" % c
                                                  for c in mapping)))
    with open(sys.argv[1], "w", encoding="ascii") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
