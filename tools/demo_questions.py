"""Question words, "neither ... nor" and "none of" for the demo package.

Read by demo_forms.py: Forms calls add_questions once its verbs, nouns and
adjectives are made, before Ding's phrases. Closed classes, both ways:
  * The interrogatives, their interrogative senses first. English "who",
    "whom" and "which" take no German article as a candidate, which would
    win where the word opens a sentence ("Which bus": "Die Bus"); as
    relative pronouns they take the forms of "welch-", which German uses
    as relatives too ("das Buch, welches"). German "wo" is only "where",
    "wie" first "how".
  * "which", "what" and "whose" before the common nouns, "which" declined
    by the noun's gender ("which bus": "welcher Bus", "welchen Bus", ...),
    never before a word that is also a verb form ("which means"); "who",
    "which" and "whom" after them the relative pronoun of their gender
    ("the woman who": "die Frau, die").
  * "who" and "what" before an auxiliary take its third person ("who
    can": "wer kann"); "when", "where", "why", "how" and "what" before a
    "do" that only carries the question and a determiner drop the "do"
    ("when does the": "wann der", never "tun").
  * A preposition before "whom" or "wem"/"wen" ("with whom": "mit wem").
  * "none of the", "none of my", ..., "none of us": "keiner der", "keiner
    meiner", "keiner von uns", before a common plural noun in the noun's
    gender ("none of the children": "keines der Kinder"); and back from
    every case of "kein-".
  * "neither" and "nor" before an auxiliary and its subject: "ich auch
    nicht".
  * "weder noch" and "neither nor": keys of the two words side by side
    with the pair's translation ("neither nor"), which the translator's
    engine reads apart: the closing word after the opening one in the
    same clause reads as the translation's second word, whatever stands
    between.
The German language model gets the lines the text seldom holds: "wessen"
opening a question before each common noun, "deren" and "dessen" after a
noun of their gender and before the noun, and "wann", "wen" and "wem"
before the everyday verbs and their subjects ("wann kommst du", "wen
siehst du").
"""

import collections

import demo_forms

# English interrogatives and their German candidates, the interrogative
# first. "when" keeps the dictionaries' "wenn" and "als" after "wann": the
# language model tells the question ("wann kommt") from the clause ("wenn
# ich komme").
EN_QUESTION_WORDS = (
    ('who', ('wer', 'welche', 'welcher')),
    ('whom', ('wen', 'wem', 'welchen')),
    ('whose', ('wessen', 'deren', 'dessen')),
    ('what', ('was', 'welche', 'welches')),
    ('which', ('welche', 'welches', 'welcher')),
    ('which one', ('welcher', 'welches', 'welche')),
    ('which ones', ('welche',)),
    ('where', ('wo', 'wohin')),
    ('when', ('wann', 'wenn', 'als')),
    ('why', ('warum', 'wieso')),
    ('how', ('wie',)),
)
# German interrogatives in every case and their English.
DE_QUESTION_WORDS = (
    ('wer', ('who', 'whoever')),
    ('wen', ('who', 'whom')),
    ('wem', ('who', 'whom', 'to whom')),
    ('wessen', ('whose',)),
    ('was', ('what', 'whatever')),
    ('welcher', ('which', 'what')), ('welche', ('which', 'what')),
    ('welches', ('which', 'what')), ('welchen', ('which', 'what')),
    ('welchem', ('which', 'what')),
    ('wo', ('where',)),
    ('wohin', ('where', 'where to')),
    ('woher', ('where', 'where from')),
    ('wann', ('when',)),
    ('warum', ('why',)), ('wieso', ('why', 'how come')),
    ('weshalb', ('why',)), ('weswegen', ('why',)),
    ('wie', ('how', 'as', 'like')),
)
# The endings of "welch-" before masculine, feminine and neuter nouns and
# plurals, in the nominative, accusative and dative.
WELCH_ENDINGS = (('er', 'en', 'em'), ('e', 'e', 'er'), ('es', 'es', 'em'),
                 ('e', 'e', 'en'))
# The relative pronouns of "whose" after the interrogative, and those
# after a masculine, feminine or neuter noun and a plural; an antecedent of
# each for the language model's lines.
WHOSE = ('wessen', 'deren', 'dessen')
WHOSE_RELATIVES = ('dessen', 'deren', 'dessen', 'deren')
WHOSE_ANTECEDENTS = ('der Mann dessen', 'die Frau deren')
# The English relative pronouns after a noun and the case of the German
# ones, which take the noun's gender.
RELATIVE_PRONOUNS = (('who', 0), ('which', 0), ('whom', 1))
# Question words that ask with an auxiliary of their own subject's third
# person ("who can": "wer kann"), and those before a "do" that only carries
# the question.
SUBJECT_QUESTION_WORDS = (('who', 'wer'), ('what', 'was'))
DO_QUESTION_WORDS = (('when', 'wann'), ('where', 'wo'), ('why', 'warum'),
                     ('how', 'wie'), ('what', 'was'))
DO_QUESTION_FORMS = ('do', 'does', 'did')
# Prepositions before "whom": English, German and the case it takes; then
# those of German keys only ("to whom" keeps the dictionaries' "wem").
WHOM_PREPOSITIONS = (('with', 'mit', 'dat'), ('for', 'für', 'acc'),
                     ('from', 'von', 'dat'), ('by', 'von', 'dat'),
                     ('about', 'über', 'acc'), ('without', 'ohne', 'acc'))
WEN_WEM_PREPOSITIONS = (('to', 'zu', 'dat'), ('to', 'an', 'acc'),
                        ('with', 'bei', 'dat'))
INTERROGATIVE_OF_CASE = {'acc': 'wen', 'dat': 'wem'}
# What opens an indirect question.
INDIRECT_QUESTIONS = ('ich weiß nicht', 'ich frage mich', 'er fragt')
# "kein" before "der" and a possessive in the genitive plural, by the
# gender of the noun that follows, then in the dative and accusative.
NONE_FORMS = ('keiner', 'keine', 'keines')
NONE_OBJECT_FORMS = ('keinem', 'keinen')
# Demonstratives before the nouns of "none of these".
NONE_DEMONSTRATIVES = (('these', 'dieser'), ('those', 'jener'))
# Correlative negations: German and English, the word that opens the pair
# and the one that closes it.
CORRELATIVE_NEGATIONS = (('weder', 'noch', 'neither', 'nor'),)


def add_questions(forms):
    """Adds the keys and language-model lines above to `forms`, a
    demo_forms.Forms."""
    for language, table in (('en', EN_QUESTION_WORDS),
                            ('de', DE_QUESTION_WORDS)):
        for word, translations in table:
            _own(forms, language, word, translations, answer=True)
    nouns = list(_common_nouns(forms))
    leading = collections.defaultdict(list)
    _before_nouns(forms, leading, nouns)
    _relative_after_nouns(forms, leading, nouns)
    _with_auxiliaries(leading)
    _after_prepositions(leading)
    _question_lines(forms)
    _none_of(forms, leading, nouns)
    _neither_with_auxiliaries(leading)
    for german, german_close, english, english_close in CORRELATIVE_NEGATIONS:
        _own(forms, 'de', german, (english,), answer=False)
        # Side by side the pair is the first word's ("Weder noch!":
        # "Neither!"); the engine takes the pair's reading apart.
        _lead(leading, 'de', '%s %s' % (german, german_close),
              [english, '%s %s' % (english, english_close)])
        _lead(leading, 'en', '%s %s' % (english, english_close),
              ['%s %s' % (german, german_close)])
    _put_first(forms, leading)


def _own(forms, language, key, translations, answer):
    """The key's only sentence candidates, in order; with `answer`, the
    first is its answer too."""
    forms.entries[(language, key)] = list(translations)
    forms.form_keys.add((language, key))
    forms.own_candidates.add((language, key))
    forms.limits[(language, key)] = max(demo_forms.MAX_FORM_CANDIDATES,
                                        len(translations))
    (forms.own_answer if answer else forms.keep_answer).add((language, key))


def _lead(leading, language, key, translations):
    """Candidates to go first among those of the key, after those given it
    before."""
    leading[(language, key)] += translations


def _put_first(forms, leading):
    """Puts the candidates gathered by _lead first among their keys'."""
    for (language, key), translations in leading.items():
        entry = forms.entries[(language, key)]
        entry[:0] = [t for t in dict.fromkeys(translations) if t not in entry]
        del entry[demo_forms.MAX_FORM_CANDIDATES:]
        forms.form_keys.add((language, key))
        forms.keep_answer.add((language, key))


def _common_nouns(forms):
    """(English, German, gender) of the common nouns: the German noun that
    the nouns' own keys give after "the" ("the bus": "der Bus")."""
    de_nouns = forms.ding.de_nouns
    for (language, key), candidates in list(forms.entries.items()):
        if (language != 'en' or not key.startswith('the ') or
                key.count(' ') != 1 or not candidates):
            continue
        article, _, noun = candidates[0].partition(' ')
        if article in ('der', 'die', 'das') and noun in de_nouns:
            yield key[4:], noun, de_nouns[noun][0]


def _verb_forms(forms):
    """English words that are also an auxiliary or an inflected verb form:
    after "which" or "what" they are the verb ("which means", "what
    does")."""
    words = {'be', 'been', 'being'} | set(demo_forms.DO_FORMS)
    for english, _, _ in demo_forms.AUXILIARY_FORMS:
        words.update(english)
    for kinds in forms.ding.en_verbs.values():
        words.update(form for kind, form in kinds.items()
                     if kind in ('he', 'past', 'past participle'))
    return words


def _before_nouns(forms, leading, nouns):
    """"which", "what" and "whose" before the common nouns; "whose" also
    before their plurals, after which no verb follows."""
    verb_forms = _verb_forms(forms)
    lines = set()
    for english, noun, gender in nouns:
        _lead(leading, 'en', 'whose ' + english,
              ['%s %s' % (pronoun, noun) for pronoun in WHOSE])
        english_plural = forms.ding.en_plurals.get(english)
        plural = forms.ding.de_nouns[noun][1]
        if english_plural and plural and english_plural != english:
            _lead(leading, 'en', 'whose ' + english_plural,
                  ['%s %s' % (pronoun, plural) for pronoun in WHOSE])
        lines.update(_whose_lines(noun, gender, plural))
        if english in verb_forms:
            continue
        which = ['welch%s %s' % (ending, noun)
                 for ending in WELCH_ENDINGS[gender]]
        _lead(leading, 'en', 'which ' + english, which)
        if not forms.candidates_of('en', 'what ' + english):
            _lead(leading, 'en', 'what ' + english, which)
    forms.text['de'] += sorted(lines)


def _relative_after_nouns(forms, leading, nouns):
    """"who", "which" and "whom" after a common noun or its plural are the
    relative pronoun of the noun's gender and number ("the woman who":
    "die Frau, die"; "the man whom": "den"), where alone they would be the
    interrogative."""
    for english, noun, gender in nouns:
        english_plural = forms.ding.en_plurals.get(english)
        plural = forms.ding.de_nouns[noun][1]
        keyed = [(english, noun, gender)]
        if english_plural and plural and english_plural != english:
            keyed.append((english_plural, plural, 3))
        for english_form, german, number in keyed:
            for pronoun, case in RELATIVE_PRONOUNS:
                relative = demo_forms.DEFINITE[number][case]
                _lead(leading, 'en', '%s %s' % (english_form, pronoun),
                      ['%s %s' % (german, relative)])
                # After "the" the subject's three are one key: the
                # interrogative "who" alone would win on the verb after it
                # ("der Mann, wer lebt").
                if case == 0:
                    _lead(leading, 'en', 'the %s %s' % (english_form, pronoun),
                          ['%s %s %s' % (demo_forms.DEFINITE[number][0],
                                         german, relative)])


def _whose_lines(noun, gender, plural):
    """Lines that show the language model "wessen" opening a question
    before the noun, and "deren" and "dessen" after a noun of their gender
    and before the noun: the text seldom holds either, and the noun after
    them tells nothing of which it is."""
    relative = WHOSE_RELATIVES[gender]
    lines = ['wessen %s' % noun, '%s %s %s' % (
        demo_forms.DEFINITE[gender][0], noun, relative)]
    lines += ['%s %s' % (antecedent, noun) for antecedent in WHOSE_ANTECEDENTS]
    if plural:
        lines += ['wessen %s' % plural,
                  'die %s %s' % (plural, WHOSE_RELATIVES[3])]
    return lines


def _with_auxiliaries(leading):
    """"who" and "what" before an auxiliary's third person, and the
    question words before a "do" and a determiner."""
    er = demo_forms.PERSON_INDEX['er']
    for english_forms, names, affirmative in demo_forms.AUXILIARY_FORMS:
        german = [demo_forms.paradigm(name)[er]
                  for name in affirmative or names]
        for english, interrogative in SUBJECT_QUESTION_WORDS:
            _lead(leading, 'en', '%s %s' % (english, english_forms[2]),
                  ['%s %s' % (interrogative, form) for form in german])
    determiners = _nominative_determiners()
    for english, interrogative in DO_QUESTION_WORDS:
        for do in DO_QUESTION_FORMS:
            for determiner, german in determiners:
                _lead(leading, 'en', '%s %s %s' % (english, do, determiner),
                      ['%s %s' % (interrogative, form) for form in german])


def _nominative_determiners():
    """(English determiner, its German nominative forms before a
    masculine, feminine and neuter noun)."""
    out = []
    for english, stem, table in demo_forms.DETERMINERS:
        if english == 'no':
            continue
        german = []
        for gender in range(3):
            if stem is None:
                form = demo_forms.DEFINITE[gender][0]
            else:
                endings = table or demo_forms.POSSESSIVE_ENDINGS
                form = stem + endings[gender][0]
            if form not in german:
                german.append(form)
        out.append((english, german))
        if english == 'a':
            out.append(('an', german))
    return out


def _after_prepositions(leading):
    """A preposition before "whom", and before "wen" or "wem" in its
    case."""
    for english, german, case in WHOM_PREPOSITIONS + WEN_WEM_PREPOSITIONS:
        interrogative = INTERROGATIVE_OF_CASE[case]
        if (english, german, case) in WHOM_PREPOSITIONS:
            _lead(leading, 'en', '%s whom' % english,
                  ['%s %s' % (german, interrogative)])
        _lead(leading, 'de', '%s %s' % (german, interrogative),
              ['%s whom' % english])


def _question_lines(forms):
    """Lines of the questions that few texts hold, with the everyday verbs:
    "wann" before the verb and its subject, unlike the conjunction "wenn"
    before the subject ("wann kommst du", "wann kamen Sie"), but for an
    indirect question; and "wen" or "wem" as the verb's object takes it
    ("wen siehst du", "wem hilft er")."""
    ding = forms.ding
    cases = {}
    for (german, _), case in sorted(ding.verb_objects.items()):
        cases.setdefault(german, case)
    lemmas = {german for german, _ in ding.verb_pairs}
    lines = []
    for german in forms._common('de', sorted(lemmas),
                                demo_forms.EVERYDAY_VERBS):
        if demo_forms.separable(german, ding.de_verbs)[0]:
            continue
        present = dict(demo_forms.german_present(german) or {})
        present.update(ding.de_verbs.get(german, {}))
        plural = demo_forms.PRESENT_OF.get(german, (german,) * 4)[3]
        finite = [(present.get('du'), 'du'), (present.get('er'), 'er'),
                  (plural, 'Sie')]
        if 'past' in present:
            past = demo_forms.german_past(present['past'])
            finite += [(past['du'], 'du'), (past['er'], 'er'),
                       (past['wir'], 'Sie')]
        lines += ['wann %s %s' % (form, subject)
                  for form, subject in finite if form]
        if german in cases:
            interrogative = INTERROGATIVE_OF_CASE[cases[german]]
            lines += ['%s %s %s' % (interrogative, form, subject)
                      for form, subject in finite[:2] if form]
    # In an indirect question the subject comes first ("ich weiß nicht,
    # wann er kommt"): a few lines, so that "wann" before a subject stays
    # rarer than "wenn" where a sentence opens.
    subjects = dict.fromkeys(subject for subject, _, _ in demo_forms.SUBJECTS)
    lines += ['%s wann %s' % (opening, subject)
              for opening in INDIRECT_QUESTIONS for subject in subjects]
    forms.text['de'] += lines


def _none_of(forms, leading, nouns):
    """"none of" before "the", the possessives, the demonstratives and the
    object pronouns, both ways; before "the" and the possessives with each
    common plural noun too."""
    # The genitive plural of each determiner: "der", "meiner", "unserer".
    determiners = [('the', 'der')] + [
        (english, stem + 'er')
        for english, stem, table in demo_forms.DETERMINERS
        if stem is not None and table is None and english != 'no']
    for english, german in determiners + list(NONE_DEMONSTRATIVES):
        _lead(leading, 'en', 'none of %s' % english,
              ['%s %s' % (none, german) for none in NONE_FORMS])
        # The polite "Ihrer" is "ihrer" in a key, whose English is "her"
        # and "their" first.
        if german.islower():
            for none in NONE_FORMS + NONE_OBJECT_FORMS:
                _lead(leading, 'de', '%s %s' % (none, german),
                      ['none of %s' % english])
    # The plural persons: "none of us": "keiner von uns".
    for _, english, nominative, _, dative in demo_forms.PRONOUNS:
        if english not in ('us', 'you', 'them') or nominative == 'du':
            continue
        _lead(leading, 'en', 'none of %s' % english,
              ['keiner von %s' % dative])
        if dative.islower():
            for none in NONE_FORMS + NONE_OBJECT_FORMS:
                _lead(leading, 'de', '%s von %s' % (none, dative),
                      ['none of %s' % english])
    # Before a plural noun "kein-" takes the noun's gender ("none of the
    # children": "keines der Kinder").
    for english, noun, gender in nouns:
        english_plural = forms.ding.en_plurals.get(english)
        plural = forms.ding.de_nouns[noun][1]
        if not english_plural or not plural or english_plural == english:
            continue
        for determiner, german in determiners:
            _lead(leading, 'en',
                  'none of %s %s' % (determiner, english_plural),
                  ['%s %s %s' % (NONE_FORMS[gender], german, plural)])


def _neither_with_auxiliaries(leading):
    """"neither" and "nor" before an auxiliary and its subject: the subject
    with "auch nicht" ("neither do I": "ich auch nicht")."""
    for english_forms, _, _ in demo_forms.AUXILIARY_FORMS + (
            (('do', 'do', 'does', 'do'), (), ()), (('did',) * 4, (), ())):
        for english, index, german, _ in demo_forms.NEGATION_SUBJECTS:
            for negation in ('neither', 'nor'):
                _lead(leading, 'en', '%s %s %s' % (
                    negation, english_forms[index], english.lower()),
                      ['%s auch nicht' % german])
