#!/usr/bin/env python3
"""Generates the word segmenter's built-in model from Debian word lists.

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

Writes one little-endian binary file per table into OUTPUT_DIR.

Usage: gen_segmenter_model.py OUTPUT_DIR
"""

import glob
import os
import struct
import subprocess
import sys
import tempfile
import unicodedata

NUM_CHARS = 6000
NUM_BIGRAMS = 15000

FIRST_CHARS = ['，', '的', '。', 'า', '一', 'น', '国', 'ร', '是', '、']
FIRST_BIGRAMS = ['中国', 'าร', 'อง', 'ี่', 'กา', 'ที', '我们', '่า', '这个',
                 '่อ']

# Character groups with their sizes, in the order a character is tested.
GROUP_SIZES = [('han', 4399), ('hangul', 1129), ('hiragana', 74),
               ('katakana', 81), ('thai', 73), ('ascii', 92),
               ('fullwidth', 89), ('other', 63)]

# Code points of each group; 'other' is every character of no other group
# that is not white space, a control or a format character.
GROUP_RANGES = {
    'han': [(0x3400, 0x4DBF), (0x4E00, 0x9FFF), (0xF900, 0xFAFF),
            (0x20000, 0x2FFFF)],
    'hangul': [(0xAC00, 0xD7A3)],
    'hiragana': [(0x3041, 0x309F)],
    'katakana': [(0x30A0, 0x30FF)],
    'thai': [(0x0E01, 0x0E7F)],
    'ascii': [(0x21, 0x7E)],
    'fullwidth': [(0xFF01, 0xFF5E)],
}
# Where 'other' is filled from when the data has too few such characters.
OTHER_FALLBACK_RANGES = [(0x3001, 0x303F), (0x2010, 0x205E), (0xA1, 0xFF)]

# Shapes (rows, cols) of the embedding spaces: bigrams, characters.
BIGRAM_ROWS, BIGRAM_DIM = NUM_BIGRAMS + 2, 16
CHAR_ROWS, CHAR_DIM = NUM_CHARS + 3, 32
HIDDEN = 256
INPUT_SIZE = 4 * BIGRAM_DIM + 7 * CHAR_DIM  # 288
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

TASK_PARAMETERS = [
    ('bin_segmenter_embedding_dims', '16;32'),
    ('bin_segmenter_embedding_names', 'bigrams;chars'),
    ('bin_segmenter_features',
     'offset(-2).char-bigram offset(-1).char-bigram char-bigram '
     'offset(1).char-bigram; offset(-3).char offset(-2).char offset(-1).char '
     'offset.char offset(1).char offset(2).char offset(3).char'),
    ('bin_segmenter_features_predicate_maps', 'none;none'),
    ('language', 'zh'),
    ('tessaly_feature_syntax_version', '2'),
    ('space_as_unk', 'false'),
    ('use_embedding_network', 'true'),
    ('document_analyzer', 'kelp'),
]

# The segmenter's break characters, which never belong to a word.
BREAK_CHARS = set(map(chr, [0x9, 0xA, 0x2028, 0x2029, 0x20, 0xA0, 0x1680,
                            0x180E, 0x202F, 0x205F, 0x3000, 0xE5E5] +
                      list(range(0x2000, 0x200B))))


def fail(message):
    sys.exit('gen_segmenter_model.py: ' + message)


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


def usable(ch):
    return (ch not in BREAK_CHARS and
            unicodedata.category(ch)[0] not in ('C', 'Z'))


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


def group_of(ch):
    cp = ord(ch)
    for name, ranges in GROUP_RANGES.items():
        if any(lo <= cp <= hi for lo, hi in ranges):
            return name
    return 'other'


def by_count(counts):
    # Strings compare by code point, as the ties are broken.
    return lambda key: (-counts.get(key, 0.0), key)


def character_list(char_counts):
    sizes = dict(GROUP_SIZES)
    chosen = list(FIRST_CHARS)
    taken = set(chosen)
    for name, _ in GROUP_SIZES:
        wanted = sizes[name] - sum(group_of(c) == name for c in FIRST_CHARS)
        ranges = GROUP_RANGES.get(name, OTHER_FALLBACK_RANGES)
        candidates = {c for c in char_counts if group_of(c) == name}
        candidates |= {chr(cp) for lo, hi in ranges for cp in range(lo, hi + 1)
                       if group_of(chr(cp)) == name and usable(chr(cp))}
        candidates -= taken
        ordered = sorted(candidates, key=by_count(char_counts))
        if len(ordered) < wanted:
            fail('only %d %s characters for %d places' %
                 (len(ordered), name, wanted))
        chosen += ordered[:wanted]
        taken.update(ordered[:wanted])
    assert len(chosen) == NUM_CHARS == len(taken)
    return chosen


def bigram_list(pair_counts):
    chosen = list(FIRST_BIGRAMS)
    first = set(chosen)
    rest = sorted((p for p in pair_counts if p not in first),
                  key=by_count(pair_counts))
    if len(rest) < NUM_BIGRAMS - len(chosen):
        fail('only %d character pairs in the data' % len(rest))
    chosen += rest[:NUM_BIGRAMS - len(chosen)]
    assert len(chosen) == len(set(chosen)) == NUM_BIGRAMS
    return chosen


def is_run_char(ch):
    cp = ord(ch)
    return (0xAC00 <= cp <= 0xD7A3 or (ch.isascii() and ch.isalnum()) or
            0xFF10 <= cp <= 0xFF19 or 0xFF21 <= cp <= 0xFF3A or
            0xFF41 <= cp <= 0xFF5A)


def token_list(entries):
    return b''.join(e.encode('utf-8') + b'\0' for e in entries) + b'\0'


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


def varint(n):
    out = bytearray()
    while True:
        byte = n & 0x7F
        n >>= 7
        if n:
            out.append(byte | 0x80)
        else:
            out.append(byte)
            return bytes(out)


def task_spec():
    """A serialised TaskSpec: group Parameter = 3 { name = 4; value = 5 }."""
    out = bytearray()
    for name, value in TASK_PARAMETERS:
        out += b'\x1b'
        for tag, text in ((b'\x22', name), (b'\x2a', value)):
            data = text.encode('utf-8')
            out += tag + varint(len(data)) + data
        out += b'\x1c'
    return bytes(out)


def main():
    if len(sys.argv) != 2:
        fail('usage: gen_segmenter_model.py OUTPUT_DIR')
    output_dir = sys.argv[1]
    char_counts, pair_counts = count_data()
    chars = character_list(char_counts)
    bigrams = bigram_list(pair_counts)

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
    os.makedirs(output_dir, exist_ok=True)
    for name, data in tables.items():
        path = os.path.join(output_dir, name + '.bin')
        with tempfile.NamedTemporaryFile(dir=output_dir, delete=False) as f:
            f.write(data)
        os.replace(f.name, path)


if __name__ == '__main__':
    main()
