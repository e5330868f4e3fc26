#!/usr/bin/env python3
"""Chooses how the translator reads a label of a verb-like word and a noun
("Copy Count", "Copy File"): a noun label or a command, by the catalogues'
counts. Run by hand; no step of the build runs it.

It reads the build catalogues only (role "build" in
tools/interface_catalogues.txt; never a held-out one) and splits their
entries into five parts by a fixed rule, the CRC-32 of the msgid modulo 5.
Each part in turn is the development part and the other four the training
part: the label lexicon (tools/interface_labels.py, through the
generator's own label_lexicon) is learned from the training part, and the
development part's labels of two words that no training label holds are
the cases, each read as its catalogue's German words it: a command where
the German ends with its verb, a noun label where it ends with a noun. A
case's opener must have a verb sense and its head a noun sense (the
package's entries or Ding's), as the translator asks them, and neither is
a closed word.

Each case's features come from its training part's counts: the opener's
log odds of opening noun labels rather than commands, the head's of ending
noun labels rather than commands (as the head of a noun phrase or a
command's object), whether the catalogues hold a German compound of the
two (Lexicon.held_compounds), and whether the opener's verb is one the
labels command with. Also measured, and printed, for the choice: the
counts of every label in which the opener or the head stands. The weights
are a logistic regression's on the development cases of all five turns;
its accuracy is measured by fitting on four turns' cases and reading the
fifth's. A noun label is read where the weighted sum reaches 0; below it,
a command, reported as unsure close below 0: in the widest band where a
command reading is a noun label at least one time in four among the cases
(each case weighed as fitted on the parts but its own).

  tools/tune_label_reading.py [--catalogues DIR] [--ding FILE]
"""

import argparse
import collections
import math
import os
import re
import sys
import zlib

TOOLS = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, TOOLS)
import demo_forms  # noqa: E402
import gen_interface_vocabulary  # noqa: E402
import gettext_catalogues  # noqa: E402
import interface_labels  # noqa: E402

PARTS = 5
# The share of noun labels among the cases read as commands that are
# reported as unsure, at least.
UNSURE_NOUN_SHARE = 1 / 4
# A set of counts is chosen over one of more counts that reads at most this
# share of the cases more right.
CHOICE_MARGIN = 0.005
FEATURES = ('opener', 'head', 'compound', 'no_command_verb')
# Measured beside them; not read by the translator.
MEASURED_ONLY = ('opener_stands', 'head_stands', 'opener_modifies',
                 'modifies_unused_head', 'head_verb_compounds')


def part_of(entry):
    return zlib.crc32(entry.msgid.encode('utf-8')) % PARTS


def log_odds(yes, no):
    return math.log((yes + 1.0) / (no + 1.0))


def ding_parts_of_speech(ding_lines):
    """The English words Ding gives as verbs ("to copy") and as nouns."""
    verbs, nouns = set(), set()
    noun_tag = re.compile(r'\{(?:m|f|n|pl)\}')
    for line in ding_lines:
        german, english = line.split(' :: ', 1)
        for german_part, english_part in zip(german.split(' | '),
                                             english.split(' | ')):
            verb = '{v' in german_part
            noun = noun_tag.search(german_part) is not None
            if not (verb or noun):
                continue
            for alternative in demo_forms.split_alternatives(english_part):
                word = demo_forms.clean(alternative).strip().lower()
                if verb and word.startswith('to ') and ' ' not in word[3:]:
                    verbs.add(word[3:])
                elif noun and word and ' ' not in word:
                    nouns.add(word)
    return verbs, nouns


def standing_counts(lexicon):
    """{English word: Counter} of the labels of two words or more in which
    it stands, each wording once: 'verb' where the German word linked to it
    is a verb, 'noun' where a noun, and of the latter 'in_command' and
    'in_noun_label' by what the German label ends with."""
    counts = collections.defaultdict(collections.Counter)
    seen = set()
    for (english, german, kinds), roles in zip(lexicon.labels,
                                               lexicon.label_roles):
        key = (tuple(english), tuple(german))
        if len(english) < 2 or key in seen:
            continue
        seen.add(key)
        for word, role in zip(english, roles):
            if role == 'V':
                counts[word]['verb'] += 1
            elif role == 'N':
                counts[word]['noun'] += 1
                if kinds[-1] == 'V':
                    counts[word]['in_command'] += 1
                elif kinds[-1] == 'N':
                    counts[word]['in_noun_label'] += 1
    return counts


def cases_of_part(catalogues, part, ding_lines, ding_verbs, ding_nouns):
    """(gold 'N' or 'V', features, label text) of the development part."""
    training = [(package, [e for e in entries if part_of(e) != part])
                for package, entries in catalogues]
    development = [(package, [e for e in entries if part_of(e) == part])
                   for package, entries in catalogues]
    lexicon = gen_interface_vocabulary.label_lexicon(training, ding_lines)
    entries = lexicon.english_entries()
    uses = lexicon.label_uses()
    compounds = lexicon.held_compounds(lexicon.german_text_words)
    standing = standing_counts(lexicon)
    commanding = {word for word, kinds in entries.items()
                  if interface_labels.COMMAND in kinds.get(interface_labels.VERB, [])}
    verb_compounds = collections.Counter(
        noun for opener, noun in compounds if opener in commanding)
    known = {' '.join(english) for english, _, _ in lexicon.labels}
    classes = interface_labels.GermanClasses(
        interface_labels.label_pairs(development), lexicon.ding)
    closed = interface_labels.ENGLISH_CLOSED_WORDS
    by_label = collections.defaultdict(collections.Counter)
    for english, german, _ in interface_labels.label_pairs(development):
        low = [word.lower() for word in english]
        if len(low) != 2 or ' '.join(low) in known:
            continue
        opener, head = low
        kind = classes.of(german, len(german) - 1)
        if kind not in 'VN' or opener in closed or head in closed:
            continue
        opener_entry = entries.get(opener, {})
        if not (opener in ding_verbs or interface_labels.VERB in opener_entry
                or interface_labels.TEXT_COMMAND in opener_entry):
            continue
        if not (head in ding_nouns or
                interface_labels.NOUN in entries.get(head, {})):
            continue
        by_label[opener, head][kind] += 1
    cases = []
    for (opener, head), kinds in sorted(by_label.items()):
        gold = kinds.most_common(1)[0][0]
        o = uses.get(opener, [0] * 5)
        h = uses.get(head, [0] * 5)
        verb = entries.get(opener, {}).get(interface_labels.VERB, [])
        features = {
            'opener': log_odds(o[1], o[0]),
            'head': log_odds(h[3], h[2]),
            'compound': 1.0 if (opener, head) in compounds else 0.0,
            'no_command_verb': 0.0 if interface_labels.COMMAND in verb
                               else 1.0,
            'opener_stands': log_odds(standing[opener]['noun'],
                                      standing[opener]['verb']),
            'head_stands': log_odds(standing[head]['in_noun_label'],
                                    standing[head]['in_command']),
            'opener_modifies': log_odds(o[4], o[0]),
            'head_verb_compounds': math.log(1 + verb_compounds[head]),
            'modifies_unused_head': 0.0 if any(h) else log_odds(o[4], o[0]),
            # Today's rule reads these.
            'today': (o, h),
        }
        cases.append((gold, features, '%s %s' % (opener, head)))
    return cases


def solve(matrix, vector):
    """x with matrix x = vector, by Gaussian elimination with pivoting."""
    n = len(vector)
    rows = [list(matrix[i]) + [vector[i]] for i in range(n)]
    for col in range(n):
        pivot = max(range(col, n), key=lambda r: abs(rows[r][col]))
        rows[col], rows[pivot] = rows[pivot], rows[col]
        for r in range(n):
            if r != col and rows[col][col]:
                factor = rows[r][col] / rows[col][col]
                rows[r] = [a - factor * b for a, b in zip(rows[r], rows[col])]
    return [rows[i][n] / rows[i][i] for i in range(n)]


def fit(cases, names, iterations=25, l2=0.1):
    """A logistic regression's weights and bias (Newton's method, a small
    ridge on the weights)."""
    k = len(names) + 1
    beta = [0.0] * k
    rows = [([features[name] for name in names] + [1.0], gold == 'N')
            for gold, features, _ in cases]
    for _ in range(iterations):
        gradient = [0.0] * k
        hessian = [[0.0] * k for _ in range(k)]
        for x, y in rows:
            p = 1.0 / (1.0 + math.exp(-sum(b * v for b, v in zip(beta, x))))
            for i in range(k):
                gradient[i] += (p - y) * x[i]
                for j in range(k):
                    hessian[i][j] += p * (1 - p) * x[i] * x[j]
        for i in range(k - 1):
            gradient[i] += l2 * beta[i]
            hessian[i][i] += l2
        step = solve(hessian, gradient)
        beta = [b - s for b, s in zip(beta, step)]
    return dict(zip(names, beta)), beta[-1]


def score(weights, bias, features):
    return bias + sum(w * features[k] for k, w in weights.items())


def today(features):
    """The reading of the tree before (ReadLabelByUses as it was)."""
    o, h = features['today']
    commands, nouns = o[0], o[1]
    if commands > 0 and nouns * 10 < commands + nouns:
        return 'V'
    if o[4] * 2 > commands and not any(h):
        return 'N'
    odds = log_odds(nouns, commands) + log_odds(h[1] + h[3], h[0] + h[2])
    return 'N' if odds >= 1.0 else 'V'


def accuracy(readings):
    right = sum(1 for gold, read in readings if gold == read)
    return right, len(readings)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('--catalogues', default='/var/lib/lingoweave/catalogues')
    parser.add_argument('--ding', default='/usr/share/trans/de-en')
    args = parser.parse_args()
    packages = gettext_catalogues.packages_of(
        os.path.join(TOOLS, 'interface_catalogues.txt'), 'build')
    catalogues = list(gettext_catalogues.read_catalogues(
        args.catalogues, packages, []))
    ding_lines = demo_forms.read_ding(args.ding)
    ding_verbs, ding_nouns = ding_parts_of_speech(ding_lines)
    parts = [cases_of_part(catalogues, part, ding_lines, ding_verbs,
                           ding_nouns) for part in range(PARTS)]
    cases = [case for part in parts for case in part]
    nouns = sum(1 for gold, _, _ in cases if gold == 'N')
    print('%d development cases: %d noun labels, %d commands' %
          (len(cases), nouns, len(cases) - nouns))
    right, total = accuracy([(g, today(f)) for g, f, _ in cases])
    print('today\'s rule: %d of %d right (%.1f %%)' %
          (right, total, 100.0 * right / total))
    # Each feature set, weights fitted on four parts, read on the fifth;
    # a held compound a noun label whatever the rest says, where that reads
    # as many right.
    def cross_scores(names):
        """(gold, score, features) of every case, weighed as fitted on the
        other parts' cases."""
        scored = []
        for part in range(PARTS):
            training = [c for p, cs in enumerate(parts) if p != part
                        for c in cs]
            weights, bias = fit(training, names)
            scored += [(g, score(weights, bias, f), f) for g, f, _ in parts[part]]
        return scored

    def cross_read(names, compound_decides):
        return sum(1 for g, value, f in cross_scores(names)
                   if g == ('N' if (compound_decides and f['compound']) or
                            value >= 0 else 'V'))

    candidates = [FEATURES[:2], FEATURES[:3], FEATURES,
                  ('opener_stands', 'head_stands') + FEATURES[2:]]
    candidates += [FEATURES + (extra,) for extra in MEASURED_ONLY]
    right_of = {}
    for names in candidates:
        right_of[names] = cross_read(names, False)
        print('%-70s %d of %d right (%.1f %%)' % (
            ' + '.join(names), right_of[names], len(cases),
            100.0 * right_of[names] / len(cases)))
    # The fewest counts that read within CHOICE_MARGIN of the best.
    best = max(right_of.values())
    chosen = min((names for names in candidates
                  if right_of[names] >= best - CHOICE_MARGIN * len(cases)),
                 key=lambda names: (len(names), -right_of[names]))
    held = collections.Counter(g for g, f, _ in cases if f['compound'])
    print('cases whose compound the catalogues hold: %d noun labels, '
          '%d commands' % (held['N'], held['V']))
    decided = cross_read(chosen, True)
    compound_decides = decided >= right_of[chosen]
    print('%-70s %d of %d right (%.1f %%)' % (
        'the chosen, a held compound a noun label', decided, len(cases),
        100.0 * decided / len(cases)))
    print('chosen: %s%s' % (' + '.join(chosen), ', a held compound a noun '
                            'label' if compound_decides else ''))
    weights, bias = fit(cases, chosen)
    print('weights on all development cases: %s, bias %.2f' % (
        ', '.join('%s %.2f' % (k, weights[k]) for k in chosen), bias))
    # Unsure command readings: close below 0, in the widest band where, among
    # the development cases read as commands, at least UNSURE_NOUN_SHARE
    # are noun labels, each case weighed as fitted on the other parts.
    commands = [(value, g) for g, value, f in cross_scores(chosen)
                if not (compound_decides and f['compound']) and value < 0]
    band = 0.0
    in_band = nouns_in_band = 0
    for value, gold in sorted(commands, reverse=True):
        in_band += 1
        nouns_in_band += gold == 'N'
        if nouns_in_band >= UNSURE_NOUN_SHARE * in_band:
            band = -value
    print('unsure band: [%.2f, 0)' % -band)
    counts = collections.Counter((g, value >= -band) for value, g in commands)
    print('command readings: %d commands and %d noun labels reported as '
          'unsure, %d commands and %d noun labels not' % (
              counts['V', True], counts['N', True], counts['V', False],
              counts['N', False]))


if __name__ == '__main__':
    main()
