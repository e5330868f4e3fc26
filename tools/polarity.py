"""Polarity in interface strings beyond negation: phrasal verbs that are one
unit with their particle ("Turn On": "Einschalten") and the opposite pairs
of interface words ("Lock": "Unlock", "Show": "Hide"), the one list per
language side that the interface wording's generator and the tests share.

A verb alone never takes the meaning of its particle: "Turn Off Verbose
Output": "Detaillierte Ausgabe deaktivieren" says "deaktivieren" for "turn
off", not for "turn", which would turn "Turn On" into "deaktivieren". The
generator aligns a phrasal verb as one word and refuses a link, sense or
answer that gives the verb alone a sense of one of its units (counted as it
counts answers that disagree on negation).

The opposite pairs are derived from the build catalogues by a rule (see
opposite_pairs); a translation of a text that holds one side of a pair
never holds the other's word.
"""

import collections
import re

# Adverbs of frequency: they open commands in both languages and stay words
# of their own ("Never ask": "Nie nachfragen"); no noun, though a German
# label opens with a capital ("Nie"). The engine reads the same lists
# (translating/native_app/dictionary/negationframe.cc).
# Each English one with its German ones; "always" and "never" are an
# opposite pair too.
FREQUENCY_ADVERBS = (('always', ('immer',)), ('never', ('nie', 'niemals')))
ENGLISH_FREQUENCY_ADVERBS = frozenset(e for e, _ in FREQUENCY_ADVERBS)
GERMAN_FREQUENCY_ADVERBS = frozenset(g for _, ge in FREQUENCY_ADVERBS
                                     for g in ge)

# English phrasal verbs of interfaces and their German verb: a unit of two
# words in English, one German infinitive (a separable particle verb where
# German has one). The first German verb named for an English unit is the
# one German labels say; the first English unit of a German verb the one
# English labels say.
PHRASAL_VERBS = (
    ('turn', 'on', 'einschalten'),
    ('turn', 'off', 'ausschalten'),
    ('switch', 'on', 'einschalten'),
    ('switch', 'off', 'ausschalten'),
    ('power', 'on', 'einschalten'),
    ('power', 'off', 'ausschalten'),
    ('log', 'in', 'anmelden'),
    ('log', 'out', 'abmelden'),
    ('log', 'on', 'anmelden'),
    ('log', 'off', 'abmelden'),
    ('sign', 'in', 'anmelden'),
    ('sign', 'out', 'abmelden'),
    ('zoom', 'in', 'vergrößern'),
    ('zoom', 'out', 'verkleinern'),
    ('check', 'in', 'einchecken'),
    ('check', 'out', 'auschecken'),
    ('opt', 'in', 'einwilligen'),
    ('opt', 'out', 'widersprechen'),
    ('plug', 'in', 'einstecken'),
)
PHRASAL_VERB_WORDS = frozenset(verb for verb, _, _ in PHRASAL_VERBS)
PARTICLES = frozenset(particle for _, particle, _ in PHRASAL_VERBS)
# The particles that are each other's opposite.
OPPOSITE_PARTICLES = {'on': 'off', 'off': 'on', 'in': 'out', 'out': 'in'}


def phrasal_unit(verb, particle):
    """The unit "verb particle" in lower case where the table holds it,
    else None."""
    unit = (verb.lower(), particle.lower())
    for english, part, _ in PHRASAL_VERBS:
        if (english, part) == unit:
            return '%s %s' % unit
    return None


def german_of_unit(unit):
    """The German infinitive of a unit of the table ("turn on"), or None."""
    for english, particle, german in PHRASAL_VERBS:
        if '%s %s' % (english, particle) == unit:
            return german
    return None


def english_of_german(german):
    """The first unit of the table whose German verb is GERMAN."""
    for english, particle, verb in PHRASAL_VERBS:
        if verb == german:
            return '%s %s' % (english, particle)
    return None


def join_phrasal_verbs(words):
    """The words of an English label with each phrasal verb of the table
    and its particle right after it joined into one word, as written
    ("Turn", "On", "Heating": "Turn On", "Heating")."""
    joined = []
    i = 0
    while i < len(words):
        if i + 1 < len(words) and phrasal_unit(words[i], words[i + 1]):
            joined.append('%s %s' % (words[i], words[i + 1]))
            i += 2
        else:
            joined.append(words[i])
            i += 1
    return joined


# Opposite pairs. Two interface words are opposites where the build
# catalogues hold two labels that differ in these words alone (two labels of
# one word each too), and whose German labels differ in one word alone, and
#   * one is the other with a reversing prefix ("lock": "unlock",
#     "select": "deselect"), or the two are one stem after two opposite
#     prefixes ("enable": "disable", "import": "export", "maximize":
#     "minimize", "upload": "download"), and the two German words are one
#     stem after prefixes too ("sperren": "entsperren", "exportieren":
#     "importieren"; so "display": "play", "Anzeigen": "Wiedergabe", are
#     none), or
#   * they are among the opposites below, whose German words share no
#     stem ("show": "hide", "anzeigen": "ausblenden").
# The German sides are the German labels' differing words. The particles
# are pairs too ("on": "off", "in": "out"), each side its phrasal verbs
# ("turn on", "log in") and their German verbs, the table's and those the
# labels link them to ("turn off": "deaktivieren"): a particle alone ("on
# the disk") says no polarity.
REVERSING_PREFIXES = ('un', 'de', 'dis')
OPPOSITE_PREFIXES = (('en', 'dis'), ('in', 'ex'), ('im', 'ex'), ('in', 'de'),
                     ('up', 'down'), ('max', 'min'))
ANTONYMS = (('show', 'hide'),
            ('shown', 'hidden'), ('visible', 'hidden'), ('allow', 'deny'),
            ('expand', 'collapse'), ('start', 'stop'), ('save', 'discard'),
            ('connect', 'disconnect'), ('increase', 'decrease'),
            ('mute', 'unmute'), ('always', 'never'))
# Two German words are one stem after prefixes where they end alike in at
# least this many letters, and what stands before is a prefix of at most
# MAX_GERMAN_PREFIX letters ("ein|hängen": "aus|hängen").
MIN_GERMAN_STEM = 4
MAX_GERMAN_PREFIX = 6
# A stem shorter than this is no stem of a word of its own.
MIN_STEM = 3
# German words of a side: seen at least this many times in the differing
# words, or the side's most common one.
MIN_GERMAN_USES = 2
# Short English words match only as written; longer ones by their stem.
_ENGLISH_SUFFIXES = ('ing', 'ed', 'es', 'e', 's', 'd', 'y')
_GERMAN_SUFFIXES = ('en', 'em', 'er', 'es', 'e', 'n', 't', 's')
WORD = re.compile(r"[^\W\d_]+")
# An accelerator mark inside a word ("Ent_sperren") is no break.
_MARK_INSIDE = re.compile(r'(?<=[^\W\d_])[_&~](?=[^\W\d_])')


def are_antonyms(a, b):
    return (a, b) in ANTONYMS or (b, a) in ANTONYMS


def share_german_stem(x, y):
    """Whether two German words are one stem after prefixes."""
    common = 0
    while common < min(len(x), len(y)) and x[-1 - common] == y[-1 - common]:
        common += 1
    return (x != y and common >= MIN_GERMAN_STEM and
            len(x) - common <= MAX_GERMAN_PREFIX and
            len(y) - common <= MAX_GERMAN_PREFIX)


def are_opposites(a, b):
    """Whether the two lower-case English words are opposites by the rule's
    prefixes or the list of antonyms."""
    if a == b:
        return False
    if are_antonyms(a, b):
        return True
    for x, y in ((a, b), (b, a)):
        for prefix in REVERSING_PREFIXES:
            if y == prefix + x and len(x) >= MIN_STEM:
                return True
        for p, q in OPPOSITE_PREFIXES:
            for first, second in ((p, q), (q, p)):
                if (x.startswith(first) and y.startswith(second) and
                        len(x) - len(first) >= MIN_STEM and
                        x[len(first):] == y[len(second):]):
                    return True
    return False


def stem(word, language):
    """The stem a word's forms share: an English or German ending taken off
    where a stem of at least four letters stays ("enabled": "enabl",
    "aktiviert": "aktivier"); short words are their own stem."""
    word = word.lower()
    for suffix in (_ENGLISH_SUFFIXES if language == 'en' else
                   _GERMAN_SUFFIXES):
        if word.endswith(suffix) and len(word) - len(suffix) >= 4:
            return word[:-len(suffix)]
    return word


class OppositePair:
    """The two sides of a pair: {language: ({words}, {words})}."""

    def __init__(self, english_a, english_b):
        self.english = (english_a, english_b)
        self.words = {'en': ({english_a}, {english_b}), 'de': (set(), set())}

    def name(self):
        return '%s/%s' % self.english


# The endings of a word's inflected forms after its stem: a derived word
# ("Verbindung" of "verbinden", "connection" of "connect") is another word.
_ENGLISH_ENDINGS = ('', 'e', 's', 'es', 'd', 'ed', 'ing')
_GERMAN_ENDINGS = ('', 'e', 'en', 'em', 'er', 'es', 'n', 't', 'te', 'ten',
                   'tem', 'ter', 'tes', 'st', 'et', 'end', 'ende', 'enden')


def _matches(word, side_word, language):
    if len(side_word) <= 4:
        return word == side_word
    side_stem = stem(side_word, language)
    return word.startswith(side_stem) and word[len(side_stem):] in (
        _ENGLISH_ENDINGS if language == 'en' else _GERMAN_ENDINGS)


def side_in(text, language, words):
    """Whether TEXT holds a word of WORDS (a side of a pair in LANGUAGE):
    a word of its own as written for words of up to four letters, else an
    inflected form of the side word ("Aktivierte" of "aktivieren"); a
    phrasal verb ("turn on") where a form of its verb
    ("turned", "logging") stands right before the particle."""
    found = [w.lower() for w in WORD.findall(_MARK_INSIDE.sub('', text))]
    for side_word in words:
        if ' ' in side_word:
            verb, particle = side_word.split(' ')
            if any(word.startswith(verb) and following == particle
                   for word, following in zip(found, found[1:])):
                return True
        elif any(_matches(word, side_word, language) for word in found):
            return True
    return False


def opposite_pairs(label_pairs, closed_german=frozenset(),
                   participle_of=None, unit_german=None):
    """The opposite pairs the labels (English words, German words, package)
    show, by the rule above, sorted; words of CLOSED_GERMAN (the closed
    classes) are no German side, and a German infinitive's side holds its
    participle (PARTICIPLE_OF, {infinitive: participle}) too. A particle's
    side holds the German words the labels link its phrasal verbs to
    (UNIT_GERMAN, {unit: German words}: "turn off": "deaktivieren"). Pairs of words of one stem (inflected
    forms: "lock": "unlock", "locking": "unlocking") are one pair."""
    by_shape = collections.defaultdict(set)
    for english, german, _ in label_pairs:
        low = [w.lower() for w in english]
        for i, word in enumerate(low):
            if ' ' in word:
                continue
            shape = tuple(low[:i] + [None] + low[i + 1:])
            by_shape[shape].add((word, tuple(w.lower() for w in german)))
    german_words = collections.defaultdict(collections.Counter)
    for items in by_shape.values():
        # In order: the counts' ties go the same way on every run.
        items = sorted(items)
        for a, german_a in items:
            for b, german_b in items:
                if a >= b or len(german_a) != len(german_b) or \
                        not are_opposites(a, b):
                    continue
                differ = [(x, y) for x, y in zip(german_a, german_b) if x != y]
                if len(differ) != 1 or not (are_antonyms(a, b) or
                                            share_german_stem(*differ[0])):
                    continue
                german_words[a, b][differ[0]] += 1
    pairs = {}
    for (a, b), counts in sorted(german_words.items()):
        key = (stem(a, 'en'), stem(b, 'en'))
        pair = pairs.setdefault(key, OppositePair(a, b))
        pair.words['en'][0].add(a)
        pair.words['en'][1].add(b)
        best = counts.most_common(1)[0][0]
        for (x, y), uses in counts.items():
            if uses < MIN_GERMAN_USES and (x, y) != best:
                continue
            for side, word in ((0, x), (1, y)):
                if word not in closed_german and WORD.fullmatch(word):
                    pair.words['de'][side].add(word)
    result = [pair for pair in pairs.values()
              if all(pair.words['de'])]
    # A German word on both sides of a pair ("wiederherstellen" for both
    # "unmaximize" and "unminimize") tells neither side.
    for pair in result:
        both = pair.words['de'][0] & pair.words['de'][1]
        for side in pair.words['de']:
            side -= both
    result = [pair for pair in result if all(pair.words['de'])]
    german_adverbs = dict(FREQUENCY_ADVERBS)
    for pair in result:
        for side, word in enumerate(pair.english):
            pair.words['de'][side].update(german_adverbs.get(word, ()))
    for first, second in (('on', 'off'), ('in', 'out')):
        pair = OppositePair(first, second)
        pair.words['en'] = (set(), set())
        for verb, particle, german in PHRASAL_VERBS:
            if particle in pair.english:
                side = pair.english.index(particle)
                unit = '%s %s' % (verb, particle)
                pair.words['en'][side].add(unit)
                pair.words['de'][side].add(german)
                pair.words['de'][side].update(
                    w.lower() for w in (unit_german or {}).get(unit, ())
                    if WORD.fullmatch(w) and w.lower() not in closed_german)
        both = pair.words['de'][0] & pair.words['de'][1]
        for side in pair.words['de']:
            side -= both
        result.append(pair)
    for pair in result:
        for side in pair.words['de']:
            side.update([(participle_of or {})[w].lower() for w in side
                         if w in (participle_of or {})])
    return sorted(result, key=lambda pair: pair.english)


def refuses(english, german, unit_senses):
    """Whether a link of the English word ENGLISH to the German GERMAN gives
    a phrasal verb's verb or particle alone ("turn", "out") a sense of one
    of its units (UNIT_SENSES: {word: {German senses of its units}})."""
    senses = unit_senses.get(english.lower())
    return bool(senses) and any(stem(word, 'de') in senses
                                for word in german.split())


def unit_senses(german_of_units):
    """{verb or particle: {stems of the German senses of its units}} from
    GERMAN_OF_UNITS ({unit: German senses}) and the table."""
    senses = collections.defaultdict(set)
    for verb, particle, german in PHRASAL_VERBS:
        for sense in [german] + sorted(
                german_of_units.get('%s %s' % (verb, particle), ())):
            for word in sense.split():
                # Nor does the particle alone ("out": "verkleinern").
                senses[verb].add(stem(word, 'de'))
                senses[particle].add(stem(word, 'de'))
    return senses


def polar_messages(entries, pairs):
    """(language, pair name, side, text) of catalogue ENTRIES whose two
    sides hold one side of a pair of PAIRS (the same side, and not the
    other's word), each text once and of one line, in order."""
    seen = set()
    for entry in entries:
        if not entry.msgstr or entry.plural:
            continue
        texts = {'en': entry.msgid.strip(), 'de': entry.msgstr.strip()}
        if any(not text or '\n' in text or '\t' in text or '\r' in text
               for text in texts.values()):
            continue
        for pair in pairs:
            sides = {}
            for language, text in texts.items():
                held = [side_in(text, language, words)
                        for words in pair.words[language]]
                sides[language] = held.index(True) if held.count(True) == 1 \
                    else None
            side = sides['en']
            if side is None or sides['de'] != side:
                continue
            for language, text in texts.items():
                if (language, text) not in seen:
                    seen.add((language, text))
                    yield language, pair.name(), side, text


def pair_lines(pairs):
    """The pairs as "pair<TAB>language<TAB>side<TAB>word" lines."""
    lines = []
    for pair in pairs:
        for language in ('en', 'de'):
            for side, words in enumerate(pair.words[language]):
                for word in sorted(words):
                    lines.append('%s\t%s\t%d\t%s' % (pair.name(), language,
                                                      side, word))
    return lines
