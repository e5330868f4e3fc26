#!/usr/bin/env python3
"""Writes the table of HTML named character references that
utf8::HtmlUtils::ReadEntity knows: the 252 of HTML 4.01 (Python's
html.entities.name2codepoint) and a few common extras, sorted by the byte
order of the names.

With a second output, also writes the 347 rows of webutil::html's older
entity table: the same 252 and its own 95 further names.

Usage: gen_html_entities.py OUTPUT.inc [WEBUTIL_OUTPUT.inc]
"""

import html.entities
import sys

EXTRAS = {
    "AMP": 0x26, "GT": 0x3E, "LT": 0x3C, "QUOT": 0x22, "apos": 0x27,
    "Ccaron": 0x10C, "ccaron": 0x10D, "Ecaron": 0x11A, "ecaron": 0x11B,
    "Rcaron": 0x158, "rcaron": 0x159, "emdash": 0x2014, "endash": 0x2013,
}

# webutil::html's further rows (it has amacr without its capital form).
WEBUTIL_EXTRAS = """
QUOT 0022 AMP 0026 apos 0027 ast 002A comma 002C colon 003A LT 003C GT 003E
Dot 00A8 angst 00C5 amacr 0101 Abreve 0102 abreve 0103 Aogon 0104 aogon 0105
Cacute 0106 cacute 0107 Ccirc 0108 ccirc 0109 Ccaron 010C ccaron 010D
Dcaron 010E dcaron 010F Dstrok 0110 dstrok 0111 Emacr 0112 emacr 0113
Edot 0116 edot 0117 Eogon 0118 eogon 0119 Ecaron 011A ecaron 011B
Gbreve 011E gbreve 011F Itilde 0128 itilde 0129 Imacr 012A imacr 012B
Idot 0130 inodot 0131 Kcedil 0136 kcedil 0137 Lacute 0139 lacute 013A
Lcaron 013D lcaron 013E Lstrok 0141 lstrok 0142 Nacute 0143 nacute 0144
Ncedil 0145 ncedil 0146 Ncaron 0147 ncaron 0148 Omacr 014C omacr 014D
Odblac 0150 odblac 0151 Racute 0154 racute 0155 Rcaron 0158 rcaron 0159
Sacute 015A sacute 015B Scirc 015C scirc 015D Scedil 015E scedil 015F
Tcaron 0164 tcaron 0165 Umacr 016A umacr 016B Uring 016E uring 016F
Udblac 0170 udblac 0171 Ycirc 0176 ycirc 0177 Zacute 0179 zacute 017A
Zdot 017B zdot 017C Zcaron 017D zcaron 017E gacute 01F5 caron 02C7
Breve 02D8 breve 02D8 dot 02D9 ogon 02DB dash 2010 endash 2013 emdash 2014
odot 2299
"""


def write_rows(table, path):
    with open(path, "w", encoding="ascii") as f:
        for name in sorted(table, key=lambda s: s.encode("ascii")):
            f.write('{"%s", 0x%04X},\n' % (name, table[name]))


def write_webutil_table(path):
    words = WEBUTIL_EXTRAS.split()
    extras = {words[i]: int(words[i + 1], 16) for i in range(0, len(words), 2)}
    table = dict(html.entities.name2codepoint)
    assert len(extras) == 95 and not set(extras) & set(table)
    table.update(extras)
    write_rows(table, path)


def main():
    table = dict(html.entities.name2codepoint)
    assert len(table) == 252 and not set(EXTRAS) & set(table)
    table.update(EXTRAS)
    write_rows(table, sys.argv[1])
    if len(sys.argv) > 2:
        write_webutil_table(sys.argv[2])


if __name__ == "__main__":
    main()
