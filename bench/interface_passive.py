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
generator, test or tuning step reads:

  bench/interface_passive.py --packages build/demo \\
      build/examples/translate/lingoweave-translate

--show prints the messages that miss.
"""

import argparse
import os
import sys

BENCH = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, BENCH)
sys.path.insert(0, os.path.join(os.path.dirname(BENCH), 'tools'))
import passive  # noqa: E402
from translate_everyday import read_rows, translate  # noqa: E402

HELDOUT = os.path.join(BENCH, 'interface_heldout.tsv')


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('--packages', required=True)
    parser.add_argument('--show', action='store_true')
    parser.add_argument('program')
    args = parser.parse_args()
    rows = read_rows(HELDOUT, ('package', 'English', 'German'))
    for source_language, target_language in (('en', 'de'), ('de', 'en')):
        cases = []
        for _, english, german in rows:
            source, reference = ((english, german) if source_language == 'en'
                                 else (german, english))
            status = passive.parse(source, source_language)
            participles = passive.participles_in(reference, target_language)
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
        print('%s to %s: %d held-out status messages, %d stay passives '
              '(%.1f %%), %d of them with the catalogue\'s participle '
              '(%.1f %%)' % (
                  source_language, target_language, len(cases), kept,
                  100.0 * kept / max(len(cases), 1), sensed,
                  100.0 * sensed / max(len(cases), 1)))


if __name__ == '__main__':
    main()
