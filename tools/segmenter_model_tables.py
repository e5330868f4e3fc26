"""The word segmenter's model tables: shapes, configuration, vocabulary
lists and their byte forms, shared by the trainer of the built-in model
(train_segmenter_model.py) and the rule model that the quality benchmark
compares with (gen_segmenter_rule_model.py).

Every table is one little-endian file "<name>.bin" in the model directory;
TABLE_NAMES lists them. The directory also holds "tables.sha256", the
digest of each table, which the segmenter's tests compare with the tables
compiled into the program.
"""

import hashlib
import os
import struct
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

TABLE_NAMES = [
    'char_tokens', 'bigram_tokens',
    'embeddings_quant_scales_0', 'embeddings_weights_0',
    'embeddings_quant_scales_1', 'embeddings_weights_1',
    'hidden_weights_0', 'hidden_weights_1',
    'hidden_bias_weights_0', 'hidden_bias_weights_1',
    'softmax_weights_0', 'softmax_bias_weights_0',
    'task_spec',
]
DIGEST_FILE = 'tables.sha256'

# The segmenter's break characters, which never belong to a word (tab and
# line feed are recognised by their first byte).
BREAK_CHARS = set(map(chr, [0x9, 0xA, 0x2028, 0x2029, 0x20, 0xA0, 0x1680,
                            0x180E, 0x202F, 0x205F, 0x3000, 0xE5E5] +
                      list(range(0x2000, 0x200B))))


def usable(ch):
    """Whether a character may enter the vocabularies."""
    return (ch not in BREAK_CHARS and
            unicodedata.category(ch)[0] not in ('C', 'Z'))


def group_of(ch):
    cp = ord(ch)
    for name, ranges in GROUP_RANGES.items():
        if any(lo <= cp <= hi for lo, hi in ranges):
            return name
    return 'other'


def by_count(counts):
    # Strings compare by code point, as the ties are broken.
    return lambda key: (-counts.get(key, 0.0), key)


def character_list(char_counts, fail):
    """The fixed first entries, then each group's characters by descending
    count (ties by code point), filled from the group's code points when
    the data has too few."""
    sizes = dict(GROUP_SIZES)
    chosen = list(FIRST_CHARS)
    taken = set(chosen)
    for name, _ in GROUP_SIZES:
        wanted = sizes[name] - sum(group_of(c) == name for c in FIRST_CHARS)
        ranges = GROUP_RANGES.get(name, OTHER_FALLBACK_RANGES)
        candidates = {c for c in char_counts
                      if group_of(c) == name and usable(c)}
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


def bigram_list(pair_counts, fail):
    """The fixed first entries, then pairs by descending count."""
    chosen = list(FIRST_BIGRAMS)
    first = set(chosen)
    rest = sorted((p for p in pair_counts if p not in first),
                  key=by_count(pair_counts))
    if len(rest) < NUM_BIGRAMS - len(chosen):
        fail('only %d character pairs in the data' % len(rest))
    chosen += rest[:NUM_BIGRAMS - len(chosen)]
    assert len(chosen) == len(set(chosen)) == NUM_BIGRAMS
    return chosen


def token_list(entries):
    return b''.join(e.encode('utf-8') + b'\0' for e in entries) + b'\0'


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


def float16_bits(value):
    """The toolkit's 16-bit float for `value`: the upper half of its single,
    rounded to nearest."""
    bits = struct.unpack('<I', struct.pack('<f', value))[0]
    return ((bits + 0x7FFF + ((bits >> 16) & 1)) >> 16) & 0xFFFF


def write_tables(output_dir, tables):
    """Writes each table atomically and the digest file beside them."""
    if sorted(tables) != sorted(TABLE_NAMES):
        raise ValueError('tables %s, expected %s' % (sorted(tables),
                                                     sorted(TABLE_NAMES)))
    os.makedirs(output_dir, exist_ok=True)
    digests = []
    for name in TABLE_NAMES:
        data = tables[name]
        write_atomically(os.path.join(output_dir, name + '.bin'), data)
        digests.append('%s  %s.bin\n' % (hashlib.sha256(data).hexdigest(),
                                         name))
    write_atomically(os.path.join(output_dir, DIGEST_FILE),
                     ''.join(digests).encode())


def write_atomically(path, data):
    with tempfile.NamedTemporaryFile(dir=os.path.dirname(path) or '.',
                                     delete=False) as f:
        f.write(data)
    os.replace(f.name, path)


def check_digests(model_dir):
    """Problems of the tables against the digest file, one text each."""
    problems = []
    try:
        with open(os.path.join(model_dir, DIGEST_FILE)) as f:
            lines = f.read().splitlines()
    except OSError as e:
        return ['no digest file: %s' % e]
    listed = {}
    for line in lines:
        digest, _, name = line.partition('  ')
        listed[name] = digest
    for name in TABLE_NAMES:
        path = os.path.join(model_dir, name + '.bin')
        try:
            with open(path, 'rb') as f:
                actual = hashlib.sha256(f.read()).hexdigest()
        except OSError as e:
            problems.append('%s: %s' % (path, e))
            continue
        if listed.get(name + '.bin') != actual:
            problems.append('%s: digest %s, listed %s' %
                            (path, actual, listed.get(name + '.bin')))
    return problems


if __name__ == '__main__':
    if len(sys.argv) != 2:
        sys.exit('usage: segmenter_model_tables.py MODEL_DIR  '
                 '(checks the tables against their digests)')
    found = check_digests(sys.argv[1])
    for problem in found:
        print(problem)
    sys.exit(1 if found else 0)
