#!/usr/bin/env python3
"""Generates the demo package's interface wording from gettext catalogues.

Reads the German .mo catalogues of the packages of role "build" in
tools/interface_catalogues.txt, as scripts/install-deps.sh unpacked them,
and writes whole-input answers in the word list's format ("language<TAB>=
<TAB>key<TAB>unknown<TAB>answer"), which write_demo_package lays over the
dictionary's answers: whole interface strings ("Milk Cows", "Save Barn As") read as
interfaces word them, while sentence candidates stay as they are.

Keys are whole strings of one to MAX_WORDS words that are plausible labels
(gettext_catalogues.label_of: no placeholder or markup, no sentence, no
newline), with accelerator marks, a trailing ellipsis and a trailing colon
set aside; context-qualified entries count by their msgid, plural ones not
at all, nor do entries that name keys or symbols (a context "keyboard
label", an identifier "KbdBrightnessUp" worded "Tastaturhelligkeit erhöhen":
gettext_catalogues.names_key_or_symbol), for any of what follows. Each
key takes the translation most packages agree on (counted once per package,
ties broken by the number of entries, then byte order) as its "=" line,
and up to MAX_OTHER_ANSWERS other translations as "+" lines; German keys
take the English most packages agree on the same way. A one-word key needs
MIN_ONE_WORD_PACKAGES packages agreeing, and more than half. A key's spellings count as
one key when they differ only in case ("Save Barn As", "Save Barn as"); it is written
in its most common spelling, English words with their first letter in lower
case as the word list keys English (but for words in capitals: "OK").
Keys and answers the package's Latin-1 encoding cannot hold are left out.

The versions of the packages read are the output's first line (a comment)
and OUTPUT.versions; what the tests' data needs of the label lexicon (the
passive participles' senses, the phrasal verbs with their German verbs and
the German words the labels link each to) goes to OUTPUT.learned as JSON,
which tools/gen_interface_test_messages.py reads.

Besides, it learns from the catalogues' label pairs the senses and forms
that words take in labels, which the translator composes labels of that
no catalogue holds (tools/interface_labels.py; DING, Debian's trans-de-en,
anchors the alignment of the words and gives German genders), and writes
them after the whole-input answers; and the opposite pairs its labels
show (tools/opposites.py), each word of a pair with its side's words in the
other language ("_pair_" entries: opposites.pair_entry_lines).

Usage: gen_interface_vocabulary.py CATALOGUE_DIR PACKAGE_LIST DING OUTPUT
"""

import collections
import json
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import demo_forms  # noqa: E402
import gettext_catalogues  # noqa: E402
import interface_labels  # noqa: E402
import negation  # noqa: E402
import opposites  # noqa: E402
import passive  # noqa: E402
import polarity  # noqa: E402

MAX_WORDS = 6
# The package's limit on the words of a translation.
MAX_ANSWER_WORDS = 12
# A single word is also a word looked up, and catalogues give it senses of
# their own context ("To" for a range's end): it takes an answer only when
# at least this many packages, and more than half of those that translate
# it, agree on it.
MIN_ONE_WORD_PACKAGES = 3
# The other translations the catalogues give, as "+" lines: a dictionary
# answer among them is interface wording too and stays.
MAX_OTHER_ANSWERS = 4


# A key's words as the translator's tokens hold them: letters joined by
# hyphens or apostrophes ("Read-Only", "Don't"). Labels with other
# punctuation ("Turn On/Off", "(None)") are split differently by the
# tokeniser, and the translator reads digits as numbers ("Page 2"): such
# keys would never be found.
KEY_WORD = re.compile(r"[^\W\d_]+(?:['-][^\W\d_]+)*")


def latin1(text):
    return all(ord(c) < 0x100 for c in text)


def usable_key(label):
    return all(KEY_WORD.fullmatch(word) for word in label.split(' '))


def english_key(label):
    """An English label as the word list keys English: each word's first
    letter in lower case, words in capitals ("OK", "URL") as they are, "'s"
    cut off as the tokeniser cuts it."""
    words = []
    for word in label.split(' '):
        if not (len(word) > 1 and word.isupper()):
            word = word[:1].lower() + word[1:]
        words.append(word)
    return demo_forms.as_tokenised(' '.join(words))


class Tally:
    """Per key (case folded): its spellings and translations, each counted
    by package and by entry."""

    def __init__(self):
        self.spellings = collections.defaultdict(collections.Counter)
        self.spelling_packages = collections.defaultdict(
            lambda: collections.defaultdict(set))
        self.answers = collections.defaultdict(collections.Counter)
        self.answer_packages = collections.defaultdict(
            lambda: collections.defaultdict(set))

    def add(self, package, key, answer):
        folded = key.casefold()
        self.spellings[folded][key] += 1
        self.spelling_packages[folded][key].add(package)
        self.answers[folded][answer] += 1
        self.answer_packages[folded][answer].add(package)

    @staticmethod
    def _by_majority(counts, packages):
        return sorted(counts, key=lambda text: (-len(packages[text]),
                                                -counts[text],
                                                text.encode('utf-8')))

    def entries(self):
        """(key spelling, answers) per folded key, the answers by majority;
        one-word keys only where the catalogues agree (see
        MIN_ONE_WORD_PACKAGES)."""
        for folded in sorted(self.spellings):
            spelling = self._by_majority(self.spellings[folded],
                                         self.spelling_packages[folded])[0]
            packages = self.answer_packages[folded]
            answers = self._by_majority(self.answers[folded], packages)
            if ' ' not in spelling:
                agreeing = len(packages[answers[0]])
                translating = len(set().union(*packages.values()))
                if (agreeing < MIN_ONE_WORD_PACKAGES or
                        2 * agreeing <= translating):
                    continue
            yield spelling, answers[:1 + MAX_OTHER_ANSWERS]


def pairs_of(entries):
    """(English label, German label or text) pairs of catalogue entries,
    for both directions: (English key, German answer, German key)."""
    for entry in entries:
        # A plural's forms are no label.
        if not entry.msgstr or entry.plural:
            continue
        english = gettext_catalogues.label_of(entry.msgid, MAX_WORDS)
        if english is None or not usable_key(english):
            continue
        german = gettext_catalogues.text_of(entry.msgstr)
        if (german is None or len(german.split()) > MAX_ANSWER_WORDS or
                not latin1(english) or not latin1(german)):
            continue
        yield english, german, gettext_catalogues.label_of(entry.msgstr,
                                                           MAX_WORDS)


def agreeing(language, key, answers, refused, unit_senses=None):
    """The answers that agree with the key on negation (negation.agree) and
    give no phrasal verb's verb alone a sense of its units (UNIT_SENSES,
    see polarity.refuses); the others counted in REFUSED under 'answers'
    and 'polarity'."""
    kept = []
    for answer in answers:
        english, german = (key, answer) if language == 'en' else (answer, key)
        if not negation.agree(english, german):
            refused['answers'] += 1
        elif polarity.refuses(english, german, unit_senses or {}):
            refused['polarity'] += 1
        else:
            kept.append(answer)
    return kept


def phrasal_verb_answers(phrasal):
    """{(language, label): answers} of the phrasal verbs of PHRASAL (a
    phrasal_verbs.PhrasalVerbs) as labels of their own ("switch on":
    "Einschalten", "Ausschalten": "Switch Off"), for the labels no catalogue
    agrees on."""
    answers = {}
    for unit, german in phrasal.first_pairs():
        answers.setdefault(('en', unit), [interface_labels.cap(german)])
        if phrasal.english_of(german) == unit:
            answers.setdefault(('de', interface_labels.cap(german)),
                               [unit.title()])
    return answers


def participle_answer_lines(lines, participles):
    """Whole-input answers of the participles of the phrasal verbs and their
    German verbs (PARTICIPLES, {(language, participle): participle},
    polarity.unit_participles) as labels of their own ("Abgemeldet":
    "Logged Out", "switched on": "Eingeschaltet"), where LINES (the word
    list's) key no such label."""
    keyed = {tuple(line.split('\t', 3)[0:3:2]) for line in lines}
    out = []
    for (language, participle), said in sorted(participles.items()):
        key = interface_labels.cap(participle) if language == 'de' \
            else participle
        if (language, key) not in keyed:
            answer = said.title() if language == 'de' \
                else interface_labels.cap(said)
            out.append('%s\t=\t%s\tunknown\t%s' % (language, key, answer))
    return out


def vocabulary(catalogues, single_words=None, refused=None, unit_senses=None):
    """The word list lines of CATALOGUES, an iterable of (package, entries);
    SINGLE_WORDS ({(language, word): answers}) words the one-word keys that
    too few catalogues agree on or hold as a label of its own. Answers that
    disagree with their key on negation are left out and counted in
    REFUSED (a Counter) under 'answers', and those that give a phrasal
    verb's verb alone a sense of its units (UNIT_SENSES, see
    polarity.refuses) under 'polarity'."""
    if refused is None:
        refused = collections.Counter()
    from_english, from_german = Tally(), Tally()
    for package, entries in catalogues:
        for english, german, german_key in pairs_of(entries):
            # A fragment's wording that reverses the key ("Cannot":
            # "hinzugefügt werden") is no answer, nor does it count for
            # the majority.
            if not negation.agree(english, german):
                refused['answers'] += 1
                continue
            if polarity.refuses(english, german, unit_senses or {}):
                refused['polarity'] += 1
                continue
            from_english.add(package, english, german)
            if german_key is not None and usable_key(german_key):
                from_german.add(package, german_key, english)
    headwords = {}
    for language, tally in (('en', from_english), ('de', from_german)):
        for key, answers in tally.entries():
            if language == 'en':
                key = english_key(key)
                if len(key.split(' ')) > MAX_WORDS:
                    continue
            # Keys written alike count once: the first in byte order.
            headwords.setdefault((language, key), answers)
    folded = {(language, key.casefold()) for language, key in headwords}
    for (language, word), answers in sorted((single_words or {}).items()):
        key = english_key(word) if language == 'en' else word
        answers = agreeing(language, key, answers, refused, unit_senses)
        if answers and (language, key.casefold()) not in folded:
            folded.add((language, key.casefold()))
            headwords[language, key] = answers[:1 + MAX_OTHER_ANSWERS]
    lines = []
    for (language, key), answers in sorted(
            headwords.items(),
            key=lambda item: (item[0][0], item[0][1].encode('utf-8'))):
        for kind, answer in zip('=' + '+' * len(answers), answers):
            lines.append('%s\t%s\t%s\tunknown\t%s' % (language, kind, key,
                                                       answer))
    return lines


# The marker of words the catalogues keep as written in their translations
# ("Nautilus": "Nautilus"), and of all-capital words they translate ("AND":
# "UND"): every other all-capital word is an acronym the translator keeps.
KEPT_MARKER = '_kept_'
ACRONYM_MARKER = '_acro_'
# A kept word is learned from at least this many messages, of at least
# this many packages, that hold it.
MIN_KEPT_MESSAGES = 3
MIN_KEPT_PACKAGES = 2
# A word's parts as a message holds them: letters and digits between
# hyphens, blanks and signs ("PDF" of "PDF-Datei").
WORD_PART = re.compile(r'[^\W_]+')
ACRONYM = re.compile(r'[A-Z][A-Z0-9]*[A-Z][A-Z0-9]*')


def unmarked(text):
    """TEXT with its accelerator marks taken out ("_Open", "E&xit")."""
    return re.sub(r'[_&](?=\w)', '', text)


def read_dictionary_words(ding_lines):
    """What the lines of DING_LINES (as demo_forms.read_ding gives them)
    hold, in small letters, read in one pass: ({language: the words of that
    language's side}, the words a line holds on both of its sides ("Name
    {m} :: name"), which the dictionaries translate as themselves and a
    package keeps without being told)."""
    words = {'en': set(), 'de': set()}
    same = set()
    for line in ding_lines:
        german, english = line.split(' :: ', 1)
        german_words = {w.lower() for w in WORD_PART.findall(german)}
        english_words = {w.lower() for w in WORD_PART.findall(english)}
        words['de'] |= german_words
        words['en'] |= english_words
        same |= german_words & english_words
    return words, same


def same_in_both(ding_lines):
    """The words a line of DING_LINES holds on both of its sides
    (read_dictionary_words)."""
    return read_dictionary_words(ding_lines)[1]


def kept_and_translated(catalogues, same_words=frozenset()):
    """What the catalogues show of names, per language of the source side
    ('en' reads msgid against msgstr, 'de' the other way): {language:
    (kept words, translated acronyms)}. A kept word opens with a capital and
    holds a small letter, MIN_KEPT_MESSAGES messages of MIN_KEPT_PACKAGES
    packages hold it, more than half of them keep it on their other side,
    and it is none of SAME_WORDS (same_in_both). A translated acronym is a
    word of capitals (and digits) whose other side lacks it in more than
    half the messages that hold it."""
    held = {'en': collections.Counter(), 'de': collections.Counter()}
    kept = {'en': collections.Counter(), 'de': collections.Counter()}
    packages = {'en': collections.defaultdict(set),
                'de': collections.defaultdict(set)}
    for package, entries in catalogues:
        for entry in entries:
            if not entry.msgstr or entry.plural:
                continue
            english = set(WORD_PART.findall(unmarked(entry.msgid)))
            german = set(WORD_PART.findall(unmarked(entry.msgstr)))
            for language, source, target in (('en', english, german),
                                              ('de', german, english)):
                for word in source:
                    held[language][word] += 1
                    if word in target:
                        kept[language][word] += 1
                        packages[language][word].add(package)
    learned = {}
    for language in ('en', 'de'):
        words, acronyms = [], []
        for word, count in held[language].items():
            if not demo_forms.latin1(word):
                continue
            if ACRONYM.fullmatch(word):
                if 2 * kept[language][word] < count:
                    acronyms.append(word)
            elif (word[0].isupper() and any(c.islower() for c in word) and
                  count >= MIN_KEPT_MESSAGES and
                  len(packages[language][word]) >= MIN_KEPT_PACKAGES and
                  2 * kept[language][word] > count and
                  word.lower() not in same_words):
                words.append(word)
        learned[language] = (sorted(words), sorted(acronyms))
    return learned


def name_lines(learned):
    """The word list lines of kept_and_translated's result: "_kept_ <word>"
    and "_acro_ <acronym>", each answered by the word itself."""
    lines = []
    for language in ('en', 'de'):
        words, acronyms = learned[language]
        for marker, group in ((KEPT_MARKER, words), (ACRONYM_MARKER, acronyms)):
            for word in group:
                lines.append('%s\t=\t%s %s\tunknown\t%s' % (language, marker,
                                                            word, word))
    return lines


# The marker of words the catalogues keep as written after a name, where
# they translate them elsewhere ("Quattro Pro": "Quattro Pro", "Pro Seite":
# "Per Page"): a product's edition. The translator reads a capitalised word
# before one as a name with it.
NAME_PART_MARKER = '_namepart_'
# The marker of the English words the catalogues hold as labels of one word
# ("Save", "Settings"): the interface's own names, which a sentence that
# names them translates.
LABEL_MARKER = '_label_'
# The tokens of a message: runs of letters and digits, and signs one by one.
MESSAGE_TOKEN = re.compile(r'[^\W_]+|[^\w\s]')


def _is_capitalised(word):
    """A word of letters, a capital and small letters after it."""
    return len(word) > 1 and word[0].isupper() and word[1:].islower() and \
        word.isalpha()


def _is_name_like(word, words):
    """A token that names: a capital first, and digits or another capital
    inside ("A4", "LibreOffice"), or no word of WORDS."""
    if not word[:1].isupper() or not word.isalnum():
        return False
    return (any(c.isdigit() or c.isupper() for c in word[1:]) or
            word.lower() not in words)


def _holds_phrase(text, phrase):
    """Whether PHRASE stands in TEXT between no letters or digits."""
    at = text.find(phrase)
    while at >= 0:
        end = at + len(phrase)
        if (at == 0 or not text[at - 1].isalnum()) and \
                (end == len(text) or not text[end].isalnum()):
            return True
        at = text.find(phrase, at + 1)
    return False


def kept_after_names(catalogues, words):
    """The capitalised words the catalogues keep as written after a name in
    both directions and translate elsewhere, ordinary words of both
    languages (WORDS, read_dictionary_words): in each language, the other
    side holds the name and the word as written in more than half of the
    messages that hold the word after a name and before no capitalised
    word ("Quattro Pro file", "A4 Plus"); and in either language the other
    side lacks the word in a message where it follows no capitalised word
    ("Pro Seite": "Per Page")."""
    after = {'en': collections.Counter(), 'de': collections.Counter()}
    kept = {'en': collections.Counter(), 'de': collections.Counter()}
    translated = collections.Counter()
    for _, entries in catalogues:
        for entry in entries:
            if not entry.msgstr or entry.plural:
                continue
            for language, source, target in (
                    ('en', entry.msgid, entry.msgstr),
                    ('de', entry.msgstr, entry.msgid)):
                source, target = unmarked(source), unmarked(target)
                tokens = MESSAGE_TOKEN.findall(source)
                target_tokens = None
                for i, word in enumerate(tokens):
                    if not _is_capitalised(word):
                        continue
                    before = tokens[i - 1] if i > 0 else ''
                    if before[:1].isupper():
                        following = tokens[i + 1] if i + 1 < len(tokens) \
                            else ''
                        if (_is_capitalised(following) or
                                not _is_name_like(before, words[language])):
                            continue
                        after[language][word] += 1
                        if _holds_phrase(target, '%s %s' % (before, word)):
                            kept[language][word] += 1
                        continue
                    if target_tokens is None:
                        target_tokens = set(MESSAGE_TOKEN.findall(target))
                    if word not in target_tokens:
                        translated[word] += 1
    return sorted(
        word for word in kept['en']
        if translated[word] > 0 and
        all(2 * kept[language][word] > after[language][word] and
            word.lower() in words[language] for language in ('en', 'de')))


def name_part_lines(name_parts):
    """The word list lines of kept_after_names's words, in both languages:
    "_namepart_ <word>", answered by the word itself."""
    return ['%s\t=\t%s %s\tunknown\t%s' % (language, NAME_PART_MARKER, word,
                                              word)
            for language in ('en', 'de') for word in name_parts]


# The marker of the nouns that name what follows them: the catalogues
# write a name right after them ("the file %s", "das Programm „%s“"). The
# translator keeps a name-shaped word after one ("the service chat-room").
NAMING_NOUN_MARKER = '_naming_'
# A naming noun is learned from at least this many messages.
MIN_NAMING_MESSAGES = 2
# The words before a naming noun: articles and demonstratives.
NAMING_NOUN_DETERMINERS = {
    'en': {'the', 'a', 'an', 'this', 'that'},
    'de': {'der', 'die', 'das', 'den', 'dem', 'des', 'ein', 'eine', 'einen',
           'einem', 'einer', 'eines', 'dieser', 'diese', 'dieses', 'diesen'}}
# A placeholder of a string as a message writes it after a naming noun,
# bare or quoted, a closing mark after it ("%s", "“%1$s”", "'%1'.",
# "{name}"); a number's is no name ("%d", "{count:d}").
NAMED_PLACEHOLDER = re.compile(
    r"""["'“„‘‚«»]?"""
    r"""(?:%(?:\d\$)?[-#0-9.]*l?s|%[1-9]|\{[A-Za-z_][A-Za-z_0-9]*\})"""
    r"""["'”“’‘»«]?[.,:;!?]?""")


def naming_nouns(catalogues):
    """{language: sorted naming nouns} of CATALOGUES: a word of letters
    (German: with its capital, as nouns are written; English: in small
    letters) between an article or demonstrative and a string's
    placeholder in at least MIN_NAMING_MESSAGES messages of the language's
    side ("Could not open the file %s", "Die Datei „%s“ fehlt")."""
    counts = {'en': collections.Counter(), 'de': collections.Counter()}
    for _, entries in catalogues:
        for entry in entries:
            if not entry.msgstr or entry.plural:
                continue
            for language, text in (('en', entry.msgid), ('de', entry.msgstr)):
                words = unmarked(text).split()
                for i in range(1, len(words) - 1):
                    noun = words[i]
                    if (words[i - 1].lower() in
                            NAMING_NOUN_DETERMINERS[language] and
                            noun.isalpha() and
                            (noun[0].isupper() and noun[1:].islower()
                             if language == 'de' else noun.islower()) and
                            NAMED_PLACEHOLDER.fullmatch(words[i + 1])):
                        counts[language][noun] += 1
    return {language: sorted(noun for noun, count in counts[language].items()
                             if count >= MIN_NAMING_MESSAGES and
                             demo_forms.latin1(noun))
            for language in ('en', 'de')}


def naming_noun_lines(nouns):
    """The word list lines of naming_nouns's result: "_naming_ <noun>",
    answered by the noun itself."""
    return ['%s\t=\t%s %s\tunknown\t%s' % (language, NAMING_NOUN_MARKER,
                                            noun, noun)
            for language in ('en', 'de') for noun in nouns[language]]


def label_lines(lines):
    """"_label_ <word>" lines of the English keys of one word that LINES
    (the word list's whole-input answers) answer, each answered by
    itself."""
    out = []
    for line in lines:
        language, kind, key, _ = line.split('\t', 3)
        if (language == 'en' and kind == '=' and ' ' not in key and
                not key.startswith('_')):
            out.append('en\t=\t%s %s\tunknown\t%s' % (LABEL_MARKER, key, key))
    return out


def label_lexicon(catalogues, ding_lines, pairs=None):
    """What the catalogues' label pairs (PAIRS, interface_labels.label_pairs,
    read from CATALOGUES where not given) teach (see interface_labels). The
    phrasal verbs are the dictionary's that the catalogues use (see
    phrasal_verbs.PhrasalVerbs.ending_clauses), with the German verbs they
    say for them first (polarity.as_catalogues_say)."""
    if pairs is None:
        pairs = interface_labels.label_pairs(catalogues)
    ding = interface_labels.DingWords(
        ding_lines, {w.lower() for english, _, _ in pairs for w in english},
        {w.lower() for _, german, _ in pairs for w in german})
    messages = [(entry.msgid, entry.msgstr) for _, entries in catalogues
                for entry in entries if entry.msgstr and not entry.plural]
    ding.phrasal = polarity.as_catalogues_say(
        ding.phrasal.ending_clauses(english for english, _ in messages),
        messages)
    lexicon = interface_labels.Lexicon(pairs, ding)
    lexicon.german_text_words = interface_labels.german_words_of(
        german for _, german in messages)
    return lexicon


def negation_frames(catalogues, lexicon, participle_of, frames=None):
    """The frames of the catalogues' negated messages (negation.Frames,
    filled into FRAMES where given), with the verbs of the label lexicon
    and Ding's participles (PARTICIPLE_OF, negation.ding_participles):
    ({English key: answer}, {German key: answer})."""
    frames = negation.Frames() if frames is None else frames
    for _, entries in catalogues:
        for entry in entries:
            if entry.msgstr and not entry.plural:
                frames.add(entry.msgid, entry.msgstr)
    # The verbs that open commands: a frame's verb is a command's.
    verbs = {}
    for word, entry in lexicon.english_entries().items():
        verb = entry.get(interface_labels.VERB, [])
        if interface_labels.COMMAND in verb and word.isalpha() and \
                word not in interface_labels.ENGLISH_CLOSED_WORDS:
            verbs[word] = verb[0]
    return frames.entries(verbs, participle_of)


def passive_senses(catalogues, frames, frame_entries, english_participle_of,
                   ding_lines):
    """The participles' senses of passive status messages (passive.Senses):
    ({English participle: answer}, {German participle: answer}).
    ENGLISH_PARTICIPLE_OF: passive.ding_english_participles."""
    senses = passive.Senses()
    for _, entries in catalogues:
        for entry in entries:
            if entry.msgstr and not entry.plural:
                senses.add(entry.msgid, entry.msgstr)
    return senses.entries(frames, frame_entries, english_participle_of,
                          passive.ding_participle_pairs(ding_lines))


def running_text_senses(catalogues, lexicon, ding_lines, verb_forms):
    """The catalogue senses running text takes (passive.running_text_senses):
    ({English word: answer}, {German word: answer}). VERB_FORMS:
    demo_forms.ding_verb_forms."""
    entries = [entry for _, catalogue in catalogues for entry in catalogue
               if entry.msgstr and not entry.plural]
    english_everyday, german_everyday = passive.ding_word_counts(ding_lines)
    english_counts = passive.word_counts(e.msgid for e in entries)
    classes = passive.WordClasses(
        command_verbs={word for word, kinds in lexicon.english_entries().items()
                       if interface_labels.COMMAND in
                       kinds.get(interface_labels.VERB, [])},
        verb_forms={form for german, _ in verb_forms for forms in german
                    for form in forms.values() if ' ' not in form},
        noun_genders=lexicon.ding.genders,
        alike_plurals=lexicon.ding.alike_plurals, english_words=english_counts)
    senses = []
    for language, lexicon_entries, participles, everyday, counts, messages in (
            ('en', lexicon.english_entries(), lexicon.passive_senses[0],
             english_everyday, english_counts,
             [(e.msgid, e.msgstr) for e in entries]),
            ('de', lexicon.german_entries(), lexicon.passive_senses[1],
             german_everyday, passive.word_counts(e.msgstr for e in entries),
             [(e.msgstr, e.msgid) for e in entries])):
        nouns = {word: kinds[interface_labels.NOUN]
                 for word, kinds in lexicon_entries.items()
                 if interface_labels.NOUN in kinds}
        words = passive.interface_words(counts, everyday)
        senses.append(passive.running_text_senses(
            nouns, participles, language, words, messages, classes))
    return tuple(senses)


def main():
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    catalogue_dir, package_list, ding_path, output = sys.argv[1:]
    try:
        packages = gettext_catalogues.packages_of(package_list, 'build')
        versions = []
        catalogues = list(gettext_catalogues.read_catalogues(
            catalogue_dir, packages, versions))
        # Ding is read, and each of its readers run, once: every pass over
        # its 25 MB costs time.
        ding_lines = demo_forms.read_ding(ding_path)
        german_participles = negation.ding_participles(ding_lines)
        english_participles = passive.ding_english_participles(ding_lines)
        label_pairs = interface_labels.label_pairs(catalogues)
        lexicon = label_lexicon(catalogues, ding_lines, label_pairs)
        frames = negation.Frames()
        lexicon.negation_frames = negation_frames(
            catalogues, lexicon, german_participles, frames)
        lexicon.passive_senses = passive_senses(
            catalogues, frames, lexicon.negation_frames, english_participles,
            ding_lines)
        refused = collections.Counter()
        single_words = dict(phrasal_verb_answers(lexicon.ding.phrasal))
        single_words.update(lexicon.single_word_answers())
        lines = vocabulary(catalogues, single_words, refused,
                           lexicon.unit_senses)
        # The labels of one word are the catalogues' own, before the
        # lexicon's lines below.
        labels = label_lines(lines)
        # After the whole-input answers: reading the German entries first
        # would change what the vocabulary reads.
        verb_forms = list(demo_forms.ding_verb_forms(ding_lines))
        lexicon.running_text_senses = running_text_senses(
            catalogues, lexicon, ding_lines, verb_forms)
        lexicon.unit_participles = polarity.unit_participles(
            lexicon.ding.phrasal,
            {word: kinds[interface_labels.VERB][0]
             for word, kinds in lexicon.german_entries().items()
             if kinds.get(interface_labels.VERB)},
            german_participles, english_participles)
        lines += participle_answer_lines(lines, lexicon.unit_participles)
        lines += interface_labels.word_list_lines(lexicon)
        dictionary_words, same_words = read_dictionary_words(ding_lines)
        names = kept_and_translated(catalogues, same_words)
        lines += name_lines(names)
        lines += labels
        lines += name_part_lines(kept_after_names(catalogues,
                                                  dictionary_words))
        lines += naming_noun_lines(naming_nouns(catalogues))
        opposite_pairs = opposites.opposite_pairs(
            label_pairs, interface_labels.GERMAN_CLOSED_WORDS,
            german_participles)
        lines += opposites.pair_entry_lines(
            opposite_pairs, german_participles, lexicon.ding.genders)
    except (gettext_catalogues.CatalogueError, OSError) as error:
        sys.exit('gen_interface_vocabulary: %s' % error)
    english_frames, german_frames = lexicon.negation_frames
    print('gen_interface_vocabulary: refused for disagreeing on negation: '
          '%d whole-input answers, %d label senses, %d label entries; '
          'refused for giving a verb alone its particle\'s sense: %d '
          'whole-input answers, %d label senses; '
          'negation frames: %d English entries, %d German entries; '
          'passive participles: %d English, %d German; '
          'running-text senses: %d English, %d German; opposite pairs: %d'
          % (refused['answers'], lexicon.refused['senses'],
             lexicon.refused['entries'], refused['polarity'],
             lexicon.refused['polarity'], len(english_frames),
             len(german_frames), len(lexicon.passive_senses[0]),
             len(lexicon.passive_senses[1]),
             len(lexicon.running_text_senses[0]),
             len(lexicon.running_text_senses[1]), len(opposite_pairs)))
    header = '# interface wording from %s\n' % ' '.join(versions)
    # What the test data's generator (gen_interface_test_messages.py) reads
    # of the lexicon: the participles' senses and the phrasal verbs' German
    # as the labels link them.
    learned = {'passive': lexicon.passive_senses,
               'phrasal': lexicon.ding.phrasal.units,
               'units': {unit: sorted(words)
                         for unit, words in lexicon.unit_german.items()}}
    for path, text in ((output, header + ''.join(l + '\n' for l in lines)),
                       (output + '.versions',
                        ''.join(v + '\n' for v in versions)),
                       (output + '.learned',
                        json.dumps(learned, ensure_ascii=False,
                                   sort_keys=True) + '\n')):
        with open(path + '.tmp', 'w', encoding='utf-8') as out:
            out.write(text)
        os.replace(path + '.tmp', path)


if __name__ == '__main__':
    main()
