"""Passive status messages ("The file was saved.": "Die Datei wurde
gespeichert."), the commonest statements of interface catalogues: their
shape in each language, and each participle's sense as the build
catalogues word it, learned from their passive pairs and from the
participles of their negated frames (negation.Frames).

The package holds the senses as label entries of the marker "_pas_"
(English participle: German participle, and back); the engine composes a
message of the shape from them, its subject translated on its own
(translating/native_app/dictionary/negation/negation_frames.cc, whose
shapes these are; passive_test.py checks that the two agree). A participle's catalogue
sense keeps a status a statement: "wurde" is the passive's auxiliary, never
"würde", and "saved" is "gespeichert", not "aufgehoben".
"""

import collections
import re

import demo_forms
import negation
import phrasal_verbs

MARKER = '_pas_'

# The auxiliaries and the number each says, both ways. English "has been"
# is worded "wurde" by the catalogues; German "ist ... worden" is "has
# been".
ENGLISH_AUXILIARIES = ('was', 'were', 'has been', 'have been')
GERMAN_AUXILIARIES = ('wurde', 'wurden', 'ist', 'sind')

# A whole message: a subject of at most six words that holds no clause
# word or punctuation, the auxiliary (the first one), "not" / "nicht", the
# participle, its tail and the ending. German "ist" and "sind" need
# "worden" ("ist geschlossen" is a state). The tail is what follows the
# participle in English and stands before it in German (German "nicht" on
# either side of it): see tail_ok.
_ENDING = r"\.\.\.|\u2026|[.:!]|"
_SUBJECT = r"(?P<subject>[^\d\s]\S*(?: \S+){0,5}?)"
ENGLISH_SHAPE = re.compile(
    r"^" + _SUBJECT + r" (?:(?P<aux>was|were)(?P<negated> not|n['’]t)?|"
    r"(?P<have>has|have)(?P<not_perfect> not|n['’]t)? been|"
    r"(?P<modal>could not|couldn['’]t|can not|cannot|can['’]t) be)"
    r" (?P<participle>[a-z]+)(?: (?P<tail>\S.*?))??"
    r"(?P<ending>" + _ENDING + r")$")
# The negated modal passive: "<subject> kann|konnte nicht <participle>
# werden".
GERMAN_MODAL_SHAPE = re.compile(
    r"^" + _SUBJECT + r" (?P<modal>kann|können|konnte|konnten)"
    r"(?P<negated> nicht)(?: (?P<tail>\S.*?))?? (?P<participle>[a-zäöüß]+)"
    r" werden(?P<ending>" + _ENDING + r")$")
GERMAN_SHAPE = re.compile(
    r"^" + _SUBJECT + r" (?P<aux>wurde|wurden|ist|sind)"
    r"(?P<negated> nicht)?(?: (?P<tail>\S.*?))??(?P<negated_after> nicht)?"
    r" (?P<participle>[a-zäöüß]+)"
    r"(?P<worden> worden)?(?P<ending>" + _ENDING + r")$")
# Words no subject of a status holds: clause words, and the German
# impersonal "Es" ("Es wurde nichts gefunden").
CLAUSE_WORDS = frozenset((
    'that', 'which', 'who', 'because', 'when', 'if', 'while', 'where',
    'since', 'before', 'after', 'until', 'unless', 'and', 'or', 'but',
    'dass', 'weil', 'wenn', 'ob', 'als', 'da', 'während', 'bevor', 'nachdem',
    'und', 'oder', 'aber', 'es', 'there', 'what', 'whether', 'how',
    'why', 'wie', 'warum'))
# A tail: an adverb of one word ("successfully", "erfolgreich"), a phrase
# opened by a preposition ("to %s", "in den Papierkorb"), or the one and
# then the other; at most six words, none a clause word, verb or negation,
# none ending a sentence or a clause. No adverb is an article, pronoun or
# determiner, which open a noun ("Gestern wurde das Haus verkauft" has its
# subject after the auxiliary).
ENGLISH_TAIL_PREPOSITIONS = frozenset((
    'to', 'into', 'in', 'on', 'onto', 'at', 'by', 'from', 'for', 'as',
    'with', 'under', 'over', 'via', 'through', 'within', 'during', 'across',
    'inside', 'per', 'of', 'against', 'along', 'behind', 'between', 'among',
    'around', 'upon', 'toward', 'towards', 'above', 'below', 'beyond',
    'near', 'until', 'till', 'since'))
GERMAN_TAIL_PREPOSITIONS = frozenset((
    'an', 'am', 'auf', 'aus', 'bei', 'beim', 'durch', 'für', 'gegen', 'in',
    'im', 'ins', 'mit', 'nach', 'seit', 'über', 'um', 'unter', 'von', 'vom',
    'vor', 'zu', 'zum', 'zur', 'als', 'per', 'via', 'hinter', 'neben',
    'zwischen', 'wegen', 'aufgrund', 'trotz', 'statt', 'innerhalb',
    'außerhalb', 'während', 'gemäß', 'laut', 'bis', 'ab'))
NOUN_OPENERS = frozenset((
    'the', 'a', 'an', 'this', 'these', 'those', 'it', 'he', 'she', 'they',
    'we', 'you', 'i', 'his', 'her', 'its', 'their', 'our', 'my', 'your',
    'some', 'any', 'all', 'der', 'die', 'das', 'den', 'dem', 'des', 'ein',
    'eine', 'einen', 'einem', 'einer', 'eines', 'er', 'sie', 'ihn', 'ihm',
    'ihr', 'wir', 'uns', 'man', 'sich', 'dieser', 'diese', 'dieses',
    'diesen', 'diesem', 'alle', 'jeder', 'jede', 'jedes'))
STATUS_VERBS = frozenset((
    'is', 'are', 'was', 'were', 'be', 'been', 'being', 'has', 'have', 'had',
    'will', 'would', 'can', 'could', 'shall', 'should', 'may', 'might',
    'must', 'do', 'does', 'did', 'ist', 'sind', 'war', 'waren', 'wurde',
    'wurden', 'worden', 'werden', 'wird', 'hat', 'haben', 'hatte', 'kann',
    'konnte', 'können', 'konnten', 'muss', 'soll', 'darf'))
MAX_TAIL_WORDS = 6
# Quotes may stand around a name or placeholder ("“%s” was deleted").
_SUBJECT_SIGNS = re.compile(r'[,;:()\[\]?!.]')
_TAIL_SIGNS = re.compile(r'[,;?!()\[\]]')
_LOWER_WORD = re.compile(r'^[^\W\d_A-Z]+$')
# English participles: "-ed", "-en" and the irregular ones of interfaces.
_ENGLISH_PARTICIPLE = re.compile(
    r'^(?:[a-z]{2,}(?:ed|en|wn)|found|made|set|sent|lost|built|put|kept|'
    r'left|read|run|cut|shut|done|begun|stuck|bound|held|sold|paid|split|'
    r'reset|spent|brought|bought|thought|caught|taught|won|upset|dug|hung|'
    r'told|led|fed)$')
# German participles: "ge-", a particle and "-ge-", or "-iert".
_GERMAN_PARTICIPLE = re.compile(
    r'^(?:ge[a-zäöüß]{3,}(?:t|en)|[a-zäöüß]+ge[a-zäöüß]{2,}(?:t|en)|'
    r'[a-zäöüß]{3,}iert|(?:be|ver|er|ent|zer|emp|über|unter|hinter|miss)'
    r'[a-zäöüß]{2,}(?:t|en))$')


def _prepositions(language):
    return (ENGLISH_TAIL_PREPOSITIONS if language == 'en'
            else GERMAN_TAIL_PREPOSITIONS)


def _subject_ok(subject, language):
    """A preposition opens no subject ("Beim Lesen wurden ... gemeldet")."""
    if _SUBJECT_SIGNS.search(subject.replace('%', '')):
        return False
    words = subject.lower().split(' ')
    return (words[0] not in _prepositions(language) and
            not any(w in CLAUSE_WORDS for w in words))


def tail_ok(tail, language):
    """Whether TAIL (a text, or None) may be a status's tail in LANGUAGE.
    German "als" opens a clause, or a phrase ("als %s gespeichert")."""
    if not tail:
        return True
    words = tail.split(' ')
    if len(words) > MAX_TAIL_WORDS or '' in words:
        return False
    prepositions = _prepositions(language)
    for word in words:
        lower = word.lower()
        if (_TAIL_SIGNS.search(word) or word.endswith(('.', ':')) or
                (lower in CLAUSE_WORDS and lower not in prepositions) or
                lower in STATUS_VERBS or negation.is_negated(word, language)):
            return False
    at = 0
    if words[0].lower() not in prepositions:
        if not _LOWER_WORD.match(words[0]) or words[0] in NOUN_OPENERS:
            return False
        at = 1
    return at == len(words) or (words[at].lower() in prepositions and
                                len(words) > at + 1)


def parse(text, language):
    """{subject, aux, negated, participle, tail, ending, worden} of a
    passive status message, or None."""
    if language == 'en':
        match = ENGLISH_SHAPE.match(text.strip())
    else:
        match = (GERMAN_SHAPE.match(text.strip()) or
                 GERMAN_MODAL_SHAPE.match(text.strip()))
    if (not match or not _subject_ok(match.group('subject'), language) or
            not tail_ok(match.group('tail'), language)):
        return None
    participle = match.group('participle')
    if language == 'en':
        if not _ENGLISH_PARTICIPLE.match(participle):
            return None
    else:
        if not _GERMAN_PARTICIPLE.match(participle):
            return None
        if match.re is GERMAN_SHAPE and match.group('aux') in (
                'ist', 'sind') and not match.group('worden'):
            return None
        if match.re is GERMAN_SHAPE and (
                match.group('negated') and match.group('negated_after')):
            return None
    parts = match.groupdict()
    parts['negated'] = bool(parts.get('negated') or parts.get('not_perfect')
                            or parts.get('modal')
                            or parts.get('negated_after'))
    parts['worden'] = bool(parts.get('worden'))
    parts['tail'] = parts.get('tail') or ''
    return parts


# Passives inside longer messages, for learning senses: the English
# auxiliary and participle; the German participle before "wurde(n)",
# "worden" or "werden", or at the end of a clause that holds one.
_ENGLISH_ANYWHERE = re.compile(
    r"\b(?:was|were|be|been)(?: not|n't)? ([a-z]+)\b")
_GERMAN_BEFORE_AUX = re.compile(
    r'\b([a-zäöüß]+) (?:wurden?|worden|werden)\b')
_GERMAN_CLAUSE_END = re.compile(
    r'\b(?:wurden?|werden|worden)\b[^,.;:!?]*? ([a-zäöüß]+)(?:[,.;:!?]|$)')


def participles_in(text, language):
    """The passive participles a text holds anywhere in it."""
    if language == 'en':
        return {w for w in _ENGLISH_ANYWHERE.findall(text)
                if _ENGLISH_PARTICIPLE.match(w)}
    found = set(_GERMAN_BEFORE_AUX.findall(text))
    found.update(_GERMAN_CLAUSE_END.findall(text))
    return {w for w in found if _GERMAN_PARTICIPLE.match(w)}


# Ding's verbs on the English side: "to save sth.; to store sth. | saving;
# storing | saved; stored".
_ENGLISH_OBJECT = re.compile(r'^(?:sth|so|sb|oneself)\.?$')


def ding_english_participles(ding_lines):
    """{English verb: past participle} of the verbs of one word of
    DING_LINES (as demo_forms.read_ding gives them)."""
    participles = {}
    for line in ding_lines:
        german, english = line.split(' :: ', 1)
        if not re.search(r'\{v[tir]\}', german.split(' | ', 1)[0]):
            continue
        groups = english.split(' | ')
        if len(groups) < 3:
            continue
        verbs = groups[0].split('; ')
        done = groups[2].split('; ')
        if len(verbs) != len(done):
            continue
        for verb, participle in zip(verbs, done):
            words = [w for w in verb.split() if not _ENGLISH_OBJECT.match(w)]
            if len(words) != 2 or words[0] != 'to':
                continue
            participle = ' '.join(w for w in participle.split()
                                  if not _ENGLISH_OBJECT.match(w))
            if words[1].isalpha() and participle.isalpha():
                participles.setdefault(words[1], participle)
    return participles


def _is_phrasal_participle(words):
    """Whether WORDS are a participle and an opposite particle ("switched
    on"): a phrasal verb's participle, one unit."""
    parts = words.split(' ')
    return (len(parts) == 2 and parts[0].isalpha() and
            parts[1] in phrasal_verbs.PARTICLES)


def _ding_participle_lines(ding_lines):
    """The (English participle, German participle) pairs of each verb line
    of DING_LINES (as demo_forms.read_ding gives them): every pair of the
    alternatives of the line ("gespeichert; abgespeichert :: saved;
    stored")."""
    for line in ding_lines:
        german, english = line.split(' :: ', 1)
        german_groups = german.split(' | ')
        english_groups = english.split(' | ')
        if (len(german_groups) < 3 or len(english_groups) < 3 or
                not re.search(r'\{v[tir]\}', german_groups[0])):
            continue
        done_de = [w for w in (' '.join(
            x for x in a.split() if not negation._OBJECT_WORD.match(x))
            for a in german_groups[2].split('; ')) if w.isalpha()]
        done_en = [w for w in (' '.join(
            x for x in a.split() if not _ENGLISH_OBJECT.match(x))
            for a in english_groups[2].split('; '))
            if w.isalpha() or _is_phrasal_participle(w)]
        yield {(en, de) for en in done_en for de in done_de}


def ding_participle_pairs(ding_lines):
    """{(English participle, German participle)} of the verbs of DING_LINES
    (as demo_forms.read_ding gives them)."""
    pairs = set()
    for line_pairs in _ding_participle_lines(ding_lines):
        pairs.update(line_pairs)
    return pairs


def ding_participle_counts(ding_lines):
    """Counter of (English participle, German participle): how many of
    Ding's verb lines (DING_LINES, as demo_forms.read_ding gives them) pair
    them."""
    counts = collections.Counter()
    for line_pairs in _ding_participle_lines(ding_lines):
        counts.update(line_pairs)
    return counts


# The dictionaries' participles: for the participles the catalogues give no
# sense ("locked", "deinstalliert"), each participle of Ding's verbs takes
# the first of the word list's senses of it (its answer, further senses and
# sentence candidates, in order) that Ding pairs with it as a participle
# ("locked": "abgeschlossen", of "arretiert", "abgesperrt", ...), else the
# participle Ding pairs with it most often (the first in name order of
# those as often).
DICTIONARY_MARKER = '_ptc_'


def dictionary_participle_lines(word_list_lines, pair_counts):
    """The word list's lines ("language<TAB>=|+|~<TAB>key<TAB>part<TAB>
    translation") of the dictionaries' participles: whole-input answers of
    the keys "_ptc_ <participle>", both ways, in name order. PAIR_COUNTS is
    ding_participle_counts()."""
    paired = {'en': collections.defaultdict(collections.Counter),
              'de': collections.defaultdict(collections.Counter)}
    for (en, de), count in pair_counts.items():
        paired['en'][en][de] += count
        paired['de'][de][en] += count
    chosen = {'en': {}, 'de': {}}
    for line in word_list_lines:
        fields = line.split('\t')
        if len(fields) != 5 or fields[1] not in '=+~':
            continue
        language, _, key, _, translation = fields
        senses = paired.get(language, {}).get(key)
        if senses and translation in senses:
            chosen[language].setdefault(key, translation)
    lines = []
    for language in ('en', 'de'):
        for participle in sorted(paired[language]):
            answer = chosen[language].get(participle)
            if answer is None:
                counts = paired[language][participle]
                answer = min(counts, key=lambda p: (-counts[p], p))
            lines.append('%s\t=\t%s %s\tunknown\t%s' % (
                language, DICTIONARY_MARKER, participle, answer))
    return lines


class Senses:
    """Each participle's sense by majority of the build catalogues' pairs
    that hold one passive participle on each side; the participles of
    the negated frames ("Could not save": "konnte nicht gespeichert
    werden") count besides, their English verbs made participles by
    Ding's forms."""

    def __init__(self):
        self.english = collections.defaultdict(collections.Counter)
        self.german = collections.defaultdict(collections.Counter)

    def add(self, msgid, msgstr):
        english = participles_in(msgid, 'en')
        german = participles_in(msgstr, 'de')
        if len(english) == 1 and len(german) == 1:
            en, de = next(iter(english)), next(iter(german))
            self.english[en][de] += 1
            self.german[de][en] += 1

    @staticmethod
    def _best(counter):
        return min(counter, key=lambda v: (-counter[v], v))

    def entries(self, frames, frame_entries, english_participle_of,
                attested=frozenset()):
        """({English participle: [German participle]}, {German participle:
        [English participle]}). FRAMES is the negation.Frames of the same
        catalogues, FRAME_ENTRIES its entries() (for verbs no frame holds),
        ENGLISH_PARTICIPLE_OF Ding's English forms. A pair of passives counts
        only as ATTESTED ((English, German) participles of one of Ding's
        verbs) says, where Ding knows its participle: two passives of one
        message need not say the same ("moved": "gelöscht")."""
        english = collections.defaultdict(collections.Counter)
        german = collections.defaultdict(collections.Counter)
        known_english = {en for en, _ in attested}
        known_german = {de for _, de in attested}
        for en, counts in self.english.items():
            english[en].update({de: n for de, n in counts.items()
                                if en not in known_english or
                                (en, de) in attested})
        for de, counts in self.german.items():
            german[de].update({en: n for en, n in counts.items()
                               if de not in known_german or
                               (en, de) in attested})
        for verb, counts in frames.participles.items():
            done = english_participle_of.get(verb)
            if done:
                english[done].update(counts)
        for participle, counts in frames.verbs.items():
            for verb, n in counts.items():
                done = english_participle_of.get(verb)
                if done:
                    german[participle][done] += n
        english_entries, german_entries = frame_entries
        for verb, answer in english_entries.items():
            done = english_participle_of.get(verb)
            if done and done not in english and len(answer) == 2:
                english[done][answer[0]] += 1
        for participle, answer in german_entries.items():
            done = english_participle_of.get(answer[0])
            if (done and len(answer) == 1 and participle not in german and
                    _GERMAN_PARTICIPLE.match(participle)):
                german[participle][done] += 1
        return ({en: [self._best(c)] for en, c in english.items()
                 if c and ' ' not in en and _ENGLISH_PARTICIPLE.match(en)},
                {de: [self._best(c)] for de, c in german.items()
                 if c and ' ' not in de and _GERMAN_PARTICIPLE.match(de)})


# Running text: a word whose share of the build catalogues' text is at
# least RUNNING_TEXT_SHARE times its share of Ding's (everyday text), in
# at least MIN_CATALOGUE_COUNT messages, is an interface word: sentences
# take its catalogue sense ("folder": "Ordner", "saved": "gespeichert")
# over the dictionaries' first ("Faltmaschine", "aufgehoben"). The bar was
# set on the tuning sentences: "Laden" (15 times) reads "shop" there.
RUNNING_TEXT_MARKER = '_txt_'
RUNNING_TEXT_SHARE = 20.0
MIN_CATALOGUE_COUNT = 20
# A sense is the word's in running text where at least this share of the
# build catalogues' messages that hold the word say it on their other side:
# labels may favour one sense that the messages around them do not.
CLEAR_MAJORITY = 2 / 3
# The last word of a running-text answer "gender singular plural" whose
# plural leads.
PLURAL_FIRST = '_pl_'
_LETTERS = re.compile(r'[^\W\d_]+')
# A participle of running text ending in "en" carries the "ge" of its
# form ("geschlossen"): "ersetzen", "erstellen" are infinitives too.
_INFINITIVE_SHAPE = re.compile(r'^(?:(?!ge).)*en$')

# What tells a word's class and number beyond the labels: the English
# words that open command labels as verbs ("update"), the German finite
# forms and participles of Ding's verbs ("liefert"), Ding's German nouns
# with their genders ({noun: Counter of 'm', 'f', 'n', 'pl'}), those it
# spells alike in both numbers ("Ordner") and the catalogues' English words
# (a Counter).
WordClasses = collections.namedtuple(
    'WordClasses',
    'command_verbs verb_forms noun_genders alike_plurals english_words')


def word_counts(texts):
    """Counter of the words (letters, folded to lower case) of TEXTS."""
    counts = collections.Counter()
    for text in texts:
        counts.update(w.lower() for w in _LETTERS.findall(text))
    return counts


def ding_word_counts(ding_lines):
    """({English word: count}, {German word: count}) of the two sides of
    DING_LINES (as demo_forms.read_ding gives them)."""
    english, german = collections.Counter(), collections.Counter()
    for line in ding_lines:
        de, en = line.split(' :: ', 1)
        german.update(w.lower() for w in _LETTERS.findall(de))
        english.update(w.lower() for w in _LETTERS.findall(en))
    return english, german


def interface_words(catalogue_counts, everyday_counts):
    """The words (in lower case) whose catalogue share is at least
    RUNNING_TEXT_SHARE times their everyday share."""
    catalogue_total = max(sum(catalogue_counts.values()), 1)
    everyday_total = max(sum(everyday_counts.values()), 1)
    return {w for w, n in catalogue_counts.items()
            if n >= MIN_CATALOGUE_COUNT and
            (n / catalogue_total) / ((everyday_counts.get(w, 0) + 1) /
                                     everyday_total) >= RUNNING_TEXT_SHARE}


def _says(words, sense, language, participle):
    """Whether a text of LANGUAGE whose words (in lower case) are WORDS says
    SENSE: as a word, in German also as a compound's first or last part
    ("Ordnername"), in English also in the other number; a PARTICIPLE in any form
    of its verb ("Could not load": "konnte nicht geladen werden")."""
    sense = sense.lower()
    stem = _verb_stem(sense, language) if participle else None
    if stem and any(stem in w if language == 'de' else w.startswith(stem)
                    for w in words):
        return True
    if language == 'de':
        # A noun's plural ending goes in compounds ("Einstellungsdialog").
        stem = re.sub(r'(?<=...)(?:en|n|e)$', '', sense) if len(sense) >= 6 \
            else sense
        return any(w == sense or (len(stem) >= 4 and (
            w.startswith(stem) or w.endswith(sense))) for w in words)
    forms = {sense, demo_forms.english_plural(sense)}
    for ending, replacement in (('ies', 'y'), ('es', ''), ('s', '')):
        if sense.endswith(ending):
            forms.add(sense[:-len(ending)] + replacement)
    return not forms.isdisjoint(words)


def _verb_stem(participle, language):
    """What every form of a participle's verb holds, or None: a German one
    without its "ge" and ending ("geladen": "lad", "aktiviert": "aktivier"),
    an English "-ed" one without its ending ("loaded": "load"); at least
    three letters."""
    if language == 'de':
        stem = participle
        at = stem.find('ge')
        if at >= 0 and (at == 0 or stem[:at] in _SEPARABLE_PARTICLES):
            stem = stem[:at] + stem[at + 2:]
        stem = re.sub(r'(?:et|t|en)$', '', stem)
        # A separable particle stands apart in the verb's finite forms.
        for particle in sorted(_SEPARABLE_PARTICLES, key=len, reverse=True):
            if stem.startswith(particle) and len(stem) - len(particle) >= 3:
                stem = stem[len(particle):]
                break
    elif participle.endswith('ied'):
        stem = participle[:-3]
    elif participle.endswith('ed'):
        stem = participle[:-2]
    else:
        return None
    return stem if len(stem) >= 3 else None


_SEPARABLE_PARTICLES = ('ab', 'an', 'auf', 'aus', 'bei', 'ein', 'fest',
                        'her', 'hin', 'los', 'mit', 'nach', 'vor', 'weg', 'zu',
                        'zurück', 'um', 'hinzu', 'wieder')


def clearly_meant(senses, language, messages):
    """The words of SENSES ({word: (the sense it is read in, whether that is a
    participle)}) of source LANGUAGE that at least CLEAR_MAJORITY of the
    MESSAGES ((source text, target text) pairs) holding the word say in that
    sense."""
    target = 'de' if language == 'en' else 'en'
    by_lower = collections.defaultdict(list)
    for word in senses:
        by_lower[word.lower()].append(word)
    holding, saying = collections.Counter(), collections.Counter()
    for source, translation in messages:
        found = {w.lower() for w in _LETTERS.findall(source)} & by_lower.keys()
        if not found:
            continue
        translated = {w.lower() for w in _LETTERS.findall(translation)}
        for lower in found:
            for word in by_lower[lower]:
                sense, participle = senses[word]
                holding[word] += 1
                saying[word] += _says(translated, sense, target, participle)
    return {word for word in senses
            if holding[word] and saying[word] >= CLEAR_MAJORITY * holding[word]}


def _english_singular(plural, english_words):
    """The singular of an English plural that the catalogues write, or
    None."""
    for ending, replacement in (('ies', 'y'), ('es', ''), ('s', '')):
        if plural.endswith(ending) and \
                plural[:-len(ending)] + replacement in english_words:
            return plural[:-len(ending)] + replacement
    return None


def _numbered(word, answer, classes):
    """The running-text answer of a German noun: its gender tag and English,
    and where Ding spells its plural as its singular ("Ordner") the gender
    of its singular, the English singular and plural, so that either number
    reads as it is, and PLURAL_FIRST where the labels' sense is the plural
    ("Lesezeichen": "bookmarks"); None where the English of a number is
    unknown."""
    genders = classes.noun_genders.get(word, {})
    singular_genders = {g: n for g, n in genders.items() if g != 'pl'}
    if word not in classes.alike_plurals or not singular_genders:
        return answer[:2]
    gender = min(singular_genders, key=lambda g: (-singular_genders[g], g))
    if answer[0] == '_p_':
        plural = answer[1]
        singular = _english_singular(plural, classes.english_words)
    else:
        singular = answer[1]
        plural = answer[3] if len(answer) == 4 and answer[2] == '_pl_' else None
        if plural in (None, singular):
            plural = demo_forms.english_plural(singular)
    if not singular or plural == singular:
        return None
    return ['_%s_' % gender, singular, plural] + (
        [PLURAL_FIRST] if answer[0] == '_p_' else [])


def _is_verb_form(noun, classes):
    """Whether a capitalised German "noun" is a verb's form a label opened
    with ("Fügt", "Wählt"), which Ding knows as no noun."""
    return noun.lower() in classes.verb_forms and noun not in classes.noun_genders


def running_text_senses(nouns, participles, language, words, messages,
                        classes):
    """{word: answer} of the running-text entries of one source LANGUAGE:
    of its interface WORDS, each noun's catalogue sense with its gender
    (NOUNS: {noun: the "_noun_" answer: gender, noun, ...}) and each
    participle's (PARTICIPLES: {participle: [sense]}), where the MESSAGES
    of the build catalogues ((source, target) pairs) clearly mean it
    (clearly_meant). An English noun is written in small letters and its
    German noun with a capital, a German one the other way round. A word
    keeps its class: a label's opening verb ("Update") takes no noun's
    sense, a verb's form a label opened with ("Fügt") is no noun, and a
    German noun Ding spells alike in both numbers has both (CLASSES, a
    WordClasses)."""
    senses = {}
    for word, answer in nouns.items():
        if len(answer) < 2 or not word.isalpha() or \
                word.lower() not in words:
            continue
        # A German noun's English is its words up to the plural's marker:
        # one of several words ("Ordnergröße": "folder size") would drop the
        # rest of the compound's sense.
        if language == 'de' and len(answer) > 2 and answer[2] != '_pl_':
            continue
        english = language == 'en'
        noun = answer[1]
        if not (word.islower() == english and noun[:1].isupper() == english and
                noun.isalpha()):
            continue
        if english and word in classes.command_verbs:
            continue
        if _is_verb_form(noun if english else word, classes):
            continue
        entry = answer[:2] if english else _numbered(word, answer, classes)
        if entry:
            senses[word] = entry
    for word, answer in participles.items():
        if word in words and word.islower() and \
                (language == 'en' or not _INFINITIVE_SHAPE.match(word)):
            senses.setdefault(word, list(answer))
    meant = clearly_meant(
        {word: (answer[1], False) if answer[0].startswith('_') else
         (answer[0], True) for word, answer in senses.items()},
        language, messages)
    return {word: answer for word, answer in senses.items() if word in meant}
