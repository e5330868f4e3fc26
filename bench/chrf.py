#!/usr/bin/env python3
"""Corpus-level chrF: character n-gram F-score, n = 1..6, beta = 2.

Whitespace is dropped before counting, as chrF does. Matches, hypothesis and
reference n-gram counts are summed over all sentences per order; the score is
the mean over the orders that have n-grams on both sides of each order's
F-beta, times 100.

  bench/chrf.py HYPOTHESES REFERENCES     (one sentence a line in each)
"""

import collections
import sys

MAX_ORDER = 6
BETA = 2.0


def _ngrams(text, order):
    chars = ''.join(text.split())
    return collections.Counter(chars[i:i + order]
                               for i in range(len(chars) - order + 1))


def corpus_chrf(hypotheses, references):
    """chrF in 0..100 of parallel lists of hypothesis and reference strings."""
    if len(hypotheses) != len(references):
        raise ValueError('%d hypotheses for %d references' %
                         (len(hypotheses), len(references)))
    matches = [0] * MAX_ORDER
    hyp_total = [0] * MAX_ORDER
    ref_total = [0] * MAX_ORDER
    for hypothesis, reference in zip(hypotheses, references):
        for n in range(1, MAX_ORDER + 1):
            hyp = _ngrams(hypothesis, n)
            ref = _ngrams(reference, n)
            matches[n - 1] += sum((hyp & ref).values())
            hyp_total[n - 1] += sum(hyp.values())
            ref_total[n - 1] += sum(ref.values())
    beta2 = BETA * BETA
    score = 0.0
    orders = 0
    for n in range(MAX_ORDER):
        if hyp_total[n] == 0 or ref_total[n] == 0:
            continue
        orders += 1
        precision = matches[n] / hyp_total[n]
        recall = matches[n] / ref_total[n]
        if precision + recall > 0:
            score += ((1 + beta2) * precision * recall /
                      (beta2 * precision + recall))
    return 100.0 * score / orders if orders else 0.0


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__.strip().split('\n')[-1].strip())
    with open(sys.argv[1], encoding='utf-8') as f:
        hypotheses = f.read().splitlines()
    with open(sys.argv[2], encoding='utf-8') as f:
        references = f.read().splitlines()
    print('%.1f' % corpus_chrf(hypotheses, references))


if __name__ == '__main__':
    main()
