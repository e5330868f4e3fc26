#!/usr/bin/env python3
"""Trains the word segmenter's built-in model from Debian data.

Data: the translations into Chinese (zh_CN, zh_TW), Japanese, Korean and
Thai in the gettext catalogs (.mo) of the Debian packages in PACKAGES (each
fetched with `apt-get download` at the version given and checked against
its SHA-256), and the CLDR texts of unicode-cldr-core (its main/ and
annotations/ files for zh, zh_Hant, ja, ko and th). Accelerator marks,
format placeholders, markup and URLs are cut out; a catalog line is one
text line. Each line is segmented by the reference of its language
(segmenter_reference.py: python3-jieba, MeCab with mecab-ipadic, libthai,
Korean spaces).

Split: by catalog, never by line. Per language, catalogs in the order of
the MD5 of their name go to the held-out set until it has 8 % of the
language's characters, then to the tuning set until that has 5 %; the
rest, and CLDR, train. A tuning or held-out line that also occurs in
training is dropped, and so is a tuning line that is held out too.
Nothing reads the held-out set but the quality benchmark
(bench/segmenter_quality.cc); the tuning set picks the epoch.

Model: the segmenter's network: bigram embeddings (15002 x 16) at the four
bigram positions and character embeddings (6003 x 32) at the seven
character positions, summed into 288 inputs; two rectified-linear hidden
layers of 256; two output scores, score 1 meaning "a word starts here".
The network runs once per character, so the trained part is kept small
enough to run within three times ICU's word break iterator: the first
--bigram-dims and --char-dims columns of each embedding (8 and 8) and the
first --units0 and --units1 units of the hidden layers (16 and 16) are
trained, the rest stay zero (no weight, no bias), and the program adds
only what holds weights. Examples are the characters where the segmenter
asks the network (the character and the one before it not break
characters); each language weighs the same. Adam on mini-batches, six
epochs, the epoch with the best mean tuning F-score kept, a fixed seed.
The embeddings are then quantised to UINT8 with one 16-bit scale per row,
and the layers are trained on for one more epoch over the quantised
embeddings.

Vocabularies: the 6000 characters in their fixed groups and the 15000
pairs of neighbouring characters, both opening with their fixed entries,
the rest by descending count in the training text (each language's counts
scaled to the same total; ties by code point).

Output: the tables in OUTPUT_DIR with their digests (segmenter_model_tables),
"training_sources.txt" (packages, versions, digests, the held-out and
tuning catalogs, line counts), and, in
--work, the split corpora (`heldout.txt` feeds the quality benchmark).

Needs (Debian 12): apt (for `apt-get download` and `dpkg-deb`), python3,
python3-numpy, python3-jieba, libmecab2, mecab-ipadic, libthai0,
libthai-data, unicode-cldr-core. Takes about 15 minutes on one core (it
uses one BLAS thread, so that runs on one kind of processor give the same
tables; another processor's BLAS kernels may round differently).

Usage: train_segmenter_model.py [--work DIR] [--units0 N] [--units1 N]
                                [--bigram-dims N] [--char-dims N]
                                [--epochs N] [--corpus-only] OUTPUT_DIR
With --corpus-only, only the split corpora are written (in a few
seconds once the packages are fetched). The built-in model is
  train_segmenter_model.py nlp/kelp/components/segmentation/mobile/segmenter_model
"""

import argparse
import collections
import hashlib
import io
import os
import re
import struct
import subprocess
import sys
import tarfile
import time
import xml.etree.ElementTree as ElementTree

# One BLAS thread: the matrices are small, and a fixed thread count keeps
# the sums, and so the model, the same from run to run.
os.environ['OPENBLAS_NUM_THREADS'] = '1'
os.environ['OMP_NUM_THREADS'] = '1'

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import segmenter_model_tables as tables  # noqa: E402
import segmenter_reference as reference  # noqa: E402

SEED = 20240202

# (package, version, SHA-256 of the .deb).
PACKAGES = [
    ('evolution-data-server-common', '3.46.4-2+deb12u1',
     '0cd32d4dec7d0b553d390fc68b62ab769fc5031da20d47d7a3b8bf8b9f29b28c'),
    ('gedit-common', '44.2-1',
     '3d9446b4ddcc7db0df41d9ee7f71b60a1d29ad688b6acbe04fe6fbea3461d5ef'),
    ('gimp-data', '2.10.34-1+deb12u10',
     '89007a69d4ef2b0440e5419e75d4112cfd1c49e97db38220d210b9f86322be7c'),
    ('gnome-control-center-data', '1:43.6-2~deb12u1',
     'f76430c1f6db2be884bbc0e37cfa43752b49d252abb94d9cce494e8cdd8882a1'),
    ('gnome-shell-common', '43.9-0+deb12u2',
     '9e70b13b77e684b024732b10be4998474cede77f633b06bc35e483b06a678d9f'),
    ('inkscape', '1.2.2-2+deb12u1',
     '838dc6b30685055a4ff963931c458e5ea3e3fb0459c43a890a85663339233032'),
    ('iso-codes', '4.15.0-1',
     'b1beb869303229c38288d4ddacfd582c91f594759b5767c9cecebd87f16ff70e'),
    ('libc-l10n', '2.36-9+deb12u15',
     'ac1ae9f844ef59bd7de6ff69713a470cd4302fcc1d81f4627b67ef5f49c1239c'),
    ('libglib2.0-data', '2.74.6-2+deb12u9',
     'd98434e097009dedd2f2382c48b7debab5b14261966c0e0506a991b2496bea5f'),
    ('libgtk-3-common', '3.24.38-2~deb12u3',
     'f2642d127d85440acbfc2ed404d3932d8b2fbe8a576ead7f93f35ac1fa999c92'),
    ('libgtk2.0-common', '2.24.33-2+deb12u1',
     'f55a9800d3721b1de246e4bfaf94a63ca50efdfa49eb5fa2362ed4fa79258299'),
    ('libreoffice-l10n-ja', '4:7.4.7-1+deb12u14',
     '75b366759b942a5f4a5664f9d60d6059a922db1cd50056bef5feed3f33e9f589'),
    ('libreoffice-l10n-ko', '4:7.4.7-1+deb12u14',
     '808e24f4c5400c2a957575a36c2c99cdd71d5a05ec57123e5bbb7c041765b920'),
    ('libreoffice-l10n-th', '4:7.4.7-1+deb12u14',
     '7a5e58f89c338a7f5a7d284d7356ad3434df1d22a59e62f692460a025b0fa484'),
    ('libreoffice-l10n-zh-cn', '4:7.4.7-1+deb12u14',
     '06b2800923811a11ddadc9e1e09ef8bda2a89ba118470403b2f6a897152e0809'),
    ('libreoffice-l10n-zh-tw', '4:7.4.7-1+deb12u14',
     'c31489b9f3600dac0a57b5abaaa0dda243cc3ced0e1733f9cdc94cfe9dfc2e81'),
    ('mate-desktop-common', '1.26.0-2',
     '0d4a53892bb50dd4c31151603ef064393799f1e604ab76352c65e4d3f8173c78'),
    ('nautilus-data', '43.2-1',
     '2b0ba8ce95bbd9007ab4ff34070f67c2d41ca5c0b155bf8a12776f2ebb9b1481'),
    ('vlc-l10n', '3.0.24-0+deb12u1',
     '11e65bcd6a1d4626b9e2d7388bb93c80edc46da82a6ca3b26d88f71edcb6f9b2'),
    ('xkb-data', '2.35.1-1',
     '28a79c61b785f403da93af58c39aed13c022032935e3e54362c6707169cfe982'),
]

# What segments the text, and what trains on it: their versions are
# recorded.
REFERENCE_PACKAGES = ['python3-jieba', 'libmecab2', 'mecab-ipadic', 'libthai0',
                      'libthai-data', 'python3-numpy']

# Catalog locale -> language; language -> reference script.
LOCALES = {'zh_CN': 'zh', 'zh_TW': 'zh', 'ja': 'ja', 'ko': 'ko', 'th': 'th'}
LANGUAGE_SCRIPT = {'zh': 'han', 'ja': 'japanese', 'ko': 'hangul',
                   'th': 'thai'}
LANGUAGES = ['zh', 'ja', 'ko', 'th']
CLDR_DIR = '/usr/share/unicode/cldr/common'
CLDR_FILES = {'zh': 'zh', 'zh_Hant': 'zh', 'ja': 'ja', 'ko': 'ko', 'th': 'th'}

HELD_OUT_SHARE = 0.08
TUNING_SHARE = 0.05

MO_PATH = re.compile(r'/(zh_CN|zh_TW|ja|ko|th)/LC_MESSAGES/([^/]+)\.mo$')
# Format placeholders, markup, entities, URLs and escapes: cut out, leaving
# a space.
NOISE = re.compile(
    r'%(?:\d+\$)?[-+ #0\']*(?:\d+|\*)?(?:\.\d+)?'
    r'(?:hh|h|ll|l|L|q|j|z|t|I64|I32)?[diouxXeEfFgGaAcspn@]'
    r'|%\d+|%[A-Za-z_]+%|%\([A-Za-z_0-9]+\)[sdif]'
    r'|\$\([A-Za-z0-9_]+\)|\$\{[^}]*\}|\$[A-Za-z_][A-Za-z0-9_]*\$?'
    r'|\{[^{}]*\}|<[^<>]*>|&[a-zA-Z]+;|&#[0-9]+;'
    r'|https?://\S+|www\.\S+|\\[ntr]')
# Accelerators: "(_F)", "(&F)", "(~F)" and the marks themselves.
ACCELERATOR = re.compile(r'[(（][_~&][A-Za-z0-9][)）]|[_~&](?=\S)')
SPACES = re.compile(r'\s+')
# Opens the list of held-out and tuning catalogs in the sources text, so
# that the held-out figures can be measured again on the same text.
SPLIT_CATALOGS_HEADER = ('# held-out and tuning catalogs: '
                         'split\tlanguage\tcatalog\n')


def fail(message):
    sys.exit('train_segmenter_model.py: ' + message)


def log(message):
    print('[%s] %s' % (time.strftime('%H:%M:%S'), message), flush=True)


# ---- Data ----

def fetch_packages(work):
    """The .deb files of PACKAGES, downloaded once into work/debs."""
    directory = os.path.join(work, 'debs')
    os.makedirs(directory, exist_ok=True)
    paths = []
    for package, version, sha256 in PACKAGES:
        found = [f for f in os.listdir(directory)
                 if f.startswith(package + '_') and f.endswith('.deb') and
                 file_sha256(os.path.join(directory, f)) == sha256]
        if not found:
            result = subprocess.run(
                ['apt-get', 'download', '%s=%s' % (package, version)],
                cwd=directory, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
            if result.returncode != 0:
                fail('apt-get download %s=%s failed: %s' %
                     (package, version, result.stderr.decode(errors='replace')))
            found = [f for f in os.listdir(directory)
                     if f.startswith(package + '_') and f.endswith('.deb') and
                     file_sha256(os.path.join(directory, f)) == sha256]
            if not found:
                fail('%s %s: no download with SHA-256 %s' %
                     (package, version, sha256))
        paths.append((package, version, sha256,
                      os.path.join(directory, found[0])))
    return paths


def file_sha256(path):
    with open(path, 'rb') as f:
        return hashlib.sha256(f.read()).hexdigest()


def mo_translations(data):
    """The translated texts of a .mo catalog (every plural form)."""
    if len(data) < 28:
        raise ValueError('too short')
    magic = struct.unpack_from('<I', data)[0]
    order = {0x950412de: '<', 0xde120495: '>'}.get(magic)
    if order is None:
        raise ValueError('not a .mo file')
    count, originals, translations = struct.unpack_from(order + 'III', data, 8)
    for i in range(count):
        original_length, _ = struct.unpack_from(order + 'II', data,
                                                originals + 8 * i)
        length, offset = struct.unpack_from(order + 'II', data,
                                            translations + 8 * i)
        if original_length == 0 or offset + length > len(data):
            continue  # the header, or a damaged entry
        for form in data[offset:offset + length].split(b'\0'):
            yield form.decode('utf-8', errors='replace')


def deb_catalogs(package, path):
    """(catalog name, language, texts) of each catalog in the package."""
    data = subprocess.run(['dpkg-deb', '--fsys-tarfile', path], check=True,
                          stdout=subprocess.PIPE).stdout
    with tarfile.open(fileobj=io.BytesIO(data)) as archive:
        for member in archive:
            match = MO_PATH.search(member.name)
            if not member.isfile() or not match:
                continue
            texts = list(mo_translations(archive.extractfile(member).read()))
            yield ('%s/%s/%s' % (package, match.group(1), match.group(2)),
                   LOCALES[match.group(1)], texts)


def cldr_catalogs():
    for directory in ('main', 'annotations'):
        for name, language in sorted(CLDR_FILES.items()):
            path = os.path.join(CLDR_DIR, directory, name + '.xml')
            if not os.path.exists(path):
                fail('%s not found: install the Debian package '
                     'unicode-cldr-core' % path)
            texts = []
            for element in ElementTree.parse(path).iter():
                if element.text and element.text.strip():
                    texts += element.text.split('|')
            yield 'cldr/%s/%s' % (directory, name), language, texts


def clean_lines(text):
    for line in text.split('\n'):
        line = NOISE.sub(' ', line)
        line = ACCELERATOR.sub('', line)
        line = SPACES.sub(' ', line).strip()
        if line:
            yield line


def fits_language(line, language):
    """Whether the line is text of the language, with two of its letters."""
    counts = collections.Counter()
    for ch in line:
        cp = ord(ch)
        if reference.is_kana(cp):
            counts['kana'] += 1
        elif reference.is_han(cp):
            counts['han'] += 1
        elif reference.is_hangul(cp):
            counts['hangul'] += 1
        elif reference.is_thai(cp):
            counts['thai'] += 1
    if language == 'zh':
        return counts['han'] >= 2 and not counts['kana']
    if language == 'ja':
        return counts['han'] + counts['kana'] >= 2
    if language == 'ko':
        return counts['hangul'] >= 2
    return counts['thai'] >= 2


def build_corpus(work):
    """Lines per split and language, with their reference words; cached."""
    cache = os.path.join(work, 'corpus.tsv')
    sources = os.path.join(work, 'sources.tsv')
    if os.path.exists(cache) and os.path.exists(sources):
        text = open(sources).read()
        # A cache written before the catalogs were recorded is built again.
        if SPLIT_CATALOGS_HEADER in text:
            return read_corpus(cache), text
    source_lines = []
    catalogs = []  # (name, language, lines)
    for package, version, sha256, path in fetch_packages(work):
        found = 0
        for name, language, texts in deb_catalogs(package, path):
            lines = [l for t in texts for l in clean_lines(t)
                     if fits_language(l, language)]
            catalogs.append((name, language, lines))
            found += len(lines)
        source_lines.append('%s\t%s\t%s\t%d\n' % (package, version, sha256,
                                                  found))
    cldr_version = subprocess.run(
        ['dpkg-query', '-W', '-f', '${Version}', 'unicode-cldr-core'],
        stdout=subprocess.PIPE).stdout.decode() or 'unknown'
    found = 0
    for name, language, texts in cldr_catalogs():
        lines = [l for t in texts for l in clean_lines(t)
                 if fits_language(l, language)]
        catalogs.append((name, language, lines))
        found += len(lines)
    source_lines.append('unicode-cldr-core\t%s\t(installed)\t%d\n' %
                        (cldr_version, found))
    for package in REFERENCE_PACKAGES:
        version = subprocess.run(
            ['dpkg-query', '-W', '-f', '${Version}', package],
            stdout=subprocess.PIPE).stdout.decode() or 'not installed'
        source_lines.append('%s\t%s\t(installed, reference)\t-\n' %
                            (package, version))

    splits, assigned = split_catalogs(catalogs)
    source_lines.append(SPLIT_CATALOGS_HEADER)
    for language in LANGUAGES:
        for split in ('heldout', 'tune'):
            source_lines += ['%s\t%s\t%s\n' % (split, language, name)
                             for name in sorted(assigned[split][language])]
    segmenter = reference.ReferenceSegmenter()
    with open(cache + '.tmp', 'w', encoding='utf-8') as out:
        for split in ('train', 'tune', 'heldout'):
            for language in LANGUAGES:
                for line in splits[split][language]:
                    words = segmenter.words(line, LANGUAGE_SCRIPT[language])
                    if ''.join(words) != line.replace(' ', ''):
                        continue  # the reference lost or changed characters
                    out.write('%s\t%s\t%s\t%s\n' % (split, language, line,
                                                    ' '.join(words)))
    os.replace(cache + '.tmp', cache)
    with open(sources, 'w') as f:
        f.write(''.join(source_lines))
    return read_corpus(cache), ''.join(source_lines)


def split_catalogs(catalogs):
    """Lines per split and language, and the names of the catalogs each
    split took, per split and language."""
    by_language = collections.defaultdict(list)
    for name, language, lines in catalogs:
        by_language[language].append((name, lines))
    splits = {s: {l: [] for l in LANGUAGES}
              for s in ('train', 'tune', 'heldout')}
    assigned = {s: {l: set() for l in LANGUAGES}
                for s in ('train', 'tune', 'heldout')}
    for language in LANGUAGES:
        entries = by_language[language]
        total = sum(len(l) for _, lines in entries for l in lines)
        taken = {'heldout': 0, 'tune': 0}
        for name, lines in sorted(
                entries, key=lambda e: hashlib.md5(e[0].encode()).hexdigest()):
            size = sum(len(l) for l in lines)
            split = 'train'
            if not name.startswith('cldr/') and size < 0.04 * total:
                if taken['heldout'] < HELD_OUT_SHARE * total:
                    split = 'heldout'
                elif taken['tune'] < TUNING_SHARE * total:
                    split = 'tune'
            if split != 'train':
                taken[split] += size
            splits[split][language] += lines
            assigned[split][language].add(name)
        seen = set(splits['train'][language])
        held = []
        for line in splits['heldout'][language]:
            # The benchmark counts Japanese lines by their kana.
            if line in seen or (language == 'ja' and
                                reference.script_of(line) != 'japanese'):
                continue
            seen.add(line)
            held.append(line)
        tune = []
        for line in splits['tune'][language]:
            if line not in seen:
                seen.add(line)
                tune.append(line)
        splits['heldout'][language] = held
        splits['tune'][language] = tune
        splits['train'][language] = list(dict.fromkeys(
            splits['train'][language]))
    return splits, assigned


def read_corpus(path):
    corpus = {s: {l: [] for l in LANGUAGES}
              for s in ('train', 'tune', 'heldout')}
    with open(path, encoding='utf-8') as f:
        for row in f:
            split, language, line, words = row.rstrip('\n').split('\t')
            corpus[split][language].append((line, words.split(' ')))
    return corpus


# ---- Features ----

def is_break(ch):
    return ch in tables.BREAK_CHARS


def count_vocabulary(train):
    char_counts = collections.defaultdict(float)
    pair_counts = collections.defaultdict(float)
    for language in LANGUAGES:
        chars = collections.Counter()
        pairs = collections.Counter()
        for line, _ in train[language]:
            chars.update(ch for ch in line if tables.usable(ch))
            pairs.update(line[i:i + 2] for i in range(len(line) - 1)
                         if tables.usable(line[i]) and
                         tables.usable(line[i + 1]))
        total = sum(chars.values())
        if total == 0:
            fail('no %s training text' % language)
        for ch, n in chars.items():
            char_counts[ch] += n * 1e9 / total
        for pair, n in pairs.items():
            pair_counts[pair] += n * 1e9 / total
    return char_counts, pair_counts


class Featurizer:
    """The segmenter's features of each character where it asks."""

    def __init__(self, chars, bigrams):
        self.char_ids = {c: i for i, c in enumerate(chars)}
        self.bigram_ids = {b: i for i, b in enumerate(bigrams)}
        n, m = len(chars), len(bigrams)
        self.char_break, self.char_unknown, self.char_outside = n, n + 1, n + 2
        self.bigram_unknown, self.bigram_outside = m, m + 1

    def line(self, line):
        """Per decided character: (4 bigram ids, 7 character ids)."""
        n = len(line)
        cids = [self.char_break if is_break(c) else
                self.char_ids.get(c, self.char_unknown) for c in line]
        bids = [self.bigram_ids.get(line[i:i + 2], self.bigram_unknown)
                for i in range(n - 1)]

        def char(p):
            return cids[p] if 0 <= p < n else self.char_outside

        def bigram(p):
            return bids[p] if 0 <= p < n - 1 else self.bigram_outside

        positions = [i for i in range(1, n)
                     if not is_break(line[i - 1]) and not is_break(line[i])]
        return positions, [[bigram(i - 2), bigram(i - 1), bigram(i),
                            bigram(i + 1)] + [char(i + d) for d in range(-3, 4)]
                           for i in positions]


def word_starts(line, words):
    """Indexes of the line's characters that start a reference word."""
    starts = set()
    i = 0
    for word in words:
        while line[i] == ' ':
            i += 1
        starts.add(i)
        i += len(word)
    return starts


def examples(featurizer, lines, np):
    features, labels = [], []
    for line, words in lines:
        positions, rows = featurizer.line(line)
        starts = word_starts(line, words)
        features += rows
        labels += [1 if p in starts else 0 for p in positions]
    return (np.array(features, dtype=np.int32).reshape(-1, 11),
            np.array(labels, dtype=np.int8))


def f_score(lines, labels_of_line):
    """Word F-score of predicted labels against the references."""
    correct = found = expected = 0
    for (line, words), labels in zip(lines, labels_of_line):
        reference_spans = spans_of(line, word_starts(line, words))
        featurized = [i for i in range(1, len(line))
                      if not is_break(line[i - 1]) and not is_break(line[i])]
        starts = {p for p, label in zip(featurized, labels) if label == 1}
        predicted = spans_of(line, starts)
        correct += len(reference_spans & predicted)
        found += len(predicted)
        expected += len(reference_spans)
    precision = correct / found if found else 0.0
    recall = correct / expected if expected else 0.0
    return 2 * precision * recall / (precision + recall) if correct else 0.0


def spans_of(line, starts):
    """Word spans: breaks separate, and each start in `starts` opens one."""
    spans = set()
    begin = None
    for i, ch in enumerate(line):
        if is_break(ch):
            if begin is not None:
                spans.add((begin, i))
            begin = None
        elif begin is None:
            begin = i
        elif i in starts:
            spans.add((begin, i))
            begin = i
    if begin is not None:
        spans.add((begin, len(line)))
    return spans


# ---- Network ----

class Network:
    def __init__(self, np, units0, units1, bigram_dims, char_dims, seed):
        self.np = np
        rng = np.random.default_rng(seed)
        # Embedding columns past the used dimensions stay zero, and so do
        # the first layer's rows that read them.
        self.masks = {
            'bigrams': (np.arange(tables.BIGRAM_DIM) < bigram_dims),
            'chars': (np.arange(tables.CHAR_DIM) < char_dims),
        }
        self.masks['w0'] = np.concatenate(
            [np.tile(self.masks['bigrams'], 4),
             np.tile(self.masks['chars'], 7)])[:, None]
        self.params = {
            'bigrams': rng.normal(0, 0.1, (tables.BIGRAM_ROWS,
                                           tables.BIGRAM_DIM)),
            'chars': rng.normal(0, 0.1, (tables.CHAR_ROWS, tables.CHAR_DIM)),
            'w0': rng.normal(0, (2 / tables.INPUT_SIZE) ** 0.5,
                             (tables.INPUT_SIZE, units0)),
            'b0': np.zeros(units0),
            'w1': rng.normal(0, (2 / units0) ** 0.5, (units0, units1)),
            'b1': np.zeros(units1),
            'w2': rng.normal(0, (2 / units1) ** 0.5, (units1, 2)),
            'b2': np.zeros(2),
        }
        for key, value in self.params.items():
            self.params[key] = value.astype(np.float32)
        self.apply_masks()
        self.moments = {k: (np.zeros_like(v), np.zeros_like(v))
                        for k, v in self.params.items()}
        self.steps = 0
        self.frozen = set()

    def apply_masks(self):
        for key, mask in self.masks.items():
            self.params[key] *= mask

    def inputs(self, features):
        np = self.np
        b = self.params['bigrams'][features[:, :4]].reshape(len(features), -1)
        c = self.params['chars'][features[:, 4:]].reshape(len(features), -1)
        return np.concatenate([b, c], axis=1)

    def forward(self, features):
        np = self.np
        p = self.params
        x = self.inputs(features)
        h0 = np.maximum(x @ p['w0'] + p['b0'], 0)
        h1 = np.maximum(h0 @ p['w1'] + p['b1'], 0)
        return x, h0, h1, h1 @ p['w2'] + p['b2']

    def predict(self, features, batch=8192):
        np = self.np
        out = [np.argmax(self.forward(features[i:i + batch])[3], axis=1)
               for i in range(0, len(features), batch)]
        return np.concatenate(out) if out else np.zeros(0, dtype=np.int64)

    def step(self, features, labels, weights, rate):
        np = self.np
        p = self.params
        x, h0, h1, scores = self.forward(features)
        scores = scores - scores.max(axis=1, keepdims=True)
        probabilities = np.exp(scores)
        probabilities /= probabilities.sum(axis=1, keepdims=True)
        d_scores = probabilities
        d_scores[np.arange(len(labels)), labels] -= 1
        d_scores *= (weights / weights.sum())[:, None]
        grads = {'w2': h1.T @ d_scores, 'b2': d_scores.sum(axis=0)}
        d_h1 = (d_scores @ p['w2'].T) * (h1 > 0)
        grads['w1'] = h0.T @ d_h1
        grads['b1'] = d_h1.sum(axis=0)
        d_h0 = (d_h1 @ p['w1'].T) * (h0 > 0)
        grads['w0'] = x.T @ d_h0
        grads['b0'] = d_h0.sum(axis=0)
        d_x = d_h0 @ p['w0'].T
        if 'bigrams' not in self.frozen:
            d_b = d_x[:, :4 * tables.BIGRAM_DIM].reshape(-1, tables.BIGRAM_DIM)
            d_c = d_x[:, 4 * tables.BIGRAM_DIM:].reshape(-1, tables.CHAR_DIM)
            grads['bigrams'] = np.zeros_like(p['bigrams'])
            np.add.at(grads['bigrams'], features[:, :4].reshape(-1), d_b)
            grads['chars'] = np.zeros_like(p['chars'])
            np.add.at(grads['chars'], features[:, 4:].reshape(-1), d_c)
        self.steps += 1
        beta1, beta2 = 0.9, 0.999
        for key, grad in grads.items():
            m, v = self.moments[key]
            m *= beta1
            m += (1 - beta1) * grad
            v *= beta2
            v += (1 - beta2) * grad * grad
            m_hat = m / (1 - beta1 ** self.steps)
            v_hat = v / (1 - beta2 ** self.steps)
            p[key] -= (rate * m_hat / (np.sqrt(v_hat) + 1e-8)).astype(
                np.float32)
        self.apply_masks()

    def quantize_embeddings(self):
        """UINT8 rows with one 16-bit scale each; the network goes on with
        the decoded values, as the program reads them."""
        np = self.np
        out = {}
        for key in ('bigrams', 'chars'):
            table = self.params[key]
            scale_bits = []
            data = np.empty(table.shape, dtype=np.uint8)
            decoded = np.empty_like(table)
            for r, row in enumerate(table):
                peak = float(np.abs(row).max())
                bits = tables.float16_bits(peak / 127 if peak > 0 else 1.0)
                scale = struct.unpack('<f', struct.pack('<I', bits << 16))[0]
                while np.abs(row).max() / scale > 127.49:
                    bits += 1  # rounded down too far: the next one up
                    scale = struct.unpack('<f', struct.pack('<I',
                                                            bits << 16))[0]
                q = np.clip(np.rint(row / scale), -127, 127).astype(np.int32)
                data[r] = (q + 128).astype(np.uint8)
                decoded[r] = (q * scale).astype(np.float32)
                scale_bits.append(bits)
            self.params[key] = decoded
            out[key] = (struct.pack('<%dH' % len(scale_bits), *scale_bits),
                        data.tobytes())
        self.frozen = {'bigrams', 'chars'}
        return out


def padded(np, matrix, rows, cols):
    out = np.zeros((rows, cols), dtype=np.float32)
    out[:matrix.shape[0], :matrix.shape[1]] = matrix
    return np.ascontiguousarray(out, dtype='<f4').tobytes()


def train(corpus, args, np):
    char_counts, pair_counts = count_vocabulary(corpus['train'])
    chars = tables.character_list(char_counts, fail)
    bigrams = tables.bigram_list(pair_counts, fail)
    featurizer = Featurizer(chars, bigrams)

    train_x, train_y, train_w = [], [], []
    for language in LANGUAGES:
        x, y = examples(featurizer, corpus['train'][language], np)
        log('%s: %d training lines, %d examples' %
            (language, len(corpus['train'][language]), len(y)))
        train_x.append(x)
        train_y.append(y)
        train_w.append(np.full(len(y), 1.0 / max(len(y), 1), np.float32))
    train_x = np.concatenate(train_x)
    train_y = np.concatenate(train_y).astype(np.int64)
    train_w = np.concatenate(train_w)
    tune = {l: (corpus['tune'][l], examples(featurizer, corpus['tune'][l], np))
            for l in LANGUAGES}

    def tune_scores(network):
        scores = {}
        for language, (lines, (x, _)) in tune.items():
            predicted = network.predict(x)
            per_line, k = [], 0
            for line, _ in lines:
                n = len(featurizer.line(line)[0])
                per_line.append(predicted[k:k + n])
                k += n
            scores[language] = f_score(lines, per_line)
        return scores

    network = Network(np, args.units0, args.units1, args.bigram_dims,
                      args.char_dims, SEED)
    rng = np.random.default_rng(SEED + 1)
    best = None
    batch = 256
    rate = 2e-3
    for epoch in range(args.epochs):
        order = rng.permutation(len(train_y))
        for start in range(0, len(order), batch):
            idx = order[start:start + batch]
            network.step(train_x[idx], train_y[idx], train_w[idx], rate)
        rate *= 0.6
        scores = tune_scores(network)
        mean = sum(scores.values()) / len(scores)
        log('epoch %d: tuning F %s, mean %.4f' % (
            epoch + 1, ' '.join('%s %.4f' % kv for kv in scores.items()),
            mean))
        if best is None or mean > best[0]:
            best = (mean, {k: v.copy() for k, v in network.params.items()})
    network.params = best[1]
    network.moments = {k: (np.zeros_like(v), np.zeros_like(v))
                       for k, v in network.params.items()}
    network.steps = 0
    quantized = network.quantize_embeddings()
    log('quantised: tuning F %s' % tune_scores(network))
    order = rng.permutation(len(train_y))
    for start in range(0, len(order), batch):
        idx = order[start:start + batch]
        network.step(train_x[idx], train_y[idx], train_w[idx], 2e-4)
    final_scores = tune_scores(network)
    log('after the quantised epoch: tuning F %s' % final_scores)

    p = network.params
    h = tables.HIDDEN
    model = {
        'char_tokens': tables.token_list(chars),
        'bigram_tokens': tables.token_list(bigrams),
        'embeddings_quant_scales_0': quantized['bigrams'][0],
        'embeddings_weights_0': quantized['bigrams'][1],
        'embeddings_quant_scales_1': quantized['chars'][0],
        'embeddings_weights_1': quantized['chars'][1],
        'hidden_weights_0': padded(np, p['w0'], tables.INPUT_SIZE, h),
        'hidden_bias_weights_0': padded(np, p['b0'][:, None], h, 1),
        'hidden_weights_1': padded(np, p['w1'], h, h),
        'hidden_bias_weights_1': padded(np, p['b1'][:, None], h, 1),
        'softmax_weights_0': padded(np, p['w2'], h, 2),
        'softmax_bias_weights_0': padded(np, p['b2'][:, None], 2, 1),
        'task_spec': tables.task_spec(),
    }
    return model, final_scores


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('output_dir')
    parser.add_argument('--work', default='/tmp/segmenter-training')
    parser.add_argument('--units0', type=int, default=16)
    parser.add_argument('--units1', type=int, default=16)
    parser.add_argument('--bigram-dims', type=int, default=8)
    parser.add_argument('--char-dims', type=int, default=8)
    parser.add_argument('--epochs', type=int, default=6)
    parser.add_argument('--corpus-only', action='store_true',
                        help='write the split corpora into --work and stop')
    args = parser.parse_args()
    if not (1 <= args.units0 <= tables.HIDDEN and
            1 <= args.units1 <= tables.HIDDEN):
        fail('--units0 and --units1 must be between 1 and %d' % tables.HIDDEN)
    if not (1 <= args.bigram_dims <= tables.BIGRAM_DIM and
            1 <= args.char_dims <= tables.CHAR_DIM):
        fail('--bigram-dims must be between 1 and %d, --char-dims between 1 '
             'and %d' % (tables.BIGRAM_DIM, tables.CHAR_DIM))
    try:
        import numpy as np
    except ImportError:
        fail('numpy not found: install the Debian package python3-numpy')
    os.makedirs(args.work, exist_ok=True)
    log('building the corpus in %s' % args.work)
    corpus, sources = build_corpus(args.work)
    for split in ('tune', 'heldout'):
        with open(os.path.join(args.work, split + '.txt'), 'w',
                  encoding='utf-8') as f:
            for language in LANGUAGES:
                f.write(''.join(line + '\n'
                                for line, _ in corpus[split][language]))
    if args.corpus_only:
        log('wrote %s' % os.path.join(args.work, 'heldout.txt'))
        return
    model, scores = train(corpus, args, np)
    tables.write_tables(args.output_dir, model)
    counts = ''.join(
        '%s\t%s\t%d lines\t%d characters\n' % (
            split, language, len(corpus[split][language]),
            sum(len(l) for l, _ in corpus[split][language]))
        for split in ('train', 'tune', 'heldout') for language in LANGUAGES)
    tables.write_atomically(
        os.path.join(args.output_dir, 'training_sources.txt'),
        ('# Written by tools/train_segmenter_model.py (seed %d, units %d/%d, '
         'embedding dimensions %d/%d, %d epochs).\n# package\tversion\tSHA-256 of the .deb\tcatalog '
         'lines kept\n%s# split\tlanguage\tlines\tcharacters\n%s'
         '# tuning word F-score\n%s\n' % (
             SEED, args.units0, args.units1, args.bigram_dims, args.char_dims,
             args.epochs, sources, counts,
             ' '.join('%s %.4f' % kv for kv in scores.items()))).encode())
    log('wrote %s' % args.output_dir)


if __name__ == '__main__':
    main()
