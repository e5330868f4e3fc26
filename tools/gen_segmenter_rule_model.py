#!/usr/bin/env python3
"""Generates the word segmenter's rule model from Debian word lists.

The built-in model was once this; it is trained now
(train_segmenter_model.py), and the quality benchmark keeps the rule model
to compare with. Built for the benchmark alone.

Vocabularies: words and counts of Chinese (python3-jieba), Japanese
(mecab-ipadic), Thai (libthai-data, listed with libdatrie1-bin's trietool)
and Korean (hunspell-ko). Each source's counts are scaled to the same total.
The character list holds 6000 entries in fixed groups, each filled by
descending count (ties by code point); the bigram list holds 15000 pairs of
characters that meet inside a word, by descending count. Both open with
fixed entries.

Weights: not trained, but set so that the network computes one rule: a
character continues the word before it when the pair it forms with the
previous character is in the bigram list, or when both characters are run
characters (Hangul syllables, ASCII and full-width letters and digits);
otherwise it starts a new word. The bigram embedding carries the pair mark
in column 0, the character embedding the run mark in column 0; hidden layer
0 computes "pair listed" and "both run" with rectified-linear units, hidden
layer 1 their OR, and the two output scores differ by 1.

Writes the tables into OUTPUT_DIR (segmenter_model_tables.py).

Usage: gen_segmenter_rule_model.py OUTPUT_DIR
"""

import glob
import os
import struct
import subprocess
import sys
import unicodedata

from segmenter_model_tables import (BIGRAM_DIM, BIGRAM_ROWS, CHAR_DIM,
                                    CHAR_ROWS, HIDDEN, INPUT_SIZE,
                                    NUM_BIGRAMS, bigram_list, character_list,
                                    task_spec, token_list, usable,
                                    write_tables)

# Input positions of the marks: the bigram features are at offsets -2, -1,
# 0, 1 (the pair ending at the character is the second), the character
# features at -3 .. 3 (the previous character is the third, the character
# itself the fourth).
PAIR_MARK_INPUT = 1 * BIGRAM_DIM
PREVIOUS_RUN_INPUT = 4 * BIGRAM_DIM + 2 * CHAR_DIM
CURRENT_RUN_INPUT = 4 * BIGRAM_DIM + 3 * CHAR_DIM

FLOAT16_ONE = 0x3F80  # the upper 16 bits of 1.0f
ZERO_BYTE = 128       # UINT8 value 0
MARK_BYTE = 129       # UINT8 value 1 at scale 1


def fail(message):
    sys.exit('gen_segmenter_rule_model.py: ' + message)


def need(path, package):
    if not os.path.exists(path):
        fail('%s not found: install the Debian package %s' % (path, package))
    return path


# Sources: each yields (word, count).

def chinese_words():
    paths = sorted(glob.glob('/usr/lib/python3*/dist-packages/jieba/dict.txt'))
    if not paths:
        fail('jieba/dict.txt not found under /usr/lib/python3*/dist-packages: '
             'install the Debian package python3-jieba')
    with open(paths[0], encoding='utf-8') as f:
        for line in f:
            fields = line.split()
            if len(fields) >= 2:
                yield fields[0], int(fields[1])


def japanese_words():
    directory = need('/usr/share/mecab/dic/ipadic', 'mecab-ipadic')
    paths = sorted(glob.glob(os.path.join(directory, '*.csv')))
    if not paths:
        fail('no *.csv in %s: install the Debian package mecab-ipadic' %
             directory)
    for path in paths:
        with open(path, encoding='euc-jp') as f:
            for line in f:
                surface = line.split(',', 1)[0]
                if surface:
                    yield surface, 1


def thai_words():
    need('/usr/share/libthai/thbrk.tri', 'libthai-data')
    try:
        listing = subprocess.run(
            ['trietool', '-p', '/usr/share/libthai', 'thbrk', 'list'],
            check=True, stdout=subprocess.PIPE).stdout.decode('utf-8')
    except FileNotFoundError:
        fail('trietool not found: install the Debian package libdatrie1-bin')
    except subprocess.CalledProcessError as e:
        fail('trietool failed listing thbrk.tri: %s' % e)
    for line in listing.splitlines():
        word = line.split('\t', 1)[0]
        if word:
            yield word, 1


def korean_words():
    path = need('/usr/share/hunspell/ko.dic', 'hunspell-ko')
    with open(path, encoding='utf-8') as f:
        next(f)  # the entry count
        for line in f:
            stem = unicodedata.normalize('NFC', line.rstrip('\n').split('/')[0])
            if stem:
                yield stem, 1


SOURCES = [chinese_words, japanese_words, thai_words, korean_words]




def count_data():
    """Scaled counts of characters and of word-internal character pairs."""
    char_counts = {}
    pair_counts = {}
    usable_cache = {}  # a few tens of thousands of distinct characters
    for source in SOURCES:
        words = list(source())
        total = sum(count for _, count in words)
        if total <= 0:
            fail('%s gave no words' % source.__name__)
        scale = 1e9 / total
        for word, count in words:
            weight = count * scale
            marks = []
            for ch in word:
                ok = usable_cache.get(ch)
                if ok is None:
                    ok = usable_cache[ch] = usable(ch)
                marks.append(ok)
                if ok:
                    char_counts[ch] = char_counts.get(ch, 0.0) + weight
            for i in range(len(word) - 1):
                if marks[i] and marks[i + 1]:
                    pair = word[i:i + 2]
                    pair_counts[pair] = pair_counts.get(pair, 0.0) + weight
    return char_counts, pair_counts










def is_run_char(ch):
    cp = ord(ch)
    return (0xAC00 <= cp <= 0xD7A3 or (ch.isascii() and ch.isalnum()) or
            0xFF10 <= cp <= 0xFF19 or 0xFF21 <= cp <= 0xFF3A or
            0xFF41 <= cp <= 0xFF5A)




def marked_embedding(rows, dim, marked):
    """UINT8 rows, all zero but column 0 of the marked rows (value 1)."""
    out = bytearray([ZERO_BYTE]) * (rows * dim)
    for row in marked:
        out[row * dim] = MARK_BYTE
    return bytes(out)


def scales(rows):
    return struct.pack('<%dH' % rows, *([FLOAT16_ONE] * rows))


def floats(rows, cols, entries):
    """A row-major float matrix, zero but for {(row, col): value}."""
    values = [0.0] * (rows * cols)
    for (row, col), value in entries.items():
        values[row * cols + col] = value
    return struct.pack('<%df' % len(values), *values)






def main():
    if len(sys.argv) != 2:
        fail('usage: gen_segmenter_rule_model.py OUTPUT_DIR')
    output_dir = sys.argv[1]
    char_counts, pair_counts = count_data()
    chars = character_list(char_counts, fail)
    bigrams = bigram_list(pair_counts, fail)

    tables = {
        'char_tokens': token_list(chars),
        'bigram_tokens': token_list(bigrams),
        'embeddings_quant_scales_0': scales(BIGRAM_ROWS),
        'embeddings_weights_0': marked_embedding(
            BIGRAM_ROWS, BIGRAM_DIM, range(NUM_BIGRAMS)),
        'embeddings_quant_scales_1': scales(CHAR_ROWS),
        'embeddings_weights_1': marked_embedding(
            CHAR_ROWS, CHAR_DIM,
            [i for i, c in enumerate(chars) if is_run_char(c)]),
        # Unit 0: pair listed; unit 1: both characters run characters.
        'hidden_weights_0': floats(INPUT_SIZE, HIDDEN, {
            (PAIR_MARK_INPUT, 0): 1.0, (PREVIOUS_RUN_INPUT, 1): 1.0,
            (CURRENT_RUN_INPUT, 1): 1.0}),
        'hidden_bias_weights_0': floats(HIDDEN, 1, {(1, 0): -1.0}),
        # Unit 0: their sum; unit 1: their sum less 1. OR = unit 0 - unit 1.
        'hidden_weights_1': floats(HIDDEN, HIDDEN, {
            (0, 0): 1.0, (1, 0): 1.0, (0, 1): 1.0, (1, 1): 1.0}),
        'hidden_bias_weights_1': floats(HIDDEN, 1, {(1, 0): -1.0}),
        # Score 0 (continue) = OR, score 1 (new word) = 1 - OR.
        'softmax_weights_0': floats(HIDDEN, 2, {
            (0, 0): 1.0, (1, 0): -1.0, (0, 1): -1.0, (1, 1): 1.0}),
        'softmax_bias_weights_0': floats(2, 1, {(1, 0): 1.0}),
        'task_spec': task_spec(),
    }
    write_tables(output_dir, tables)


if __name__ == '__main__':
    main()
