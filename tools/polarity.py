"""Polarity in interface labels beyond negation: phrasal verbs are one unit
with their particle ("Turn On": "Anschalten"), and adverbs of frequency
("never", "always") stay words of their own; what the interface wording's
generator needs. The phrasal verbs come from the dictionary
(tools/phrasal_verbs.py); the opposite pairs the tests read are
tools/opposites.py's.

A verb alone never takes the meaning of its particle: "Turn Off Verbose
Output": "Detaillierte Ausgabe deaktivieren" says "deaktivieren" for "turn
off", not for "turn", which would turn "Turn On" into "deaktivieren". The
generator aligns a phrasal verb as one word and refuses a link, sense or
answer that gives the verb alone a sense of one of its units (counted as it
counts answers that disagree on negation), but one that labels of the verb
alone give it ("Cut": "Ausschneiden", though "cut out" is "ausschneiden").
"""

import collections
import re

import phrasal_verbs

# Adverbs of frequency: they open commands in both languages and stay words
# of their own ("Never ask": "Nie nachfragen"); no noun, though a German
# label opens with a capital ("Nie"). The engine reads the same lists
# (translating/native_app/dictionary/closedwords.cc).
# Each English one with its German ones; "always" and "never" are an
# opposite pair too.
FREQUENCY_ADVERBS = (('always', ('immer',)), ('never', ('nie', 'niemals')))
ENGLISH_FREQUENCY_ADVERBS = frozenset(e for e, _ in FREQUENCY_ADVERBS)
GERMAN_FREQUENCY_ADVERBS = frozenset(g for _, ge in FREQUENCY_ADVERBS
                                     for g in ge)

# Short English words match only as written; longer ones by their stem.
_ENGLISH_SUFFIXES = ('ing', 'ed', 'es', 'e', 's', 'd', 'y')
_GERMAN_SUFFIXES = ('en', 'em', 'er', 'es', 'e', 'n', 't', 's')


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


def refuses(english, german, unit_senses):
    """Whether a link of the English word ENGLISH to the German GERMAN gives
    a phrasal verb's verb or particle alone ("turn", "out") a sense of one
    of its units (UNIT_SENSES: {word: {German senses of its units}})."""
    senses = unit_senses.get(english.lower())
    return bool(senses) and any(stem(word, 'de') in senses
                                for word in german.split())


def unit_senses(phrasal, learned, alone=None):
    """{verb or particle: {stems of the German senses of its units}}: the
    German verbs of each unit of PHRASAL (a phrasal_verbs.PhrasalVerbs) and
    those the labels link it to (LEARNED, {unit: German senses}), but the
    senses that labels of the word alone give it (ALONE, {word: German
    words})."""
    senses = collections.defaultdict(set)
    for unit, verbs in phrasal.units.items():
        for sense in verbs + sorted(learned.get(unit, ())):
            for word in sense.split():
                # Nor does the particle alone ("out": "verkleinern").
                for part in unit.split(' '):
                    senses[part].add(stem(word, 'de'))
    for word, german in (alone or {}).items():
        if word in senses:
            senses[word] -= {stem(w, 'de') for w in german}
    return senses


WORD = re.compile(r"[^\W\d_]+")
# An accelerator mark inside a word ("Ent_sperren") is no break.
_MARK_INSIDE = re.compile(r'(?<=[^\W\d_])[_&~](?=[^\W\d_])')
# The endings of a word's inflected forms after its stem: a derived word
# ("Verbindung" of "verbinden", "connection" of "connect") is another word.
_ENDINGS = {'en': ('', 'e', 's', 'es', 'd', 'ed', 'ing'),
            'de': ('', 'e', 'en', 'em', 'er', 'es', 'n', 't', 'te', 'ten',
                   'tem', 'ter', 'tes', 'st', 'et', 'end', 'ende', 'enden')}
# The particles of German separable verbs ("ein" of "einschalten"), as the
# engine reads them (IsGermanSeparableParticle in
# translating/native_app/dictionary/mergeddictnames.cc), longest first.
GERMAN_SEPARABLE_PARTICLES = tuple(sorted((
    'ab', 'an', 'auf', 'aus', 'bei', 'ein', 'fest', 'fort', 'her', 'heran',
    'herein', 'heraus', 'herunter', 'hin', 'hinaus', 'hinein', 'heim', 'los',
    'hoch', 'herauf', 'hinauf', 'hinunter',
    'mit', 'nach', 'nieder', 'um', 'vor', 'vorbei', 'weg', 'weiter', 'wieder',
    'zu', 'zurück', 'zusammen'), key=lambda p: (-len(p), p)))
# A separable verb's base is a verb of its own.
MIN_BASE = phrasal_verbs.MIN_BASE


def words_of(text):
    """The lower-case words of a text, an accelerator mark inside a word
    set aside."""
    return [w.lower() for w in WORD.findall(_MARK_INSIDE.sub('', text))]


class SideIndex:
    """Words of one language by what finds them in a text, so that each
    text is read once for all of them: a word of up to four letters as
    written, a longer one in its inflected forms ("Aktivierte" of
    "aktivieren"); a phrasal verb as a form of its verb right before the
    particle ("turned off"), a German separable verb also as a form of its
    base with the particle after it ("Schalten Sie die Heizung ein" of
    "einschalten"), with PARTICIPLES also as its participle
    ("eingeschaltet")."""

    def __init__(self, language, keyed_words, participles=False):
        """KEYED_WORDS: (key, word) pairs; held() answers the keys."""
        self.language = language
        self.exact = collections.defaultdict(set)
        self.stems = collections.defaultdict(set)
        # particle -> (verb, key): "turn on" by "on" after a form of "turn"
        self.units = collections.defaultdict(set)
        # base's stem -> (particle, key): "einschalten" by "schalten ... ein"
        self.separated = collections.defaultdict(set)
        for key, word in keyed_words:
            if ' ' in word:
                verb, particle = word.split(' ')
                self.units[particle].add((verb, key))
                continue
            self._add_word(self.exact, self.stems, word, key)
            if language != 'de':
                continue
            for particle in GERMAN_SEPARABLE_PARTICLES:
                base = word[len(particle):]
                if word.startswith(particle) and len(base) >= MIN_BASE:
                    self._add_word({}, self.separated, base, (particle, key))
                    if participles:
                        # "ge" after the particle ("eingeloggt").
                        self._add_word(self.exact, self.stems,
                                       particle + 'ge' + base, key)
                    break

    def _add_word(self, exact, stems, word, key):
        if len(word) <= 4:
            exact[word].add(key)
        else:
            stems[stem(word, self.language)].add(key)

    def _found(self, word, exact, stems):
        found = set(exact.get(word, ()))
        for ending in _ENDINGS[self.language]:
            if word.endswith(ending) and len(word) > len(ending):
                found |= stems.get(word[:len(word) - len(ending)], set())
        return found

    def held(self, text, words=None):
        """The keys whose words TEXT (or its WORDS, words_of(text)) holds."""
        words = words_of(text) if words is None else words
        held = set()
        for i, word in enumerate(words):
            held |= self._found(word, self.exact, self.stems)
            if i > 0:
                held.update(key for verb, key in self.units.get(word, ())
                            if words[i - 1].startswith(verb))
            if self.separated:
                held.update(key for particle, key in
                            self._found(word, {}, self.separated)
                            if particle in words[i + 1:])
        return held


def unit_participles(phrasal, german_senses, german_participles,
                     english_participles):
    """{(language, participle): participle} of the phrasal verbs of PHRASAL
    (a phrasal_verbs.PhrasalVerbs) and their German verbs, by Ding's
    participles (GERMAN_PARTICIPLES {infinitive: participle},
    ENGLISH_PARTICIPLES {verb: participle}): each unit's is its first
    German verb's ("logged out": "abgemeldet"), and that of a German verb
    whose first unit it is, or whose sense in labels it is (GERMAN_SENSES
    {German verb: English}), the unit's
    ("abgemeldet": "logged out", "vergrößert": "zoomed in")."""
    def english(unit):
        verb, particle = unit.split(' ')
        if verb not in english_participles:
            return None
        return '%s %s' % (english_participles[verb], particle)

    found = {}
    for unit, german in phrasal.first_pairs():
        if english(unit) and german in german_participles:
            found['en', english(unit)] = german_participles[german].lower()
    units_of = {german: unit for unit, german in phrasal.first_pairs()
                if phrasal.english_of(german) == unit}
    units_of.update((german, sense) for german, sense in german_senses.items()
                    if sense in phrasal.units and german not in units_of)
    for german, unit in units_of.items():
        if english(unit) and german in german_participles:
            found['de', german_participles[german].lower()] = english(unit)
    return found


def as_catalogues_say(phrasal, entries):
    """PHRASAL (a phrasal_verbs.PhrasalVerbs) with each unit's German verbs
    in the order the catalogue ENTRIES ((English, German) texts) translate
    the unit by them, the dictionary's order after: the German verbs of the
    units of its particle's side are its candidates ("Turn on to configure
    APM": "Einschalten, um APM ... zu konfigurieren" says "einschalten" for
    "turn on", which Ding gives "switch on"). A German verb's units rank
    alike."""
    on_side = dict(phrasal_verbs.OPPOSITE_PARTICLES)
    side_of = {unit: unit.split(' ')[1] in on_side for unit in phrasal.units}
    english = SideIndex('en', ((unit, unit) for unit in phrasal.units))
    german = SideIndex('de', (((side_of[unit], verb), verb)
                              for unit, verbs in phrasal.units.items()
                              for verb in verbs))
    counts = collections.Counter()
    for english_text, german_text in entries:
        units = english.held(english_text)
        if not units:
            continue
        verbs = german.held(german_text)
        for unit in units:
            counts.update((unit, verb) for side, verb in verbs
                          if side == side_of[unit])
    units = {}
    units_of = collections.defaultdict(list)
    pool = {side: [v for u, vs in phrasal.units.items() if side_of[u] == side
                   for v in vs] for side in (True, False)}
    for unit, verbs in phrasal.units.items():
        said = sorted({v for v in pool[side_of[unit]] if counts[unit, v]},
                      key=lambda v: (-counts[unit, v], v))
        units[unit] = said + [v for v in verbs if v not in said]
    for unit, verbs in units.items():
        for verb in verbs:
            units_of[verb].append(unit)
    dictionary_order = {verb: phrasal.units_of(verb) for verb in units_of}
    for verb, its_units in units_of.items():
        its_units.sort(key=lambda u: (
            -counts[u, verb], dictionary_order[verb].index(u)
            if u in dictionary_order[verb] else len(units), u))
    return phrasal_verbs.PhrasalVerbs(units, dict(units_of))
