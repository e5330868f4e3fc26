#!/usr/bin/env python3
"""chrF of lingoweave-translate on the everyday sentences, per direction.

Translates the sources of bench/tuning_sentences.tsv with the translator as
a filter (one run per direction) and prints each direction's corpus chrF;
--show also prints every source, output and reference:

  bench/translate_everyday.py --packages build/demo \\
      build/examples/translate/lingoweave-translate
"""

import argparse
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import chrf  # noqa: E402

SENTENCES = os.path.join(os.path.dirname(os.path.abspath(__file__)),
                         'tuning_sentences.tsv')


def read_rows(path, fields):
    """The rows of a tab-separated file, each of the named fields; lines
    that open with '#' and blank lines are skipped."""
    rows = []
    with open(path, encoding='utf-8') as f:
        for number, line in enumerate(f, 1):
            if line.startswith('#') or not line.strip():
                continue
            row = line.rstrip('\n').split('\t')
            if len(row) != len(fields):
                sys.exit('%s:%d: expected %s' % (path, number, ', '.join(fields)))
            rows.append(tuple(row))
    return rows


def read_sentences(path):
    """{direction: [(source, reference)]} in file order."""
    pairs = {}
    for direction, source, reference in read_rows(
            path, ('direction', 'source', 'reference')):
        pairs.setdefault(direction, []).append((source, reference))
    return pairs


def run_filter(program, packages, direction, sources, *options):
    """(output lines, standard error) of one run of the translator as a
    filter over the sources."""
    source, target = direction.split('-')
    run = subprocess.run(
        [program, '--packages', packages, '--from', source, '--to', target] +
        list(options),
        input='\n'.join(sources) + '\n', capture_output=True, text=True)
    # Exit 1 only says some word was copied through; the callers count that.
    if run.returncode not in (0, 1):
        sys.exit('%s failed (%d): %s' % (program, run.returncode, run.stderr))
    outputs = run.stdout.splitlines()
    if len(outputs) != len(sources):
        sys.exit('%d lines out for %d in' % (len(outputs), len(sources)))
    return outputs, run.stderr


def translate(program, packages, direction, sources):
    return run_filter(program, packages, direction, sources, '--quiet')[0]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('--packages', required=True)
    parser.add_argument('--sentences', default=SENTENCES)
    parser.add_argument('--show', action='store_true')
    parser.add_argument('program')
    args = parser.parse_args()
    for direction, pairs in read_sentences(args.sentences).items():
        sources = [source for source, _ in pairs]
        references = [reference for _, reference in pairs]
        outputs = translate(args.program, args.packages, direction, sources)
        if args.show:
            for source, output, reference in zip(sources, outputs, references):
                print('%s\t%s\t%s\t%s' % (direction, source, output, reference))
        print('%s: %d sentences, chrF %.1f' %
              (direction, len(pairs), chrf.corpus_chrf(outputs, references)))


if __name__ == '__main__':
    main()
