"""The opposite pairs of interface words and the build catalogues' messages
that hold one side of a pair. The package reads the pairs' words alone
(pair_entry_lines: each side's sense, and no sense of the dictionaries that
says the other side); the messages are test data (the test that no
translation comes out reversed reads them).

Opposite pairs. Two interface words are opposites where the build
catalogues hold two labels that differ in these words alone (two labels of
one word each too), and whose German labels differ in one word alone, and
  * one is the other with a reversing prefix ("lock": "unlock", "select":
    "deselect"), or the two are one stem after two opposite prefixes
    ("enable": "disable", "import": "export", "maximize": "minimize",
    "upload": "download"), and the two German words are one stem after
    prefixes too ("sperren": "entsperren", "exportieren": "importieren"; so
    "display": "play", "Anzeigen": "Wiedergabe", are none), or
  * they are among the opposites below, whose German words share no stem
    ("show": "hide", "anzeigen": "ausblenden").
The German sides are the German labels' differing words. The phrasal verbs
of opposite particles (tools/phrasal_verbs.py) are one pair "on/off", the
units of "on" and "in" one side, those of "off" and "out" the other ("log
in", "switch off"), with their German verbs and those the labels link them
to ("turn off": "deaktivieren"): a particle alone ("on the disk") says no
polarity.

A text holds a side's word as a word of its own where it has up to four
letters, else in an inflected form ("Aktivierte" of "aktivieren"); a
phrasal verb as a form of its verb right before the particle ("turned
off"), a German separable verb also as a form of its base with the particle
after it ("Schalten Sie die Heizung ein" of "einschalten").
"""

import collections
import re

import demo_forms
import phrasal_verbs
import polarity
from polarity import FREQUENCY_ADVERBS, SideIndex, stem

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
# The pair of the phrasal verbs.
PARTICLE_PAIR = 'on/off'
WORD = polarity.WORD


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


def opposite_candidates(word):
    """The words that may be opposites of WORD by the rule's prefixes or
    the list of antonyms (are_opposites says which are)."""
    found = {b for pair in ANTONYMS if word in pair for b in pair}
    for prefix in REVERSING_PREFIXES:
        found.add(prefix + word)
        if word.startswith(prefix):
            found.add(word[len(prefix):])
    for p, q in OPPOSITE_PREFIXES:
        for first, second in ((p, q), (q, p)):
            if word.startswith(first):
                found.add(second + word[len(first):])
    found.discard(word)
    return found


class OppositePair:
    """The two sides of a pair: {language: ({words}, {words})}."""

    def __init__(self, english_a, english_b):
        self.english = (english_a, english_b)
        self.words = {'en': ({english_a}, {english_b}), 'de': (set(), set())}
        # How often the labels set each German word against the other side.
        self.uses = collections.Counter()

    def name(self):
        return '%s/%s' % self.english


def side_in(text, language, words):
    """Whether TEXT holds a word of WORDS (a side of a pair in LANGUAGE)."""
    return bool(SideIndex(language, ((0, w) for w in words),
                          participles=True).held(text))


def opposite_pairs(label_pairs, closed_german=frozenset(),
                   participle_of=None, phrasal=None, unit_german=None):
    """The opposite pairs the labels (English words, German words, package)
    show, by the rule above, sorted; words of CLOSED_GERMAN (the closed
    classes) are no German side, and a German infinitive's side holds its
    participle (PARTICIPLE_OF, {infinitive: participle}) too. The phrasal
    verbs of PHRASAL ({unit: German verbs}) make the pair of the particles,
    whose sides hold the German words the labels link their units to too
    (UNIT_GERMAN, {unit: German words}: "turn off": "deaktivieren"). Pairs of words of one stem (inflected forms: "lock":
    "unlock", "locking": "unlocking") are one pair."""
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
        germans_of = collections.defaultdict(list)
        for word, german in items:
            germans_of[word].append(german)
        # In order: the counts' ties go the same way on every run.
        for a, german_a in sorted(items):
            for b in sorted(opposite_candidates(a)):
                if a >= b or b not in germans_of or not are_opposites(a, b):
                    continue
                for german_b in sorted(germans_of[b]):
                    if len(german_a) != len(german_b):
                        continue
                    differ = [(x, y) for x, y in zip(german_a, german_b)
                              if x != y]
                    if len(differ) != 1 or not (
                            are_antonyms(a, b) or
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
                    pair.uses[word] += uses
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
    if phrasal:
        pair = OppositePair(*PARTICLE_PAIR.split('/'))
        pair.words['en'] = (set(), set())
        for unit, verbs in phrasal.items():
            side = int(unit.split(' ')[1] not in
                       dict(phrasal_verbs.OPPOSITE_PARTICLES))
            pair.words['en'][side].add(unit)
            pair.words['de'][side].update(verbs)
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


class PolarMessages:
    """The catalogue entries whose two sides hold one side of a pair of
    PAIRS (the same side, and not the other's word): each text once and of
    one line, in order, as (language, pair name, side, text). Each text is
    read once for all pairs."""

    def __init__(self, pairs):
        self.pairs = pairs
        self.indexes = {
            language: SideIndex(language, (
                ((k, side), word) for k, pair in enumerate(pairs)
                for side, words in enumerate(pair.words[language])
                for word in words), participles=True)
            for language in ('en', 'de')}
        self.seen = set()

    def sides_of(self, language, text):
        """{pair index: side} of the pairs of which TEXT holds one side
        alone."""
        sides = collections.defaultdict(set)
        for k, side in self.indexes[language].held(text):
            sides[k].add(side)
        return {k: held.pop() for k, held in sides.items() if len(held) == 1}

    def of_entry(self, texts):
        """The messages of one entry, TEXTS {language: text} (stripped, of
        one line)."""
        english = self.sides_of('en', texts['en'])
        if not english:
            return
        german = self.sides_of('de', texts['de'])
        for k, side in sorted(english.items()):
            if german.get(k) != side:
                continue
            for language in ('en', 'de'):
                if (language, texts[language]) not in self.seen:
                    self.seen.add((language, texts[language]))
                    yield language, self.pairs[k].name(), side, texts[language]


# The forms of a side's word, by which a test puts it in messages that fit
# it: an adverb of frequency that opens commands ("never"), a past
# participle ("locked", "gesperrt"), an -ing form ("locking"), the familiar
# imperative ("aktiviere"), a German adjective with the ending of a noun
# after it ("fallende", "markiertes"), a verb's infinitive ("lock",
# "sperren"), an adjective as it stands after "is" ("visible", "sichtbar"),
# an adverb ("downward") and a noun ("maximum", "Höchstwert"). A word that
# may be several is the first of these: "verborgen" is a participle, not
# the verb "lend", "lock" a verb, not the noun that is no side of a pair.
FORMS = ('frequency', 'participle', 'ing', 'imperative', 'attributive',
         'verb', 'adjective', 'adverb', 'noun')
# Ding's labels of a line's first group and the form they give its
# alternatives; a verb line's next groups are its -ing forms (German
# present participles) and its past participles.
_LABEL_FORMS = (('adj', 'adjective'), ('adv', 'adverb'), ('m', 'noun'),
                ('f', 'noun'), ('n', 'noun'), ('pl', 'noun'))
_VERB_GROUP_FORMS = ('verb', 'ing', 'participle')
# The endings of a German adjective before a noun ("fallend|e").
_ATTRIBUTIVE_ENDINGS = ('es', 'er', 'e')
# Prefixes that make a word of the same form ("unlocked", "ungeordnet",
# "einklappen").
_PREFIXES = {'en': ('un', 'de', 'dis'),
             'de': ('un',) + polarity.GERMAN_SEPARABLE_PARTICLES}


def _ding_word(alternative, english):
    """A Ding alternative as one lower-case word, or an English verb and
    its particle ("to switch on <> sth.": "switch on"); else None."""
    words = [w for w in demo_forms.without_placeholders(
        demo_forms.clean(alternative)).lower().split() if w != '<>']
    if english and words[:1] == ['to']:
        words = words[1:]
    if not english and words[:1] == ['sich']:
        words = words[1:]
    if len(words) == 2 and english and words[1] in phrasal_verbs.PARTICLES:
        return ' '.join(words)
    if len(words) != 1 or not WORD.fullmatch(words[0]):
        return None
    return words[0]


def ding_forms(lines):
    """{language: {word: {form}}} of Ding's LINES (as demo_forms.read_ding
    gives them): the forms of FORMS that their labels and a verb line's
    groups give each word."""
    forms = {'en': collections.defaultdict(set),
             'de': collections.defaultdict(set)}
    for line in lines:
        german, english = line.split(' :: ', 1)
        groups = {'de': german.split(' | '), 'en': english.split(' | ')}
        labels = set(demo_forms.LABEL.findall(groups['de'][0]))
        if any(label.startswith('v') for label in labels):
            kinds = list(enumerate(_VERB_GROUP_FORMS))
        else:
            kinds = [(0, form) for label, form in _LABEL_FORMS
                     if label in labels]
        for language, parts in groups.items():
            for index, form in kinds:
                if index >= len(parts):
                    continue
                for alternative in demo_forms.split_alternatives(
                        parts[index]):
                    word = _ding_word(alternative, language == 'en')
                    if word is not None:
                        forms[language][word].add(form)
    return forms


def _forms_by_rule(word, language, known):
    """The forms of a word Ding lists not, from one it lists (KNOWN,
    {word: {form}}): after a negating or German separable prefix the same
    word's ("unlocked", "einklappen"), a German adjective's or participle's
    with an ending before a noun ("markiertes"), a German verb's familiar
    imperative ("aktiviere")."""
    for prefix in _PREFIXES[language]:
        rest = word[len(prefix):]
        if word.startswith(prefix) and len(rest) >= MIN_STEM:
            found = known.get(rest) or _forms_by_rule(rest, language, known)
            if found:
                return set(found)
    if language != 'de':
        return set()
    if 'verb' in known.get(word + 'n', ()) and word.endswith('e'):
        return {'imperative'}
    for ending in _ATTRIBUTIVE_ENDINGS:
        if word.endswith(ending) and known.get(word[:-len(ending)], set()) & {
                'adjective', 'participle', 'ing'}:
            return {'attributive'}
    return set()


def unit_forms(unit, english_forms):
    """{word: form} of the -ing forms and participles that Ding
    (ENGLISH_FORMS, {word: {form}}) gives the English phrasal verb UNIT:
    a form of its verb before its particle ("switching on", "switched
    on")."""
    verb, particle = unit.split(' ')
    found = {}
    for word, kinds in sorted(english_forms.items()):
        words = word.split(' ')
        if (len(words) == 2 and words[1] == particle and word != unit and
                phrasal_verbs.is_form_of(words[0], verb)):
            for kind in ('participle', 'ing'):
                if kind in kinds:
                    found.setdefault(word, kind)
    return found


def word_forms(pairs, forms, participle_of=None):
    """{(language, word): (form, lemma)} of the words of PAIRS, by Ding's
    FORMS (ding_forms) and the rules above; an adverb of frequency is one
    of its own, a phrasal verb a verb, whose -ing forms and participles
    join its side. A word of no known form has none (''). The lemma is the
    word of the side it is a form of: a phrasal verb's ("switched on":
    "switch on"), a German infinitive's (PARTICIPLE_OF, {infinitive:
    participle}: "eingeschaltet": "einschalten"); else ''."""
    frequency = {w for e, g in FREQUENCY_ADVERBS for w in (e,) + g}
    found = {}
    for pair in pairs:
        for language in ('en', 'de'):
            for side in pair.words[language]:
                lemmas = {}
                for unit in [w for w in side if ' ' in w]:
                    for word, form in unit_forms(unit,
                                                 forms[language]).items():
                        side.add(word)
                        found[language, word] = (form, unit)
                for word in side:
                    if language == 'de' and word in (participle_of or {}):
                        lemmas[participle_of[word].lower()] = word
                for word in side:
                    if (language, word) in found:
                        continue
                    if word in frequency:
                        kinds = {'frequency'}
                    elif ' ' in word:
                        kinds = {'verb'}
                    else:
                        kinds = (forms[language].get(word) or
                                 _forms_by_rule(word, language,
                                                forms[language]))
                    found[language, word] = (
                        min(kinds, key=FORMS.index, default=''),
                        lemmas.get(word, ''))
    return found


def pair_lines(pairs, forms=None):
    """The pairs as "pair<TAB>language<TAB>side<TAB>word<TAB>form<TAB>
    lemma" lines, of FORMS ({(language, word): (form, lemma)},
    word_forms)."""
    lines = []
    for pair in pairs:
        for language in ('en', 'de'):
            for side, words in enumerate(pair.words[language]):
                for word in sorted(words):
                    lines.append('%s\t%s\t%d\t%s\t%s\t%s' % ((
                        pair.name(), language, side, word) +
                        (forms or {}).get((language, word), ('', ''))))
    return lines


# The marker of the package's entries of the pairs' words ("_pair_ lock":
# "lock 0 sperren gesperrt"): the pair's first English word, which names
# it, the word's side and the other language's words of that side, the
# likeliest first.
PAIR_MARKER = '_pair_'


def _shape(word, language, participles, side=()):
    """'participle', 'infinitive' or '' for a word of a side (SIDE, its
    words), by its spelling: what tells which of the other side's words
    says it."""
    if language == 'en':
        return 'participle' if word.endswith(('ed', 'en')) else (
            '' if word.endswith('ing') else 'infinitive')
    # "gesperrt", "eingehängt", "deaktiviert", "entsperrt" beside
    # "entsperren".
    if word in participles or word.endswith('iert') or (
            word.endswith('t') and (word[:-1] + 'en' in side or any(
                word.startswith(particle + 'ge') for particle in
                ('',) + polarity.GERMAN_SEPARABLE_PARTICLES))):
        return 'participle'
    return 'infinitive' if word.endswith(('en', 'rn', 'ln')) else ''


def pair_entry_lines(pairs, participle_of=None, german_nouns=frozenset()):
    """The word list lines of the pairs' words of one word each, both ways:
    "language<TAB>=<TAB>_pair_ word<TAB>unknown<TAB>name side words". The
    other language's words come in the word's shape first (a participle's
    participles, an infinitive's infinitives), then by how often the
    labels use them; German nouns (GERMAN_NOUNS, as Ding writes them, but
    infinitives, which Ding files as nouns too) with their capital. A word
    of several pairs ("aktivieren" of "activate" and "enable") is of the
    one whose labels use it most, the first of those by name."""
    participles = {p.lower() for p in (participle_of or {}).values()}

    def spelt(word):
        capitalised = word[:1].upper() + word[1:]
        infinitive = word.endswith(('en', 'rn', 'ln'))
        return capitalised if (capitalised in german_nouns and
                               not infinitive) else word

    best = {}
    for k, pair in enumerate(pairs):
        for language in ('en', 'de'):
            for side in pair.words[language]:
                for word in side:
                    uses = pair.uses[word] if language == 'de' else 0
                    if (language, word) not in best or \
                            uses > best[language, word][0]:
                        best[language, word] = (uses, k)
    lines = []
    for k, pair in enumerate(pairs):
        if any(' ' in w for side in pair.words['en'] for w in side):
            continue
        for language, other in (('en', 'de'), ('de', 'en')):
            for side in (0, 1):
                own = pair.words[language][side]
                for word in sorted(own):
                    if best[language, word][1] != k:
                        continue
                    shape = _shape(word, language, participles, own)
                    said = sorted(pair.words[other][side], key=lambda w: (
                        _shape(w, other, participles,
                               pair.words[other][side]) != shape,
                        -pair.uses[w], w))
                    if other == 'de':
                        said = [spelt(w) for w in said]
                    key = spelt(word) if language == 'de' else word
                    lines.append('%s\t=\t%s %s\tunknown\t%s %d %s' % (
                        language, PAIR_MARKER, key, pair.english[0], side,
                        ' '.join(said)))
    return lines
