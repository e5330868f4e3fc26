#!/usr/bin/env python3
"""Generates the demo package's word list from dictd dictionaries.

Reads Debian's FreeDict English-German and German-English dictionaries in
the dictd format: an .index of lines "key<TAB>base-64 offset<TAB>base-64
length" and a gzip-readable .dict.dz whose entries hold the headword line,
a line of comma-separated translations (grammar labels in angle brackets,
field labels in square brackets) and indented usage examples in quotes,
notes and cross-references.

Per index key of at most MAX_WORDS words, the sense (index entry) with the
most usage examples (ties: the first in the file) gives the single-term
answer, its first translation; up to MAX_FURTHER other senses follow with
their first translations. Each carries a part of speech from its labels.
Keys and translations with characters outside Latin-1 are left out.

Output lines, keys in byte order, the answer first:
  source-language<TAB>=|+<TAB>key<TAB>part of speech<TAB>translation

Usage: gen_demo_dictionary.py DICTD_DIR OUTPUT
"""

import gzip
import os
import re
import sys

MAX_WORDS = 3
MAX_KEY_CHARS = 40
MAX_TRANSLATION_WORDS = 12
MAX_FURTHER = 4
DIRECTIONS = (('en', 'freedict-eng-deu'), ('de', 'freedict-deu-eng'))
BASE64 = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/'
GENDERS = {'masc', 'fem', 'neut'}


def decode_number(text):
    value = 0
    for c in text:
        value = value * 64 + BASE64.index(c)
    return value


def latin1(text):
    return all(32 <= ord(c) < 127 or 160 <= ord(c) < 256 for c in text)


def split_top_level(text):
    """Splits at commas outside brackets of any kind."""
    parts, depth, current = [], 0, []
    for c in text:
        if c in '(<[{':
            depth += 1
        elif c in ')>]}':
            depth = max(0, depth - 1)
        if c == ',' and depth == 0:
            parts.append(''.join(current))
            current = []
        else:
            current.append(c)
    parts.append(''.join(current))
    return parts


def labels_of(text):
    labels = []
    for group in re.findall(r'<([^<>]*)>', text):
        labels.extend(label.strip() for label in group.split(','))
    return labels


def part_of_speech(labels):
    for label in labels:
        if label in GENDERS:
            return 'noun'
        if label == 'adj':
            return 'adjective'
        if label == 'adv':
            return 'adverb'
        if label.startswith('v'):
            return 'verb'
    return 'unknown'


def parse_sense(entry):
    """(first translation, part of speech, number of examples) or None."""
    lines = entry.split('\n')
    if len(lines) < 2:
        return None
    headword_labels = labels_of(lines[0])
    translations = re.sub(r'\[[^\]]*\]', '', lines[1])
    first = None
    for piece in split_top_level(translations):
        text = ' '.join(re.sub(r'<[^>]*>', '', piece).split())
        if text:
            first = (text, labels_of(piece))
            break
    if first is None:
        return None
    examples = sum(1 for line in lines[2:]
                   if line[:1].isspace() and line.lstrip().startswith('"'))
    pos = part_of_speech(first[1] + headword_labels)
    return first[0], pos, examples


def usable_translation(text):
    words = text.split(' ')
    return latin1(text) and 0 < len(words) <= MAX_TRANSLATION_WORDS


def generate(dictd_dir, language, name, out):
    with open(os.path.join(dictd_dir, name + '.index'), encoding='utf-8') as f:
        index = {}
        for line in f:
            fields = line.rstrip('\n').split('\t')
            if len(fields) != 3:
                continue
            key, offset, length = fields
            if (not key or key.startswith('00') or
                    len(key.split(' ')) > MAX_WORDS or
                    len(key) > MAX_KEY_CHARS or not latin1(key) or
                    key != ' '.join(key.split())):
                continue
            index.setdefault(key, []).append(
                (decode_number(offset), decode_number(length)))
    with gzip.open(os.path.join(dictd_dir, name + '.dict.dz')) as f:
        data = f.read()
    for key in sorted(index, key=lambda k: k.encode('latin-1')):
        senses = []
        for offset, length in sorted(index[key]):
            sense = parse_sense(
                data[offset:offset + length].decode('utf-8', 'replace'))
            if sense is not None and usable_translation(sense[0]):
                senses.append(sense)
        if not senses:
            continue
        best = max(range(len(senses)), key=lambda i: (senses[i][2], -i))
        out.append('\t'.join((language, '=', key, senses[best][1],
                              senses[best][0])))
        further = [s for i, s in enumerate(senses) if i != best]
        for text, pos, _ in further[:MAX_FURTHER]:
            out.append('\t'.join((language, '+', key, pos, text)))


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    lines = []
    for language, name in DIRECTIONS:
        generate(sys.argv[1], language, name, lines)
    with open(sys.argv[2], 'w', encoding='utf-8') as f:
        f.write('\n'.join(lines) + '\n')


if __name__ == '__main__':
    main()
