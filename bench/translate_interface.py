#!/usr/bin/env python3
"""How lingoweave-translate words interface strings, per direction.

Two sets, neither read by any generator or tuning step (one test runs the
strings of the first through the translator and the localiser to compare
the two programs, never with the catalogues' translations):
  * bench/interface_heldout.tsv, the strings of the held-out catalogues
    (bench/extract_interface_heldout.py writes it; marks, trailing ellipsis
    and colon already set aside): the share of strings of one to four words
    translated exactly as the catalogue does (case-sensitive), and the chrF
    of the longer ones;
  * bench/interface_labels.tsv, forty common labels: the exact share;
  * bench/interface_new_labels.tsv, forty labels of an invented program,
    none of which any catalogue holds (bench/check_new_labels.py checks
    that): the exact share.
Each set runs through the translator as a filter, once per direction; from
German the catalogue's German is the source and its English the reference.
The short strings are also given apart by whether a build catalogue (role
"build" in tools/interface_catalogues.txt, the ones the demo package's
interface wording is made of) holds the source, marks and label endings
set aside and letter case ignored (as the translator matches whole
labels): "seen" where one does, "unseen" where none does, which is what a
user's own labels are like; so are the forty labels counted. --show
also prints every source, output and reference:

  bench/translate_interface.py --packages build/demo \\
      build/examples/translate/lingoweave-translate
"""

import argparse
import os
import sys

BENCH = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, BENCH)
sys.path.insert(0, os.path.join(os.path.dirname(BENCH), 'tools'))
import chrf  # noqa: E402
import gettext_catalogues  # noqa: E402
from translate_everyday import read_rows, translate  # noqa: E402

HELDOUT = os.path.join(BENCH, 'interface_heldout.tsv')
LABELS = os.path.join(BENCH, 'interface_labels.tsv')
NEW_LABELS = os.path.join(BENCH, 'interface_new_labels.tsv')
SHORT_WORDS = 4


def pairs_of(english, german, direction):
    return (english, german) if direction == 'en-de' else (german, english)


def build_strings(catalogue_dir):
    """The English msgids and German msgstrs of the build catalogues, as
    label texts in lower case (marks, trailing ellipsis and colon aside)."""
    english, german = set(), set()
    listing = os.path.join(os.path.dirname(BENCH), 'tools',
                           'interface_catalogues.txt')
    for package in gettext_catalogues.packages_of(listing, 'build'):
        _, paths = gettext_catalogues.package_catalogues(catalogue_dir,
                                                         package)
        for path in paths:
            for entry in gettext_catalogues.read_mo(path):
                if not entry.msgstr:
                    continue
                for text, found in ((entry.msgid, english),
                                    (entry.msgstr, german)):
                    plain = gettext_catalogues.text_of(text)
                    if plain:
                        found.add(plain.lower())
    return english, german


def exact_share(rows):
    return 100.0 * sum(o == r for _, o, r in rows) / len(rows) if rows else 0.0


def measure(program, packages, direction, name, pairs, show, seen=None):
    """Prints the exact share of the short pairs and the chrF of the long
    ones (by the source's words); with SEEN, the sources a build catalogue
    holds, also the short pairs' shares apart."""
    sources = [source for source, _ in pairs]
    outputs = translate(program, packages, direction, sources)
    short = [(s, ' '.join(o.split()), r) for (s, r), o in zip(pairs, outputs)
             if len(s.split()) <= SHORT_WORDS]
    long = [(s, o, r) for (s, r), o in zip(pairs, outputs)
            if len(s.split()) > SHORT_WORDS]
    if show:
        for source, output, reference in short + long:
            print('%s\t%s\t%s\t%s' % (direction, source, output, reference))
    if short:
        exact = sum(output == reference for _, output, reference in short)
        print('%s %s: %d strings of 1-%d words, exact %.1f%%' %
              (direction, name, len(short), SHORT_WORDS,
               100.0 * exact / len(short)))
        if seen is not None:
            held = [row for row in short if row[0].lower() in seen]
            unseen = [row for row in short if row[0].lower() not in seen]
            print('%s %s: unseen (no build catalogue holds them) %d, exact '
                  '%.1f%%; seen %d, exact %.1f%%' %
                  (direction, name, len(unseen), exact_share(unseen),
                   len(held), exact_share(held)))
    if long:
        print('%s %s: %d longer strings, chrF %.1f' %
              (direction, name, len(long),
               chrf.corpus_chrf([o for _, o, _ in long],
                                [r for _, _, r in long])))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('--packages', required=True)
    parser.add_argument('--show', action='store_true')
    parser.add_argument('--catalogues', default=gettext_catalogues.CATALOGUE_DIR,
                        help='where scripts/install-deps.sh unpacked the '
                             'catalogues')
    parser.add_argument('program')
    args = parser.parse_args()
    heldout = read_rows(HELDOUT, ('package', 'English', 'German'))
    labels = read_rows(LABELS, ('english', 'german'))
    new_labels = read_rows(NEW_LABELS, ('english', 'german'))
    english, german = build_strings(args.catalogues)
    for direction in ('en-de', 'de-en'):
        seen = english if direction == 'en-de' else german
        measure(args.program, args.packages, direction, 'held-out',
                [pairs_of(e, g, direction) for _, e, g in heldout], args.show,
                seen)
        measure(args.program, args.packages, direction, 'labels',
                [pairs_of(e, g, direction) for e, g in labels], args.show,
                seen)
        measure(args.program, args.packages, direction, 'new labels',
                [pairs_of(e, g, direction) for e, g in new_labels],
                args.show, seen)


if __name__ == '__main__':
    main()
