#!/usr/bin/env python3
"""How many passive status messages of the held-out catalogues stay
passives through lingoweave-translate, with the participle their own
catalogue gives, per direction.

A message counts where its source is a passive status (tools/passive.py,
the generator's shapes: "The file was saved.", "Die Datei wurde
gespeichert.") and the catalogue's translation holds one passive
participle; the output keeps the passive where it is a status of the same
negation, and takes the catalogue's sense where its participle is the
translation's. The set is bench/interface_heldout.tsv, which no
generator or tuning step reads (a test compares the two programs on its
strings), or with --catalogues every message
of the held-out catalogues (role "heldout" in
tools/interface_catalogues.txt) unpacked there:

  bench/interface_passive.py --packages build/demo \\
      [--catalogues /var/lib/lingoweave/catalogues] \\
      build/examples/translate/lingoweave-translate

--show prints the messages that miss.
"""

import argparse
import os
import sys

BENCH = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, BENCH)
sys.path.insert(0, os.path.join(os.path.dirname(BENCH), 'tools'))
import gettext_catalogues  # noqa: E402
import passive  # noqa: E402
from translate_everyday import read_rows, translate  # noqa: E402

HELDOUT = os.path.join(BENCH, 'interface_heldout.tsv')
CATALOGUE_LIST = os.path.join(os.path.dirname(BENCH), 'tools',
                              'interface_catalogues.txt')


def heldout_pairs(catalogue_dir):
    """(English, German) of every single-line message of the held-out
    catalogues, each pair once."""
    seen = set()
    for package in gettext_catalogues.packages_of(CATALOGUE_LIST, 'heldout'):
        _, paths = gettext_catalogues.package_catalogues(catalogue_dir,
                                                         package)
        for path in paths:
            for entry in gettext_catalogues.read_mo(path):
                pair = (entry.msgid.strip(), entry.msgstr.strip())
                if (entry.msgstr and not entry.plural and pair not in seen
                        and '\n' not in pair[0] + pair[1]):
                    seen.add(pair)
                    yield pair


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('--packages', required=True)
    parser.add_argument('--show', action='store_true')
    parser.add_argument('--catalogues')
    parser.add_argument('program')
    args = parser.parse_args()
    if args.catalogues:
        rows = list(heldout_pairs(args.catalogues))
    else:
        rows = [(english, german) for _, english, german in
                read_rows(HELDOUT, ('package', 'English', 'German'))]
    for source_language, target_language in (('en', 'de'), ('de', 'en')):
        cases = []
        shaped = 0
        for english, german in rows:
            source, reference = ((english, german) if source_language == 'en'
                                 else (german, english))
            status = passive.parse(source, source_language)
            # German "kann nicht ... werden" is a negated frame's
            # (bench/interface_negation.py).
            if status and source_language == 'de' and status.get('modal'):
                continue
            participles = passive.participles_in(reference, target_language)
            shaped += bool(status)
            if status and len(participles) == 1:
                cases.append((source, status, next(iter(participles))))
        outputs = translate(args.program, args.packages,
                               '%s-%s' % (source_language, target_language),
                               [source for source, _, _ in cases])
        kept = sensed = 0
        for (source, status, participle), output in zip(cases, outputs):
            out = passive.parse(output, target_language)
            if out and out['negated'] == status['negated']:
                kept += 1
                if out['participle'] == participle:
                    sensed += 1
                    continue
            if args.show:
                print('%s -> %s (%s)' % (source, output, participle))
        print('%s to %s: %d held-out status messages (of %d of the shape), '
              '%d stay passives (%.1f %%), %d of them with the catalogue\'s '
              'participle (%.1f %%)' % (
                  source_language, target_language, len(cases), shaped, kept,
                  100.0 * kept / max(len(cases), 1), sensed,
                  100.0 * sensed / max(len(cases), 1)))


if __name__ == '__main__':
    main()
