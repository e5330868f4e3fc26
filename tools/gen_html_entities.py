#!/usr/bin/env python3
"""Writes the table of HTML named character references that
utf8::HtmlUtils::ReadEntity knows: the 252 of HTML 4.01 (Python's
html.entities.name2codepoint) and a few common extras, sorted by the byte
order of the names.

Usage: gen_html_entities.py OUTPUT.inc
"""

import html.entities
import sys

EXTRAS = {
    "AMP": 0x26, "GT": 0x3E, "LT": 0x3C, "QUOT": 0x22, "apos": 0x27,
    "Ccaron": 0x10C, "ccaron": 0x10D, "Ecaron": 0x11A, "ecaron": 0x11B,
    "Rcaron": 0x158, "rcaron": 0x159, "emdash": 0x2014, "endash": 0x2013,
}


def main():
    table = dict(html.entities.name2codepoint)
    assert len(table) == 252 and not set(EXTRAS) & set(table)
    table.update(EXTRAS)
    with open(sys.argv[1], "w", encoding="ascii") as f:
        for name in sorted(table, key=lambda s: s.encode("ascii")):
            f.write('{"%s", 0x%04X},\n' % (name, table[name]))


if __name__ == "__main__":
    main()
