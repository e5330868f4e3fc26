#!/usr/bin/env python3
"""Reference word segmentation of Chinese, Japanese, Thai and Korean text.

The segmenter's model is trained on, and measured against, the segmenters
that Debian ships for these languages:
  Chinese   python3-jieba (precise mode, its own dictionary);
  Japanese  MeCab (libmecab2, through ctypes) with mecab-ipadic, which is
            compiled in EUC-JP: text is handed over in EUC-JP pieces;
  Thai      libthai (libthai0 and libthai-data, through ctypes): its
            breaks inside runs of Thai letters;
  Korean    the text's own spaces.
Outside the runs that libthai sees, and in Korean, white space separates
words, every punctuation or symbol character is a word of its own, and a
change of script (Thai or Hangul against anything else) is a boundary.

A line's script, as the quality benchmark counts it: "japanese" when it
holds kana, else "thai" with Thai letters, else "hangul" with Hangul, else
"han" with Han ideographs; other lines have none.

Usage: segmenter_reference.py [FILE]
  Reads UTF-8 lines (FILE or standard input) and writes, per line, the
  script name, a tab, and the line's reference words separated by single
  spaces (words never hold white space); "-" and an empty word list for a
  line of no script.
"""

import ctypes
import os
import sys
import unicodedata

MECAB_DICTIONARY = '/var/lib/mecab/dic/ipadic'
SCRIPTS = ('han', 'japanese', 'thai', 'hangul')


def fail(message):
    sys.exit('segmenter_reference.py: ' + message)


def is_kana(cp):
    return (0x3041 <= cp <= 0x309F or 0x30A0 <= cp <= 0x30FF or
            0x31F0 <= cp <= 0x31FF or 0xFF66 <= cp <= 0xFF9F)


def is_thai(cp):
    return 0x0E01 <= cp <= 0x0E7F


def is_hangul(cp):
    return (0xAC00 <= cp <= 0xD7A3 or 0x1100 <= cp <= 0x11FF or
            0x3130 <= cp <= 0x318F)


def is_han(cp):
    return (0x3400 <= cp <= 0x4DBF or 0x4E00 <= cp <= 0x9FFF or
            0xF900 <= cp <= 0xFAFF or 0x20000 <= cp <= 0x2FFFF)


def script_of(line):
    """The line's script by the priority above, or None."""
    kinds = set()
    for ch in line:
        cp = ord(ch)
        if is_kana(cp):
            return 'japanese'
        if is_thai(cp):
            kinds.add('thai')
        elif is_hangul(cp):
            kinds.add('hangul')
        elif is_han(cp):
            kinds.add('han')
    for script in ('thai', 'hangul', 'han'):
        if script in kinds:
            return script
    return None


def is_space(ch):
    return ch.isspace() or unicodedata.category(ch) == 'Zs'


def is_punctuation(ch):
    return unicodedata.category(ch)[0] in 'PS'


def _rule_words(text, own_script, segment_run):
    """Words by the white-space, punctuation and script rule; runs of the
    script's own letters go through `segment_run`."""
    words = []
    run = []
    run_kind = None

    def flush():
        if run:
            piece = ''.join(run)
            words.extend(segment_run(piece) if run_kind else [piece])
            run.clear()

    for ch in text:
        if is_space(ch):
            flush()
            continue
        if is_punctuation(ch):
            flush()
            words.append(ch)
            continue
        kind = own_script(ord(ch))
        if run and kind != run_kind:
            flush()
        run_kind = kind
        run.append(ch)
    flush()
    return words


class Jieba:
    def __init__(self):
        try:
            import jieba
        except ImportError:
            fail('python3-jieba not found: install the Debian package '
                 'python3-jieba')
        jieba.setLogLevel(60)
        self._jieba = jieba
        jieba.initialize()

    def words(self, text):
        return [w for w in (p.strip() for p in self._jieba.cut(text, HMM=True))
                if w]


class Mecab:
    def __init__(self):
        try:
            lib = ctypes.CDLL('libmecab.so.2')
        except OSError:
            fail('libmecab.so.2 not found: install the Debian package '
                 'libmecab2 (with mecab-ipadic)')
        if not os.path.exists(os.path.join(MECAB_DICTIONARY, 'sys.dic')):
            fail('%s/sys.dic not found: install the Debian package '
                 'mecab-ipadic' % MECAB_DICTIONARY)
        lib.mecab_new2.restype = ctypes.c_void_p
        lib.mecab_new2.argtypes = [ctypes.c_char_p]
        lib.mecab_sparse_tostr2.restype = ctypes.c_char_p
        lib.mecab_sparse_tostr2.argtypes = [ctypes.c_void_p, ctypes.c_char_p,
                                            ctypes.c_size_t]
        self._lib = lib
        self._tagger = lib.mecab_new2(
            ('-Owakati -d ' + MECAB_DICTIONARY).encode())
        if not self._tagger:
            fail('MeCab could not load %s' % MECAB_DICTIONARY)

    def _piece(self, text):
        data = text.encode('euc_jp')
        out = self._lib.mecab_sparse_tostr2(self._tagger, data, len(data))
        return out.decode('euc_jp', errors='replace').split()

    def words(self, text):
        # Characters that EUC-JP lacks are words of their own; the text
        # between them goes to MeCab.
        words = []
        start = 0
        for i, ch in enumerate(text):
            try:
                ch.encode('euc_jp')
                continue
            except UnicodeEncodeError:
                pass
            words += self._piece(text[start:i])
            if not is_space(ch):
                words.append(ch)
            start = i + 1
        words += self._piece(text[start:])
        return words


class Libthai:
    def __init__(self):
        try:
            lib = ctypes.CDLL('libthai.so.0')
        except OSError:
            fail('libthai.so.0 not found: install the Debian packages '
                 'libthai0 and libthai-data')
        lib.th_brk_new.restype = ctypes.c_void_p
        lib.th_brk_new.argtypes = [ctypes.c_char_p]
        lib.th_brk_wc_find_breaks.restype = ctypes.c_int
        lib.th_brk_wc_find_breaks.argtypes = [
            ctypes.c_void_p, ctypes.c_wchar_p, ctypes.POINTER(ctypes.c_int),
            ctypes.c_size_t]
        self._lib = lib
        self._breaker = lib.th_brk_new(None)
        if not self._breaker:
            fail('libthai could not load its dictionary (libthai-data)')

    def _run(self, text):
        positions = (ctypes.c_int * (len(text) + 1))()
        n = self._lib.th_brk_wc_find_breaks(self._breaker, text, positions,
                                            len(text) + 1)
        cuts = [0] + [p for p in positions[:max(n, 0)] if 0 < p < len(text)]
        cuts.append(len(text))
        return [text[a:b] for a, b in zip(cuts, cuts[1:]) if a < b]

    def words(self, text):
        return _rule_words(text, is_thai, self._run)


class Korean:
    def words(self, text):
        return _rule_words(text, is_hangul, lambda run: [run])


class ReferenceSegmenter:
    """The reference segmenters, each loaded on first use."""

    def __init__(self):
        self._segmenters = {}

    def _get(self, script):
        if script not in self._segmenters:
            self._segmenters[script] = {
                'han': Jieba, 'japanese': Mecab, 'thai': Libthai,
                'hangul': Korean}[script]()
        return self._segmenters[script]

    def words(self, text, script):
        """`text`'s words by the reference of `script`."""
        return self._get(script).words(text)


def main():
    if len(sys.argv) > 2:
        fail('usage: segmenter_reference.py [FILE]')
    source = (open(sys.argv[1], encoding='utf-8', errors='replace')
              if len(sys.argv) == 2 else
              open(sys.stdin.fileno(), encoding='utf-8', errors='replace',
                   closefd=False))
    reference = ReferenceSegmenter()
    out = open(sys.stdout.fileno(), 'w', encoding='utf-8', closefd=False)
    with source:
        for line in source:
            line = line.rstrip('\n')
            script = script_of(line)
            if script is None:
                out.write('-\t\n')
                continue
            out.write(script + '\t' + ' '.join(reference.words(line, script)) +
                      '\n')
    out.flush()


if __name__ == '__main__':
    main()
