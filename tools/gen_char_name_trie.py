#!/usr/bin/env python3
"""Writes the inputs of the HTML5 character-reference trie from Python's
html.entities.html5 (2,231 names: 2,125 ending in ";" and 106 legacy names
without it):

  TEXT: for each name, a length byte and that many bytes of UTF-8
        replacement text ("char_name_trie_text.dat");
  KEYS: lines "name<TAB>offset of its entry in TEXT", the names without
        "&", for tools/darts_clone's write_darts_units.

  TESTS (optional): C++ initializer rows {"name", "replacement"} for the
        tests that decode every name.

Usage: gen_char_name_trie.py TEXT KEYS [TESTS]
"""

import html.entities
import sys


def main():
    names = sorted(html.entities.html5, key=lambda s: s.encode("ascii"))
    assert len(names) == 2231
    text = bytearray()
    lines = []
    for name in names:
        replacement = html.entities.html5[name].encode("utf-8")
        assert 1 <= len(replacement) <= 6
        lines.append("%s\t%d\n" % (name, len(text)))
        text.append(len(replacement))
        text += replacement
    with open(sys.argv[1], "wb") as f:
        f.write(text)
    with open(sys.argv[2], "w", encoding="ascii") as f:
        f.writelines(lines)
    if len(sys.argv) > 3:
        with open(sys.argv[3], "w", encoding="ascii") as f:
            for name in names:
                text_bytes = html.entities.html5[name].encode("utf-8")
                f.write('{"%s", "%s"},\n' % (
                    name, "".join("\\%03o" % b for b in text_bytes)))


if __name__ == "__main__":
    main()
