#!/usr/bin/env python3
"""How many negated messages of the held-out catalogues keep a negation
through lingoweave-translate, per direction.

A message counts where its source and the catalogue's translation are both
negated (tools/negation.py, the generators' detector); it keeps its
negation where the translator's output is negated too. The set is
bench/interface_heldout.tsv, which no generator or tuning step reads (one
test runs its strings through the translator and the localiser to compare
the two programs, never with the catalogues' translations):

  bench/interface_negation.py --packages build/demo \\
      build/examples/translate/lingoweave-translate

--show prints the messages that lose it.
"""

import argparse
import os
import sys

BENCH = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, BENCH)
sys.path.insert(0, os.path.join(os.path.dirname(BENCH), 'tools'))
import negation  # noqa: E402
from translate_everyday import read_rows, translate  # noqa: E402

HELDOUT = os.path.join(BENCH, 'interface_heldout.tsv')


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('--packages', required=True)
    parser.add_argument('--show', action='store_true')
    parser.add_argument('program')
    args = parser.parse_args()
    rows = read_rows(HELDOUT, ('package', 'English', 'German'))
    for direction, source_language, target_language in (
            ('en-de', 'en', 'de'), ('de-en', 'de', 'en')):
        sources = []
        for _, english, german in rows:
            source, reference = ((english, german) if source_language == 'en'
                                 else (german, english))
            if negation.is_negated(source, source_language) and \
                    negation.is_negated(reference, target_language):
                sources.append(source)
        outputs = translate(args.program, args.packages, direction, sources)
        lost = [(s, o) for s, o in zip(sources, outputs)
                if not negation.is_negated(o, target_language)]
        if args.show:
            for source, output in lost:
                print('%s\t%s\t%s' % (direction, source, output))
        print('%s: %d of %d negated messages keep a negation'
              % (direction, len(sources) - len(lost), len(sources)))


if __name__ == '__main__':
    main()
