"""Reads gettext .mo catalogues and turns interface strings into label keys.

Shared by tools/gen_interface_vocabulary.py (the demo package's interface
wording) and bench/extract_interface_heldout.py (the held-out measurement),
so that both read catalogues and set marks aside the same way.

The .mo format: a header of 32-bit words (magic 0x950412de in the file's
byte order, revision, the number of strings N, the offsets of the original
and translation tables), then two tables of N (length, offset) pairs, each
pointing at a NUL-terminated string. Every offset and length is checked
against the file's size before use, and the strings' lengths together too,
so that reading a file takes memory in proportion to its size.
"""

import re
import struct
import warnings

MO_MAGIC = 0x950412de
# A msgctxt is joined to its msgid by EOT; plural forms are NUL-separated.
CONTEXT_SEPARATOR = b'\x04'
PLURAL_SEPARATOR = b'\x00'
# Control characters no message holds: C0 but tab and newline (which
# messages of the real catalogues hold), DEL and C1. NUL and EOT count too
# where they are no separator.
_CONTROL = re.compile(r'[\x00-\x08\x0b-\x1f\x7f-\x9f]')
# The separators are bytes, so a charset must read ASCII bytes as
# themselves; this also turns away charsets that read escapes ("\x41"),
# IDNA labels or UTF-7 shifts as other characters.
_ASCII_PROBE = bytes(range(128)) + b' \\x41 \\u0041 .xn--mnchen-3ya +AGE-'


class CatalogueError(ValueError):
    """A .mo file that does not hold what its header promises."""


class Entry:
    """One translated string of a catalogue."""
    __slots__ = ('context', 'msgid', 'msgstr', 'plural')

    def __init__(self, context, msgid, msgstr, plural):
        self.context = context
        self.msgid = msgid
        self.msgstr = msgstr
        self.plural = plural


def _charset_of(header):
    match = re.search(r'charset=([A-Za-z0-9_.:-]+)', header)
    return match.group(1) if match else 'UTF-8'


def _reads_ascii_as_itself(charset):
    try:
        with warnings.catch_warnings():
            warnings.simplefilter('ignore')
            return (_ASCII_PROBE.decode(charset) ==
                    _ASCII_PROBE.decode('ascii'))
    except (LookupError, ValueError):
        return False


def parse_mo(data, name='<catalogue>'):
    """The entries of the .mo bytes DATA (the header entry left out).

    Raises CatalogueError naming NAME when an offset, count or length lies
    outside the data, the strings together are longer than the data (they
    overlap: reading them would take memory out of all proportion to the
    file), the charset does not read ASCII as itself, a string is not in
    the catalogue's charset, or a string holds a control character other
    than tab, newline and the context and plural separators in their
    places.
    """
    if len(data) < 20:
        raise CatalogueError('%s: %d bytes, too short for a .mo header'
                             % (name, len(data)))
    for order in ('<', '>'):
        if struct.unpack_from(order + 'I', data, 0)[0] == MO_MAGIC:
            break
    else:
        raise CatalogueError('%s: not a .mo catalogue (magic %s)'
                             % (name, data[:4].hex()))
    revision, count, originals, translations = struct.unpack_from(
        order + '4I', data, 4)
    if revision >> 16 > 1:
        raise CatalogueError('%s: unknown .mo major revision %d'
                             % (name, revision >> 16))
    for table, what in ((originals, 'original'), (translations, 'translation')):
        if table > len(data) or count > (len(data) - table) // 8:
            raise CatalogueError(
                '%s: %s table of %d strings at offset %d lies outside the '
                '%d bytes' % (name, what, count, table, len(data)))

    def span_of(table, index):
        length, offset = struct.unpack_from(order + '2I', data, table + 8 * index)
        if offset > len(data) or length > len(data) - offset:
            raise CatalogueError(
                '%s: string %d (%d bytes at offset %d) lies outside the %d '
                'bytes' % (name, index, length, offset, len(data)))
        return offset, offset + length

    # Only the table entries are read here: no string is copied before the
    # strings are known to fit into the file together.
    total = 0
    header_index = None
    for index in range(count):
        start, end = span_of(originals, index)
        total += end - start
        if start == end and header_index is None:
            header_index = index
        start, end = span_of(translations, index)
        total += end - start
    if total > len(data):
        raise CatalogueError(
            '%s: the strings of its %d entries are %d bytes together, more '
            'than the %d bytes of the file: they overlap'
            % (name, count, total, len(data)))

    charset = 'UTF-8'
    if header_index is not None:
        start, end = span_of(translations, header_index)
        charset = _charset_of(data[start:end].decode('ascii', 'replace'))
    if not _reads_ascii_as_itself(charset):
        raise CatalogueError('%s: charset %r is not one that reads ASCII as '
                             'itself' % (name, charset))

    def text_of(index, raw, what):
        try:
            text = raw.decode(charset)
        except ValueError as error:
            raise CatalogueError('%s: string %d is not %s: %s'
                                 % (name, index, charset, error)) from None
        control = _CONTROL.search(text)
        if control:
            raise CatalogueError(
                '%s: string %d holds the control character U+%04X in its %s'
                % (name, index, ord(control.group()), what))
        return text

    entries = []
    for index in range(count):
        start, end = span_of(originals, index)
        if start == end:
            continue
        msgid = data[start:end]
        start, end = span_of(translations, index)
        msgstr = data[start:end]
        context = None
        if CONTEXT_SEPARATOR in msgid:
            context, msgid = msgid.split(CONTEXT_SEPARATOR, 1)
            context = text_of(index, context, 'context')
        # A msgid and its msgid_plural; a plural's translation holds one
        # form per plural form of the language.
        msgids = msgid.split(PLURAL_SEPARATOR)
        if len(msgids) > 2:
            raise CatalogueError(
                '%s: string %d holds %d original forms; a plural has two'
                % (name, index, len(msgids)))
        plural = len(msgids) == 2
        msgstrs = msgstr.split(PLURAL_SEPARATOR) if plural else [msgstr]
        msgids = [text_of(index, form, 'original') for form in msgids]
        msgstrs = [text_of(index, form, 'translation') for form in msgstrs]
        # The singular forms stand for the entry.
        entries.append(Entry(context, msgids[0], msgstrs[0], plural))
    return entries


def read_mo(path):
    with open(path, 'rb') as catalogue:
        return parse_mo(catalogue.read(), str(path))


# printf conversions (%s, %d, %1$s, %.1f, %'d, %(name)s, %%), Qt's %1 and
# %L1, braces ({0}, {name}, ${var}) and markup (<b>, </b>, &amp;, &#169;).
# A width starts with 1-9 (a 0 before it is a flag), so that flags and width
# never compete for a run of zeros: that took quadratic time on "%000…".
_PRINTF = (r"%(?:\(\w+\))?(?:\d+\$)?[-+ #0']*(?:[1-9]\d*|\*)?(?:\.(?:\d+|\*))?"
           r"(?:hh|h|ll|l|L|q|j|z|t|I64|I32)?[diouxXeEfFgGaAcCsSpn%]")
_QT = r'%L?\d+'
_BRACES = r'\$?\{[^{}\s]*\}'
_MARKUP = r'</?[A-Za-z][^<>]*>|&(?:[A-Za-z]+|#\d+|#x[0-9A-Fa-f]+);'
FORMAT_PATTERN = re.compile('|'.join((_PRINTF, _QT, _BRACES, _MARKUP)))

# An accelerator mark: GTK's "_", KDE's and Qt's "&", LibreOffice's "~",
# each before a letter or digit; "&&" and "__" stand for the character
# itself.
_MARK = re.compile(r'([_&~])(\1|(?=\w))')
_TRAILING_ENDINGS = ('\u2026', '...', ':')
# Characters no interface label holds outside a placeholder.
_NOT_IN_LABELS = re.compile(r'[\\|@#%=<>{}\[\]"\u201c\u201d\u201e]')


def has_format(text):
    """Whether TEXT holds a placeholder or markup."""
    return FORMAT_PATTERN.search(text) is not None


def strip_marks(text):
    """TEXT with its accelerator marks, trailing ellipsis and colon set
    aside ("_Milk Cows…" → "Milk Cows"), or None if it holds more than one mark
    (an identifier like "gtk_widget_show", not a label)."""
    marks = 0

    def replace(match):
        nonlocal marks
        if match.group(2) == match.group(1):
            return match.group(1)
        marks += 1
        return ''

    plain = _MARK.sub(replace, text)
    if marks > 1:
        return None
    return _without_trailing_endings(plain).strip()


def _without_trailing_endings(text):
    # From the end, by index: a pattern anchored at the end would be tried
    # at every start, and cutting copies would be quadratic on a long run
    # of ": " too.
    end = len(text)
    while True:
        while end and text[end - 1].isspace():
            end -= 1
        for ending in _TRAILING_ENDINGS:
            if text.endswith(ending, 0, end):
                end -= len(ending)
                break
        else:
            return text[:end]


def label_of(text, max_words):
    """TEXT as a label key of one to MAX_WORDS words, or None where it is
    no plausible label: a placeholder or markup, a newline or tab, a
    sentence (a full stop, question or exclamation mark), no letter."""
    if '\n' in text or '\t' in text or has_format(text):
        return None
    plain = strip_marks(text)
    if not plain or _NOT_IN_LABELS.search(plain) or re.search(r'[.?!]', plain):
        return None
    if not plain[0].isalnum() or not any(c.isalpha() for c in plain):
        return None
    words = plain.split()
    if len(words) > max_words:
        return None
    return ' '.join(words)


def text_of(text):
    """TEXT with marks, trailing ellipsis and colon aside and blanks joined,
    or None where it holds a placeholder, markup, newline or tab."""
    if '\n' in text or '\t' in text or has_format(text):
        return None
    plain = strip_marks(text)
    if not plain:
        return None
    return ' '.join(plain.split())


# A context says its entries name keys or symbols when one of its words
# names them and another says the entries are their names ("keyboard
# label", "keyboard side marker", "RID_UI_SYMBOL_NAMES"). KDE's semantic
# markers ("@label:listbox") say what kind of string an entry is, not what
# it names.
_SEMANTIC_MARKER = re.compile(r'@[\w:-]*')
_CONTEXT_WORD = re.compile(r'[^\W\d_]+')
_NAMED_THINGS = frozenset(('key', 'keys', 'keyboard', 'keysym', 'keysyms',
                           'symbol', 'symbols'))
_NAMING_WORDS = frozenset(('label', 'labels', 'name', 'names', 'marker',
                           'markers'))
# A program's identifier: ASCII letters and digits whose words are joined
# by a change of case ("MonBrightnessUp", "searchEntry") or an X keysym
# ("XF86Back"); with more than one underscore, words joined by underscores
# ("KP_Page_Down": one underscore is an accelerator mark).
_ASCII_WORD = re.compile(r'[A-Za-z][A-Za-z0-9]*')
_CASE_JOINT = re.compile(r'[a-z][A-Z]|^XF86')
_UNDERSCORE_JOINED = re.compile(r'[A-Za-z][A-Za-z0-9]*(?:_[A-Za-z0-9]+)+')


def context_names_keys(context):
    """Whether the msgctxt CONTEXT says its entries name keys or symbols."""
    words = set(_CONTEXT_WORD.findall(
        _SEMANTIC_MARKER.sub(' ', context).lower()))
    return bool(words & _NAMED_THINGS) and bool(words & _NAMING_WORDS)


def is_identifier(text):
    """Whether TEXT, its marks, trailing ellipsis and colon aside, is one
    identifier of a program ("MonBrightnessUp", "KP_Page_Down") rather than
    words."""
    plain = strip_marks(text)
    if plain is None:
        return _UNDERSCORE_JOINED.fullmatch(text.strip()) is not None
    return (_ASCII_WORD.fullmatch(plain) is not None and
            _CASE_JOINT.search(plain) is not None)


def names_key_or_symbol(entry):
    """Whether ENTRY names a key or symbol, or gives an identifier words:
    its context says it names keys or symbols, or one side is an
    identifier and the other is not ("KbdBrightnessUp":
    "Tastaturhelligkeit erhöhen"). Its translation is a name's, no wording
    of labels, senses or messages, in either direction. A name that both
    sides write alike ("Meta") is kept as written, which is no wording."""
    if entry.context is not None and context_names_keys(entry.context):
        name = strip_marks(entry.msgid)
        return name is None or name != strip_marks(entry.msgstr)
    return is_identifier(entry.msgid) != is_identifier(entry.msgstr)


CATALOGUE_DIR = '/var/lib/lingoweave/catalogues'


def packages_of(list_path, role):
    """The packages of ROLE ("build" or "heldout") in the recorded list."""
    packages = []
    with open(list_path, encoding='utf-8') as listing:
        for line in listing:
            fields = line.split('#', 1)[0].split()
            if len(fields) == 2 and fields[1] == role:
                packages.append(fields[0])
            elif fields:
                if len(fields) != 2 or fields[1] not in ('build', 'heldout'):
                    raise CatalogueError('%s: not "package role": %r'
                                         % (list_path, line.strip()))
    return packages


def package_catalogues(catalogue_dir, package):
    """The version and sorted .mo paths of PACKAGE as
    scripts/install-deps.sh left them, or raises CatalogueError."""
    import pathlib
    root = pathlib.Path(catalogue_dir) / package
    version_file = root / 'VERSION'
    if not version_file.is_file():
        raise CatalogueError(
            '%s has no catalogues of %s: run scripts/install-deps.sh'
            % (catalogue_dir, package))
    version = version_file.read_text(encoding='utf-8').strip()
    return version, sorted(root.rglob('*.mo'))


def read_catalogues(catalogue_dir, packages, versions):
    """(package, entries) of the catalogues of PACKAGES, their versions
    appended to VERSIONS. Entries that name keys or symbols are left out
    here, so that no learner and no test's data reads them."""
    for package in packages:
        version, paths = package_catalogues(catalogue_dir, package)
        versions.append('%s=%s' % (package, version))
        for path in paths:
            yield package, [entry for entry in read_mo(path)
                            if not names_key_or_symbol(entry)]
