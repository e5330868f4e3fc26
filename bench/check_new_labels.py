#!/usr/bin/env python3
"""Checks that no catalogue holds a label of bench/interface_new_labels.tsv.

Reads every catalogue of tools/interface_catalogues.txt, build and
held-out, and prints each label of the new list whose English is a msgid,
or whose German a msgstr, of one of them: whole, letter case ignored,
accelerator marks, a trailing ellipsis and a trailing colon aside
(gettext_catalogues.text_of). Exits 1 when one is found. It reads the
held-out catalogues only to say that the new labels are none of theirs; it
writes nothing.

  bench/check_new_labels.py [--catalogues DIR]
"""

import argparse
import os
import sys

BENCH = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, BENCH)
sys.path.insert(0, os.path.join(os.path.dirname(BENCH), 'tools'))
import gettext_catalogues  # noqa: E402
from translate_everyday import read_rows  # noqa: E402

NEW_LABELS = os.path.join(BENCH, 'interface_new_labels.tsv')


def catalogue_texts(catalogue_dir):
    """{lower-case text: package} of every msgid and msgstr."""
    listing = os.path.join(os.path.dirname(BENCH), 'tools',
                           'interface_catalogues.txt')
    found = {}
    for role in ('build', 'heldout'):
        for package in gettext_catalogues.packages_of(listing, role):
            _, paths = gettext_catalogues.package_catalogues(catalogue_dir,
                                                             package)
            for path in paths:
                for entry in gettext_catalogues.read_mo(path):
                    for text in (entry.msgid, entry.msgstr):
                        plain = gettext_catalogues.text_of(text)
                        if plain:
                            found.setdefault(plain.lower(), package)
    return found


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('--catalogues',
                        default=gettext_catalogues.CATALOGUE_DIR)
    args = parser.parse_args()
    labels = read_rows(NEW_LABELS, ('english', 'german'))
    found = catalogue_texts(args.catalogues)
    held = 0
    for english, german in labels:
        for text in (english, german):
            package = found.get(text.lower())
            if package:
                held += 1
                print('%s: held by %s' % (text, package))
    print('%d labels, %d texts held by a catalogue' % (len(labels), held))
    sys.exit(1 if held else 0)


if __name__ == '__main__':
    main()
