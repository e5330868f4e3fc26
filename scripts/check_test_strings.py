#!/usr/bin/env python3
"""Finds strings of the repository that are lines of the measuring sets.

The quality figures come from text that no test, rule or document quotes.
This reads the measuring sets (the held-out sentences, the probes, the
interface labels and the held-out interface strings under bench/, and the
held-out catalogues themselves where scripts/install-deps.sh unpacked them)
and every file the repository tracks but the sets themselves, and prints
each string that is one of their texts (a source, or a reference), with the
set and the line:

  same    the same text of two words of letters or more, letter case, blanks, accelerator marks ("_", "&"
          before a letter), a closing ellipsis, colon or full stop aside;
  near    one word more than a text of two words or more, or one word
          less or one other than a text of four words or more (only with
          --near: two-word labels plus a word are often only ordinary
          phrases; read them before changing a test).

The strings read are, in a test's source, its string literals (C++ and
Python, with their escapes read); in every source (C++, Python, shell,
CMake, protocol buffers), its string literals and what its comments quote
(between double quotes, typographic quotes or backticks, a comment's lines
read as one text); in a document (Markdown), what it quotes and each line
of its code blocks; and in a test's data file each line and each field
between tabs.
Strings that stay for a reason (a reproducer kept as found, a name that
nothing translates) are listed in KEPT and printed as "kept". Exits 1 when
it finds a "same" string, so it can run in a script or CI.

  scripts/check_test_strings.py [--near] [--root DIR]
"""

import argparse
import pathlib
import re
import subprocess
import sys

# The sets and the columns that hold text (0-based), after a header of
# lines opening with '#'.
MEASURING_SETS = {
    'bench/interface_heldout.tsv': (1, 2),
    'bench/interface_labels.tsv': (0, 1),
    'bench/interface_new_labels.tsv': (0, 1),
    'bench/heldout_sentences.tsv': (1, 2),
    'bench/heldout_long_sentences.tsv': (1, 2),
    'bench/probe_sentences.tsv': (2,),
}
# The sentences the rules are tuned on measure nothing held out; --tuning
# lists the tests that share them too.
TUNING_SET = {'bench/tuning_sentences.tsv': (1, 2)}
HELDOUT_CATALOGUES = 'held-out catalogue'

# Test strings that stay, and why (file, plain text as plain() gives it).
KEPT = {
    # Reproducers stay as they were found.
    ('examples/translate/testdata/translate_en_de_doubled_underscore_becomes_marks.txt',
     'save __as'): 'a reproducer, kept as found',
    ('examples/translate/testdata/localize_doubled_marks_and_marker_entries.txt',
     'save __as'): 'a reproducer, kept as found',
    ('examples/localize/testdata/localize_doubled_marks_and_marker_entries.txt',
     'save __as'): 'a reproducer, kept as found',
    # Names, not text anything translates.
    ('examples/translate/kept_tokens_testing.h', 'file name'):
        'the name of a kind of token in messages',
    ('tools/polarity_test.py', 'log out'):
        "a phrasal verb's name, which the reader under test gives",
    ('base/init_quillon_test.cc', 'process id'):
        'a heading the program under test prints',
    ('base/init_quillon_test.cc', 'command line arguments'):
        'a heading the program under test prints',
    ('webutil/html/htmlutils_test.cc', 'untitled document'):
        'a title the code under test knows to mean nothing',
    ('webutil/html/htmlutils.cc', 'untitled document'):
        'a title the code knows to mean nothing',
    ('webutil/html/htmlutils.cc', 'unbenanntes dokument'):
        'a title the code knows to mean nothing',
    ('webutil/html/htmlutils.h', 'untitled document'):
        'a title the code knows to mean nothing',
    # Messages and headings of the libraries under the translator, which
    # no catalogue's wording gave them.
    ('base/init_quillon.cc', 'process id'): 'a heading the program prints',
    ('base/init_quillon.h', 'command line arguments'):
        'a heading the program prints',
    ('file/base/errorcode.cc', 'permission denied'):
        "the text of the system's error code",
    ('file/base/fileutils.cc', 'failed to open file'): 'an error message',
    ('file/memfile/memfile.cc', 'file not found'): 'an error message',
    ('file/base/subrangefile.cc', 'at position'): 'an error message',
    ('i18n/utf8/strutil.cc', 'at position'): 'an error message',
    ('wordferry/device/inference/tensor.cc', 'at position'):
        'an error message',
    ('thread/thread_manager_policy_default.cc', 'no action'):
        'the name of a policy in a log message',
    # Words of a table of the demo package's phrases, not a label.
    ('tools/demo_forms.py', 'nach links'): 'the German of "to the left"',
    ('tools/demo_forms.py', 'nach rechts'): 'the German of "to the right"',
}
# Files whose strings stay whole: a sample a test reads on purpose.
KEPT_FILES = {
    'examples/translate/testdata/heldout_format_strings.txt':
        'format strings of the held-out catalogues, for the test that '
        'placeholders are kept (examples/translate/testdata/README.md)',
}

# Files that hold tests, their data or the generators of their data.
TEST_FILE = re.compile(
    r'(^|/)(testdata|corpus|reproducers)/'
    r'|_test\.(cc|h|py)$|_testing\.(cc|h)$'
    r'|(^|/)tools/gen_[^/]*test[^/]*\.py$|(^|/)tools/[^/]*_test\.py$')
# Files a test reads only as bytes, never as text.
BINARY_SUFFIXES = {'.zip', '.mo', '.tflite', '.bin', '.gz', '.png'}

# A string literal, or what to step over: a comment (the rest of the line)
# or a C++ character literal ('"').
CXX_LITERAL = re.compile(r'(?P<comment>//.*)|\'(?:[^\'\\\n]|\\.)\''
                         r'|(?:u8|u|U|L)?"(?P<text>(?:[^"\\\n]|\\.)*)"')
PY_LITERAL = re.compile(r'(?P<comment>#.*)|[rRbBuUfF]{0,2}'
                        r'(?:"(?P<text>(?:[^"\\\n]|\\.)*)"'
                        r"|'(?P<text2>(?:[^'\\\n]|\\.)*)')")
ESCAPE = re.compile(r'\\(u[0-9a-fA-F]{4}|U[0-9a-fA-F]{8}|x[0-9a-fA-F]{1,2}'
                    r'|[0-7]{1,3}|.)')
SIMPLE_ESCAPES = {'n': '\n', 't': '\t', 'r': '\r', '0': '\0', 'a': '\a',
                  'b': '\b', 'f': '\f', 'v': '\v'}


def unescape(body):
    def one(match):
        code = match.group(1)
        if code[0] in 'uU' and len(code) > 1:
            return chr(int(code[1:], 16))
        if code[0] == 'x' and len(code) > 1:
            return chr(int(code[1:], 16))
        if code[0].isdigit() and code != '0':
            return chr(int(code, 8))
        return SIMPLE_ESCAPES.get(code, code)
    return ESCAPE.sub(one, body)


def plain(text):
    """The text as the sets are compared: marks, closing dots, case aside."""
    text = re.sub(r'[_&](?=\w)', '', text)
    text = re.sub(r'\s+', ' ', text).strip()
    text = re.sub(r'\s*(\u2026|\.\.\.|:|\.)$', '', text)
    return text.casefold()


def words_of(text):
    """How many words of letters TEXT holds, placeholders ("%s", "{0}")
    aside."""
    text = re.sub(r'%\S*|\{[^}]*\}', ' ', text)
    return sum(1 for word in text.split() if re.search(r'[^\W\d_]', word))


def measuring_texts(root, sets):
    """{plain text: [(set, line number, text)]} of every set's texts."""
    texts = {}
    for name, columns in sets.items():
        path = root / name
        if not path.exists():
            continue
        for number, line in enumerate(
                path.read_text(encoding='utf-8').splitlines(), 1):
            if not line.strip() or line.startswith('#'):
                continue
            fields = line.split('\t')
            for column in columns:
                if column < len(fields) and plain(fields[column]):
                    texts.setdefault(plain(fields[column]), []).append(
                        (name, number, fields[column]))
    return texts


# Texts this long are one word from a test string only when the test
# borrowed them; shorter ones are ordinary phrases that many strings are one
# word from.
NEAR_WORDS = 4


def near_index_of(texts):
    """{key: texts} where a string one word from a text finds the text.

    Keys are word tuples: every text of two words or more itself (a string
    of one word more finds it with that word taken out); and for texts of
    NEAR_WORDS or more, the text with one word replaced by None (a string
    with another word there) and the text with one word taken out (a
    string one word shorter)."""
    index = {}
    for text in texts:
        words = tuple(text.split(' '))
        if len(words) < 2:
            continue
        index.setdefault(words, set()).add(text)
        if len(words) < NEAR_WORDS:
            continue
        for i in range(len(words)):
            index.setdefault(words[:i] + (None,) + words[i + 1:],
                             set()).add(text)
            index.setdefault(words[:i] + words[i + 1:], set()).add(text)
    return index


def near_texts(key, index):
    words = tuple(key.split(' '))
    found = set(index.get(words, ()))
    for i in range(len(words)):
        found |= index.get(words[:i] + (None,) + words[i + 1:], set())
        found |= index.get(words[:i] + words[i + 1:], set())
    found.discard(key)
    return found


def catalogue_texts(root, catalogue_dir):
    """{plain text: [(set, 0, text)]} of the msgids and msgstrs of the
    held-out catalogues, where scripts/install-deps.sh unpacked them."""
    sys.path.insert(0, str(root / 'tools'))
    import gettext_catalogues
    texts = {}
    listing = root / 'tools' / 'interface_catalogues.txt'
    for package in gettext_catalogues.packages_of(listing, 'heldout'):
        try:
            _, paths = gettext_catalogues.package_catalogues(catalogue_dir,
                                                             package)
        except gettext_catalogues.CatalogueError:
            continue
        for path in paths:
            for entry in gettext_catalogues.read_mo(path):
                for text in (entry.msgid, entry.msgstr):
                    for line in (text or '').split('\n'):
                        if plain(line):
                            texts.setdefault(plain(line), []).append(
                                ('%s of %s' % (HELDOUT_CATALOGUES, package),
                                 0, line))
    return texts


def repository_files(root, skipped):
    """The files the repository tracks that are read as text, but SKIPPED
    (the measuring sets)."""
    listed = subprocess.run(['git', '-C', str(root), 'ls-files', '-z'],
                            check=True, capture_output=True).stdout
    for name in listed.decode('utf-8').split('\0'):
        if (name and name not in skipped and
                pathlib.PurePath(name).suffix not in BINARY_SUFFIXES):
            yield name


# Sources by the literals and comments of their language.
CXX_SUFFIXES = {'.cc', '.h', '.inc', '.proto', '.fbs'}
HASH_COMMENT_SUFFIXES = {'.py', '.sh', '.cmake'}
DOC_SUFFIXES = {'.md'}
# What a comment or a document quotes: between ASCII double quotes,
# typographic ones, guillemets or backticks, on one line or across lines.
QUOTED = re.compile(r'"([^"\n]+?)"|\u201c([^\u201c\u201d]+?)\u201d'
                    r'|\u201e([^\u201c\u201d\u201e]+?)[\u201c\u201d]'
                    r'|\u00bb([^\u00ab\u00bb]+?)\u00ab|\u00ab([^\u00ab\u00bb]+?)\u00bb'
                    r'|`([^`]+?)`')


def language_of(path):
    """'cxx', 'hash' (Python, shell, CMake), 'doc' or 'data'."""
    pure = pathlib.PurePath(path)
    if pure.suffix in CXX_SUFFIXES:
        return 'cxx'
    if pure.suffix in HASH_COMMENT_SUFFIXES or pure.name == 'CMakeLists.txt' \
            or path == '.ci/run':
        return 'hash'
    if pure.suffix in DOC_SUFFIXES:
        return 'doc'
    return 'data'


def quoted_in(lines):
    """(line number, quoted text) of what a run of (line number, text)
    lines read as one text quotes."""
    text = ''
    starts = []
    for number, line in lines:
        starts.append((len(text), number))
        text += line.strip() + ' '
    for match in QUOTED.finditer(text):
        body = next(group for group in match.groups() if group is not None)
        number = max(n for at, n in starts if at <= match.start())
        yield number, body


def code_strings(content, literal, comments):
    """(line number, string) of a source's literals and, with COMMENTS,
    of what its comments quote (consecutive comment lines one text)."""
    run = []
    for number, line in enumerate(content.splitlines(), 1):
        comment = None
        for match in literal.finditer(line):
            if match.group('comment') is not None:
                comment = match.group('comment').lstrip('/#!')
                break
            body = match.group('text')
            if body is None and 'text2' in match.groupdict():
                body = match.group('text2')
            if body is not None:
                yield number, unescape(body)
        if comments and comment is not None:
            run.append((number, comment))
        elif run:
            yield from quoted_in(run)
            run = []
    if run:
        yield from quoted_in(run)


FENCE = re.compile(r'^\s*(```|~~~)')


def doc_strings(content):
    """(line number, string) of a document: what its paragraphs quote, and
    each line of its code blocks whole."""
    paragraph = []
    fenced = False
    blank_before = True
    for number, line in enumerate(content.splitlines(), 1):
        if FENCE.match(line):
            fenced = not fenced
            continue
        indented = line.startswith('    ') and (blank_before or not paragraph)
        if fenced or (indented and not paragraph):
            code = line.strip()
            if code.startswith('$ '):
                yield from quoted_in([(number, code)])
            elif code:
                yield number, code
            continue
        if not line.strip():
            yield from quoted_in(paragraph)
            paragraph = []
            blank_before = True
            continue
        blank_before = False
        paragraph.append((number, line))
    yield from quoted_in(paragraph)


def strings_of(path, content):
    """(line number, string) of the strings a file holds: a source's
    literals and what its comments quote, a document's quotes and code, each
    line of a data file."""
    language = language_of(path)
    if language == 'doc':
        pieces = doc_strings(content)
    elif language == 'data':
        pieces = enumerate(content.splitlines(), 1)
    else:
        literal = CXX_LITERAL if language == 'cxx' else PY_LITERAL
        pieces = code_strings(content, literal, comments=True)
    for number, piece in pieces:
        for field in re.split(r'[\t\n]', piece):
            if field.strip():
                yield number, field


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('--root', default=pathlib.Path(__file__).resolve()
                        .parent.parent, type=pathlib.Path)
    parser.add_argument('--near', action='store_true',
                        help='also list strings one word from a text')
    parser.add_argument('--tuning', action='store_true',
                        help='also read bench/tuning_sentences.tsv')
    parser.add_argument('--catalogues', default='/var/lib/lingoweave/catalogues',
                        help='where the held-out catalogues are unpacked '
                        '("" reads none)')
    args = parser.parse_args()
    sets = dict(MEASURING_SETS)
    if args.tuning:
        sets.update(TUNING_SET)
    texts = measuring_texts(args.root, sets)
    if args.catalogues and pathlib.Path(args.catalogues).is_dir():
        for key, found in catalogue_texts(args.root, args.catalogues).items():
            texts.setdefault(key, []).extend(found)
    near_index = near_index_of(texts) if args.near else {}
    kept_strings = {(name, plain(text)): why
                    for (name, text), why in KEPT.items()}
    same = near = kept = 0
    # The sets themselves, and this file, whose strings are the kept ones.
    skipped = set(MEASURING_SETS) | set(TUNING_SET) | {
        'scripts/check_test_strings.py'}
    for name in repository_files(args.root, skipped):
        if name in KEPT_FILES:
            print('kept %s: %s' % (name, KEPT_FILES[name]))
            continue
        try:
            content = (args.root / name).read_text(encoding='utf-8')
        except (UnicodeDecodeError, FileNotFoundError):
            continue
        for number, string in strings_of(name, content):
            key = plain(string)
            # A text of one word (placeholders aside) is a word of the
            # language, which tests cannot do without.
            if key in texts and words_of(key) < 2:
                continue
            if key in texts and (name, key) in kept_strings:
                kept += 1
                print('kept %s:%d: %r (%s)' % (name, number, string,
                                               kept_strings[name, key]))
                continue
            if key in texts:
                same += 1
                for set_name, set_line, text in texts[key]:
                    print('same %s:%d: %r is %s:%d %r' %
                          (name, number, string, set_name, set_line, text))
                continue
            if not args.near:
                continue
            # A one-word string is one word from many labels by chance.
            if ' ' not in key:
                continue
            found = near_texts(key, near_index)
            for text in sorted(found):
                near += 1
                set_name, set_line, written = texts[text][0]
                print('near %s:%d: %r is one word from %s:%d %r' %
                      (name, number, string, set_name, set_line, written))
    print('%d strings the same as a measuring text, %d near one, '
          '%d kept' % (same, near, kept))
    return 1 if same else 0


if __name__ == '__main__':
    sys.exit(main())
