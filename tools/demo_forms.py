"""Inflected forms, phrases and everyday text for the demo package.

Read by gen_demo_dictionary.py. The data:
  * Ding, Debian's German-English dictionary in its plain form (trans-de-en):
    lines "German :: English", each side cut by " | " into parts that
    translate each other in order, each part by "; " into alternatives,
    with {..} grammar labels, [..] field labels, (..) notes, <..> variants
    and /../ abbreviations. A verb's first part holds its infinitives, the
    next ones its participles and conjugated forms ("er/sie liest" ::
    "he/she reads"); a noun's first part holds the singular with its gender,
    the second its plural; an adjective's its comparative and superlative
    ("größer", "am größten"). Alternatives of the later parts follow those
    of the first in order.
  * Text of each language for the language models: every alternative of
    several words of the Ding side of that language, and the fortune files
    of fortunes-de (German) and fortunes (English).
German articles and possessives decline by a small closed table of their
own (Ding lists none of their forms). Closed classes the dictionaries give
only in scattered idioms have small tables too: English short forms
("don't", "it 's"), the English auxiliaries with the German forms that
say them with and without "nicht", personal pronouns, and the greetings,
thanks and times of day whose first dictionary senses are others. Every
English negation comes out negated: each auxiliary with "not", and the
verbs negated with "do", "did" and "never" after each subject, get their
German forms with "nicht", "kein" or "nie", and "do" that only carries the
negation never becomes "tun".
"""

import collections
import os
import re
import unicodedata

import demo_case
import demo_questions

# Keys of entries from this data hold up to this many words, so that
# "wie geht es dir" or "do you speak English" is one entry.
MAX_KEY_WORDS = 4
MAX_TRANSLATION_WORDS = 12
MAX_KEY_CHARS = 40
# Candidates of a phrase, and of a key with generated forms (articles and
# cases of a noun, persons of a verb). Every candidate of a common word costs
# the decoder time in each sentence that holds it.
MAX_PHRASE_CANDIDATES = 3
MAX_FORM_CANDIDATES = 3
# The most frequent words of each kind get generated multi-word entries.
COMMON_VERBS = 1000
# Of them, these also get their negations before "a" and "any", in
# questions and with "never": each entry costs package memory.
EVERYDAY_VERBS = 300
COMMON_NOUNS = 2000
COMMON_ADJECTIVES = 1500
# Of them, these get their English adjectives' keys after articles and
# adverbs of degree.
EVERYDAY_ADJECTIVES = 300
# Ding's phrases become entries when all their words are among the most
# common ones of their language and one is among the very most common (a
# word such as "the", "you", "es" or "nach"): everyday phrases ("how are
# you", "nach Hause gehen") rather than technical compounds ("gas welding").
COMMON_WORDS = 5000
FUNCTION_WORDS = 100
# A verb form that is also a word of its own leads that word's candidates
# only when its lemma occurs at least 1/RARE_LEMMA times as often.
RARE_LEMMA = 20

GROUP = re.compile(r'\{[^{}]*\}|\[[^\[\]]*\]|\([^()]*\)|<[^<>]*>|/[A-Z][^/ ]*/')
LABEL = re.compile(r'\{([^{}]*)\}')
NOT_LATIN1 = re.compile(r'[^\x20-\x7e\xa0-\xff]')
# The dictionaries' notation for an object. Reflexive verbs keep their
# "sich", so they get no forms of their own: "er befindet" is no sentence.
PLACEHOLDER = re.compile(
    r"(?:^| )(?:etw|jdn|jdm|jds|jd|sth|sb|sb's|one's|oneself)(?:\.|$| )")
# A verb's person object in each language ("jdm. helfen" :: "to help sb.").
OBJECT_CASE = re.compile(r'\bjd[nm]\.')
PERSON_OBJECT = re.compile(r"\bsb\.(?!')")
# English particles that a verb lemma may end with ("get up", "come back").
EN_PARTICLES = ('up', 'down', 'in', 'out', 'off', 'on', 'back', 'away', 'over',
                'along')
PHRASAL_VERB = re.compile(r'^[a-z]+ (?:%s)$' % '|'.join(EN_PARTICLES))
# "to be called" ("heißen"): the English verb is "be" with a participle.
PASSIVE_VERB = re.compile(r'^be [a-z]+ed$')
# Prepositions that an English lemma names with its verb ("to meet with
# sb.", "to look for sth."): the verb is the lemma.
EN_VERB_PREPOSITIONS = ('with', 'to', 'for', 'at', 'about', 'of', 'from',
                        'into')
QUOTES = str.maketrans({'\u2019': "'", '\u2018': "'", '\u201e': '"',
                        '\u201c': '"', '\u201d': '"', '\u2013': '-'})

DE_PERSONS = ('ich', 'du', 'er', 'sie', 'es', 'wir', 'ihr')
EN_PERSONS = ('I', 'you', 'he', 'she', 'it', 'we', 'they')
DE_PRONOUN_GROUP = re.compile(
    r'^((?:%s)(?:/(?:%s))*) (\S+)$' % ('|'.join(DE_PERSONS),
                                       '|'.join(DE_PERSONS)))
EN_PRONOUN_GROUP = re.compile(
    r'^((?:%s)(?:/(?:%s))*) (\S+)$' % ('|'.join(EN_PERSONS),
                                       '|'.join(EN_PERSONS)))
# Subject pronouns: German person, its English pronoun, the German verb
# form it takes ("er" the third person singular, "wir" the infinitive).
SUBJECTS = (('ich', 'I', 'ich'), ('du', 'you', 'du'), ('Sie', 'you', 'wir'),
            ('er', 'he', 'er'), ('sie', 'she', 'er'), ('es', 'it', 'er'),
            ('wir', 'we', 'wir'), ('ihr', 'you', 'ihr'),
            ('sie', 'they', 'wir'))
# English verbs that invert with their subject themselves in questions and
# take "not" without "do".
EN_AUXILIARIES = {'be', 'have', 'can', 'must', 'may', 'will', 'shall'}

# English short forms, a closed class the dictionaries list only in
# scattered idioms: an auxiliary and "not" in one word, a subject and its
# auxiliary in one word, or two for "'s", which the tokeniser cuts off ("it
# 's"). Keys of the full forms get twins in the short ones.
EN_CONTRACTIONS = {
    'do not': ("don't",), 'does not': ("doesn't",), 'did not': ("didn't",),
    'can not': ("can't", 'cannot'), 'could not': ("couldn't",),
    'will not': ("won't",), 'would not': ("wouldn't",),
    'shall not': ("shan't",), 'should not': ("shouldn't",),
    'is not': ("isn't",), 'are not': ("aren't",), 'was not': ("wasn't",),
    'were not': ("weren't",), 'have not': ("haven't",),
    'has not': ("hasn't",), 'had not': ("hadn't",),
    'must not': ("mustn't",), 'need not': ("needn't",),
    'might not': ("mightn't",),
}


def _short_forms():
    """{full form: its short forms}, and the full forms whose short form is
    rather another's ("he 's" is "he is" before "he has")."""
    forms, secondary = dict(EN_CONTRACTIONS), set()
    for subject in ('i', 'you', 'he', 'she', 'it', 'we', 'they'):
        forms[subject + ' will'] = (subject + "'ll",)
        forms[subject + ' would'] = (subject + "'d",)
        forms[subject + ' had'] = (subject + "'d",)
        secondary.add(subject + ' had')
    for subject in ('i', 'you', 'we', 'they'):
        forms[subject + ' have'] = (subject + "'ve",)
    for subject in ('you', 'we', 'they'):
        forms[subject + ' are'] = (subject + "'re",)
    forms['i am'] = ("i'm",)
    for subject in ('he', 'she', 'it', 'that', 'what', 'there', 'here',
                    'where', 'who', 'how'):
        forms[subject + ' is'] = (subject + " 's",)
    for subject in ('he', 'she', 'it'):
        forms[subject + ' has'] = (subject + " 's",)
        secondary.add(subject + ' has')
    forms['let us'] = ("let 's",)
    return forms, secondary


EN_SHORT_FORMS, EN_SECONDARY_SHORT_FORMS = _short_forms()
# Short forms of one word and their primary full forms ("don't": "do not",
# "you're": "you are"; "'s" is a word of its own, as a possessive too).
EN_FULL_FORMS = {short: full for full, shorts in EN_SHORT_FORMS.items()
                 if full not in EN_SECONDARY_SHORT_FORMS
                 for short in shorts if ' ' not in short}
POSSESSIVE_S = re.compile(r"(?<=\S)'s(?= |$)")
# The English auxiliaries, with their forms after I, you, he/she/it and
# we/they, the German forms after ich, du, er, wir and ihr that say the same
# with "nicht" (one paradigm per sense, the commoner first), and those that
# say it without, where the dictionaries' are not the everyday ones. German
# puts the present of "dürfen" where English forbids with "must not", and of
# "müssen" where "need not" releases.
PRESENT_OF = {
    'sein': ('bin', 'bist', 'ist', 'sind', 'seid'),
    'haben': ('habe', 'hast', 'hat', 'haben', 'habt'),
    'werden': ('werde', 'wirst', 'wird', 'werden', 'werdet'),
    'können': ('kann', 'kannst', 'kann', 'können', 'könnt'),
    'dürfen': ('darf', 'darfst', 'darf', 'dürfen', 'dürft'),
    'müssen': ('muss', 'musst', 'muss', 'müssen', 'müsst'),
    'sollen': ('soll', 'sollst', 'soll', 'sollen', 'sollt'),
}
AUXILIARY_FORMS = (
    (('am', 'are', 'is', 'are'), ('sein',), ()),
    (('was', 'were', 'was', 'were'), ('war',), ()),
    (('have', 'have', 'has', 'have'), ('haben',), ()),
    (('had',) * 4, ('hatte',), ()),
    (('can',) * 4, ('können',), ()),
    (('could',) * 4, ('konnte', 'könnte'), ('könnte', 'konnte')),
    (('will',) * 4, ('werden',), ()),
    (('shall',) * 4, ('werden', 'sollen'), ()),
    (('would',) * 4, ('würde',), ('würde',)),
    (('should',) * 4, ('sollte',), ('sollte',)),
    (('must',) * 4, ('dürfen', 'müssen'), ('müssen',)),
    (('need',) * 4, ('müssen',), ()),
    (('may',) * 4, ('dürfen',), ()),
    (('might',) * 4, ('könnte',), ('könnte',)),
)
# The modals before an infinitive, with the German verb of the same sense.
MODALS = (('can', 'können'), ('could', 'könnte'), ('must', 'müssen'),
          ('should', 'sollte'), ('will', 'werden'), ('would', 'würde'),
          ('may', 'dürfen'), ('might', 'könnte'))
# German subjunctives that English says with "would".
GERMAN_SUBJUNCTIVES = (('hätte', 'would have'), ('wäre', 'would be'),
                       ('möchte', 'would like'))
# The English subjects, the index of their form above, and the German
# subject with its person.
NEGATION_SUBJECTS = (('I', 0, 'ich', 'ich'), ('you', 1, 'du', 'du'),
                     ('you', 1, 'Sie', 'wir'), ('you', 1, 'ihr', 'ihr'),
                     ('he', 2, 'er', 'er'), ('she', 2, 'sie', 'er'),
                     ('it', 2, 'es', 'er'), ('we', 3, 'wir', 'wir'),
                     ('they', 3, 'sie', 'wir'))
PERSON_INDEX = {'ich': 0, 'du': 1, 'er': 2, 'wir': 3, 'ihr': 4}
# "kein" before the German noun, whatever its gender and case: the language
# model chooses by the noun.
NO_FORMS = ('kein', 'keine', 'keinen')
# The words that negate in each language. A key with one of them keeps a
# negation in its sentence candidates.
NEGATIONS = {
    'en': {'not', 'no', 'never', 'nobody', 'nothing', 'none', 'neither', 'nor',
           'nowhere', 'cannot', "n't"},
    'de': {'nicht', 'nichts', 'nie', 'niemals', 'niemand', 'niemanden',
           'niemandem', 'kein', 'keine', 'keinen', 'keinem', 'keiner', 'keines',
           'nirgends', 'nirgendwo', 'nirgendwohin', 'weder', 'nein', 'nimmer'},
}
# The forms of "do", and those of "tun", which an English "do" that only
# carries a negation never becomes.
DO_FORMS = {'do', 'does', 'did', 'done', 'doing', "don't", "doesn't", "didn't"}
TUN_FORMS = {'tun', 'tue', 'tust', 'tut', 'tat', 'tatest', 'tatst', 'taten',
             'tatet', 'täte', 'getan'}

# Articles and possessives: the English word, the German stem and its
# endings before masculine, feminine and neuter nouns and plurals, in the
# nominative, accusative and dative.
DETERMINERS = (
    ('the', None, None),
    ('a', 'ein', (('', 'en', 'em'), ('e', 'e', 'er'), ('', '', 'em'), None)),
    ('my', 'mein', None), ('your', 'dein', None), ('your', 'Ihr', None),
    ('his', 'sein', None), ('her', 'ihr', None),
    ('our', 'unser', None), ('their', 'ihr', None), ('no', 'kein', None))
POSSESSIVE_ENDINGS = (('', 'en', 'em'), ('e', 'e', 'er'), ('', '', 'em'),
                      ('e', 'en', 'en'))
DEFINITE = (('der', 'den', 'dem'), ('die', 'die', 'der'),
            ('das', 'das', 'dem'), ('die', 'die', 'den'))
GENDERS = {'m': 0, 'f': 1, 'n': 2}
# Personal pronouns: English subject and object, German nominative,
# accusative and dative (the dictionaries key "us" with "US", "dir" with
# "Dir.", and list "uns" as "ourselves").
PRONOUNS = (
    ('I', 'me', 'ich', 'mich', 'mir'), ('you', 'you', 'du', 'dich', 'dir'),
    ('he', 'him', 'er', 'ihn', 'ihm'), ('she', 'her', 'sie', 'sie', 'ihr'),
    ('it', 'it', 'es', 'es', 'ihm'), ('we', 'us', 'wir', 'uns', 'uns'),
    ('you', 'you', 'ihr', 'euch', 'euch'),
    ('they', 'them', 'sie', 'sie', 'ihnen'), ('you', 'you', 'Sie', 'Sie', 'Ihnen'),
)
# Greetings, thanks and times of day, where the dictionaries' first senses
# are others ("hello": "ja?" on the telephone, "bye": a free pass, "pm":
# "post mortem", "danke": "Cut!"): each key with its only sentence
# candidates, the first also its answer. A time after a number takes "Uhr"
# ("6 pm": "6 Uhr nachmittags"); "am" also is "I am"'s verb.
EVERYDAY_WORDS = (
    ('en', 'hello', ('Hallo',)), ('en', 'hi', ('Hallo',)),
    ('en', 'goodbye', ('auf Wiedersehen', 'tschüss')),
    ('en', 'bye', ('tschüss', 'auf Wiedersehen')),
    ('en', 'thanks', ('danke',)), ('en', 'thank you', ('danke', 'vielen Dank')),
    ('en', 'please', ('bitte',)),
    ('en', "o'clock", ('Uhr',)),
    ('en', 'pm', ('Uhr abends', 'Uhr nachmittags')),
    ('en', 'p.m.', ('Uhr abends', 'Uhr nachmittags')),
    ('en', 'am', ('Uhr morgens', 'bin', 'morgens')),
    ('en', 'a.m.', ('Uhr morgens', 'Uhr vormittags')),
    ('en', 'at', ('um', 'an', 'bei')),
    ('de', 'hallo', ('hello',)), ('de', 'tschüss', ('bye',)),
    ('de', 'tschüs', ('bye',)), ('de', 'auf wiedersehen', ('goodbye',)),
    ('de', 'danke', ('thank you', 'thanks')),
    ('de', 'uhr', ('clock', "o'clock", 'watch')),
    ('de', 'uhr morgens', ('am',)), ('de', 'uhr früh', ('am',)),
    ('de', 'uhr vormittags', ('am',)), ('de', 'uhr nachmittags', ('pm',)),
    ('de', 'uhr abends', ('pm',)),
    ('de', 'morgen früh', ('tomorrow morning',)),
    # The past of "werden" is the passive's auxiliary before it is "became"
    # ("Die Liste wurde gespeichert": "was saved"), and never a modal.
    ('de', 'wurde', ('was', 'became')), ('de', 'wurden', ('were', 'became')),
    ('de', 'wurdest', ('were', 'became')), ('de', 'wurdet', ('were', 'became')),
    # Titles before a name ("Gestern traf ich Herrn Klein"), where the
    # translator keeps the senses written with a capital; a noun after a
    # determiner ("der Herr", "eine Frau") has its own keys.
    ('de', 'herr', ('Mr', 'gentleman', 'lord')),
    ('de', 'herrn', ('Mr', 'gentleman', 'lord')),
    ('de', 'frau', ('Mrs', 'woman', 'wife')),
    ('de', 'fräulein', ('Miss', 'young lady')),
    ('en', 'mr', ('Herr', 'Herrn')), ('en', 'Mr.', ('Herr', 'Herrn')),
    ('en', 'mrs', ('Frau',)), ('en', 'Mrs.', ('Frau',)),
    ('en', 'ms', ('Frau',)), ('en', 'Ms.', ('Frau',)),
    ('en', 'Dr.', ('Dr.',)),
    # "bitte" on its own is the request's "please"; "ich bitte" has a key of
    # its own.
    ('de', 'bitte', ('please',)),
    # Directions: "left" and "right" after a verb of motion and in "on the
    # left" are where, not "ließ" or "Recht".
    ('en', 'on the left', ('links',)), ('en', 'on the right', ('rechts',)),
    ('en', 'to the left', ('nach links',)),
    ('en', 'to the right', ('nach rechts',)),
    ('de', 'nach links', ('to the left',)), ('de', 'nach rechts', ('to the right',)),
    # Subordinating conjunctions, whose dictionaries' first senses are
    # others ("obwohl": "when").
    ('de', 'obwohl', ('although',)), ('de', 'obgleich', ('although',)),
    ('de', 'sobald', ('as soon as',)), ('de', 'nachdem', ('after',)),
    ('en', 'although', ('obwohl',)), ('en', 'though', ('obwohl', 'aber')),
    ('en', 'as soon as', ('sobald',)),
)
COPULAS = ('sein', 'werden', 'bleiben')
AUXILIARY_VERBS = set(PRESENT_OF) | {'sein', 'werden', 'haben', 'wollen',
                                     'mögen'}
# The English verbs of motion before a direction ("turn left"), with the
# German verb that goes there; the direction comes first in German ("links
# abbiegen").
MOTION_VERBS = (('turn', 'abbiegen'), ('go', 'gehen'), ('keep', 'halten'),
                ('drive', 'fahren'), ('walk', 'gehen'), ('look', 'schauen'),
                ('move', 'gehen'), ('bear', 'halten'))
DIRECTIONS = (('left', 'links'), ('right', 'rechts'))
# Titles whose answer is the dictionaries' (the noun: "Frau": "woman"), and
# written with their full stop.
TITLES = {('de', 'herr'), ('de', 'frau'), ('de', 'fräulein')}
ABBREVIATED_TITLES = {'Dr.', 'Mr.', 'Mrs.', 'Ms.'}
# The hours in words, German and English: "sechs Uhr" is "six o'clock" (the
# dictionaries' "about six o'clock" is another idiom), "halb sieben" "half
# past six", "achtzehn Uhr" "six pm".
HOURS = (('ein', 'eins', 'one'), ('zwei', 'zwei', 'two'),
         ('drei', 'drei', 'three'), ('vier', 'vier', 'four'),
         ('fünf', 'fünf', 'five'), ('sechs', 'sechs', 'six'),
         ('sieben', 'sieben', 'seven'), ('acht', 'acht', 'eight'),
         ('neun', 'neun', 'nine'), ('zehn', 'zehn', 'ten'),
         ('elf', 'elf', 'eleven'), ('zwölf', 'zwölf', 'twelve'))
AFTERNOON_HOURS = ('dreizehn', 'vierzehn', 'fünfzehn', 'sechzehn', 'siebzehn',
                   'achtzehn', 'neunzehn', 'zwanzig', 'einundzwanzig',
                   'zweiundzwanzig', 'dreiundzwanzig')
# German object pronouns of each case with their English; "es" is a thing,
# "ihr" also the subject "you".
GERMAN_OBJECTS = {
    'acc': (('mich', ('me',)), ('dich', ('you',)), ('ihn', ('him',)),
            ('sie', ('her', 'them')), ('uns', ('us',)), ('euch', ('you',)),
            ('Sie', ('you',))),
    'dat': (('mir', ('me',)), ('dir', ('you',)), ('ihm', ('him',)),
            ('ihr', ('her',)), ('uns', ('us',)), ('euch', ('you',)),
            ('ihnen', ('them',)), ('Ihnen', ('you',))),
}
AMBIGUOUS_PRONOUNS = (
    ('en', 'you', ('du', 'Sie', 'dich', 'dir', 'ihr')),
    ('de', 'sie', ('she', 'they', 'her', 'them')),
)
# The words of English keys after which "Sie" is the polite "you", not
# "she" or "they" at the start of a sentence.
YOU_WORDS = {'you', 'your', 'yours', 'yourself', 'yourselves'}
# Prepositions with the article they merge with or take: English, then the
# German forms before a definite and an indefinite article, the commonest
# first (MAX_FORM_CANDIDATES of them).
PREPOSITIONS = (
    ('in', ('im', 'in der', 'in die'), ('in einem', 'in einer', 'in ein')),
    ('to', ('zum', 'zur', 'zu den'), ('zu einem', 'zu einer', 'in ein')),
    ('on', ('auf dem', 'auf der', 'am'), ('auf einem', 'auf einer', 'auf einen')),
    ('at', ('am', 'an der', 'beim'), ('an einem', 'an einer', 'bei einem')),
    ('from', ('vom', 'von der', 'aus dem'), ('von einem', 'von einer', 'aus einem')),
    ('with', ('mit dem', 'mit der', 'mit den'), ('mit einem', 'mit einer')),
    ('of', ('des', 'der', 'vom'), ('eines', 'einer')),
    ('for', ('für den', 'für die', 'für das'), ('für einen', 'für eine', 'für ein')),
    ('into', ('in den', 'in die', 'ins'), ('in einen', 'in eine', 'in ein')),
    ('under', ('unter dem', 'unter der', 'unter den'),
     ('unter einem', 'unter einer')),
    ('by', ('von dem', 'von der', 'am'), ('von einem', 'von einer')),
)
# German forms that translate as one English word or phrase whatever they
# qualify.
GERMAN_FORMS = (
    ('eines', 'of a'),
    ('den', 'the'), ('dem', 'the'), ('des', 'of the'),
    ('im', 'in the'), ('ins', 'into the'), ('am', 'at the'), ('zum', 'to the'),
    ('zur', 'to the'), ('vom', 'from the'), ('beim', 'at the'),
)


def latin1(text):
    return not NOT_LATIN1.search(text)


INNERMOST_GROUP = re.compile(r'<[^<>]*>|\[[^\[\]]*\]|\([^()]*\)')
# Characters of the Unicode punctuation categories (P*) met so far.
PUNCTUATION = {}


def is_punctuation(c):
    found = PUNCTUATION.get(c)
    if found is None:
        found = PUNCTUATION[c] = unicodedata.category(c).startswith('P')
    return found


def strip_punctuation(word):
    start, end = 0, len(word)
    while start < end and is_punctuation(word[start]):
        start += 1
    while end > start and is_punctuation(word[end - 1]):
        end -= 1
    return word[start:end]


def until_stable(pattern, replacement, text):
    """The text with the pattern's matches replaced until none is left:
    groups nested in groups go from the inside out."""
    previous = None
    while previous != text:
        previous = text
        text = pattern.sub(replacement, text)
    return text


def without_groups(text):
    """The text without its <...>, [...] and (...) groups, nested ones
    included."""
    if '(' not in text and '[' not in text and '<' not in text:
        return text
    return until_stable(INNERMOST_GROUP, ' ', text)


def tokens_of(text):
    """The words of a text without groups, stripped of punctuation."""
    # Only letters, digits and blanks: nothing to remove.
    if text.replace(' ', '').isalnum():
        return text.split()
    tokens = []
    for word in without_groups(text).split():
        # Letters and digits are never punctuation: most words need no strip.
        if not (word[0].isalnum() and word[-1].isalnum()):
            word = strip_punctuation(word)
            if not word:
                continue
        tokens.append(word)
    return tokens


GROUP_START = re.compile(r'[{\[(</]')


def clean(text):
    """An alternative without its groups, with plain quotes."""
    if not text.isascii():
        text = text.translate(QUOTES)
    if not GROUP_START.search(text):
        return ' '.join(text.split())
    return ' '.join(until_stable(GROUP, ' ', text).split())


# The pronouns that the texts of keys write capitalised ("haben Sie").
WRITTEN_PRONOUNS = demo_case.WrittenPronouns()


def key_of(text):
    """The key of a text: its words in lower case without punctuation, or
    None when the text cannot be a key."""
    if text.count(' ') >= MAX_KEY_WORDS + 2:
        return None
    words = tokens_of(text.lower())
    if not 0 < len(words) <= MAX_KEY_WORDS:
        return None
    key = ' '.join(words)
    if len(key) > MAX_KEY_CHARS or not latin1(key):
        return None
    if len(words) > 1 and text[1:] != text[1:].lower():
        WRITTEN_PRONOUNS.note(tokens_of(text), key)
    return key


def usable(text):
    return (text and latin1(text) and '...' not in text and '\u2026' not in text
            and len(text.split()) <= MAX_TRANSLATION_WORDS
            and not PLACEHOLDER.search(text))


def without_placeholders(text):
    """A lemma without the words that stand for an object ("etw. haben":
    "haben")."""
    return ' '.join(w for w in text.split(' ') if not PLACEHOLDER.search(w))


def split_alternatives(part):
    """The part's alternatives at "; " outside groups."""
    if not GROUP_START.search(part):
        return [a.strip() for a in part.split(';')]
    alternatives, depth, start = [], 0, 0
    for i, c in enumerate(part):
        if c in '{[(<':
            depth += 1
        elif c in '}])>':
            depth = max(0, depth - 1)
        elif c == ';' and depth == 0:
            alternatives.append(part[start:i])
            start = i + 1
    alternatives.append(part[start:])
    return [a.strip() for a in alternatives]


def expand_slashes(text):
    """The variants of a text whose words hold "/" alternatives
    ("er/sie hat/hatte gelesen"): the pronoun group and the other words
    expand on their own, each in step."""
    words = text.split(' ')
    if '/' not in text:
        return [text]
    first = words[0].split('/')
    rest = [w.split('/') for w in words[1:]]
    width = max(len(w) for w in rest) if rest else 1
    if any(len(w) not in (1, width) for w in rest):
        return []
    variants = []
    for pronoun in first:
        for i in range(width):
            variants.append(' '.join(
                [pronoun] + [w[i] if len(w) > 1 else w[0] for w in rest]))
    return variants


# The groups of a Ding verb line after its infinitives: "etw. anzeigen {vt}
# | anzeigend | angezeigt | zeigt an | zeigte an :: to display sth. |
# displaying | displayed | displays | displayed".
_VERB_FORM_GROUPS = ((2, 'participle'), (3, 'present'), (4, 'past'))


def _verb_forms_of_side(parts, german):
    """[{kind: form}] of one side's alternatives (see finite_verb_forms)."""
    lemmas = []
    for alternative in parts[0]:
        lemma = without_placeholders(clean(alternative))
        if german and lemma.startswith('sich '):
            lemma = lemma[5:]
        if not german and lemma.startswith('to '):
            lemma = lemma[3:]
        lemmas.append(lemma)
    forms = [{} for _ in lemmas]
    for index, kind in _VERB_FORM_GROUPS:
        # One form is the first infinitive's.
        if index >= len(parts) or len(parts[index]) not in (1, len(lemmas)):
            continue
        for alternative, lemma, found in zip(parts[index], lemmas, forms):
            form = without_placeholders(clean(alternative))
            words = form.split(' ')
            if not all(w.isalpha() and w.islower() for w in words):
                continue
            if german:
                # A separable verb's particle after its form ("zeigt an").
                fits = ' ' not in lemma and (len(words) == 1 or (
                    len(words) == 2 and kind != 'participle' and
                    lemma.startswith(words[1]) and
                    len(words[1]) + 3 <= len(lemma))) and \
                    (kind != 'present' or is_german_present(form))
            else:
                # A phrasal verb's particle after its form ("picks up").
                lemma_words = lemma.split(' ')
                fits = len(words) == len(lemma_words) <= 2 and \
                    words[1:] == lemma_words[1:] and \
                    (kind != 'present' or words[0].endswith('s'))
            if fits:
                found[kind] = form
    return forms


def finite_verb_forms(de_parts, en_parts):
    """The past participle, third person present and past of each
    infinitive of a Ding verb line, as its parts (lists of alternatives)
    give them: ([{kind: form}] of the German infinitives, [{kind: form}] of
    the English), kinds 'participle', 'present' and 'past'. A form that is
    no word, or no word and the particle its infinitive opens or ends with
    (an example: "die Firewall aktivieren"), is left out."""
    return (_verb_forms_of_side(de_parts, True),
            _verb_forms_of_side(en_parts, False))


# The third persons present of German verbs that do not end in "t": "wird"
# and the modal verbs' ("kann", "vermag").
GERMAN_PRESENTS_WITHOUT_T = ('wird', 'kann', 'darf', 'mag', 'muss', 'mu\xdf',
                             'soll', 'will', 'wei\xdf')


def is_german_present(form):
    """Whether a German form with or without its particle ("speichert ab")
    may be a third person present: Ding misspells some ("speichertb")."""
    verb = form.split(' ')[0]
    return verb.endswith('t') or verb.endswith(GERMAN_PRESENTS_WITHOUT_T)


# The pronouns before a form in Ding's form parts ("er/sie/es", "ihm/ihr
# gefällt", "he/she").
_FORM_PRONOUNS = re.compile(
    r'^(?:ich|du|er|sie|es|wir|ihr|ihm|ihn|man|I|you|he|she|it|we|they)'
    r'(?:/(?:ich|du|er|sie|es|wir|ihr|ihm|ihn|man|I|you|he|she|it|we|they))* ')


def _form_of(alternative):
    """An alternative of a verb's form part as the form alone."""
    return _FORM_PRONOUNS.sub('', without_placeholders(clean(alternative)))


def false_presents(de_parts, en_parts):
    """[(part index, alternative index)] of a verb line's German parts (lists
    of alternatives) that translate the English third person present but
    are no German one. The English part tells the kind: Ding's parts are not
    always in their usual order ("atmen | atmend | atmet | atmete")."""
    en_lemmas = {english_lemma(_form_of(a).removeprefix('to '))
                 for a in en_parts[0]}
    presents = {' '.join([english_third_person(verb)] + rest)
                for verb, *rest in (l.split(' ') for l in en_lemmas if l)}
    found = []
    for index, part in enumerate(de_parts[1:len(en_parts)], 1):
        if any(_form_of(a) in presents for a in en_parts[index]):
            found += [(index, i) for i, a in enumerate(part)
                      if not is_german_present(_form_of(a))]
    return found


def without_false_presents(de_parts, en_parts):
    """A verb line's German parts with its false_presents emptied, not
    removed: alternatives stay in step with the infinitives they belong
    to."""
    checked = [list(part) for part in de_parts]
    for index, i in false_presents(de_parts, en_parts):
        checked[index][i] = ''
    return checked


# Endings of German finite verbs: "-t", "-e", "-n", "-st" (a strong past
# ends in any letter, but Ding spells it as a past elsewhere too).
_FINITE_ENDINGS = ('t', 'e', 'n', 'st')


def read_ding(path):
    """The lines of Ding's file at PATH that pair a German and an English
    side ("German :: English"), without their line ends. Read once, they
    serve every reader of Ding in a generator."""
    with open(path, encoding='utf-8') as ding:
        return [line.rstrip('\n') for line in ding
                if not line.startswith('#') and ' :: ' in line]


def ding_misspelt_verbs(ding_lines):
    """The verbs of the forms that Ding's verb lines (DING_LINES, as
    read_ding gives them) give as a third person present but that are no
    German word ("speichertb" for "speichert"): no present, no form Ding
    gives elsewhere, and without the ending of any finite form. The dictd
    dictionaries made from Ding hold them too."""
    given, false = set(), set()
    for de_parts, en_parts in _ding_verb_lines(ding_lines):
        found = set(false_presents(de_parts, en_parts))
        for index, part in enumerate(de_parts[1:], 1):
            for i, alternative in enumerate(part):
                verb = _form_of(alternative).partition(' ')[0]
                (false if (index, i) in found else given).add(verb)
    return {verb for verb in false - given
            if verb and not verb.endswith(_FINITE_ENDINGS)}


def is_verb_line(de_parts):
    """Whether a Ding line's German parts (lists of alternatives) are a
    verb's."""
    return any(label.startswith('v')
               for label in LABEL.findall(' '.join(de_parts[0])))


def _ding_verb_lines(ding_lines):
    """The German and English parts (lists of alternatives) of each verb
    line of DING_LINES (as read_ding gives them), in order."""
    for line in ding_lines:
        de, en = line.split(' :: ', 1)
        de_parts = [split_alternatives(p) for p in de.split(' | ')]
        if is_verb_line(de_parts):
            yield de_parts, [split_alternatives(p) for p in en.split(' | ')]


def ding_verb_forms(ding_lines):
    """The finite_verb_forms of each verb line of DING_LINES (as read_ding
    gives them), in order."""
    for de_parts, en_parts in _ding_verb_lines(ding_lines):
        yield finite_verb_forms(
            without_false_presents(de_parts, en_parts), en_parts)


def ding_plural_nouns(ding_lines):
    """{English plural: {German plurals}} of the nouns of one word of
    DING_LINES (as read_ding gives them): "Ordner {m} | Ordner {pl} ::
    folder | folders"."""
    plurals = collections.defaultdict(set)
    for line in ding_lines:
        de, en = line.split(' :: ', 1)
        de_parts, en_parts = de.split(' | '), en.split(' | ')
        if len(de_parts) < 2 or len(en_parts) < 2 or \
                not set(LABEL.findall(de_parts[0])) & set(GENDERS):
            continue
        german = [clean(a) for a in split_alternatives(de_parts[1])
                  if '{pl}' in a]
        english = [clean(a) for a in split_alternatives(en_parts[1])]
        for plural in english:
            if plural.isalpha():
                plurals[plural].update(g for g in german if g.isalpha())
    return plurals


class Ding:
    """What the Ding dictionary says about forms and phrases, read from its
    lines as read_ding gives them."""

    def __init__(self, ding_lines):
        # (language, key) -> {translation as written: lines giving it}
        self.phrases = {}
        # The same for entries of inflected forms.
        self.forms = {}
        self.de_verbs = collections.defaultdict(dict)  # lemma -> person -> form
        self.en_verbs = collections.defaultdict(dict)  # lemma -> kind -> form
        self.verb_pairs = collections.Counter()        # (de, en) lemmas
        # The pairs whose German verb is also reflexive in that sense ("sich
        # mit jdm. treffen" :: "to meet with sb.").
        self.reflexive_pairs = set()
        # Verb phrases of a word and a verb with their English ("recht
        # haben" :: "be right").
        self.verb_idioms = []
        # (de, en) -> the German case of the object: 'acc', 'dat'
        self.verb_objects = {}
        # The pairs whose object is said to be a person.
        self.person_objects = set()
        self.de_nouns = {}                             # lemma -> (gender, plural)
        self.en_plurals = {}                           # singular -> plural
        self.noun_pairs = collections.Counter()        # (de, en) lemmas
        self.de_adjectives = set()
        self.adjective_pairs = collections.Counter()   # (de, en) lemmas
        # lemma -> (comparative, superlative stem, English comparative,
        # English superlative): "groß": ("größer", "größt", "bigger",
        # "biggest")
        self.comparisons = {}
        self.text = {'de': [], 'en': []}               # alternatives, cleaned
        # finite_verb_forms of each line.
        self.finite_forms = []
        # Verb phrases ("nach Hause gehen" :: "to go home"), read again once
        # every verb is known.
        self.verb_phrases = []
        for line in ding_lines:
            de, en = line.split(' :: ', 1)
            self._read_line(de.split(' | '), en.split(' | '))
        self._read_verb_phrases()

    def _read_line(self, de_parts, en_parts):
        de_parts = [split_alternatives(p) for p in de_parts]
        en_parts = [split_alternatives(p) for p in en_parts]
        if is_verb_line(de_parts):
            de_parts = without_false_presents(de_parts, en_parts)
        # Lines without a verb label give verbs too ("eine Überdosis
        # nehmen | … :: to overdose | overdosing | overdosed | …").
        self.finite_forms.append(finite_verb_forms(de_parts, en_parts))
        cleaned = {}
        for language, parts in (('de', de_parts), ('en', en_parts)):
            cleaned[language] = [[clean(a) for a in part] for part in parts]
            # Words on their own add mostly rare compounds to a language
            # model; phrases and sentences add how words follow each other.
            self.text[language].extend(
                text for part in cleaned[language] for text in part
                if ' ' in text)
        if len(de_parts) != len(en_parts):
            # Parts out of step: only the first ones translate each other.
            de_parts, en_parts = de_parts[:1], en_parts[:1]
        labels = set(LABEL.findall(' '.join(de_parts[0])))
        if any(label.startswith('v') for label in labels):
            self._read_verb(de_parts, en_parts)
        elif labels & set(GENDERS):
            self._read_noun(de_parts, en_parts)
        elif 'adj' in labels:
            for alternative in de_parts[0]:
                lemma = clean(alternative)
                if ' ' not in lemma and '{adj}' in alternative:
                    self.de_adjectives.add(lemma)
            self._read_comparison(de_parts, en_parts)
            # The labels of a part follow its last alternative: "gemein;
            # böse {adj} :: mean" pairs them all.
            for de in (clean(a) for a in de_parts[0]):
                for en in (clean(a) for a in en_parts[0]):
                    if (de and en and ' ' not in de and ' ' not in en and
                            de.islower() and en.islower()):
                        self.adjective_pairs[(de, en)] += 1
        for de_texts, en_texts in zip(cleaned['de'], cleaned['en']):
            self._pair(de_texts, en_texts)

    def _read_comparison(self, de_parts, en_parts):
        """An adjective's comparative and superlative: the second and third
        parts, "größer" and "am größten", alternatives in step with the
        lemmas (one English alternative answers for all)."""
        if len(de_parts) < 3 or not all(a.startswith('am ') for a in de_parts[2]):
            return
        lemmas = de_parts[0]
        if len(de_parts[1]) != len(lemmas) or len(de_parts[2]) != len(lemmas):
            return
        for i, alternative in enumerate(lemmas):
            lemma, comparative = clean(alternative), clean(de_parts[1][i])
            superlative = clean(de_parts[2][i])[3:]
            if not all(len(part) == len(lemmas) for part in en_parts[1:3]):
                if i > 0:
                    break  # one English alternative: the first lemma's
                english = [clean(part[0]) for part in en_parts[1:3]]
            else:
                english = [clean(part[i]) for part in en_parts[1:3]]
            if (' ' in lemma or ' ' in comparative or ' ' in superlative or
                    not superlative.endswith('en') or not all(english)):
                continue
            self.comparisons.setdefault(
                lemma, (comparative, superlative[:-2], english[0], english[1]))

    def _pair(self, de_texts, en_texts):
        """Records the cleaned alternatives of two parts as translations of
        each other."""
        de_texts = [t for t in de_texts if usable(t)]
        en_texts = [t for t in en_texts if usable(t)]
        if not de_texts or not en_texts:
            return
        # Each variant with its key and whether it starts with a pronoun.
        de_variants = [[(v, key_of(v), bool(DE_PRONOUN_GROUP.match(v)))
                        for v in expand_slashes(t)] for t in de_texts]
        en_variants = [[(v, key_of(v), bool(EN_PRONOUN_GROUP.match(v)))
                        for v in expand_slashes(t)] for t in en_texts]
        for de_list in de_variants:
            for en_list in en_variants:
                if len(de_list) == len(en_list):
                    pairs = zip(de_list, en_list)
                elif de_list and en_list:
                    pairs = [(de_list[0], en_list[0])]
                else:
                    continue
                for (de, de_key, de_pronoun), (en, en_key, en_pronoun) in pairs:
                    if en.startswith('to ') and ' ' in de:
                        self.verb_phrases.append((de, en))
                    table = (self.forms if de_pronoun and en_pronoun
                             else self.phrases)
                    if de_key is not None:
                        counts = table.setdefault(('de', de_key), {})
                        counts[en] = counts.get(en, 0) + 1
                    if en_key is not None:
                        counts = table.setdefault(('en', en_key), {})
                        counts[de] = counts.get(de, 0) + 1

    def _read_verb_phrases(self):
        """What a verb phrase says of the rest of its words: "nach Hause
        gehen" :: "to go home" with "gehen" :: "to go" makes "nach Hause" ::
        "home"."""
        for de, en in self.verb_phrases:
            rest, _, verb = de.rpartition(' ')
            en_words = en.split(' ')
            if (len(en_words) > 2 and (verb, en_words[1]) in self.verb_pairs):
                object_words = ' '.join(en_words[2:])
                for language, source, target in (('de', rest, object_words),
                                                 ('en', object_words, rest)):
                    key = key_of(source)
                    if key is not None:
                        counts = self.phrases.setdefault((language, key), {})
                        counts[target] = counts.get(target, 0) + 1
        self.verb_phrases = None

    def _read_verb(self, de_parts, en_parts):
        de_lemmas = [without_placeholders(clean(a)) for a in de_parts[0]]
        # A reflexive verb is its verb with "sich" ("sich mit treffen").
        reflexive = [l.startswith('sich ') for l in de_lemmas]
        de_lemmas = [l.rpartition(' ')[2] if r else l
                     for l, r in zip(de_lemmas, reflexive)]
        en_lemmas = [without_placeholders(clean(a)) for a in en_parts[0]]
        en_lemmas = [english_lemma(l[3:] if l.startswith('to ') else l)
                     for l in en_lemmas]
        # The case of the object: of a person where both sides say so
        # ("jdm. helfen" :: "to help sb."), else the accusative of a
        # transitive verb ("lieben {vt}").
        transitive = 'vt' in LABEL.findall(' '.join(de_parts[0]))
        cases = [OBJECT_CASE.search(a) for a in de_parts[0]]
        persons = [bool(PERSON_OBJECT.search(a)) for a in en_parts[0]]
        for de, case, is_reflexive in zip(de_lemmas, cases, reflexive):
            for en, person in zip(en_lemmas, persons):
                if (not is_reflexive and de.count(' ') == 1 and en and
                        ' ' in en and not PHRASAL_VERB.match(en)):
                    self.verb_idioms.append((de, en))
                # A lemma of placeholders only ("jdn.") is left empty; an
                # English one may end with its particle ("get up") or be a
                # passive ("be called"). "to up" ("aufstehen") is no everyday
                # verb.
                if (not de or not en or ' ' in de or en in EN_PARTICLES or
                        not (' ' not in en or PHRASAL_VERB.match(en) or
                             PASSIVE_VERB.match(en))):
                    continue
                self.verb_pairs[(de, en)] += 1
                if is_reflexive:
                    self.reflexive_pairs.add((de, en))
                if case and person:
                    if (de, en) not in self.person_objects:
                        self.verb_objects[(de, en)] = (
                            'dat' if case.group() == 'jdm.' else 'acc')
                        self.person_objects.add((de, en))
                elif transitive:
                    self.verb_objects.setdefault((de, en), 'acc')
        for index, (de_part, en_part) in enumerate(zip(de_parts, en_parts)):
            if index == 0:
                continue
            self._read_forms(de_part, de_lemmas, self.de_verbs,
                             DE_PRONOUN_GROUP, self._de_person, index)
            self._read_forms(en_part, en_lemmas, self.en_verbs,
                             EN_PRONOUN_GROUP, self._en_person, index)

    @staticmethod
    def _read_forms(part, lemmas, paradigms, pronoun_group, person_of, index):
        if len(part) == len(lemmas):
            owners = lemmas
        elif len(part) == 1 or len(lemmas) == 1:
            # One form of the first lemma, or spellings of one lemma's form
            # ("he/she/it is; he's"): the first.
            owners = lemmas[:1]
            part = part[:1]
        else:
            return
        for alternative, lemma in zip(part, owners):
            if ' ' in lemma:
                continue
            text = clean(alternative)
            match = pronoun_group.match(text)
            if match:
                person = person_of(match.group(1).split('/'))
                form = match.group(2)
            elif ' ' not in text and text and index in (1, 2):
                person = ('participle', 'past participle')[index - 1]
                form = text
            else:
                continue
            if person and form.isalpha():
                paradigms[lemma].setdefault(person, form)

    @staticmethod
    def _de_person(persons):
        if len(persons) == 1 and persons[0] in ('ich', 'du', 'wir', 'ihr'):
            return persons[0]
        if 'ich' in persons:
            return 'past'
        # A lone "sie" may be the plural.
        if persons != ['sie'] and set(persons) <= {'er', 'sie', 'es'}:
            return 'er'
        return None

    @staticmethod
    def _en_person(persons):
        if persons == ['I']:
            return 'I'
        if persons == ['you']:
            return 'you'
        if 'I' in persons:
            return 'past'
        if set(persons) <= {'he', 'she', 'it'}:
            return 'he'
        return None

    def _read_noun(self, de_parts, en_parts):
        singulars = de_parts[0]
        plurals = de_parts[1] if len(de_parts) > 1 else []
        en_singulars = [clean(a) for a in en_parts[0]]
        en_plurals = [clean(a) for a in en_parts[1]] if len(en_parts) > 1 else []
        for i, alternative in enumerate(singulars):
            labels = LABEL.findall(alternative)
            lemma = clean(alternative)
            gender = next((GENDERS[l] for l in labels if l in GENDERS), None)
            if gender is None or ' ' in lemma or not lemma[:1].isupper():
                continue
            plural = None
            if len(plurals) == len(singulars) and '{pl}' in plurals[i]:
                plural = clean(plurals[i])
                if ' ' in plural:
                    plural = None
            # The first line that gives a plural ("Hund {m} :: tub" gives
            # none).
            if lemma not in self.de_nouns or (
                    plural and self.de_nouns[lemma][1] is None):
                self.de_nouns[lemma] = (gender, plural)
            for en in en_singulars:
                if ' ' not in en and en:
                    self.noun_pairs[(lemma, en)] += 1
        if len(en_plurals) == len(en_singulars) and plurals:
            for singular, plural in zip(en_singulars, en_plurals):
                if ' ' not in singular and ' ' not in plural and plural:
                    self.en_plurals.setdefault(singular, plural)


def read_fortunes(directory):
    """The sentences of the fortune files of a directory (not its
    subdirectories), files in name order."""
    sentences = []
    if not os.path.isdir(directory):
        return sentences
    for name in sorted(os.listdir(directory)):
        path = os.path.join(directory, name)
        if '.' in name or not os.path.isfile(path):
            continue
        with open(path, encoding='utf-8', errors='replace') as f:
            text = f.read()
        for fortune in text.split('\n%\n'):
            # Overstrike of the old fortune files: "a\bb" prints "b".
            fortune = re.sub(r'.\x08', '', fortune)
            for sentence in re.split(r'(?<=[.!?])\s+', ' '.join(fortune.split())):
                if sentence and latin1(sentence):
                    sentences.append(sentence)
    return sentences


def english_lemma(text):
    """An English verb lemma without the preposition that it is written with
    ("meet with": "meet")."""
    verb, _, preposition = text.partition(' ')
    # "be about", "have to" say more than their verb.
    if (preposition in EN_VERB_PREPOSITIONS and verb.isalpha() and
            verb not in EN_AUXILIARIES and verb not in ('do', 'get')):
        return verb
    return text


def english_plural(noun):
    """The plural English spelling makes of a noun ("box": "boxes",
    "entry": "entries", "day": "days")."""
    if noun.endswith(('s', 'x', 'z', 'ch', 'sh')):
        return noun + 'es'
    if re.search(r'[^aeiou]y$', noun):
        return noun[:-1] + 'ies'
    return noun + 's'


def english_third_person(base):
    if base.endswith(('s', 'sh', 'ch', 'x', 'z', 'o')):
        return base + 'es'
    if len(base) > 1 and base.endswith('y') and base[-2] not in 'aeiou':
        return base[:-1] + 'ies'
    return base + 's'


def german_present(infinitive):
    """ich, du, er and ihr forms of a regular German verb, or None."""
    if infinitive.endswith(('ern', 'eln')) and len(infinitive) > 4:
        # "speichern", "sammeln": endings after the stem's "er" or "el", and
        # "ich sammle".
        stem = infinitive[:-1]
        first = stem[:-2] + 'le' if stem.endswith('el') else stem + 'e'
        return {'ich': first, 'du': stem + 'st', 'er': stem + 't',
                'ihr': stem + 't'}
    if not infinitive.endswith('en') or len(infinitive) < 4:
        return None
    stem = infinitive[:-2]
    # "arbeitet", "findet", "regnet", "atmet": an "e" joins endings to stems
    # in t or d, and in m or n after another consonant.
    joint = ''
    if stem.endswith(('t', 'd')) or (
            len(stem) > 2 and stem[-1] in 'mn' and stem[-2] not in 'aeiouäöüylrmnh'):
        joint = 'e'
    du = stem + joint + ('t' if stem.endswith(('s', '\xdf', 'z', 'x')) else 'st')
    return {'ich': stem + 'e', 'du': du, 'er': stem + joint + 't',
            'ihr': stem + joint + 't'}


# Prefixes that never separate from their verb.
INSEPARABLE = ('be', 'ge', 'er', 'ver', 'zer', 'ent', 'emp', 'miss')


def separable(de, paradigms):
    """The particle and base verb of a German verb whose particle separates
    ("anrufen": "an", "rufen"), by its past participle ("angerufen" is "an"
    and "gerufen"); else '' and the verb. `paradigms` are Ding's German verb
    forms."""
    participle = paradigms.get(de, {}).get('past participle', '')
    for cut in range(2, len(de) - 3):
        particle, base = de[:cut], de[cut:]
        if (participle[cut:cut + 2] == 'ge' and participle.startswith(particle)
                and particle not in INSEPARABLE and
                paradigms.get(base, {}).get('past participle') == participle[cut:]):
            return particle, base
    return '', de


def split_particle(form):
    """A finite German form and its particle ("rufe an": "rufe", "an")."""
    verb, _, particle = form.partition(' ')
    return verb, particle


def join_particle(form, particle):
    return '%s %s' % (form, particle) if particle else form


def placed(form, *words):
    """A finite form with words after it, before its particle ("rufe an",
    "nicht": "rufe nicht an")."""
    verb, particle = split_particle(form)
    return join_particle(' '.join((verb,) + words), particle)


def english_forms(ding, en):
    """An English lemma's forms by kind; a lemma with a particle ("get up")
    takes its verb's ("gets up", "got up")."""
    if ' ' not in en:
        return ding.en_verbs.get(en, {})
    verb, particle = en.split(' ')
    forms = {kind: '%s %s' % (form, particle)
             for kind, form in ding.en_verbs.get(verb, {}).items()}
    forms.setdefault('he', '%s %s' % (english_third_person(verb), particle))
    return forms


def english_past(past, subject):
    """The English past after a subject: "was" is "were" but after "I",
    "he", "she" and "it"."""
    if past == 'was' and subject not in ('I', 'he', 'she', 'it'):
        return 'were'
    return past


def german_imperative(infinitive, du):
    """The imperative of the familiar "du": the stem ("sag", "komm"), "e"
    after one in t or d ("warte"), the present's vowel where it turns "e"
    into "i" or "ie" ("hilf", "sieh", "lies"), never its umlaut ("fahr")."""
    stem = infinitive[:-2] if infinitive.endswith('en') else infinitive[:-1]
    if du.endswith('st') and not any(c in du for c in '\xe4\xf6\xfc'):
        # "liest", "isst": the "s" is the stem's. A shorter one is no changed
        # vowel but another stem ("wirst", "hast": "werde", "hab").
        changed = du[:-1] if stem.endswith(('s', '\xdf', 'z')) else du[:-2]
        if changed != stem and len(changed) >= len(stem):
            return changed
    if stem.endswith(('t', 'd')):
        return stem + 'e'
    return stem


def german_past(past):
    """ich, du, er, wir and ihr forms of a German past ("ging", "kaufte")."""
    vowel = past.endswith('e')
    joint = '' if vowel or not past.endswith(('t', 'd', 's', '\xdf', 'z')) else 'e'
    return {'ich': past, 'du': past + joint + 'st', 'er': past,
            'wir': past + ('n' if vowel else 'en'),
            'ihr': past + ('t' if vowel or not past.endswith(('t', 'd')) else 'et')}


def paradigm(name):
    """The forms after ich, du, er, wir and ihr of an auxiliary: a present
    of PRESENT_OF by its infinitive, else a past by its first person."""
    if name in PRESENT_OF:
        return PRESENT_OF[name]
    forms = german_past(name)
    return tuple(forms[person] for person in PERSON_INDEX)


NEGATED = {language: re.compile(
    r"(?:^|\s)(?:%s)(?=\s|$)%s" % ('|'.join(sorted(words)),
                                  r"|n't(?=\s|$)" if language == 'en' else ''),
    re.IGNORECASE) for language, words in NEGATIONS.items()}


def negated(language, text):
    """Whether a text holds a word that negates."""
    return NEGATED[language].search(text) is not None


def keeping_negation(language, key, candidates):
    """The candidates (texts) that keep what the key negates: those with a
    negation when the key has one, and none with a form of "tun" where an
    English "do" only carries the negation ("i don't": not "ich tue")."""
    if not negated(language, key):
        return candidates
    target = 'de' if language == 'en' else 'en'
    kept = [c for c in candidates if negated(target, c)]
    if language == 'en':
        words = key.split(' ')
        do_support = any(w in ("don't", "doesn't", "didn't") or
                         (w in ('do', 'does', 'did') and words[i + 1:i + 2] == ['not'])
                         for i, w in enumerate(words))
        main_do = sum(w in DO_FORMS for w in words) > 1
        if do_support and not main_do:
            kept = [c for c in kept
                    if not TUN_FORMS.intersection(c.lower().split())]
    return kept


# The reflexive of each English subject (rows of PRONOUNS), a form of the
# same pronoun where a translation says it so ("wash me": "wash myself").
ENGLISH_REFLEXIVES = {
    'I': ('myself',), 'you': ('yourself', 'yourselves'), 'he': ('himself',),
    'she': ('herself',), 'it': ('itself',), 'we': ('ourselves',),
    'they': ('themselves',)}
# The things that "it" and "them" stand for after a preposition are "da"
# and the preposition in German ("of them": "davon"), "it" also a
# demonstrative ("cut it out": "hör auf damit", "I like it": "das mag ich").
GERMAN_PREPOSITIONAL_THINGS = (
    'da', 'dabei', 'dadurch', 'dafür', 'dagegen', 'dahinter', 'damit',
    'danach', 'daneben', 'daran', 'darauf', 'daraus', 'darin', 'darüber',
    'darum', 'darunter', 'davon', 'davor', 'dazu', 'dazwischen', 'dran',
    'drauf', 'drin', 'drüber', 'drum')
GERMAN_DEMONSTRATIVES = ('das', 'dies', 'dieses', 'dem')
# Possessives that say a key's pronoun in the other language: English ones
# say a German pronoun ("wie heißt du": "what's your name"), German ones no
# English pronoun ("of us" is no "unser") but "her", a possessive itself.
POSSESSIVES_OF = {
    'en': {'her': tuple('ihr' + e for e in ('', 'e', 'en', 'em', 'er', 'es'))},
    'de': {'ich': ('my', 'mine'), 'mich': ('my', 'mine'), 'mir': ('my', 'mine'),
           'du': ('your', 'yours'), 'dich': ('your', 'yours'),
           'dir': ('your', 'yours'), 'er': ('his', 'its'), 'ihn': ('his', 'its'),
           'ihm': ('his', 'its'), 'sie': ('her', 'hers', 'their', 'theirs', 'its'),
           'ihr': ('her', 'hers', 'their', 'theirs', 'your', 'yours', 'its'),
           'ihnen': ('their', 'theirs'), 'wir': ('our', 'ours'),
           'uns': ('our', 'ours'), 'euch': ('your', 'yours')},
}
# Polite possessives of German pronouns that may be the polite ones.
POLITE_POSSESSIVES = ('your', 'yours')


def _pronoun_forms():
    """{language: {personal pronoun of a key: {(form in the other language,
    whether it is the polite one)}}} from the paradigms of PRONOUNS. German
    "er" and "sie" are also "it" (a noun's gender), "sich" the reflexive of
    the third persons and the polite one; possessives as POSSESSIVES_OF
    says."""
    forms = {'en': collections.defaultdict(set),
             'de': collections.defaultdict(set)}
    rows = list(PRONOUNS) + [('it', 'it') + row[2:] for row in PRONOUNS
                             if row[0] in ('he', 'she')]
    for subject, obj, *german in rows:
        polite = german[0] == 'Sie'
        english = {subject, obj, *ENGLISH_REFLEXIVES[subject]}
        reflexive = {'sich'} if polite or subject in (
            'he', 'she', 'it', 'they') else set()
        for word in (subject, obj):
            forms['en'][word.lower()] |= {
                (form, polite) for form in set(german) | reflexive}
        for word in german:
            forms['de'][word.lower()] |= {(form, polite) for form in english}
    for language, possessives in POSSESSIVES_OF.items():
        for word, found in possessives.items():
            forms[language][word] |= {(form, False) for form in found}
    for word in ('sie', 'ihnen'):
        forms['de'][word] |= {(form, True) for form in POLITE_POSSESSIVES}
    for word, things in (('it', GERMAN_PREPOSITIONAL_THINGS + GERMAN_DEMONSTRATIVES),
                         ('them', GERMAN_PREPOSITIONAL_THINGS)):
        forms['en'][word] |= {(form, False) for form in things}
    # An "es" that stands for no thing is English "there", "this" or "that"
    # ("es gibt": "there is").
    forms['de']['es'] |= {(form, False) for form in ('there', 'this', 'that')}
    return {language: {word: frozenset(found) for word, found in table.items()}
            for language, table in forms.items()}


PRONOUN_FORMS = _pronoun_forms()
# Words of a translation, contractions apart ("I'm": "I", "m"), "let's" as
# "let us" and the German "geht's" as "geht es".
_WORDS = re.compile(r"[^\W\d_]+")


def _translation_words(language, text):
    """The words of a translation into `language`, pronouns written out."""
    words = _WORDS.findall(text.replace("let's", 'let us').replace(
        "Let's", 'Let us'))
    if language == 'de':
        words = [w if w != 's' else 'es' for w in words]
    return words


def holds_pronoun(language, text, forms, polite):
    """Whether a translation into `language` holds one of `forms` ((form,
    whether polite) pairs): a polite "Sie" only capitalised, the others in
    lower case, either at the text's start; `polite`: whether the key's
    pronoun may be the polite one."""
    words = _translation_words(language, text)
    for place, word in enumerate(words):
        spellings = {word, word.lower()} if place == 0 else {word}
        for form, is_polite in forms:
            if is_polite and not polite:
                continue
            if form in spellings or (language == 'en' and form == 'I' and
                                     word == 'i'):
                return True
    return False


def is_formula(text):
    """Whether a translation is an utterance of its own ("Bis morgen.",
    "Sorry!"), which says a pronoun as its language does."""
    return text.endswith(('!', '?')) or (text.endswith('.') and ' ' in text)


def keeping_pronouns(language, key, candidates, capitals, formulas=()):
    """The candidates (texts) of a key of several words that hold a form of
    each of the key's personal pronouns in the other language ("with us":
    "mit uns", not "mir gegenüber"), or are a formula of their own, as
    written or as one of `formulas` (texts) says it; `capitals`: {place:
    capitalised form} of the key's words that its texts write so (the polite
    "Sie")."""
    words = key.split(' ')
    if len(words) < 2:
        return candidates
    target = 'de' if language == 'en' else 'en'
    table = PRONOUN_FORMS[language]
    # A key's first word is read in lower case, so it may be the polite
    # "Sie" too; after it only a written capital says so.
    needed = [(table[w], place == 0 or place in capitals)
              for place, w in enumerate(words) if w in table]
    if not needed:
        return candidates
    said = {' '.join(tokens_of(text)).lower() for text in formulas
            if is_formula(text)}
    said = {c for c in candidates if ' '.join(tokens_of(c)).lower() in said}
    return [c for c in candidates
            if is_formula(c) or c in said or all(
                holds_pronoun(target, c, forms, language == 'en' or polite)
                for forms, polite in needed)]


def contracted(key):
    """The key with one of its full forms written short ("i do not know":
    "i don't know", "it is not": "it 's not" and "it isn't"), each with
    whether that full form is the secondary one of its short form."""
    words = key.split(' ')
    for i in range(len(words) - 1):
        full = words[i] + ' ' + words[i + 1]
        for short in EN_SHORT_FORMS.get(full, ()):
            yield (' '.join(words[:i] + [short] + words[i + 2:]),
                   full in EN_SECONDARY_SHORT_FORMS)


def expanded(key):
    """The key with its short forms written in full ("you're right": "you
    are right"), each as its primary full form ("he 's": "he is")."""
    words = key.split(' ')
    if not any("'" in word for word in words):
        return key
    return ' '.join(EN_FULL_FORMS.get(word, word) if "'" in word else word
                    for word in words)


def as_tokenised(key):
    """An English key as the tokeniser cuts its words: "'s" on its own."""
    if "'s" not in key:
        return key
    return POSSESSIVE_S.sub(" 's", key)


class Forms:
    """Entries made from Ding: (language, key) -> candidates in order, and
    which keys are inflected forms or built from them."""

    def __init__(self, ding, counts, candidates_of, phrasal=None):
        """`counts` holds token counts of each language's text,
        `candidates_of(language, key)` the word list's candidates of a key,
        `phrasal` the phrasal verbs of opposite particles
        (phrasal_verbs.PhrasalVerbs)."""
        self.ding = ding
        self.phrasal = phrasal
        self.counts = counts
        self.candidates_of = candidates_of
        self.entries = collections.defaultdict(list)
        self.form_keys = set()
        # Form keys whose answer is always Ding's or the closed tables' own.
        self.own_answer = set()
        # Keys whose sentence candidates are the closed tables' only.
        self.own_candidates = set()
        # Form keys whose answer stays the dictionaries' where they have one.
        self.keep_answer = set()
        # Keys with more sentence candidates than MAX_FORM_CANDIDATES.
        self.limits = {}
        # The languages whose keys add() adds.
        self.adding = ('de', 'en')
        # Lines of text of each language for its language model.
        self.text = {'de': [], 'en': []}
        # English adjectives and the German adjective that says them.
        self.adjective_of = {}
        self.pair_rank = {}
        # Whether the verb pair at hand is an everyday one (EVERYDAY_VERBS).
        self.everyday_verb = True
        # (language, key) -> the part of speech of the forms made for it
        # ("verb" for "kommt", "liest", "er liest"), and that of the keys
        # being added.
        self.part_of_speech = {}
        self.adding_part = None
        # First-person forms of everyday verbs, which take their verb's first
        # sense only.
        self.first_sense_forms = set()
        # The keys of the closed tables of everyday words, which no form
        # made later joins ("bitte": "please", not the verb's "ask").
        self.closed_keys = {(language, key)
                            for language, key, _ in EVERYDAY_WORDS}
        # The closed tables first: their candidates lead ("eines": "of a"
        # before the forms of the adjective "ein").
        for part, make in (('verb', self._negations), (None, self._closed_class),
                           ('verb', self._verbs), ('noun', self._nouns),
                           ('adjective', self._adjectives)):
            self.adding_part = part
            make()
        self.adding_part = None
        # Question words, "neither ... nor" and "none of" (demo_questions.py).
        demo_questions.add_questions(self)
        everyday = {language: self._everyday_phrase(language)
                    for language in ('de', 'en')}
        for table, limit in ((ding.forms, MAX_FORM_CANDIDATES),
                             (ding.phrases, MAX_PHRASE_CANDIDATES)):
            for (language, key), translations in table.items():
                if table is ding.forms:
                    self.form_keys.add((language, key))
                elif ((language, key) in self.entries or
                      not everyday[language](key)):
                    continue
                ranked = sorted(translations.items(),
                                key=lambda item: -item[1])
                # Ding's forms are a pronoun and its verb ("er/sie liest").
                self.adding_part = 'verb' if table is ding.forms else None
                self.add(language, key, [t for t, _ in ranked], limit,
                         form=table is ding.forms)
        self.adding_part = None
        self._contractions()
        # German nouns and adjectives in lower case, their forms included:
        # words an article may qualify.
        self.nominal = {w.lower() for w in ding.de_nouns}
        self.nominal.update(p.lower() for _, p in ding.de_nouns.values() if p)
        self.nominal.update(w.lower() for w in ding.de_adjectives)
        self.nominal.update(f.lower() for forms in self.declined.values()
                            for f in forms)
        self.nominal.update(stem.lower() + ending
                            for _, stem, _, _ in ding.comparisons.values()
                            for ending in ('e', 'en', 'er', 'es', 'em'))

    def _negations(self):
        """The English auxiliaries with "not" after each subject, on their
        own (after a noun) and before "a" or "any", and in questions: the
        German form with "nicht" or "kein" ("we can not": "wir können
        nicht", "is not a": "ist kein", "can't you": "kannst du nicht").
        "do" carries only the negation: "i do not" is "ich nicht" where a
        verb's own keys are missing. Also the auxiliaries whose everyday
        German the dictionaries lack, without "not" ("i would": "ich
        würde"), and their German forms on their own ("muss": "must")."""
        add = self.add
        for english_forms, names, affirmative in AUXILIARY_FORMS:
            paradigms = [paradigm(name) for name in names]
            plain = [paradigm(name) for name in affirmative]
            for english, index, german, person in NEGATION_SUBJECTS:
                verb = english_forms[index]
                forms = [p[PERSON_INDEX[person]] for p in paradigms]
                subject = english.lower()
                add('en', '%s %s not' % (subject, verb),
                    ['%s %s nicht' % (german, form) for form in forms])
                for determiner in ('a', 'any'):
                    add('en', '%s %s not %s' % (subject, verb, determiner),
                        ['%s %s %s' % (german, forms[0], no) for no in NO_FORMS])
                for short in EN_CONTRACTIONS.get(verb + ' not', ()):
                    add('en', '%s %s' % (short, subject),
                        ['%s %s nicht' % (form, german) for form in forms])
                plain_forms = [p[PERSON_INDEX[person]] for p in plain]
                if plain_forms:
                    add('en', '%s %s' % (subject, verb),
                        ['%s %s' % (german, form) for form in plain_forms])
                    add('en', '%s %s' % (verb, subject),
                        ['%s %s' % (form, german) for form in plain_forms])
            # After a noun: the singular's form, then the plural's.
            for index, person in ((2, 'er'), (3, 'wir')):
                verb = english_forms[index]
                forms = [p[PERSON_INDEX[person]] for p in paradigms]
                add('en', '%s not' % verb, ['%s nicht' % form for form in forms])
                for determiner in ('a', 'any'):
                    add('en', '%s not %s' % (verb, determiner),
                        ['%s %s' % (forms[0], no) for no in NO_FORMS])
            # German forms on their own: "würde": "would", "muss": "must".
            for plain_paradigm in plain:
                for form in plain_paradigm:
                    add('de', form, [english_forms[0]])
                    self.own_answer.add(('de', form))
        for german, english in GERMAN_SUBJUNCTIVES:
            for form in paradigm(german):
                add('de', form, [english])
                self.own_answer.add(('de', form))
        for english, index, german, _ in NEGATION_SUBJECTS:
            for do in (('do', 'do', 'does', 'do')[index], 'did'):
                add('en', '%s %s not' % (english.lower(), do),
                    ['%s nicht' % german])
        for do in ('do', 'does', 'did'):
            add('en', '%s not' % do, ['nicht'])

    def _contractions(self):
        """Every English key with a full form also written short ("i do not
        know": "i don't know"), its own candidates after those of the full
        form, and those of a secondary full form after them ("he 's": "er
        ist" before "er hat")."""
        for secondary in (False, True):
            for (language, key), candidates in list(self.entries.items()):
                # Phrases (no form keys) give way to the dictionaries' keys:
                # the word list writes their short forms.
                if (language != 'en' or ' ' not in key or
                        (language, key) not in self.form_keys):
                    continue
                for short, is_secondary in contracted(key):
                    if is_secondary != secondary:
                        continue
                    entry = self.entries[(language, short)]
                    first, then = (entry, candidates) if secondary else (
                        candidates, entry)
                    self.entries[(language, short)] = (
                        first + [c for c in then if c not in first]
                    )[:max(MAX_FORM_CANDIDATES, len(first))]
                    self.form_keys.add((language, short))

    def _everyday_phrase(self, language):
        """A test of keys of several words for everyday phrases."""
        lower = collections.Counter()
        for word, count in self.counts[language].items():
            lower[word.lower()] += count
        ranked = [word for word, _ in sorted(lower.items(),
                                             key=lambda item: (-item[1], item[0]))
                  [:COMMON_WORDS]]
        common, function = set(ranked), set(ranked[:FUNCTION_WORDS])

        def everyday(key):
            words = key.split(' ')
            return (len(words) > 1 and all(w in common for w in words) and
                    any(w in function for w in words))
        return everyday

    def add(self, language, key, translations, limit=MAX_FORM_CANDIDATES,
            form=True):
        if (key is None or language not in self.adding or
                (self.adding_part and (language, key) in self.closed_keys)):
            return
        entry = self.entries[(language, key)]
        for translation in translations:
            if translation and translation not in entry and len(entry) < limit:
                entry.append(translation)
        if form:
            self.form_keys.add((language, key))
        if self.adding_part and entry:
            self.part_of_speech.setdefault((language, key), self.adding_part)

    def attested(self, language, word):
        return self.counts[language].get(word, 0) > 0

    def _common(self, language, words, limit):
        ranked = sorted(words, key=lambda w: (-self.counts[language].get(w, 0), w))
        return ranked[:limit]

    def _common_verbs(self, verbs, limit):
        """The German verbs the text holds most often in their forms of one
        word: the infinitive and Ding's forms ("heißt", "hieß", "geheißen");
        a separable verb's finite forms stand apart ("macht ... zu") and
        count for its base."""
        counts = self.counts['de']
        frequencies = {}
        def frequency(verb):
            if verb not in frequencies:
                forms = {verb} | {form for form in self.ding.de_verbs.get(
                    verb, {}).values() if ' ' not in form}
                frequencies[verb] = sum(counts.get(form, 0) for form in forms)
            return frequencies[verb]
        return sorted(verbs, key=lambda v: (-frequency(v), v))[:limit]

    def _ranked_pairs(self, counts, usage=None):
        """{de: [en]} and {en: [de]} of Ding's lemma pairs: the pairs that
        the word list's answers and candidates hold first, then by how many
        Ding lines pair them ("lesen": "read" before "harvest"); a German
        word's partners that rank alike by `usage`, how often Ding's texts
        translate the one by the other ("heißen": "be called" before "mean",
        which the word list answers alike), then, as a word's partners in
        either language, by what its own answer and candidates say
        ("schlafen": "sleep" before "roost", which "roost" answers). Ranks
        them all in pair_rank."""
        usage = usage or {}
        def found(language, key, other):
            candidates = self.candidates_of(language, key)
            if candidates[:1] == [other]:
                return 20
            return 10 if other in candidates else 0
        sides = {pair: (found('de', pair[0].lower(), pair[1]),
                        found('en', pair[1], pair[0])) for pair in counts}
        def score(pair):
            return -(sum(sides[pair]) + counts[pair])
        def german_score(pair):
            return score(pair), -usage.get(pair, 0)
        english_of = collections.defaultdict(list)
        german_of = collections.defaultdict(list)
        for rank, pair in enumerate(
                sorted(counts, key=lambda pair: (score(pair), pair))):
            english_of[pair[0]].append(pair[1])
            german_of[pair[1]].append(pair[0])
            self.pair_rank[pair] = rank
        for partners, word_side, pair_of, rank in (
                (english_of, 0, lambda word, partner: (word, partner),
                 german_score),
                (german_of, 1, lambda word, partner: (partner, word), score)):
            for word, ranked in partners.items():
                if len(ranked) > 1:
                    # A stable sort: the global order within each tie.
                    ranked.sort(key=lambda partner: (
                        rank(pair_of(word, partner)),
                        -sides[pair_of(word, partner)][word_side]))
        return english_of, german_of

    def _usage(self, pairs):
        """{pair: how many of Ding's phrases and sentences translate a form
        of the German verb by a form of the English one}: the senses that
        texts use ("Wir trafen uns am Abend" :: "We met at night")."""
        ding = self.ding
        # German word -> the English words of each phrase holding it, with
        # the number of Ding lines pairing the two.
        holding = collections.defaultdict(list)
        for (language, key), translations in ding.phrases.items():
            if language != 'de' or ' ' not in key:
                continue
            german = frozenset(key.lower().split(' '))
            english = [(german, frozenset(text.lower().split(' ')), count)
                       for text, count in translations.items()]
            for word in german:
                holding[word].extend(english)
        def german_forms(de):
            """Each form's words: a separable verb's finite forms are two
            ("macht zu")."""
            return {(de.lower(),)} | {tuple(form.lower().split(' '))
                                      for form in ding.de_verbs.get(de, {}).values()}
        def english_words(en):
            """The words one of which an English text must hold, and the
            particle or participle it must hold too."""
            verb, _, rest = en.partition(' ')
            if verb == 'be' and rest:
                return {rest}, None
            forms = {verb} | {f.split(' ')[0].lower()
                              for f in ding.en_verbs.get(verb, {}).values()}
            return forms, rest or None
        # The particles that make other verbs of a base ("sieht ... aus" is
        # "aussehen", not "sehen").
        particles = collections.defaultdict(set)
        for verb in ding.de_verbs:
            particle, base = separable(verb, ding.de_verbs)
            if particle:
                particles[base].add(particle)
        usage = collections.Counter()
        for de, en in pairs:
            others = particles.get(de, set())
            texts = {id(t): t for form in german_forms(de)
                     for t in holding.get(form[0], ())
                     if all(word in t[0] for word in form[1:]) and
                     (len(form) > 1 or others.isdisjoint(t[0]))}
            if not texts:
                continue
            forms, also = english_words(en)
            usage[(de, en)] = sum(count for _, words, count in texts.values()
                                  if not forms.isdisjoint(words) and
                                  (also is None or also in words))
        return usage

    def _verbs(self):
        ding = self.ding
        self._answered_verb_pairs()
        # The common verbs' senses as Ding's texts use them weigh beside what
        # the word list answers.
        common = set(self._common_verbs(list({de for de, _ in ding.verb_pairs}),
                                        COMMON_VERBS))
        usage = self._usage([pair for pair in ding.verb_pairs
                             if pair[0] in common or
                             separable(pair[0], ding.de_verbs)[1] in common])
        english_of, german_of = self._ranked_pairs(ding.verb_pairs, usage)
        self.first_english_of = {de: partners[0]
                                 for de, partners in english_of.items()}
        # The sense Ding's texts use most of each common verb.
        self.most_used = {}
        for (de, en), count in sorted(usage.items()):
            if count > usage.get((de, self.most_used.get(de)), 0):
                self.most_used[de] = en
        # The common verbs of each language with the best two partners of
        # each; the keys that verbs share ("do you speak": "sprechen Sie",
        # "sagen Sie") list the better pairs first.
        pairs = {(de, en) for de in self._common_verbs(list(english_of),
                                                 COMMON_VERBS)
                 for en in english_of[de][:2]}
        pairs.update((de, en) for en in self._common('en', list(german_of),
                                                     COMMON_VERBS)
                     for de in german_of[en][:2])
        everyday_german = set(self._common_verbs(list(english_of), EVERYDAY_VERBS))
        everyday = everyday_german | set(
            self._common('en', list(german_of), EVERYDAY_VERBS))
        # A common German verb with the English verb it answers ("hassen":
        # "hate", where "abhor" and "detest" rank as high) or that answers it
        # with a particle, which the text counts as two words ("get up":
        # "aufstehen").
        common_german = set(self._common_verbs(list(english_of), COMMON_VERBS))
        pairs = {(de, en) for de, en in pairs if ' ' not in en}
        pairs.update((de, en) for de, en in ding.verb_pairs
                     if de in common_german and (
                         ' ' in en and self.candidates_of('en', en)[:1] == [de] or
                         self.candidates_of('de', de.lower())[:1] == [en] or
                         english_of[de][:1] == [en]))
        ranked = sorted(pairs, key=lambda pair: self.pair_rank[pair])
        # The English partners of the everyday German verbs (the English
        # text counts nouns of the same letters: "time", "water") get keys
        # after modals and with objects: each with its best partner, and for
        # a person as object the best partner that takes one ("know them":
        # "kennen", not "wissen").
        english = {en for de in everyday_german for en in english_of[de][:2]}
        partner, object_partner = {}, {}
        for de, en in ranked:
            if en not in english or en in EN_AUXILIARIES:
                continue
            partner.setdefault(en, de)
            if (de, en) in ding.person_objects:
                object_partner.setdefault(en, de)
        # Without one, the best partner where it takes an object ("see
        # you": "sehen", which sees things too; "eat" has none).
        for en, de in partner.items():
            if (de, en) in ding.verb_objects:
                object_partner.setdefault(en, de)
        # Keys of each language take their pairs in the order of their own
        # words' partners ("schläft": "sleeps" before "crashes", which
        # "crash" ranks higher).
        position = {}
        for partners, word_side in ((english_of, 0), (german_of, 1)):
            for word, ranked_partners in partners.items():
                for index, other in enumerate(ranked_partners):
                    pair = (word, other) if word_side == 0 else (other, word)
                    position[pair, word_side] = index
        for language, side in (('de', 0), ('en', 1)):
            self.adding = (language,)
            for de, en in sorted(ranked, key=lambda pair: (
                    position[pair, side], self.pair_rank[pair])):
                self._pair(de, en, everyday, partner, object_partner)
        self.adding = ('de',)
        self._verb_idioms(everyday_german)
        # The imperatives of separable verbs of everyday bases, which the
        # text seldom holds whole ("mach zu", "steh auf", "nimm mit"), and of
        # the German verbs of the phrasal verbs of opposite particles whose
        # first sense is a phrasal verb, whose particle says their polarity
        # ("Schalte die Heizung ein": "switch on"), with their unit; the
        # base's imperative is then a verb of its own ("schalte"), which the
        # particle at the end of the clause joins.
        for de, partners in sorted(english_of.items()):
            particle, base = separable(de, ding.de_verbs)
            if not particle or not partners:
                continue
            unit = self.phrasal.english_of(de) if self.phrasal else None
            if base in everyday_german:
                # "Mach das Licht an" switches it on, whatever "anmachen"
                # says first ("make a pass").
                switching = (self.phrasal.switching_unit(de)
                             if self.phrasal else None)
                self._imperative(de, switching or partners[0],
                                 lead=bool(switching))
                self._separated(particle, base, switching or partners[0])
            elif unit and PHRASAL_VERB.match(partners[0]):
                self._imperative(de, unit)
                self._separated(particle, base, unit)
                if english_of.get(base):
                    self._imperative(base, english_of[base][0])
        self.adding = ('de', 'en')

    def _pair(self, de, en, everyday, partner, object_partner):
        """The keys of one verb pair in the languages being added."""
        ding = self.ding
        self.everyday_verb = de in everyday or en in everyday
        particle, base = separable(de, ding.de_verbs)
        if self.adding == ('de',):
            # German keys of a separable verb hold it in one word, as a
            # clause that ends with it does ("wenn ich anrufe"): "ich rufe
            # an" would read "Ich komme aus England" as "auskommen".
            particle, base = '', de
        forms = dict(german_present(base) or {})
        for person, form in ding.de_verbs.get(base, {}).items():
            # Ding's first "wir" or "ihr" form may be a past one
            # ("wir halfen"); the present's is regular but for "sein".
            if person in ('ich', 'du', 'er', 'past') or person not in forms:
                forms[person] = form
        if base != 'sein':
            forms['wir'] = base
        en_forms = english_forms(ding, en)
        self._rare_forms(de, forms, en_forms, en, particle)
        forms = {person: form for person, form in forms.items()
                 if person == 'wir' or self.attested('de', form) or
                 person in ding.de_verbs.get(base, {})}
        if particle:
            # "aufstehen": "ich stehe auf".
            forms = {person: form + ' ' + particle
                     for person, form in forms.items()
                     if person not in ('participle', 'past participle')}
        self._verb(de, forms, en, en_forms)
        if self.adding == ('de',) and self.everyday_verb:
            self._imperative(de, en)
            # A verb whose sense that texts use most is reflexive ("sich
            # treffen": "meet") reads "uns" after it as "each other".
            if ((de, en) in ding.reflexive_pairs and
                    self.most_used.get(de) == en):
                self._reflexive(forms, en, en_forms)
        if partner.get(en) == de:
            self._after_modals(de, forms, en, particle, base)
        if object_partner.get(en) == de:
            self._with_objects(de, forms, en, en_forms,
                               ding.verb_objects.get((de, en), 'acc'))

    def _answered_verb_pairs(self):
        """The pairs of the word list's answers for the verbs Ding knows
        that Ding itself lacks: it has no "machen" :: "to make" line, the
        word list answers "make" with "machen"."""
        ding = self.ding
        german = {de for de, _ in ding.verb_pairs}
        english = {en for _, en in ding.verb_pairs}
        found = []
        for en in sorted(english):
            answer = self.candidates_of('en', en)[:1]
            if answer and answer[0] in german:
                found.append((answer[0], en))
        for de in sorted(german):
            answer = self.candidates_of('de', de.lower())[:1]
            if answer and answer[0] in english:
                found.append((de, answer[0]))
        for pair in found:
            if pair not in ding.verb_pairs:
                ding.verb_pairs[pair] = 1

    def _verb_idioms(self, everyday):
        """A word and an everyday verb that say one thing ("recht haben" ::
        "to be right", "Angst haben" :: "to be afraid"), the verb inflected,
        before the word as a main clause has it and, for a word in lower
        case, after it as a subordinate clause has it: "hat recht", "recht
        hat": "is right"."""
        ding = self.ding
        common = set(self._common('de', list(self.counts['de']), COMMON_WORDS))
        for de, en in ding.verb_idioms:
            word, verb = de.split(' ')
            english, _, rest = en.partition(' ')
            # After "sein" and "werden" a word says what it says ("offen
            # sein": "be open", whatever figure Ding lists first).
            if (verb not in everyday or verb in COPULAS or
                    word.lower() not in common):
                continue
            forms = dict(german_present(verb) or {})
            forms.update(ding.de_verbs.get(verb, {}))
            if verb in PRESENT_OF:
                forms.update(zip(PERSON_INDEX, PRESENT_OF[verb]))
            forms['wir'] = verb
            en_forms = english_forms(ding, english)
            third = en_forms.get('he') or english_third_person(english)
            for person, english_form in (
                    ('ich', en_forms.get('I', english)),
                    ('du', en_forms.get('you', english)), ('er', third),
                    ('wir', en_forms.get('you', english))):
                form = forms.get(person)
                if not form or ' ' in form:
                    continue
                translation = '%s %s' % (english_form, rest)
                keys = ['%s %s' % (form, word)]
                # A noun before a verb is as often its subject ("die Zeit
                # hat"): only a word in lower case leads the key.
                if word.islower():
                    keys.append('%s %s' % (word, form))
                for key in keys:
                    self.add('de', key_of(key), [translation])

    def _imperative(self, de, en, lead=False):
        """The familiar imperative of an everyday verb: "komm": "come",
        "gib": "give"; a separable verb's with its particle after it ("ruf
        an": "call"), which the translator also reads where the particle
        ends the clause ("Ruf mich morgen an"); with `lead`, EN comes before
        the key's other senses."""
        ding = self.ding
        particle, base = separable(de, ding.de_verbs)
        du = ding.de_verbs.get(base, {}).get('du') or (
            german_present(base) or {}).get('du')
        # The auxiliaries' imperatives ("sei", "werde") say no request.
        if not du or not base.endswith('en') or base in AUXILIARY_VERBS:
            return
        imperative = german_imperative(base, du)
        key = join_particle(imperative, particle)
        # "heiß" is "hot" far more often than "heißen"'s imperative.
        counts = self.counts['de']
        if (not self.candidates_of('de', key) or
                counts.get(de, 0) >= counts.get(key, 0)):
            self.add('de', key, [en])
            if lead:
                # Before what other verbs made of the key say ("mach aus":
                # "account", of "ausmachen": "account for").
                self._lead(key, en)

    def _lead(self, key, en):
        """Puts EN first among the candidates of the German KEY."""
        entry = self.entries[('de', key)]
        if en in entry:
            entry.remove(en)
        entry.insert(0, en)
        del entry[MAX_FORM_CANDIDATES:]

    def _separated(self, particle, base, en):
        """A separable verb of an everyday base with its particle after each
        finite form, its first sense first: "steht auf": "gets up", before
        what else the two words say ("is into"). The translator reads the
        key where the particle ends the clause."""
        ding = self.ding
        forms = dict(german_present(base) or {})
        forms.update((person, form) for person, form in
                     ding.de_verbs.get(base, {}).items()
                     if person in ('ich', 'du', 'er', 'past'))
        forms['wir'] = base
        en_forms = english_forms(ding, en)
        third = en_forms.get('he') or english_third_person(en)
        english = {'ich': en_forms.get('I', en), 'du': en_forms.get('you', en),
                   'er': third, 'wir': en, 'ihr': en}
        if forms.get('past') and en_forms.get('past'):
            for person, form in german_past(forms['past']).items():
                english.setdefault('past ' + person, en_forms['past'])
                forms['past ' + person] = form
        done = set()
        # "ruft an" is "calls" (er) before "call" (ihr).
        for person in sorted(forms, key=lambda p: p not in ('er', 'past er')):
            form = forms[person]
            translation = english.get(person)
            if not translation or ' ' in form or person == 'past':
                continue
            key = key_of('%s %s' % (form, particle))
            if key is None or key in done:
                continue
            done.add(key)
            self._lead(key, translation)
            self.form_keys.add(('de', key))
            self.own_answer.add(('de', key))
            self.part_of_speech.setdefault(('de', key), 'verb')

    def _reflexive(self, forms, en, en_forms):
        """A verb used with "sich" in this sense with the reflexive pronoun
        of each person: "treffen uns": "meet", "wir treffen uns": "we meet",
        "trifft sich": "meets", before the pronoun read as an object ("meet
        us")."""
        third = en_forms.get('he') or english_third_person(en)
        for subject, english, person, pronoun in (
                ('ich', 'I', 'ich', 'mich'), ('du', 'you', 'du', 'dich'),
                ('er', 'he', 'er', 'sich'), ('sie', 'she', 'er', 'sich'),
                ('wir', 'we', 'wir', 'uns'), ('ihr', 'you', 'ihr', 'euch'),
                ('sie', 'they', 'wir', 'sich')):
            form = forms.get(person)
            if not form or ' ' in form:
                continue
            verb = third if person == 'er' else en
            for key, translation in (
                    ('%s %s' % (form, pronoun), verb),
                    ('%s %s %s' % (subject, form, pronoun),
                     '%s %s' % (english, verb)),
                    ('%s %s %s' % (form, subject, pronoun),
                     '%s %s' % (english, verb))):
                entry = self.entries[('de', key)]
                if translation not in entry:
                    entry.insert(0, translation)
                    del entry[MAX_FORM_CANDIDATES:]
                self.form_keys.add(('de', key))
                self.keep_answer.discard(('de', key))
                self.own_answer.add(('de', key))
                self.part_of_speech.setdefault(('de', key), 'verb')

    def _rare_forms(self, de, forms, en_forms, en, particle):
        """German forms the text seldom holds, made by rule ("lachst",
        "gingen"), as keys only: their English form where no key has them.
        A separable verb's forms without their particle are its base
        verb's."""
        if particle:
            return
        rare = []
        if forms.get('du') and not self.attested('de', forms['du']):
            rare.append((forms['du'], en_forms.get('you', en)))
        past, en_past = forms.get('past'), en_forms.get('past')
        if past and en_past:
            rare += [(form, en_past) for form in german_past(past).values()]
        for form, english in rare:
            if (('de', form) not in self.entries and
                    not self.candidates_of('de', form)):
                self.add('de', form, [english])

    def _leads(self, language, form, lemma):
        """Whether a verb form may lead the candidates of a key that the
        dictionaries hold: not where the lemma is much rarer than the form,
        a word of its own ("recht" is no "rechen")."""
        if not self.candidates_of(language, form):
            return True
        counts = self.counts[language]
        return counts.get(lemma, 0) * RARE_LEMMA >= counts.get(form, 0)

    def _verb(self, de, forms, en, en_forms):
        third = en_forms.get('he') or english_third_person(en)
        first = en_forms.get('I', en)
        you = en_forms.get('you', en)
        auxiliary = en in EN_AUXILIARIES
        past_forms = {}
        if 'past' in forms:
            past, particle = split_particle(forms['past'])
            past_forms = {person: join_particle(form, particle)
                          for person, form in german_past(past).items()}
        en_past = en_forms.get('past')
        english_form = {'I': first, 'you': you, 'he': third, 'she': third,
                        'it': third, 'we': you, 'they': you}
        add = self.add
        for german, english, person in SUBJECTS:
            form = forms.get(person)
            if form is None:
                continue
            verb = english_form[english]
            add('en', key_of('%s %s' % (english, verb)), ['%s %s' % (german, form)])
            # A subject and an everyday verb say its first sense only ("ich
            # heiße": "I am called", not "I mean"): no later sense or Ding
            # line joins the key.
            german_key = key_of('%s %s' % (german, form))
            if (german_key is not None and self.everyday_verb and
                    'de' in self.adding and
                    self.first_english_of.get(de) == en and
                    ('de', german_key) not in self.closed_keys):
                self.entries[('de', german_key)] = ['%s %s' % (english, verb)]
                self.form_keys.add(('de', german_key))
                self.part_of_speech[('de', german_key)] = 'verb'
                self.closed_keys.add(('de', german_key))
            else:
                add('de', german_key, ['%s %s' % (english, verb)])
            if auxiliary:
                add('en', key_of('%s %s' % (verb, english)),
                    ['%s %s' % (form, german)])
                add('de', key_of('%s %s' % (form, german)),
                    ['%s %s' % (verb, english)])
                add('en', key_of('%s %s not' % (english, verb)),
                    ['%s %s nicht' % (german, form)])
                # "have" is also a verb of its own, negated with "do".
                if en != 'have':
                    continue
            do = 'does' if verb == third and english != 'I' else 'do'
            add('en', key_of('%s %s %s' % (do, english, en)),
                [placed(form, german)])
            self._negated_verb(english, do, en, german, form,
                               past_forms.get(person))
            if self.everyday_verb:
                add('en', key_of('%s never %s' % (english, verb)),
                    ['%s %s' % (german, placed(form, 'nie'))])
            past = past_forms.get(person)
            if past and en_past:
                add('en', key_of('%s %s' % (english, english_past(en_past, english))),
                    ['%s %s' % (german, past)])
                add('de', key_of('%s %s' % (german, past)),
                    ['%s %s' % (english, english_past(en_past, english))])
            if german in ('du', 'Sie'):
                add('de', key_of(placed(form, german)), ['do you %s' % en])
            elif german == 'wir':
                add('de', key_of(placed(form, german)), ['we %s' % en])
            elif (self.everyday_verb and german in ('ich', 'er') and
                  ' ' not in form):
                # After a word that opens the sentence the subject follows
                # its verb ("Heute sehe ich", "Gestern traf er"); "sie" and
                # "es" after a verb are as often its object.
                add('de', key_of('%s %s' % (form, german)),
                    ['%s %s' % (english, verb)])
                if past and en_past and ' ' not in past:
                    add('de', key_of('%s %s' % (past, german)),
                        ['%s %s' % (english, english_past(en_past, english))])
            if german == 'wir' and past and en_past and ' ' not in past:
                add('de', key_of('%s wir' % past),
                    ['we %s' % english_past(en_past, 'we')])
            ing = en_forms.get('participle')
            if ing and ing.endswith('ing'):
                be = {'I': 'am', 'he': 'is', 'she': 'is', 'it': 'is'}.get(
                    english, 'are')
                add('en', key_of('%s %s %s' % (english, be, ing)),
                    ['%s %s' % (german, form)])
                if german in ('ich', 'er', 'wir'):
                    add('en', key_of('%s %s' % (be, ing)), [form])
        # After a noun subject: the third person's form, then the plural's.
        for do, verb, person in (('does', third, 'er'), ('do', you, 'wir')):
            if person in forms and (not auxiliary or en == 'have'):
                self._negated_verb(None, do, en, None, forms[person],
                                   past_forms.get(person))
                if self.everyday_verb:
                    add('en', key_of('never %s' % verb),
                        [placed(forms[person], 'nie')])
        # Bare forms: the third person is what a noun subject takes, the
        # plural what plural subjects take ("sind": "are").
        def add_form(language, form, lemma, translation):
            if self._leads(language, form, lemma):
                add(language, key_of(form), [translation])
        if forms['wir'] != de:
            add_form('de', forms['wir'], de, you)
        if you != en:
            add_form('en', you, en, forms['wir'])
        # A present of a verb in "-ern" or "-eln" spelt as its participle
        # ("vergrößert") adds no key: alone, as labels write it, it stays
        # the dictionaries' participle.
        if 'er' in forms and not (
                de.endswith(('ern', 'eln')) and forms['er'] ==
                self.ding.de_verbs.get(de, {}).get('past participle')):
            add_form('de', forms['er'], de, third)
            # A modal's "can" is its lemma, whose answer is the infinitive.
            if third != en:
                add_form('en', third, en, forms['er'])
        for person in ('ich', 'du'):
            if person in forms and forms[person] != forms.get('er'):
                key = key_of(forms[person])
                if person == 'ich' and self.everyday_verb and key is not None:
                    # The first person of an everyday verb is its first
                    # sense ("heiße": "am called"): a later sense of the
                    # verb never joins it ("mean").
                    if self.first_english_of.get(de) == en:
                        if self._leads('de', forms[person], de):
                            add('de', key, [first])
                            self.first_sense_forms.add(('de', key))
                        continue
                    if ('de', key) in self.first_sense_forms:
                        continue
                add_form('de', forms[person], de, first if person == 'ich' else you)
        past = forms.get('past')
        if past and en_past:
            add_form('de', past, de, en_past)
            add_form('en', en_past, en, past)

    def _negated_verb(self, english, do, en, german, form, past):
        """A verb negated with "do" and "did" after a subject (or none: a
        noun's), before "a" or "any", and in questions: the German form with
        "nicht" or "kein" ("i do not know": "ich weiß nicht", "does not have
        a": "hat kein", "don't you know": "weißt du nicht"); the last two for
        the everyday verbs only."""
        add = self.add
        subject = '' if english is None else english + ' '
        german = '' if german is None else german + ' '
        for auxiliary, verb in ((do, form), ('did', past)):
            if verb is None:
                continue
            add('en', key_of('%s%s not %s' % (subject, auxiliary, en)),
                [german + placed(verb, 'nicht')])
            for short in EN_CONTRACTIONS[auxiliary + ' not']:
                if not self.everyday_verb:
                    break
                # "kein" stands before the noun, which a particle follows.
                for determiner in ('a', 'any') if ' ' not in verb else ():
                    add('en', key_of('%s%s %s %s' % (subject, short, en, determiner)),
                        ['%s%s %s' % (german, verb, no) for no in NO_FORMS])
                if english is not None:
                    add('en', key_of('%s %s %s' % (short, english, en)),
                        [placed(verb, german.strip(), 'nicht')])
            if english is not None and auxiliary == 'did':
                add('en', key_of('did %s %s' % (english, en)),
                    [placed(verb, german.strip())])

    def _after_modals(self, de, forms, en, particle, base):
        """An everyday verb after a modal, "to" and "please" is the German
        infinitive ("can help": "kann helfen", "to help": "helfen", "zu
        helfen", "please help": "bitte helfen Sie"), never a noun of the
        same letters ("Hilfe")."""
        for modal, german in MODALS:
            modal_forms = paradigm(german)
            key = key_of('%s %s' % (modal, en))
            self.add('en', key, ['%s %s' % (modal_forms[PERSON_INDEX[person]], de)
                                 for person in ('er', 'wir', 'du')])
            self.keep_answer.add(('en', key))
        self.add('en', key_of('to ' + en),
                 [de, (particle + 'zu' + base) if particle else 'zu ' + de])
        self.add('en', key_of('please ' + en),
                 ['bitte ' + placed(forms['wir'], 'Sie')])

    def _with_objects(self, de, forms, en, en_forms, case):
        """An everyday verb with a personal pronoun as object, the pronoun
        in the case the German verb takes: "help me": "hilf mir" (the
        imperative), "mir helfen" (after a modal or "to"), "helfen mir"
        (after a plural); after the subjects "I", "you", "we" and "they"
        their own forms ("I help you": "ich helfe dir"), which the
        subject's and the verb's own keys would leave to the language model
        ("ich dir helfen"); "helps me": "hilft mir"; "helped me": "half
        mir", "halfen mir". The dictionaries' answer stays the key's own
        ("see you": "Wir sehen uns!")."""
        if ' ' in en:
            return
        third = en_forms.get('he') or english_third_person(en)
        en_past = en_forms.get('past')
        past_forms = {}
        if 'past' in forms:
            past, particle = split_particle(forms['past'])
            past_forms = {person: join_particle(form, particle)
                          for person, form in german_past(past).items()}
        infinitive, particle = split_particle(forms['wir'])
        imperative = None
        if 'du' in forms:
            imperative = join_particle(german_imperative(
                infinitive, split_particle(forms['du'])[0]), particle)
        # "it" is a thing ("wissen", not "kennen"); "you" the familiar "du".
        objects = {}
        for _, english, _, accusative, dative in PRONOUNS:
            if english != 'it':
                objects.setdefault(english, (accusative, dative))
        for english, (accusative, dative) in objects.items():
            german = dative if case == 'dat' else accusative
            keyed = [(en, [placed(imperative, german) if imperative else None,
                           placed(forms['wir'], german), '%s %s' % (german, de)]),
                     (third, [placed(forms['er'], german) if 'er' in forms else None])]
            if en_past and past_forms:
                keyed.append((en_past, [placed(past_forms['ich'], german),
                                        placed(past_forms['wir'], german)]))
            reflexive = {'me': 'I', 'us': 'we', 'you': 'you'}.get(english)
            if 'en' in self.adding:
                # The language models meet the everyday verbs' singular
                # persons and imperative with their objects, which the
                # dictionaries' texts seldom hold ("he sees her" beside "he
                # looks like"); the plural's form is the infinitive, which
                # they hold often.
                lines = [(placed(imperative, german) if imperative else None,
                          '%s %s' % (en, english))]
                lines += [('%s %s' % (pronoun, placed(forms[person], german)),
                           '%s %s %s' % (english_subject,
                                         third if person == 'er' else en,
                                         english))
                          for pronoun, english_subject, person in SUBJECTS
                          if person in ('ich', 'du', 'er') and person in forms
                          and english_subject != reflexive]
                for german_line, english_line in lines:
                    if german_line:
                        self.text['de'].append(german_line)
                        self.text['en'].append(english_line)
            for subject in ('I', 'you', 'we', 'they'):
                if subject != reflexive:
                    keyed.append(('%s %s' % (subject, en), [
                        '%s %s' % (pronoun, placed(forms[person], german))
                        for pronoun, english_subject, person in SUBJECTS
                        if english_subject == subject and person in forms]))
            for verb, translations in keyed:
                key = key_of('%s %s' % (verb, english))
                self.add('en', key, [t for t in translations if t])
                self.keep_answer.add(('en', key))
        if 'de' in self.adding and not separable(de, self.ding.de_verbs)[0]:
            self._german_objects(forms, past_forms, en, third, en_past, case)

    def _german_objects(self, forms, past_forms, en, third, en_past, case):
        """A German verb form with a personal pronoun as object: "sieht
        ihn": "sees him"; "sieht sie": "sees her", "sees them", and "she
        sees" of a subject after its verb."""
        finite = [(forms.get('er'), third, 'she'), (forms.get('ich'), en, None),
                  (forms.get('du'), en, None), (forms.get('wir'), en, 'they'),
                  (past_forms.get('er'), en_past, 'she'),
                  (past_forms.get('wir'), en_past, 'they')]
        for german, english in GERMAN_OBJECTS[case]:
            for form, verb, subject in finite:
                if not form or not verb:
                    continue
                translations = ['%s %s' % (verb, e) for e in english]
                if german == 'sie' and subject:
                    translations.append('%s %s' % (subject, verb))
                key = key_of('%s %s' % (form, german))
                self.add('de', key, translations)
                self.keep_answer.add(('de', key))

    def _nouns(self):
        ding = self.ding
        english_of, german_of = self._ranked_pairs(ding.noun_pairs)
        for de in self._common('de', list(english_of), COMMON_NOUNS):
            gender, plural = ding.de_nouns[de]
            english = english_of[de][:2]
            # The genitive singular of masculine and neuter nouns: "Hauses".
            if gender != GENDERS['f']:
                for genitive in (de + 'es', de + 's'):
                    if (self.attested('de', genitive) and
                            not self.candidates_of('de', genitive.lower())):
                        self.add('de', key_of(genitive), english)
                        break
            # A plural the dictionaries key has their senses ("Menschen":
            # "people", not the plural of a colloquial "chap").
            if plural and plural != de:
                if not self.candidates_of('de', plural.lower()):
                    self.add('de', key_of(plural),
                             [ding.en_plurals.get(en, en) for en in english])
                dative = plural if plural.endswith(('n', 's')) else plural + 'n'
                if dative != plural and not self.candidates_of(
                        'de', dative.lower()):
                    self.add('de', key_of(dative),
                             [ding.en_plurals.get(en, en) for en in english])
        # "flowers" is the plural of "flower", whatever "Blumenstrauß"
        # says: its keys are that noun's.
        plurals = {plural for singular, plural in ding.en_plurals.items()
                   if plural != singular}
        for en in self._common('en', list(german_of), COMMON_NOUNS):
            if en in plurals:
                continue
            # The word list's own nouns for the English word first.
            nouns = [c for c in self.candidates_of('en', en) if c in ding.de_nouns]
            nouns = nouns[:1] or german_of[en][:1]
            en_plural = ding.en_plurals.get(en)
            for english, stem, table in DETERMINERS:
                forms = []
                plural_forms = []
                for noun in nouns:
                    gender, plural = ding.de_nouns[noun]
                    forms += [self._determined(stem, table, gender, case) + noun
                              for case in range(3)]
                    if plural and stem != 'ein':
                        dative = (plural if plural.endswith(('n', 's'))
                                  else plural + 'n')
                        plural_forms += [
                            self._determined(stem, table, 3, 0) + plural,
                            self._determined(stem, table, 3, 2) + dative]
                self.add('en', key_of('%s %s' % (english, en)), forms)
                if en_plural and plural_forms:
                    self.add('en', key_of('%s %s' % (english, en_plural)),
                             plural_forms)
            if en_plural:
                self.add('en', key_of(en_plural),
                         [ding.de_nouns[n][1] for n in nouns if ding.de_nouns[n][1]])

    @staticmethod
    def _determined(stem, table, gender, case):
        if stem is None:
            return DEFINITE[gender][case] + ' '
        endings = (table or POSSESSIVE_ENDINGS)[gender]
        if endings is None:
            return ''
        word = stem + endings[case]
        # "unser" + "em" is written "unserem"; "Ihr" keeps its capital.
        return word + ' '

    def _adjectives(self):
        ding = self.ding
        lemmas = self._common('de', sorted(ding.de_adjectives), COMMON_ADJECTIVES)
        declined = {}
        for lemma in lemmas:
            forms = [lemma + ending for ending in ('e', 'en', 'er', 'es', 'em')]
            declined[lemma] = [f for f in forms if self.attested('de', f)]
            english = self.candidates_of('de', lemma.lower())
            for form in declined[lemma]:
                self.add('de', key_of(form), english[:MAX_PHRASE_CANDIDATES])
            if lemma in ding.comparisons:
                self._compared(*ding.comparisons[lemma])
        self.declined = declined
        self._declined_words()
        self._adjective_senses()

    def _adjective_senses(self):
        """The everyday adjectives of English words whose first senses are
        nouns of the same letters ("fine": "Geldstrafe", "kind": "Art",
        "mean": "Mittelwert"): after an article and an adverb of degree the
        German adjective ("a fine": "ein feiner", "very kind": "sehr
        freundlich"), and a place among the word's sentence candidates
        (adjective_of)."""
        english_of, german_of = self._ranked_pairs(self.ding.adjective_pairs)
        everyday = set(self._common('de', list(english_of), EVERYDAY_ADJECTIVES))
        def declinable(de):
            return self.attested('de', de.rstrip('e') + 'en')
        for en in sorted({en for de in everyday for en in english_of[de][:3]}):
            # Its best everyday partner that declines ("right": "recht", not
            # the adverb "rechts").
            de = next((de for de in german_of[en]
                       if de in everyday and declinable(de)), None)
            if de is None:
                continue
            self.adjective_of[en] = de
            keys = [('a %s' % en, with_german_article('a', de)),
                    ('the %s' % en, with_german_article('the', de)),
                    ('very %s' % en, ['sehr ' + de]), ('so %s' % en, ['so ' + de]),
                    ('too %s' % en, ['zu ' + de])]
            if en[:1] in 'aeiou':
                keys[0] = ('an %s' % en, keys[0][1])
            # Before a noun's forms ("a good": "ein Gut") where the word
            # list answers the English word with the adjective.
            first = self.candidates_of('en', en)[:1] == [de]
            for key, translations in keys:
                entry = self.entries[('en', key)]
                if first:
                    entry[:0] = [t for t in translations if t not in entry]
                    del entry[MAX_FORM_CANDIDATES:]
                else:
                    self.add('en', key, translations)
                self.form_keys.add(('en', key))
                self.keep_answer.add(('en', key))

    def _compared(self, comparative, stem, en_comparative, en_superlative):
        """An adjective's comparative and superlative, declined, both ways:
        "größten": "biggest", "bigger": "größer", "größere", ..."""
        endings = ('e', 'en', 'er', 'es', 'em')
        comparatives = [comparative] + [comparative + e for e in endings]
        superlatives = [stem + e for e in endings] + ['am %sen' % stem]
        for forms, english in ((comparatives, en_comparative),
                               (superlatives, en_superlative)):
            for form in forms:
                if form == forms[0] or self.attested('de', form):
                    self.add('de', key_of(form), [english])
                    # "größte" is "biggest", never the dictionaries' "most".
                    self.own_answer.add(('de', key_of(form)))
                    self.own_candidates.add(('de', key_of(form)))
        self.add('en', key_of(en_comparative), comparatives[:3])
        self.add('en', key_of(en_superlative), superlatives[:2] + superlatives[-1:])
        self.add('en', key_of('the ' + en_superlative),
                 ['%s %se' % (article, stem) for article in ('der', 'die', 'das')])

    def _declined_words(self):
        """The declined forms of the commonest German words in "-e" that no
        key holds ("anderen", "jeden", "meisten"): their word's candidates."""
        for word in self._common('de', [w for w in self.counts['de']
                                        if w.endswith('e') and w.islower()],
                                 COMMON_WORDS):
            english = self.candidates_of('de', word)
            if not english:
                continue
            for ending in ('n', 'm', 'r', 's'):
                form = word + ending
                if (self.attested('de', form) and
                        not self.candidates_of('de', form) and
                        ('de', form) not in self.entries):
                    self.add('de', form, english[:MAX_PHRASE_CANDIDATES])

    def is_adjective(self, text):
        return text in self.ding.de_adjectives

    def with_declined(self, candidates):
        """English-to-German candidates with the declined forms of their
        adjectives after them ("klein", "kleine", "kleinen", ...)."""
        out = []
        for candidate in candidates:
            out.append(candidate)
            out += [f for f in self.declined.get(candidate, ()) if f not in out]
        return out

    def _closed_class(self):
        for german, english in GERMAN_FORMS:
            self.add('de', german, [english])
            self.own_answer.add(('de', german))
        # Every declined article and possessive, both ways: "meinen": "my",
        # "my": "mein", "meine", "meinen", ...
        for english, stem, table in DETERMINERS:
            if stem is None:
                continue
            forms = []
            for endings in (table or POSSESSIVE_ENDINGS):
                for ending in endings or ():
                    if stem + ending not in forms:
                        forms.append(stem + ending)
            # "einen Apfel": "an apple" where the model knows it.
            english_forms = [english, 'an'] if english == 'a' else [english]
            for form in forms:
                self.add('de', form.lower(), english_forms)
        for english, definite, indefinite in PREPOSITIONS:
            self.add('en', '%s the' % english, list(definite))
            self.add('en', '%s a' % english, list(indefinite))
        for language, key, translations in EVERYDAY_WORDS:
            self.add(language, key, list(translations))
            self.own_answer.add((language, key))
            self.own_candidates.add((language, key))
        for verb, german in MOTION_VERBS:
            for english, direction in DIRECTIONS:
                key = '%s %s' % (verb, english)
                self.add('en', key, ['%s %s' % (direction, german)])
                self.own_answer.add(('en', key))
                self.own_candidates.add(('en', key))
        for index, (before_uhr, alone, english) in enumerate(HOURS):
            # German as written, and English.
            times = [('%s Uhr' % before_uhr, "%s o'clock" % english),
                     ('halb %s' % alone, 'half past %s' % HOURS[index - 1][2]),
                     ('Viertel nach %s' % alone, 'quarter past %s' % english),
                     ('Viertel vor %s' % alone, 'quarter to %s' % english)]
            if index < len(AFTERNOON_HOURS):
                times.append(('%s Uhr' % AFTERNOON_HOURS[index], '%s pm' % english))
            for german, english_time in times:
                for language, key, translation in (
                        ('de', german.lower(), english_time),
                        ('en', english_time, german)):
                    self.add(language, key, [translation])
                    self.own_answer.add((language, key))
                    self.own_candidates.add((language, key))
        # Pronouns of several persons and cases: the sentence around them
        # chooses ("I see you": "dich", "Er sieht sie": "her").
        for language, key, translations in AMBIGUOUS_PRONOUNS:
            self.add(language, key, list(translations), len(translations))
            self.own_candidates.add((language, key))
            self.limits[(language, key)] = len(translations)
        possessives = {english for english, _, _ in DETERMINERS}
        # Object pronouns, both ways: "them": "sie", "ihnen"; "uns": "us".
        for _, english, _, accusative, dative in PRONOUNS:
            if english not in ('you', 'it'):
                self.add('en', english, [accusative, dative])
                # "her" is as much the possessive ("ihr"), which the
                # dictionaries answer; "me" is never "ich".
                if english not in possessives:
                    self.own_answer.add(('en', english))
                    self.own_candidates.add(('en', english))
            for german in (accusative, dative):
                # Of "ihm" the person is meant far more often than the thing.
                # The polite "Ihnen" keeps its capital: "ihnen" is "them".
                if german.lower() not in ('sie', 'es', 'ihr') and english != 'it':
                    self.add('de', german, [english])
                    self.own_answer.add(('de', german))


def article_english(word):
    """The English of a German article, or None for another word."""
    if word in ('eines', 'des'):
        return 'of a' if word == 'eines' else 'of the'
    if word in {article for forms in DEFINITE for article in forms}:
        return 'the'
    if word in ('ein', 'eine', 'einen', 'einem', 'einer'):
        return 'a'
    return None


def with_article(article, text):
    """An English text after the English of a German article."""
    if article == 'a' and text[:1].lower() in 'aeiou':
        article = 'an'
    return '%s %s' % (article, text)


def with_german_article(article, adjective):
    """A German adjective after the German of an English article, for a
    masculine, feminine and neuter noun after it ("the old": "der alte",
    "die alte", "das alte")."""
    adjective = adjective[:-1] if adjective.endswith('e') else adjective
    if article == 'the':
        return ['%s %se' % (german, adjective) for german in ('der', 'die', 'das')]
    return ['ein %ser' % adjective, 'eine %se' % adjective, 'ein %ses' % adjective]


def first_word_cased(text, inside, polite=False):
    """The text with its first word lower-cased where the language-model
    text writes it so more often inside its lines ("guten Morgen"); with
    `polite`, "Sie" and "Ihnen" stay the polite "you"."""
    first, _, rest = text.partition(' ')
    lower = first.lower()
    if polite and first in ('Sie', 'Ihnen', 'Ihr'):
        return text
    if lower != first and inside.get(lower, 0) > inside.get(first, 0):
        return (lower + ' ' + rest) if rest else lower
    return text
