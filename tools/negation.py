"""Negation in interface strings: the one detector per language that the
interface wording's generators share, and the negated frames of messages
("Could not open %s": "%s konnte nicht geöffnet werden") learned from the
build catalogues' pairs.

A text is negated where a word of it is a negation word of its language.
An answer whose two sides disagree (one negated, the other not: "Cannot":
"hinzugefügt werden", taken from a fragment) reverses what the user's text
says, and the generators refuse it. "nein" counts in German as "no" does in
English (the "No" button is "Nein"), and "gescheitert" as "fehlgeschlagen"
(both say "failed").

The C++ engine reads the same lists (translating/native_app/dictionary/
closedwords.cc); negation_test.py checks that they agree.
"""

import collections
import re

ENGLISH_NEGATIONS = frozenset((
    'not', 'no', 'none', 'never', 'cannot', 'unable', 'failed', 'without'))
GERMAN_NEGATIONS = frozenset((
    'nicht', 'kein', 'keine', 'keinen', 'keinem', 'keiner', 'keines', 'nie',
    'niemals', 'ohne', 'fehlgeschlagen', 'gescheitert', 'nein'))
# Words of letters, apostrophes inside ("can't", "don’t").
_WORD = re.compile(r"[^\W\d_]+(?:['\u2019][^\W\d_]+)*")


# An accelerator mark inside a word ("Kei_ne", "Ni&cht") is no break.
_MARK_INSIDE = re.compile(r'(?<=[^\W\d_])[_&~](?=[^\W\d_])')


def is_negated(text, language):
    """Whether TEXT ("en" or "de") holds a negation word, accelerator marks
    inside words set aside; in English also a word that ends in "n't"."""
    words = set(_WORD.findall(_MARK_INSIDE.sub('', text).lower()))
    if language == 'en':
        return bool(words & ENGLISH_NEGATIONS) or any(
            w.endswith(("n't", 'n\u2019t')) for w in words)
    return bool(words & GERMAN_NEGATIONS)


def agree(english, german):
    """Whether both sides are negated or neither is."""
    return is_negated(english, 'en') == is_negated(german, 'de')


# The English frames of negated messages, the German modal each is worded
# with by the catalogues' majority, and back. An opener's key is how the
# translator's tokens hold it: "can't" and "couldn't" read as "cannot" and
# "could not".
ENGLISH_OPENERS = (('cannot', re.compile(r"(?:Cannot|Can't|Can’t) (\w+)")),
                   ('could not', re.compile(r"(?:Could not|Couldn't|Couldn’t)"
                                            r" (\w+)")),
                   ('unable to', re.compile(r'Unable to (\w+)')),
                   ('failed to', re.compile(r'Failed to (\w+)')))
# The German frames the translator composes: "<object> kann nicht
# <participle> werden", the same with "konnte", and "<verb as a noun> von
# <object> fehlgeschlagen". Their keys are the word the frame turns on.
_GERMAN_MODAL = re.compile(r'\b(kann|können|konnte|konnten) nicht (?:[^\W\d_]+ )?'
                           r'([^\W\d_]+) werden\b')
_GERMAN_FAILED = re.compile(r'^([A-ZÄÖÜ][a-zäöüß]+en)\b.*\bfehlgeschlagen\b')
# "<subject> failed" and the words German ends it with ("ist
# fehlgeschlagen", "gescheitert"); its key is "failed".
_ENGLISH_FAILED = re.compile(r'^(?!(?:Failed|Unable|Cannot|Could) ).+ failed[.:]?$')
_GERMAN_FAILED_END = re.compile(
    r'\b((?:ist )?(?:fehlgeschlagen|gescheitert))[.:]?$')
# And back: "<subject> ist fehlgeschlagen" (or "gescheitert"), key "ist
# fehlgeschlagen", and the English word that ends it ("failed").
GERMAN_SUBJECT_FAILED = 'ist fehlgeschlagen'
_GERMAN_SUBJECT_FAILED = re.compile(
    r'^.+ (?:ist )?(?:fehlgeschlagen|gescheitert)[.:]?$')
_ENGLISH_FAILED_END = re.compile(r'\b(failed)[.:]?$')


def german_frame(msgstr):
    """The frame of a German message ('kann', 'konnte', 'fehlgeschlagen')
    and the word it turns on (the participle, or the infinitive of
    "Öffnen von ... fehlgeschlagen"), or (None, None)."""
    match = _GERMAN_MODAL.search(msgstr)
    if match:
        modal = 'kann' if match.group(1) in ('kann', 'können') else 'konnte'
        return modal, match.group(2)
    match = _GERMAN_FAILED.search(msgstr)
    if match:
        return 'fehlgeschlagen', match.group(1).lower()
    return None, None


def english_frame(msgid):
    """The opener ('cannot', 'could not', ...) of an English message and its
    verb in lower case, or (None, None)."""
    for opener, pattern in ENGLISH_OPENERS:
        match = pattern.match(msgid)
        if match and match.group(1).islower():
            return opener, match.group(1)
    return None, None


# Ding's verbs: "öffnen {vt} | öffnend | geöffnet :: to open | ...": the
# infinitive's alternatives, the present participles', the past ones'.
_DING_VERB = re.compile(r'^([^|{]+?) \{v[tir]\}[^|]*\| ([^|]+?) \| ([^|]+?)'
                        r'(?: \||$)')
_OBJECT_WORD = re.compile(r'^(?:etw|jdn|jdm|jds|sich)\.?$')


def ding_participles(ding_lines):
    """{German infinitive: past participle} of the verbs of one word of
    DING_LINES (as demo_forms.read_ding gives them)."""
    participles = {}
    for line in ding_lines:
        match = _DING_VERB.match(line.split(' :: ', 1)[0])
        if not match:
            continue
        parts = [[' '.join(w for w in a.split() if not _OBJECT_WORD.match(w))
                  for a in group.split('; ')] for group in match.groups()]
        infinitives, present, past = parts
        if not (len(infinitives) == len(present) == len(past)):
            continue
        for infinitive, doing, done in zip(infinitives, present, past):
            if (' ' in infinitive or ' ' in done or
                    doing != infinitive + 'd' or not done.isalpha()):
                continue
            participles.setdefault(infinitive, done)
    return participles


class Frames:
    """What the build catalogues' negated messages say: the German frame of
    each English opener and the English opener of each German frame, and
    the German words that end "<subject> failed" (key "failed") and the
    English word that ends "<subject> ist fehlgeschlagen", by majority of
    entries; each English verb's German participle and each
    participle's English verb, as the frames write them."""

    def __init__(self):
        self.openers = collections.defaultdict(collections.Counter)
        self.back = collections.defaultdict(collections.Counter)
        self.participles = collections.defaultdict(collections.Counter)
        self.verbs = collections.defaultdict(collections.Counter)

    def add(self, msgid, msgstr):
        msgid, msgstr = msgid.strip(), msgstr.strip()
        if '\n' not in msgstr and _GERMAN_SUBJECT_FAILED.match(msgstr):
            ending = _ENGLISH_FAILED_END.search(msgid)
            self.back[GERMAN_SUBJECT_FAILED][
                ending.group(1) if ending else None] += 1
        if '\n' not in msgid and _ENGLISH_FAILED.match(msgid):
            ending = _GERMAN_FAILED_END.search(msgstr)
            self.openers['failed'][ending.group(1) if ending else None] += 1
            return
        opener, verb = english_frame(msgid)
        if opener is None:
            return
        frame, word = german_frame(msgstr)
        if frame is None:
            # Counted so that the majority is of all the opener's entries.
            self.openers[opener][None] += 1
            return
        self.openers[opener][frame] += 1
        self.back[frame][opener] += 1
        if frame != 'fehlgeschlagen':
            self.participles[verb][word] += 1
            self.verbs[word][verb] += 1

    @staticmethod
    def _best(counter):
        return min(counter, key=lambda v: (-counter[v], str(v)))

    def entries(self, english_verbs, participle_of):
        """({English key: answer words}, {German key: answer words}).

        English: each opener's German frame; each verb's participle and
        infinitive. German: each frame's English opener; each participle's
        and each infinitive's English verb. ENGLISH_VERBS ({English verb:
        German infinitive}, the label lexicon's) and PARTICIPLE_OF (Ding's)
        give the verbs the catalogues' frames hold not."""
        english, german = {}, {}
        for opener, counts in self.openers.items():
            counts = {f: n for f, n in counts.items() if f is not None}
            if counts:
                english[opener] = self._best(counts).split(' ')
        for frame, counts in self.back.items():
            counts = {f: n for f, n in counts.items() if f is not None}
            if counts:
                german[frame] = self._best(counts).split(' ')
        for verb, infinitive in sorted(english_verbs.items()):
            participle = participle_of.get(infinitive)
            if participle and ' ' not in verb:
                english[verb] = [participle, infinitive]
                german.setdefault(infinitive, [verb])
                german.setdefault(participle, [verb])
        # The frames' own wording goes first.
        for verb, counts in self.participles.items():
            participle = self._best(counts)
            infinitive = english.get(verb, [None, None])[1] or next(
                (i for i, p in participle_of.items() if p == participle),
                None)
            if infinitive:
                english[verb] = [participle, infinitive]
                german.setdefault(infinitive, [verb])
        for participle, counts in self.verbs.items():
            german[participle] = [self._best(counts)]
        return english, german
