#!/usr/bin/env python3
"""Writes the kana and width conversion tables of the Japanese text
utilities as compiled double arrays over UTF-8 bytes.

Each table maps keys (UTF-8 strings) to outputs. The double array is an
array of (int32 base, uint32 check) entries whose entry 0 holds the root's
base. A node with base b has an output when entry b has check b and a
negative base (the output is at offset ~base of the output bytes), and its
child for the byte x is entry b + x + 1 when that entry's check is b. An
output is a 0-terminated string followed by one byte: the number of
matched bytes to give back (0 throughout). Every array is padded so that
b + 256 is an index for every base b, which spares the reader a bounds
check.

The half-width katakana forms come from the <narrow> decompositions of
Debian's unicode-data, the voiced letters from their canonical
decompositions.

Usage: gen_yomira_rule_tables.py OUTPUT.cc
"""

import sys

import ucd

VOICED = 0x3099  # combining voiced sound mark
SEMI_VOICED = 0x309A  # combining semi-voiced sound mark
HALF_VOICED = 0xFF9E
HALF_SEMI_VOICED = 0xFF9F


def text(*code_points):
    return "".join(chr(c) for c in code_points)


def katakana_to_hiragana():
    return {text(c): text(c - 0x60) for c in range(0x30A1, 0x30F5)}


def hiragana_to_katakana():
    table = {text(c): text(c + 0x60) for c in range(0x3041, 0x3095)}
    table["う゛"] = "ヴ"
    return table


def halfwidth_ascii_to_fullwidth_ascii():
    table = {text(c): text(c + 0xFEE0) for c in range(0x21, 0x7F)}
    table.update({'"': "\u201D", "'": "\u2019", "-": "\u2212",
                  "\\": "\uFFE5", "~": "\u301C", " ": "\u3000"})
    return table


def fullwidth_katakana_to_halfwidth_katakana(data):
    half = {}
    for c in range(0xFF61, 0xFFA0):
        decomposition = data.decomposition[c].split()
        assert decomposition[0] == "<narrow>", hex(c)
        half[int(decomposition[1], 16)] = text(c)
    # The spacing sound marks, not the combining ones, stand for the
    # half-width marks.
    del half[VOICED], half[SEMI_VOICED]
    half[0x309B] = text(HALF_VOICED)
    half[0x309C] = text(HALF_SEMI_VOICED)

    excluded = {c for c in "ヮヰヱヵヶヷヸヹヺ"}
    table = {}
    for c in range(0x30A1, 0x30FD):
        if chr(c) in excluded:
            continue
        if c in half:
            table[text(c)] = half[c]
            continue
        base, mark = (int(p, 16) for p in data.decomposition[c].split())
        table[text(c)] = half[base] + text(
            {VOICED: HALF_VOICED, SEMI_VOICED: HALF_SEMI_VOICED}[mark])
    table["ワ゛"] = "ﾜﾞ"
    table["ヲ゛"] = "ｦﾞ"
    for c in "、。「」゛゜":
        table[c] = half[ord(c)]
    return table


def inverse(table):
    result = {value: key for key, value in table.items()}
    assert len(result) == len(table)
    return result


class Node:
    def __init__(self):
        self.children = {}
        self.output = None
        self.base = None


def build_trie(table):
    root = Node()
    for key, value in table.items():
        node = root
        for byte in key.encode("utf-8"):
            node = node.children.setdefault(byte, Node())
        node.output = value
    return root


def compile_table(table):
    """The double array and the output bytes of one table."""
    root = build_trie(table)
    outputs = bytearray()
    entries = {}  # index -> (base, check)
    used_bases = set()
    queue = [root]
    while queue:
        node = queue.pop(0)
        slots = [x + 1 for x in sorted(node.children)]
        if node.output is not None:
            slots.append(0)
        base = 1
        while base in used_bases or any(base + s in entries for s in slots):
            base += 1
        node.base = base
        used_bases.add(base)
        if node.output is not None:
            entries[base] = (~len(outputs), base)
            outputs += node.output.encode("utf-8") + b"\0\0"
        for x in sorted(node.children):
            entries[base + x + 1] = None  # reserved; filled below
        queue.extend(node.children[x] for x in sorted(node.children))
    # Second pass: children's entries carry the child's base.
    stack = [root]
    while stack:
        node = stack.pop()
        for x, child in node.children.items():
            entries[node.base + x + 1] = (child.base, node.base)
            stack.append(child)
    size = max(used_bases) + 257
    array = [(0, 0)] * size
    array[0] = (root.base, 0)
    for index, entry in entries.items():
        array[index] = entry
    return array, bytes(outputs)


def write_table(out, name, table, expected_size):
    assert len(table) == expected_size, (name, len(table))
    array, outputs = compile_table(table)
    out.write(f"\n// {len(table)} entries.\n")
    out.write(f"const DoubleArray {name}_da[] = {{\n")
    for i in range(0, len(array), 6):
        row = ", ".join(f"{{{b}, {c}u}}" for b, c in array[i:i + 6])
        out.write(f"    {row},\n")
    out.write("};\n")
    out.write(f"const char {name}_table[] = {{\n")
    for i in range(0, len(outputs), 12):
        row = ", ".join(f"'\\x{b:02x}'" for b in outputs[i:i + 12])
        out.write(f"    {row},\n")
    out.write("};\n")


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    data = ucd.UnicodeData()
    halfwidth_ascii = halfwidth_ascii_to_fullwidth_ascii()
    halfwidth_katakana = fullwidth_katakana_to_halfwidth_katakana(data)
    tables = [
        ("katakana_to_hiragana", katakana_to_hiragana(), 84),
        ("hiragana_to_katakana", hiragana_to_katakana(), 85),
        ("halfwidthascii_to_fullwidthascii", halfwidth_ascii, 95),
        ("fullwidthascii_to_halfwidthascii", inverse(halfwidth_ascii), 95),
        ("fullwidthkatakana_to_halfwidthkatakana", halfwidth_katakana, 91),
        ("halfwidthkatakana_to_fullwidthkatakana",
         inverse(halfwidth_katakana), 91),
        ("normalize_voiced_sound", {"う゛": "ゔ"}, 1),
    ]
    with open(sys.argv[1], "w", encoding="utf-8") as out:
        out.write("// Generated by tools/gen_yomira_rule_tables.py; "
                  "do not edit.\n")
        out.write('#include "i18n/cjk/ja/i18n_yomira/base/'
                  'japanese_util_rule.h"\n\n')
        out.write("namespace i18n_yomira {\nnamespace japanese_util_rule {\n")
        for name, table, expected_size in tables:
            write_table(out, name, table, expected_size)
        out.write("\n}  // namespace japanese_util_rule\n"
                  "}  // namespace i18n_yomira\n")


if __name__ == "__main__":
    main()
