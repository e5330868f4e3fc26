#!/usr/bin/env python3
"""Counts, per category, the probe sentences whose translation keeps what it must.

Reads bench/probe_sentences.tsv (category, direction, source, what must
appear), translates each direction's sources with lingoweave-translate as a
filter and counts:
  negation  the translation holds a negation of the target language;
  name, name-first, surname
            the name comes out unchanged and is not reported as untranslated;
  text, unit
            the last column appears unchanged in the translation;
  question, neither, request, verb
            every word of one of the last column's alternatives (separated
            by "|") appears as a word of the translation, in any case.
--show also prints each failing probe with its translation:

  bench/translate_probes.py --packages build/demo \\
      build/examples/translate/lingoweave-translate
"""

import argparse
import collections
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import translate_everyday  # noqa: E402

PROBES = os.path.join(os.path.dirname(os.path.abspath(__file__)),
                      'probe_sentences.tsv')
NEGATION = {
    'de': re.compile(r'\b(nicht|kein\w*|nie|niemals|niemand\w*|nichts|'
                     r'nirgends|nirgendwo|weder)\b', re.IGNORECASE),
    'en': re.compile(r"\b(not|no|never|nobody|nothing|none|neither|nowhere)"
                     r"\b|n't\b", re.IGNORECASE),
}
REPORT = re.compile(r'line (\d+): (.*)$')


def read_probes(path):
    """[(category, direction, source, kept)] in file order."""
    return translate_everyday.read_rows(
        path, ('category', 'direction', 'source', 'kept'))


def translate(program, packages, direction, sources):
    """(outputs, {line number: report}) of one filter run."""
    outputs, errors = translate_everyday.run_filter(program, packages,
                                                    direction, sources)
    reports = {}
    for line in errors.splitlines():
        match = REPORT.search(line)
        if match:
            reports[int(match.group(1))] = match.group(2)
    return outputs, reports


def kept(category, target, kept_text, output, report):
    if category == 'negation':
        return NEGATION[target].search(output) is not None
    if category in ('name', 'name-first', 'surname'):
        whole_word = re.compile(r'(?<!\w)%s(?!\w)' % re.escape(kept_text))
        return (whole_word.search(output) is not None and
                '"%s"' % kept_text not in report and
                'no translation; copied' not in report)
    if category in ('question', 'neither', 'request', 'verb'):
        words = set(re.findall(r"[\w']+", output.lower()))
        return any(all(word in words for word in alternative.split())
                   for alternative in kept_text.lower().split('|'))
    return kept_text in output


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('--packages', required=True)
    parser.add_argument('--probes', default=PROBES)
    parser.add_argument('--show', action='store_true')
    parser.add_argument('program')
    args = parser.parse_args()
    by_direction = collections.OrderedDict()
    for probe in read_probes(args.probes):
        by_direction.setdefault(probe[1], []).append(probe)
    counts = collections.OrderedDict()
    for direction, probes in by_direction.items():
        outputs, reports = translate(args.program, args.packages, direction,
                                     [probe[2] for probe in probes])
        target = direction.split('-')[1]
        for number, (probe, output) in enumerate(zip(probes, outputs), 1):
            category, _, source, kept_text = probe
            ok = kept(category, target, kept_text, output,
                      reports.get(number, ''))
            total = counts.setdefault((category, direction), [0, 0])
            total[0] += ok
            total[1] += 1
            if args.show and not ok:
                print('%s\t%s\t%s\t%s\t%s' % (category, direction, source,
                                              output, reports.get(number, '')))
    for (category, direction), (good, total) in counts.items():
        print('%s %s: %d of %d kept' % (category, direction, good, total))


if __name__ == '__main__':
    main()
