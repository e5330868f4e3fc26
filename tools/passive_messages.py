"""The test data of status messages and finite verbs: which build-catalogue
messages the translator's tests translate and check (passive status
messages whose participle has a sense; messages whose subject a finite verb
follows, with the forms that would change its tense or class). Only
tools/gen_interface_test_messages.py reads it, so that a change of these
rules rebuilds no package.
"""

import collections
import re

from passive import parse


def status_messages(entries, english_senses, german_senses):
    """(language, text, participle's sense) of the catalogue entries'
    sides that are passive status messages whose participle has a sense,
    each once, in order."""
    seen = set()
    for entry in entries:
        if not entry.msgstr or entry.plural:
            continue
        for language, text, senses in (
                ('en', entry.msgid.strip(), english_senses),
                ('de', entry.msgstr.strip(), german_senses)):
            if '\n' in text or '\t' in text or (language, text) in seen:
                continue
            parts = parse(text, language)
            # German "kann nicht ... werden" is a negated frame's, which
            # English words "Cannot <verb>" (negation.py).
            if parts and language == 'de' and parts.get('modal'):
                continue
            if parts and parts['participle'] in senses:
                seen.add((language, text))
                yield language, text, senses[parts['participle']][0]


# Running-text messages whose subject a finite verb follows, with more of
# the clause after it ("Der Dienst verwendet eine Verbindung", "The
# server returns a list"): a determiner, at most two more words and the
# subject's last word, then the verb.
_GERMAN_DETERMINERS = frozenset((
    'Der Die Das Dieser Diese Dieses Jeder Jede Jedes Ein Eine Kein Keine '
    'Ihr Ihre Sein Seine').split())
_ENGLISH_DETERMINERS = frozenset(
    'The This Each Every A An Your Its'.split())
_GERMAN_NO_SUBJECT_WORDS = frozenset((
    'ist sind war waren wird werden wurde wurden hat haben hatte hatten kann '
    'können konnte konnten muss müssen soll sollen sollte sollten darf dürfen '
    'will wollen möchte könnte könnten würde würden wäre wären').split())
_GERMAN_ADJECTIVE = re.compile(r'^[a-zäöüß]{3,}(?:e|en|er|es|em)$')
_SUBJECT_WORD = re.compile(r'^[^\W\d_][\w-]*$')
_ENGLISH_NO_SUBJECT_WORDS = frozenset((
    'is are was were be been being has have had do does did can could will '
    'would shall should may might must not that which who the a an to and or '
    'of in on for with from by at as into').split())
_ENGLISH_AUXILIARIES = frozenset((
    'is are was were be been has have had do does did can could will would '
    'shall should may might must').split())
_ENGLISH_PREPOSITIONS = frozenset(
    'of in on for with from to by at as into onto about over under'.split())
# What follows a finite past as its object.
_ENGLISH_OBJECT_OPENINGS = frozenset((
    'the a an this that these those its your their his her it them him me us '
    'you all no some any').split())


class FiniteForms:
    """The forms that would change the tense or class of a finite verb
    form, by Ding: for a German present ("verwendet") the English
    participles and pasts of its verbs ("used"), for a German past the
    English presents; for an English present ("returns") the German
    participles, the German presents written as nouns ("Gibt") and the
    German nouns of the English plural ("Erträge"), for an English past that
    is its participle ("displayed") the German participles ("angezeigt").
    VERB_FORMS: demo_forms.ding_verb_forms; NOUN_PLURALS:
    demo_forms.ding_plural_nouns."""

    def __init__(self, verb_forms, noun_plurals):
        self.wrong = {'de': collections.defaultdict(set),
                      'en': collections.defaultdict(set)}
        right = {'de': collections.defaultdict(set),
                 'en': collections.defaultdict(set)}
        for german, english in verb_forms:
            for de in german:
                for en in english:
                    self._pair(de, en, right)
        for language in ('de', 'en'):
            for key, forms in self.wrong[language].items():
                forms -= right[language][key]
        for (tense, form), forms in list(self.wrong['en'].items()):
            if tense == 'present':
                forms.update(noun_plurals.get(form, ()))

    def _pair(self, de, en, right):
        first = {kind: form.split(' ')[0] for kind, form in de.items()}
        english = {kind: form.split(' ')[0] for kind, form in en.items()}
        if 'present' in first and 'present' in english:
            key = ('present', first['present'])
            right['de'][key].add(english['present'])
            self.wrong['de'][key].update(
                english[k] for k in ('participle', 'past') if k in english)
            key = ('present', english['present'])
            right['en'][key].add(first['present'])
            self.wrong['en'][key].add(first['present'].capitalize())
            if 'participle' in de:
                self.wrong['en'][key].add(de['participle'])
        if 'past' in first and 'past' in english:
            key = ('past', first['past'])
            right['de'][key].add(english['past'])
            if 'present' in english:
                self.wrong['de'][key].add(english['present'])
            # An English past that is its participle too.
            if english.get('participle') == english['past'] and \
                    'participle' in de:
                key = ('past', english['past'])
                right['en'][key].add(first['past'])
                self.wrong['en'][key].add(de['participle'])

    def of(self, language, verb):
        """(tense, the forms that would change it or the class) of a finite
        form, or None."""
        for tense in ('present', 'past'):
            forms = self.wrong[language].get((tense, verb))
            if forms:
                return tense, forms
        return None


def _finite_verb_of(text, language, forms):
    """(verb, wrong forms) of a message whose subject a finite verb follows
    with more of its clause (FORMS: a FiniteForms), or None."""
    words = text.split(' ')
    determiners = _ENGLISH_DETERMINERS if language == 'en' else \
        _GERMAN_DETERMINERS
    if words[0] not in determiners:
        return None
    no_subject = _ENGLISH_NO_SUBJECT_WORDS if language == 'en' else \
        _GERMAN_NO_SUBJECT_WORDS
    for length in range(1, min(4, len(words) - 1)):
        subject, verb = words[1:1 + length], words[1 + length]
        if any(w.lower() in no_subject for w in subject) or \
                not all(_SUBJECT_WORD.match(w) for w in subject):
            return None
        # A German subject's words in small letters are declined adjectives
        # ("Der neue Ordner"), its last a noun, not a preposition ("Der vom
        # Pfeil belegte Platz").
        if language == 'de' and not (
                subject[-1][:1].isupper() and
                all(_GERMAN_ADJECTIVE.match(w) for w in subject[:-1])):
            continue
        found = forms.of(language, verb) if verb.isalpha() and \
            verb.islower() and verb not in no_subject else None
        if not found:
            continue
        tense, wrong = found
        rest = ' '.join(words[2 + length:])
        following = rest.split(' ')[0] if rest[:1].isalnum() else ''
        if language == 'de' or tense == 'present':
            # The rest of the clause follows the verb.
            if not following or following in _ENGLISH_AUXILIARIES or \
                    following in _ENGLISH_PREPOSITIONS:
                return None
        elif following and following.lower() not in _ENGLISH_OBJECT_OPENINGS:
            # A past at the end of its clause or before its object.
            return None
        return verb, wrong
    return None


def finite_verb_messages(entries, forms):
    """(language, text, verb, the forms that would change its tense or
    class) of the catalogue entries' sides of one line whose subject a
    finite verb follows (FORMS: a FiniteForms), each once, in order."""
    seen = set()
    for entry in entries:
        if not entry.msgstr or entry.plural:
            continue
        for language, text in (('en', entry.msgid.strip()),
                               ('de', entry.msgstr.strip())):
            if '\n' in text or '\t' in text or (language, text) in seen:
                continue
            found = _finite_verb_of(text, language, forms)
            if found:
                seen.add((language, text))
                yield language, text, found[0], sorted(found[1])
