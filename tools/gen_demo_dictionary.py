#!/usr/bin/env python3
"""Generates the demo package's word list from dictd dictionaries.

Reads Debian's FreeDict English-German and German-English dictionaries in
the dictd format: an .index of lines "key<TAB>base-64 offset<TAB>base-64
length" and a gzip-readable .dict.dz whose entries hold the headword line,
a line of comma-separated translations (grammar labels in angle brackets,
field labels in square brackets, abbreviations with their pronunciation
after a translation) and indented usage examples ('"source"  - target'),
notes and cross-references.

Each index key of at most MAX_WORDS words gets a single-term answer chosen
as a bilingual reader would, from the data alone. The candidates are the
translations of the key's senses (index entries; entries reached only
through an abbreviation of another headword, or of a prefix or suffix
("neu…"), count only when the key has no entry of its own), followed by
those of its forms with an object ("take sth." for "take", its "etw.
nehmen" read as "nehmen"). Candidates rank by
  1. how many usage examples of the two dictionaries hold the key on one
     side and the candidate on the other (the sense a reader meets);
  2. agreement with the other dictionary: the share of the candidate's own
     entries that list the key among their translations, times the
     logarithm of how often the candidate occurs in that dictionary's
     headwords and usage examples (a common word that often means the key:
     "Guten Morgen!" rather than "Guten Tag!" for "good morning", but a word
     that means the key rather than a commoner one that seldom does:
     "Hallo!", not "Ja?", for "hello");
  3. how often the candidate occurs there, then in its exact spelling
     ("gut" before "Gut");
  4. sense order, then order within the sense.
Pronouns ("keine" for "no") are no candidates when they never translate the
key where it ends a usage example while another sense does at least
MIN_ALONE times: a single term is a word on its own ("Nein").
The answer's sense is represented by the answer; every other sense follows
with its first translation, so that the lexicon lists every sense. Each
carries a part of speech from its labels. Labels, abbreviations with their
pronunciations and bracket pairs left empty are stripped. Keys and
translations with characters outside Latin-1 are left out.

The inflected forms and phrases of Debian's Ding dictionary are added
(demo_forms.py says which): keys of up to four words that the FreeDict
dictionaries lack, and for their keys that are inflected forms ("is"),
Ding's forms ("ist") as the first sentence candidates, and as the answer
where the target text uses them more often than the chosen answer.
English keys are written as the tokeniser cuts them ("it 's"), and keys
with a full form get twins in its short forms ("it is not": "it isn't",
"it 's not"). A German article and a noun or adjective say what the two
say ("das Haus": "the house"), an English article and an adjective the
German article and the declined adjective, before an idiom keyed with them.
A key that negates keeps only candidates that negate, and one of several
words with a personal pronoun only those with a form of it in the other
language or formulas of their own ("Bis morgen." for "see you tomorrow"),
the generator's own candidates apart; a key left with none is dropped, so
that its words translate one by one ("with us": "mit uns", not "mir
gegenüber"; demo_forms.py).

Output lines, keys in byte order, the answer first:
  source-language<TAB>=|+|~<TAB>key<TAB>part of speech<TAB>translation
"=" is the answer, "+" another sense (for the lexicon), "~" a candidate of
the phrase-based path: the answer, then the first translation of each
other sense but exclamations ("I see!": "Aha!") where the key has other
senses, with its (...) groups removed and every word stripped of
leading and trailing punctuation; at most MAX_CANDIDATES, none repeated,
the first word in lower case where the language-model text writes it so
more often inside its lines ("guten Morgen").

Beside OUTPUT, for the phrase-based data:
  demo_corpus_de.txt, demo_corpus_en.txt: the language-model corpus of each
    target language, one line of blank-separated tokens per text: every
    top-level alternative of the translation lines and the usage examples'
    target sides of the dictionary into the language, the headwords and
    the usage examples' source sides of the one out of it, Ding's phrases
    and sentences of the language and the sentences of its fortune files;
    <...>, [...] and (...) groups removed, tokens stripped of punctuation,
    the first token lower-cased where the corpus writes it so more often
    elsewhere.
  demo_sentences.txt: "language<TAB>sentence" test sentences, the first
    three to six words of usage examples of each dictionary.
  demo_participles.tsv: whole-input answers in the word list's form, the
    dictionaries' sense of each past participle of Ding's verbs, both ways
    (passive.dictionary_participle_lines: "locked": "abgeschlossen"), for
    the passive status messages whose participle the catalogues give none.
  demo_verb_senses.tsv: whole-input lines of "_verbsense_ KEY", the
    ranked German infinitives of the verb senses of each English key whose
    sentence candidates hold no verb (verb_sense_lines), of which the
    package writer keeps one for the commands the key opens.

Usage: gen_demo_dictionary.py DICTD_DIR OUTPUT DING_FILE FORTUNES_DE_DIR
                              FORTUNES_EN_DIR
  DING_FILE: /usr/share/trans/de-en (Debian package trans-de-en)
  FORTUNES_DE_DIR: /usr/share/games/fortunes/de (fortunes-de)
  FORTUNES_EN_DIR: /usr/share/games/fortunes (fortunes)
"""

import collections
import gc
import itertools
import gzip
import math
import os
import re
import sys

import demo_case
import demo_forms
import passive
import person_names
import phrasal_verbs
from demo_forms import (is_punctuation, latin1, tokens_of, until_stable,
                        without_groups)

MAX_WORDS = 3
MAX_KEY_CHARS = 40
MAX_TRANSLATION_WORDS = 12
# Occurrences are counted for candidates of at most this many words.
MAX_COUNTED_WORDS = 3
# Every candidate of a common word costs the decoder time in each sentence
# that holds it.
MAX_CANDIDATES = 3
# Verb senses of a key offered to the package writer, which keeps one for
# commands.
MAX_VERB_SENSES = 8
# Usage examples ending with a key that make its pronoun senses no answer
# for it on its own.
MIN_ALONE = 2
# Test sentences per language, of MIN_ to MAX_SENTENCE_WORDS words.
SENTENCES_PER_LANGUAGE = 50
MIN_SENTENCE_WORDS = 3
MAX_SENTENCE_WORDS = 6
DIRECTIONS = (('en', 'freedict-eng-deu'), ('de', 'freedict-deu-eng'))
BASE64 = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/'
GENDERS = {'masc', 'fem', 'neut'}
# The dictionaries' notation for an object ("take sth.", "etw. nehmen"), as
# the index writes it.
PLACEHOLDERS = {'sth', 'sb', 'sbs', 'etw', 'jdn', 'jdm', 'jds'}

MAYBE_PLACEHOLDER = re.compile(
    r'\b(?:%s)\b' % '|'.join(sorted(PLACEHOLDERS)))
WORD = re.compile(r'[^\W\d_]+|\d+')
BRACKET_OR_COMMA = re.compile(r'[(<\[{)>\]},]')
NOT_KEY = re.compile(r'[^\w ]')
PRONUNCIATION = re.compile(r'\s*/[^/]*/')
EXAMPLE = re.compile(r'\s+"(.*)"\s+- (.*)$')
HEADWORD_END = re.compile(r' /| \(| <')
LABEL_GROUP = re.compile(r'<([^<>]*)>')
FIELD_LABEL = re.compile(r'\[[^\]]*\]')
GRAMMAR_LABEL = re.compile(r'<[^>]*>')
EMPTY_BRACKETS = re.compile(r'\(\s*\)|\{\s*\}')
AFTER_LAST_LABEL = re.compile(r'[>\]]([^<>\[\]]*)$')
BASE64_DIGIT = {c: value for value, c in enumerate(BASE64)}


def decode_number(text):
    value = 0
    for c in text:
        value = value * 64 + BASE64_DIGIT[c]
    return value


def index_key(text):
    """The form of a text as the dictd index keys it."""
    return ' '.join(NOT_KEY.sub('', text.lower()).split())


def written_words(text):
    """The words of a text as the index keys them, in their own case."""
    return NOT_KEY.sub('', text).split()


def bare(key):
    """An index key without its placeholders."""
    if not MAYBE_PLACEHOLDER.search(key):
        return key
    return ' '.join(w for w in key.split(' ') if w not in PLACEHOLDERS)


def without_placeholders(text):
    if not MAYBE_PLACEHOLDER.search(index_key(text)):
        return text
    kept = [w for w in text.split(' ') if index_key(w) not in PLACEHOLDERS]
    return ' '.join(kept) if kept else text


def words_of(text):
    return tuple(WORD.findall(text.lower()))


def split_top_level(text):
    """Splits at commas outside brackets of any kind."""
    if ',' not in text:
        return [text]
    parts, depth, start = [], 0, 0
    for match in BRACKET_OR_COMMA.finditer(text):
        c = match.group()
        if c == ',':
            if depth == 0:
                parts.append(text[start:match.start()])
                start = match.end()
        elif c in '(<[{':
            depth += 1
        else:
            depth = max(0, depth - 1)
    parts.append(text[start:])
    return parts


def labels_of(text):
    if '<' not in text:
        return []
    labels = []
    for group in LABEL_GROUP.findall(text):
        labels.extend(label.strip() for label in group.split(','))
    return labels


def part_of_speech(labels):
    for label in labels:
        if label in GENDERS or label == 'n':
            return 'noun'
        if label == 'adj':
            return 'adjective'
        if label == 'adv':
            return 'adverb'
        if label.startswith('v'):
            return 'verb'
        if label == 'pron':
            return 'pronoun'
    return 'unknown'


def strip_labels(text):
    """Drops labels and the bracket pairs they leave empty."""
    if '[' in text:
        text = FIELD_LABEL.sub('', text)
    if '<' in text:
        text = GRAMMAR_LABEL.sub('', text)
    if '(' not in text and '{' not in text:
        return ' '.join(text.split())
    return ' '.join(until_stable(EMPTY_BRACKETS, '', text).split())


def strip_abbreviation(piece, known):
    """The piece without the abbreviation written after it.

    The dictionaries write an abbreviation right after the translation's
    labels ("road <n>Rd") or, without labels, glued to its last word
    ("thanks a lotTXL", "I love you.ILU"); its pronunciation is the next
    piece. A glued one is one word starting with a capital: it starts where
    the longest prefix that `known` (the other dictionary's index keys)
    holds ends, else at the last change from a lower-case letter or a
    punctuation mark to an upper-case letter. None when no start is found.
    """
    after_label = AFTER_LAST_LABEL.search(piece)
    if after_label and after_label.group(1).strip():
        return piece[:after_label.start(1)]
    text = piece.rstrip()
    # The abbreviation holds no blank: a cut before the last one would
    # drop words of the translation ("I love you.ILU" is no "I").
    first = max(1, text.rfind(' ') + 1)
    for cut in range(len(text) - 1, first - 1, -1):
        if text[:cut].strip() and index_key(text[:cut]) in known:
            return text[:cut]
    for cut in range(len(text) - 1, first - 1, -1):
        if text[cut].isupper() and (text[cut - 1].islower() or
                                    is_punctuation(text[cut - 1])):
            return text[:cut]
    return None


class Entry:
    """One sense: a headword with its translations and usage examples."""

    __slots__ = ('headword', 'line', 'key', 'translations', 'examples',
                 'forms', 'name_note')

    def __init__(self, headword, translations, examples, line='', forms=(),
                 name_note=False):
        self.headword = headword          # as written, without pronunciation
        self.line = line                  # the translation line as written
        self.key = index_key(headword)
        self.translations = translations  # [(text, part of speech)]
        self.examples = examples          # [(source, target)]
        self.forms = forms or (headword,)  # headword and abbreviations
        self.name_note = name_note        # a note calls it a given name


def parse_entry(text, known):
    """An Entry, or None for an entry without a translation line.

    `known` holds the index keys of the other dictionary.
    """
    lines = text.split('\n')
    if len(lines) < 2:
        return None
    headword = HEADWORD_END.split(lines[0], maxsplit=1)[0].strip()
    headword_labels = labels_of(PRONUNCIATION.sub('', lines[0]))
    pieces = split_top_level(lines[1])
    translations = []
    for i, piece in enumerate(pieces):
        if PRONUNCIATION.match(piece):
            continue  # an abbreviation's pronunciation, maybe a second one
        if i + 1 < len(pieces) and PRONUNCIATION.match(pieces[i + 1]):
            piece = strip_abbreviation(piece, known)
            if piece is None:
                continue
        translation = strip_labels(piece)
        if translation:
            translations.append(
                (translation,
                 part_of_speech(labels_of(piece) + headword_labels)))
    examples = []
    for line in lines[2:]:
        match = EXAMPLE.match(line)
        if match:
            examples.append((match.group(1), match.group(2)))
    return Entry(headword, translations, examples, lines[1],
                 tuple(demo_case.written_forms(lines[0], headword)),
                 bool(demo_case.NAME_NOTE.search(text)))


# How dictionaries write a prefix or suffix ("re-", "neu…", "-ish").
AFFIX_ENDS = ('-', '\u2026', '...')


def usable_translation(text):
    words = text.split(' ')
    return (latin1(text) and 0 < len(words) <= MAX_TRANSLATION_WORDS and
            not text.startswith(AFFIX_ENDS) and not text.endswith(AFFIX_ENDS))


def usable_key(key):
    return (key and not key.startswith('00') and
            len(key.split(' ')) <= MAX_WORDS and len(key) <= MAX_KEY_CHARS and
            latin1(key) and key == ' '.join(key.split()))


class Dictionary:
    """One dictd dictionary: its keys and their entries in file order."""

    def __init__(self, dictd_dir, name):
        self.keys = {}
        with open(os.path.join(dictd_dir, name + '.index'),
                  encoding='utf-8') as f:
            for line in f:
                fields = line.rstrip('\n').split('\t')
                if len(fields) != 3:
                    continue
                key, offset, length = fields
                self.keys.setdefault(key, []).append(
                    (decode_number(offset), decode_number(length)))
        with gzip.open(os.path.join(dictd_dir, name + '.dict.dz')) as f:
            self.data = f.read()
        self.entries = {}
        # "take" -> ["take sth", "take sth sb"]
        self.variants = collections.defaultdict(list)
        for key in sorted(self.keys):
            if bare(key) != key:
                self.variants[bare(key)].append(key)
        self.translations_of = {}  # key -> the translation keys of each sense
        self.lookups = {}  # candidate -> lookup_key(candidate)

    def parse(self, known):
        """Reads every entry; `known` holds the other dictionary's keys."""
        for locations in self.keys.values():
            for location in locations:
                if location not in self.entries:
                    offset, length = location
                    self.entries[location] = parse_entry(
                        self.data[offset:offset + length].decode(
                            'utf-8', 'replace'), known)
        self.data = None

    def forget(self, words):
        """Drops the keys and translations whose first word is one of
        `words`: misspellings of the source."""
        for key in [k for k in self.keys if k.partition(' ')[0] in words]:
            del self.keys[key]
        for entry in self.entries.values():
            if entry is not None:
                entry.translations = [
                    t for t in entry.translations
                    if t[0].partition(' ')[0] not in words]

    def entries_of(self, key):
        """The key's entries in file order; those of its own headword only,
        when it has any, and of those the ones written as the key, when it
        has any."""
        entries = [self.entries[location]
                   for location in sorted(self.keys.get(key, ()))]
        entries = [entry for entry in entries if entry is not None]
        own = [entry for entry in entries if entry.key == key]
        # A key loses a headword's apostrophe: "we're" is keyed "were", whose
        # own headword is the word.
        written = [entry for entry in own if entry.headword.lower() == key]
        return written or own or entries

    def senses(self, key):
        """The key's entries, then those of its forms with placeholders
        ("take sth.", "tell sb. sth.")."""
        senses = self.entries_of(key)
        for variant in self.variants.get(key, ()):
            senses += [e for e in self.entries_of(variant) if e.key == variant]
        return senses

    def lookup_key(self, candidate):
        """The key of a candidate translation here: its own, or for one that
        is no headword, the key without its first word ("die Menschheit")."""
        lookup = self.lookups.get(candidate)
        if lookup is None:
            lookup = bare(index_key(candidate))
            if lookup not in self.keys and ' ' in lookup:
                lookup = lookup.split(' ', 1)[1]
            self.lookups[candidate] = lookup
        return lookup

    def agreement(self, candidate, key):
        """The share of the candidate's entries that list `key` (a bare key)
        among their translations: 1 for a candidate that means only the
        key, 0 for one that does not mean it."""
        lookup = self.lookup_key(candidate)
        translations = self.translations_of.get(lookup)
        if translations is None:
            translations = [{bare(index_key(text)) for text, _ in e.translations}
                            for e in self.senses(lookup)]
            self.translations_of[lookup] = translations
        if not translations:
            return 0
        return sum(key in keys for keys in translations) / len(translations)

    def word_counts(self, phrases):
        """Occurrences of words, of the given phrases (word tuples) and of
        exactly spelt words ("exact", word) in the headwords and usage
        examples."""
        lengths = sorted({len(phrase) for phrase in phrases if len(phrase) > 1})
        # Counted at the end in one go: a Counter update per text is slow.
        exact, words, grams = [], [], []
        for entry in self.entries.values():
            if entry is None:
                continue
            for text in [entry.headword] + [s for s, _ in entry.examples]:
                exact += WORD.findall(text)
                text_words = words_of(text)
                words += text_words
                for n in lengths:
                    for i in range(len(text_words) - n + 1):
                        gram = text_words[i:i + n]
                        if gram in phrases:
                            grams.append(gram)
        counts = collections.Counter(words)
        counts.update(grams)
        counts.update(zip(itertools.repeat('exact'), exact))
        return counts


def frequency(counts, text):
    words = words_of(text)
    if not words or len(words) > MAX_COUNTED_WORDS:
        return 0
    return counts[words[0] if len(words) == 1 else words]


NONE = frozenset()


class Examples:
    """The usage examples of both dictionaries as pairs of word sequences,
    English first, each pair once, with an index from words to pairs."""

    def __init__(self, english, german):
        pairs = set()
        for dictionary, from_english in ((english, True), (german, False)):
            for entry in dictionary.entries.values():
                for source, target in entry.examples if entry else ():
                    pairs.add((source, target) if from_english
                              else (target, source))
        self.texts = ([], [])  # per side: " w1 w2 ... " of each pair
        self.pairs_of = (collections.defaultdict(set),
                         collections.defaultdict(set))
        for number, pair in enumerate(sorted(pairs)):
            for side in (0, 1):
                words = words_of(pair[side])
                self.texts[side].append(' %s ' % ' '.join(words))
                for word in words:
                    self.pairs_of[side][word].add(number)
        self.cache = ({}, {})

    def holding(self, side, text):
        """The pairs whose side 0 (English) or 1 (German) holds the text's
        words in a row."""
        words = words_of(text)
        found = self.cache[side].get(words)
        if found is None:
            found = NONE
            if words:
                found = set.intersection(
                    *(self.pairs_of[side].get(word, set()) for word in words))
                if len(words) > 1:
                    row = ' %s ' % ' '.join(words)
                    found = {n for n in found if row in self.texts[side][n]}
            self.cache[side][words] = found or NONE
        return found

    def ending_with(self, side, text):
        """The pairs whose side 0 or 1 ends with the text's words."""
        words = words_of(text)
        if not words:
            return NONE
        end = ' %s ' % ' '.join(words)
        return {n for n in self.holding(side, text)
                if self.texts[side][n].endswith(end)}


class Direction:
    """The keys of one dictionary with their candidate translations.

    A one-word key whose headwords differ in case is keyed once per case:
    the lower-case key and each capitalised spelling ("gut", "Gut")."""

    def __init__(self, language, source, given, all_given):
        """`given`: the given names of the language, `all_given` those of
        both languages."""
        self.language = language
        self.side = 0 if language == 'en' else 1
        self.keyed = []  # [(key, senses)], senses [[(text, part of speech)]]
        self.person = {}  # key -> numbers of its senses that are names
        self.spelling = {}  # one-word key -> its one capitalised spelling
        self.split = {}  # one-word key -> capitalised keys of its own
        self.lower_keys = set()  # one-word keys with lower-case headwords
        # The split keys with all their senses, as one key of any case.
        self.merged = []
        # key -> numbers of its senses whose headword is an exclamation ("I
        # see!"), where it has others too.
        self.exclamations = {}
        for key in sorted(filter(usable_key, source.keys),
                          key=lambda k: k.encode('latin-1')):
            strip = bare(key) == key
            one_word = ' ' not in key
            # spelling -> (senses, numbers of name senses, of exclamations)
            groups = {}
            every = []
            entries = source.senses(key)
            # A prefix or suffix ("neu…": "re") counts only for a key that
            # is no word of its own ("non", the part before a hyphen).
            words = [e for e in entries
                     if not (e.headword.endswith(AFFIX_ENDS) or
                             e.headword.startswith(AFFIX_ENDS))]
            for entry in words or entries:
                usable = [(without_placeholders(text) if strip else text, pos)
                          for text, pos in entry.translations]
                usable = [t for t in usable if usable_translation(t[0])]
                if not usable:
                    continue
                if one_word:
                    form = demo_case.written_form(entry.forms, key)
                else:
                    form = key
                    demo_forms.WRITTEN_PRONOUNS.note(
                        written_words(entry.headword), key)
                senses, person, exclaimed = groups.setdefault(
                    form, ([], set(), set()))
                if form != key and demo_case.is_person_sense(
                        usable, form, given, all_given, entry.name_note,
                        '[relig.]' in entry.line):
                    person.add(len(senses))
                if entry.headword.endswith(('!', '?')):
                    exclaimed.add(len(senses))
                senses.append(usable)
                every.append(usable)
            if not groups:
                continue
            capitalised = [form for form in groups if form != key]
            if key in groups:
                keyed = [key] + capitalised
                if one_word:
                    self.lower_keys.add(key)
                if capitalised:
                    self.split[key] = capitalised
                    self.merged.append((key, every))
            else:
                # One key in the first capital spelling met.
                keyed = [key]
                self.spelling[key] = capitalised[0]
                senses, person, exclaimed = [], set(), set()
                for form in capitalised:
                    person.update(len(senses) + n for n in groups[form][1])
                    exclaimed.update(len(senses) + n for n in groups[form][2])
                    senses += groups[form][0]
                groups = {key: (senses, person, exclaimed)}
            for form in keyed:
                senses, person, exclaimed = groups[form]
                self.keyed.append((form, senses))
                if person:
                    self.person[form] = person
                if exclaimed and len(exclaimed) < len(senses):
                    self.exclamations[form] = exclaimed
        self.answers = {}  # key -> (sense, position) of the answer
        # key -> its other senses in the order of their first translations
        # by the answer's criteria
        self.further_order = {}

    def merged_view(self):
        """A direction of the split keys, each with all its senses."""
        view = Direction.__new__(Direction)
        view.language, view.side = self.language, self.side
        view.keyed, view.person, view.spelling = self.merged, {}, {}
        view.exclamations = {}
        view.answers = {}
        view.further_order = {}
        return view

    def phrases(self):
        """The candidates of several words whose occurrences are counted."""
        phrases = set()
        for _, senses in self.keyed:
            for sense in senses:
                for text, _ in sense:
                    words = words_of(text)
                    if 1 < len(words) <= MAX_COUNTED_WORDS:
                        phrases.add(words)
        return phrases

    def choose(self, examples, target, counts):
        """Chooses every key's answer; `target` is the other dictionary,
        `counts` its word counts."""
        for key, senses in self.keyed:
            with_key = examples.holding(self.side, key)
            wanted = bare(key.lower())
            criteria = (
                lambda text: len(with_key & examples.holding(1 - self.side,
                                                             text)),
                lambda text: (target.agreement(text, wanted) *
                              math.log(2 + frequency(counts, text))),
                lambda text: frequency(counts, text),
                lambda text: counts.get(('exact', text), 0))
            # Candidates in sense order, which decides what ties at the end;
            # an exclamation only where the key has nothing else ("Ich liebe
            # dich": "I love you.", not "Love you!").
            exclaimed = self.exclamations.get(key, ())
            candidates = [(s, t) for s, sense in enumerate(senses)
                          for t in range(len(sense)) if s not in exclaimed]
            candidates = self.standing_alone(examples, key, senses, candidates)
            used = criteria[0 if with_key else 1:]
            for criterion in used:
                if len(candidates) == 1:
                    break
                scores = [criterion(senses[s][t][0]) for s, t in candidates]
                top = max(scores)
                candidates = [c for c, score in zip(candidates, scores)
                              if score == top]
            self.answers[key] = candidates[0]
            # The other senses of an English key by the same criteria: the
            # English-German dictionary lists them in the order of their
            # translations ("well": "Absturzschacht", "Bohrloch", ... before
            # "nun" and "Brunnen"); the German-English one by importance.
            others = [s for s in range(len(senses)) if s != candidates[0][0]]
            if self.language == 'en' and len(others) > 1:
                self.further_order[key] = sorted(others, key=lambda s: tuple(
                    -criterion(senses[s][0][0]) for criterion in used) + (s,))

    def standing_alone(self, examples, key, senses, candidates):
        """The candidates without the pronouns that never translate the key
        where it ends a usage example, when other senses translate it there
        at least MIN_ALONE times: a single term is a word on its own, and a
        pronoun such as "keine" translates "no" only before the word it
        qualifies ("no time" - "keine Zeit"), where "Nein" translates it on
        its own ("vote yes or no" - "mit Ja oder Nein stimmen")."""
        at_end = examples.ending_with(self.side, key)
        if not at_end:
            return candidates
        # The dictionaries label a sense's last translation only
        # ("keine, keiner, keines <pron>").
        pronouns = {s for s, sense in enumerate(senses)
                    if any(pos == 'pronoun' for _, pos in sense)}
        alone = {c: len(at_end & examples.holding(1 - self.side,
                                                  senses[c[0]][c[1]][0]))
                 for c in candidates}
        if not any(count >= MIN_ALONE and c[0] not in pronouns
                   for c, count in alone.items()):
            return candidates
        return [c for c in candidates if alone[c] or c[0] not in pronouns]

    def records(self):
        """{key: Record} of every key."""
        records = {}
        for key, senses in self.keyed:
            best_sense, best_position = self.answers[key]
            text, pos = senses[best_sense][best_position]
            further = [(sense[0][1], sense[0][0])
                       for s, sense in enumerate(senses)
                       if s != best_sense and sense[0][0] != text]
            # A person's name stays as it is inside sentences.
            person = self.person.get(key, ())
            candidates = []
            # The answer itself first: the sense chosen for the key. An
            # exclamation ("I see!": "Aha!") is no reading of the words
            # inside a sentence ("I see the sea").
            exclaimed = self.exclamations.get(key, ())
            chosen = [] if best_sense in person else [(text, pos)]
            order = self.further_order.get(key, range(len(senses)))
            for translation, part in chosen + [
                    senses[s][0] for s in order
                    if s != best_sense and s not in person and s not in exclaimed]:
                candidate = ' '.join(tokens_of(translation))
                if candidate and candidate not in [c for _, c in candidates]:
                    candidates.append((part, candidate))
                    if len(candidates) == MAX_CANDIDATES:
                        break
            if person and not candidates:
                candidates = [(pos, self.spelling.get(key, key))]
            # The forms and phrases built from the word list rank pairs by
            # the candidates in the dictionary's order, as before they were
            # ranked: ranked, "crash" would hold "schlafen" and "schläft"
            # become "crashes".
            listed = None
            if key in self.further_order:
                listed = []
                for translation, _ in chosen + [
                        senses[s][0] for s in range(len(senses))
                        if s != best_sense and s not in person and
                        s not in exclaimed]:
                    candidate = ' '.join(tokens_of(translation))
                    if candidate and candidate not in listed:
                        listed.append(candidate)
                        if len(listed) == MAX_CANDIDATES:
                            break
                listed.insert(0, text)
            verbs = None
            if self.language == 'en' and may_open_command(key):
                verbs = ranked_verbs(senses, best_sense, order)
            records[key] = Record((pos, text), further, candidates, listed,
                                  verbs)
        return records


class Record:
    """A key's answer, further senses and sentence candidates, each a
    (part of speech, text) pair."""

    __slots__ = ('answer', 'further', 'candidates', 'listed', 'verbs')

    def __init__(self, answer, further, candidates, listed=None, verbs=None):
        self.answer = answer
        self.further = further
        self.candidates = candidates
        # The candidates' texts in the dictionary's sense order, where the
        # candidates are ranked otherwise.
        self.listed = listed
        # An English key's German infinitives of its verb senses, the
        # answer's first and the others as the answer's criteria rank them,
        # those the dictionaries file as verbs first, and their number.
        self.verbs = verbs


# A German infinitive as a command says it: in small letters, up to three
# words, "sich" first at most ("stumm schalten", "sich abmelden"); no
# preposition first, which an object the dictionaries wrote as "etw." left
# behind ("auf etw. zugreifen").
GERMAN_INFINITIVE = re.compile(
    r'^(?:sich )?(?:[a-zäöüß]+ ){0,2}[a-zäöüß]{2,}(?:en|ern|eln)$')
GERMAN_PREPOSITIONS = frozenset((
    'an', 'auf', 'aus', 'bei', 'durch', 'für', 'gegen', 'in', 'mit', 'nach',
    'über', 'um', 'unter', 'von', 'vor', 'zu'))


def command_verb(sense, labelled):
    """The first translation of a sense that is a verb's infinitive, filed
    as a verb (LABELLED) or under no part of speech, or None."""
    for text, part in sense:
        if (part != ('verb' if labelled else 'unknown') or
                not GERMAN_INFINITIVE.match(text)):
            continue
        words = text.split(' ')
        first = words[1] if words[0] == 'sich' and len(words) > 1 else words[0]
        if len(words) == 1 or first not in GERMAN_PREPOSITIONS:
            return text
    return None


def may_open_command(key):
    """Whether an English key may open a command: a word in small letters
    or one and a particle."""
    if key != key.lower():
        return False
    blank = key.find(' ')
    return blank < 0 or key[blank + 1:] in demo_forms.EN_PARTICLES


def ranked_verbs(senses, best_sense, order):
    """(infinitives, how many of them the dictionaries file as verbs) of a
    key's SENSES: the answer's (BEST_SENSE) first, the others in ORDER, those
    filed as verbs before those filed under no part; None for none."""
    ranked = [best_sense] + [s for s in order if s != best_sense]
    verbs, labelled_verbs = [], 0
    for labelled in (True, False):
        for s in ranked:
            verb = command_verb(senses[s], labelled)
            if verb and verb not in verbs:
                verbs.append(verb)
        if labelled:
            labelled_verbs = len(verbs)
    return (verbs, labelled_verbs) if verbs else None


def is_verb_candidate(part, text):
    """Whether an English key's sentence candidate reads as a verb: one the
    dictionaries file so, or an infinitive they file under no part."""
    return part == 'verb' or (part == 'unknown' and
                              bool(GERMAN_INFINITIVE.match(text)))


def verb_sense_lines(lines, records):
    """Whole-input lines "en =|+ _verbsense_ KEY verb INFINITIVE": the verb
    senses a command opened by an English word or phrasal verb may read,
    where the key's sentence candidates (LINES) hold no verb and the
    dictionaries file one of its senses as a verb (RECORDS; "mute":
    "abdämpfen", "dämpfen", "stumm schalten", which the candidates "stumm",
    "stumme" lose), ranked, at most MAX_VERB_SENSES; the package writer
    keeps one. A phrasal verb written apart whose spelling as one word
    shares a verb sense with it reads as that sense, which both spellings
    mean ("back up", "backup": "sichern", not "ausholen")."""
    verb_keys = set()
    keys = []
    for line in lines:
        if not line.startswith('en\t~\t'):
            continue
        key, part, text = line[5:].split('\t')
        if not may_open_command(key):
            continue
        if not keys or keys[-1] != key:
            keys.append(key)
        if is_verb_candidate(part, text):
            verb_keys.add(key)
    out = []
    for key in keys:
        record = records.get(key)
        if record is None or not record.verbs:
            continue
        words = key.split(' ')
        ranked, labelled = record.verbs
        verbs = []
        if len(words) == 2:
            joined = records.get(''.join(words))
            if joined is not None and joined.verbs:
                verbs = [v for v in ranked if v in joined.verbs[0]][:1]
        # A key the dictionaries give a verb sense.
        if not verbs and labelled and key not in verb_keys:
            verbs = ranked[:MAX_VERB_SENSES]
        out += ['en\t%s\t_verbsense_ %s\tverb\t%s' % ('+' if k else '=', key, verb)
                for k, verb in enumerate(verbs)]
    return out


def corpus_lines(into, out_of):
    """The word list's share of the language-model corpus of the language
    that `into` translates into and `out_of` translates from: texts of
    blank-separated tokens."""
    texts = []
    for entry in into.entries.values():
        if entry is None:
            continue
        texts.extend(split_top_level(entry.line))
        texts.extend(target for _, target in entry.examples)
    for entry in out_of.entries.values():
        if entry is None:
            continue
        texts.append(entry.headword)
        texts.extend(source for source, _ in entry.examples)
    lines = []
    for text in texts:
        tokens = tokens_of(text)
        if tokens:
            lines.append(' '.join(tokens))
    return lines


def cased_corpus(lines):
    """Undoes sentence-initial capitals in the lines (texts of blank-separated
    tokens): a first token goes to lower case when the corpus writes it so
    more often than as written inside lines. Returns the counts of all
    tokens and of those inside lines."""
    firsts = collections.Counter(line.partition(' ')[0] for line in lines)
    counts = collections.Counter()
    # Counted a few thousand lines at a time: one split and update per chunk
    # instead of per line.
    for start in range(0, len(lines), 4096):
        counts.update(' '.join(lines[start:start + 4096]).split(' '))
    inside = counts.copy()
    inside.subtract(firsts)
    for i, line in enumerate(lines):
        first, blank, rest = line.partition(' ')
        lower = first.lower()
        if lower != first and inside[lower] > inside[first]:
            lines[i] = lower + blank + rest
            counts[first] -= 1
            counts[lower] += 1
    return counts, inside


def text_frequency(counts, text):
    """How often the rarest word of a text occurs in the corpus."""
    words = text.split()
    return min(counts.get(word, 0) for word in words) if words else 0


def folded(record, lower):
    """A capitalised key's record with the senses of its rare lower case
    after its own."""
    if lower is None:
        return record
    own = [text for _, text in record.candidates]
    return Record(record.answer, record.further + [lower.answer] + lower.further,
                  record.candidates + [c for c in lower.candidates
                                       if c[1] not in own])


def key_lines(language, keys, answer, further, candidates, limit, inside):
    """The lines of one entry under each of its spellings."""
    out = []
    for key in keys:
        out.append('\t'.join((language, '=', key, answer[0], answer[1])))
        out.extend('\t'.join((language, '+', key, pos, text))
                   for pos, text in further if text != answer[1])
        polite = language == 'en' and any(
            word in demo_forms.YOU_WORDS or word.startswith("you'")
            for word in key.lower().split(' '))
        seen = []
        for pos, text in candidates:
            if text not in demo_forms.ABBREVIATED_TITLES:
                text = demo_forms.first_word_cased(' '.join(tokens_of(text)),
                                                   inside, polite)
            if text and text not in seen:
                seen.append(text)
                out.append('\t'.join((language, '~', key, pos, text)))
                if len(seen) == limit:
                    break
    return out


def merged_lines(language, records, forms, counts, inside, casing):
    """The word-list lines of one source language: the dictionaries' keys
    with the forms and phrases of Ding added. Where Ding has inflected forms
    of a key ("is": "ist"), they come first among its sentence candidates,
    and the first is the answer when the target text uses it more often than
    the dictionaries' answer. Keys are spelt as `casing` says; records of
    capitalised keys of their own follow their lower-case key's."""
    keys = {key for key in records if key == key.lower()}
    keys.update(key for (lang, key) in forms.entries if lang == language)
    order = lambda k: k.encode('latin-1')
    # Each key as the tokeniser cuts it, with the key whose lines it takes;
    # English full forms also written short ("it is raining": "it 's
    # raining").
    source_of = {}
    glued = []
    for key in sorted(keys, key=order):
        if language == 'en' and demo_forms.as_tokenised(key) != key:
            glued.append(key)
        else:
            source_of[key] = key
    if language == 'en':
        # The short forms of full ones before the dictionaries' own glued
        # keys: "that 's" is "that is", not their "that's" ("i.e.").
        for key in sorted(source_of, key=order):
            for short, _ in demo_forms.contracted(key):
                source_of.setdefault(short, key)
        for key in glued:
            source_of.setdefault(demo_forms.as_tokenised(key), key)
        # And the full forms of the dictionaries' and Ding's phrases in
        # short ones: "you're right" is also said "you are right".
        for key in sorted(source_of, key=order):
            source = source_of[key]
            full = demo_forms.expanded(key)
            if (full != key and (source in records or (
                    (language, source) in forms.entries and
                    (language, source) not in forms.form_keys)) and
                    len(full.split(' ')) <= demo_forms.MAX_KEY_WORDS):
                source_of.setdefault(full, source)

    def first_translation(word):
        """The first candidate of a key of one word, or None; a title's
        noun ("die Frau": "the woman", not "the Mrs")."""
        if ((language, word) in forms.form_keys and
                (language, word) not in demo_forms.TITLES and
                forms.entries.get((language, word))):
            return forms.entries[(language, word)][0]
        record = records.get(word)
        return record.candidates[0][1] if record and record.candidates else None

    # Forms whose clause tells how they read, and the senses of each
    # reading, labelled so for the engine. A German verb's past participle
    # has English participles ("gehört": "heard", as against "belongs");
    # where it is a present form too ("aktiviert"), its senses that say the
    # English present are verbs ("activates"). An English past that is its
    # participle too ("displayed") has German participles ("angezeigt") and
    # German pasts, its verbs ("zeigte an").
    def finite_forms(side, kind):
        return {form[kind] for verb in forms.ding.finite_forms
                for form in verb[side] if kind in form}

    if language == 'de':
        participle_keys = {
            forms_of['past participle'] for forms_of in forms.ding.de_verbs.values()
            if 'past participle' in forms_of}
        finite_keys = finite_forms(0, 'present')
        participles = {
            forms_of[kind] for forms_of in forms.ding.en_verbs.values()
            for kind in ('past participle', 'past') if kind in forms_of}
        finite = finite_forms(1, 'present')
    else:
        participle_keys = finite_keys = (finite_forms(1, 'past') &
                                         finite_forms(1, 'participle'))
        participles = finite_forms(0, 'participle')
        finite = finite_forms(0, 'past')

    def labelled(sense, finite_key):
        part, text = sense
        if part != 'unknown':
            return sense
        if text in participles:
            return ('participle', text)
        return ('verb', text) if finite_key and text in finite else sense

    # The participle of each English present form ("removes": "removed").
    participle_of = {form['present']: form['participle']
                     for verb in forms.ding.finite_forms for form in verb[1]
                     if 'present' in form and 'participle' in form}

    def with_participle(candidates, senses, limit):
        """The candidates with a participle among the first LIMIT, from the
        key's SENSES where none is, in place of the last finite form where
        there are several: the clause chooses between the readings ("Die
        Summe wird berechnet": "calculated", not "calculates"). The
        participle of a finite candidate's verb comes first ("removes":
        "removed")."""
        shown = candidates[:limit]
        if not shown or any(part == 'participle' or text in participles
                            for part, text in shown):
            return candidates
        offered = [sense for sense in senses if sense[0] == 'participle']
        ours = {participle_of.get(text) for part, text in shown if part == 'verb'}
        participle = next((sense for sense in offered if sense[1] in ours),
                          offered[0] if offered else None)
        if participle is None:
            return candidates
        if len(shown) < limit:
            return shown + [participle]
        finite = [k for k, (part, _) in enumerate(shown) if part == 'verb']
        drop = finite[-1] if len(finite) >= 2 else len(shown) - 1
        return shown[:drop] + shown[drop + 1:] + [participle]

    out = []
    for key in sorted(source_of, key=order):
        source = source_of[key]
        record = records.get(source)
        spellings = casing.spellings(key)
        if key != key.lower() or key.capitalize() in source_of:
            # A closed table's own spelling, and its lower case apart
            # ("Ihnen": "you", "ihnen": "them").
            spellings = [key]
        capitalised = casing.split.get(source, []) if source == key else []
        if capitalised and casing.lower_is_rare(key):
            record = folded(records[capitalised[0]], record)
            spellings, capitalised = capitalised[:1], capitalised[1:]
        added = forms.entries.get((language, source), [])
        if added and record is not None and casing.is_acronym(source):
            out += key_lines(language, spellings, record.answer, record.further,
                             record.candidates, MAX_CANDIDATES, inside)
            record, spellings = None, [key]
        # The dictionaries' keys keep their number of candidates.
        limit = forms.limits.get((language, source), (
            demo_forms.MAX_FORM_CANDIDATES if record is None else MAX_CANDIDATES))
        # The part of speech of the forms made for the key ("kommt": verb).
        made = forms.part_of_speech.get((language, source), 'unknown')
        if record is None:
            if not added:
                continue
            answer, further = (made, added[0]), []
            candidates = [(made, text) for text in added]
        else:
            answer, further = record.answer, record.further
            candidates = record.candidates
            if added and (language, source) in forms.form_keys:
                if (language, source) in forms.own_candidates:
                    candidates = []
                candidates = [(made, text) for text in added] + candidates
                if ((language, source) in forms.own_answer or
                        (language, source) not in forms.keep_answer and
                        text_frequency(counts, added[0]) >
                        text_frequency(counts, answer[1])):
                    further = [answer] + further
                    answer = (made, added[0])
        if language == 'de' and key.count(' ') == 1:
            # An article and a word is what the two say ("das Haus": "the
            # house"), before an idiom the dictionaries key with them ("the
            # indoors").
            article, word = key.split(' ')
            article = demo_forms.article_english(article)
            translation = (first_translation(word)
                           if article and word in forms.nominal else None)
            if translation:
                composed = demo_forms.with_article(article, translation)
                if not candidates or composed != candidates[0][1]:
                    candidates = [('unknown', composed)] + candidates
                    further = [answer] + further
                    answer = candidates[0]
        if language == 'en' and key.count(' ') == 1:
            # An article and an adjective ("the old"): the German article
            # before the declined adjective, which the noun after it
            # chooses, before an idiom the dictionaries key with them ("das
            # Alter").
            article, word = key.split(' ')
            adjective = first_translation(word) if article in (
                'the', 'a', 'an') else None
            if adjective and forms.is_adjective(adjective):
                composed = demo_forms.with_german_article(article, adjective)
                candidates = [('adjective', text) for text in composed] + [
                    c for c in candidates if c[1] not in composed]
                further = [answer] + further
                answer = candidates[0]
        if language == 'en':
            adjective = forms.adjective_of.get(key)
            if adjective and adjective not in [c for _, c in candidates[:limit]]:
                # The everyday adjective among a noun's senses ("fine":
                # "Geldstrafe", "gut").
                candidates.insert(min(1, len(candidates)), ('adjective', adjective))
            candidates = declined(forms, candidates)
        own_candidates = (language, source) in forms.own_candidates
        for group, senses in spelt_alike(spellings, lambda spelling: kept_senses(
                language, spelling, answer, further, candidates, own_candidates)):
            if senses is None:
                # Its words one by one keep the negation and the pronouns.
                continue
            kept_answer, kept_further, kept_candidates = senses
            if key in participle_keys:
                finite_key = key in finite_keys
                kept_answer = labelled(kept_answer, finite_key)
                kept_further = [labelled(sense, finite_key)
                                for sense in kept_further]
                kept_candidates = with_participle(
                    [labelled(sense, finite_key) for sense in kept_candidates],
                    [kept_answer] + kept_further, limit)
            out += key_lines(language, group, kept_answer, kept_further,
                             kept_candidates, limit, inside)
        for form in capitalised:
            own = records[form]
            candidates = own.candidates
            if language == 'en':
                candidates = declined(forms, candidates)
            out += key_lines(language, [form], own.answer, own.further,
                             candidates, MAX_CANDIDATES, inside)
    return out


def kept_senses(language, spelling, answer, further, candidates,
                own_candidates):
    """(answer, further senses, candidates) of a key's spelling that keep
    what it negates and its personal pronouns (the polite "Sie" only where
    the spelling capitalises it), the answer a kept candidate; None where a
    key of several words keeps none. `own_candidates`: whether the
    candidates are the generator's own, which say the key as a whole
    ("thank you": "danke")."""
    key = spelling.lower()
    kept = demo_forms.keeping_negation(
        language, key, [text for _, text in candidates])
    if not own_candidates:
        capitals = {place: word for place, word in enumerate(spelling.split(' '))
                    if place and word != word.lower()}
        kept = demo_forms.keeping_pronouns(
            language, key, kept, capitals,
            [text for _, text in [answer] + further + candidates])
    if len(kept) == len(candidates):
        return answer, further, candidates
    if not kept:
        return None if ' ' in key else (answer, further, candidates)
    candidates = [c for c in candidates if c[1] in kept]
    if answer[1] not in kept:
        further = [answer] + further
        answer = candidates[0]
    return answer, further, candidates


def spelt_alike(spellings, senses_of):
    """([spelling], senses) of a key's spellings, those with the same
    senses in one group, in their order."""
    groups = []
    for spelling in spellings:
        senses = senses_of(spelling)
        for group, group_senses in groups:
            if group_senses == senses:
                group.append(spelling)
                break
        else:
            groups.append(([spelling], senses))
    return groups


def declined(forms, candidates):
    """English-to-German candidates with their adjectives' declined forms."""
    texts = forms.with_declined([text for _, text in candidates])
    pos_of = dict((text, pos) for pos, text in reversed(candidates))
    return [(pos_of.get(text, 'adjective'), text) for text in texts]


def test_sentences(dictionary, language):
    """The first three to six words of usage examples, spread evenly over
    the examples in sorted order."""
    texts = sorted({' '.join(tokens_of(source)[:MAX_SENTENCE_WORDS])
                    for entry in dictionary.entries.values() if entry
                    for source, _ in entry.examples})
    texts = [t for t in texts
             if len(t.split(' ')) >= MIN_SENTENCE_WORDS and latin1(t)]
    step = max(1, len(texts) // SENTENCES_PER_LANGUAGE)
    return [language + '\t' + t
            for t in texts[::step][:SENTENCES_PER_LANGUAGE]]


def phrasal_verb_lines(lines, phrasal):
    """Headwords of the phrasal verbs of opposite particles (PHRASAL, a
    phrasal_verbs.PhrasalVerbs) that no dictionary index holds ("turn on"),
    with their first German verb as answer and sentence candidate: in
    running text too a verb and its particle are one unit, not the verb's
    and the preposition's senses ("werden ein")."""
    held = {line.split('\t', 3)[2] for line in lines
            if line.startswith('en\t=\t')}
    out = []
    for unit, german in phrasal.first_pairs():
        if unit not in held:
            held.add(unit)
            out += ['en\t=\t%s\tverb\t%s' % (unit, german),
                    'en\t~\t%s\tverb\t%s' % (unit, german)]
    return out


def _led_by(key_lines, translation, part):
    """The lines of one key ("language<TAB>=|+|~<TAB>key<TAB>part<TAB>
    translation") with TRANSLATION its answer and first sentence candidate,
    the former answer a further sense, as many sentence candidates as
    before (one at least)."""
    language, _, key = key_lines[0].split('\t')[:3]
    rest = [line.split('\t') for line in key_lines]
    rest = [fields for fields in rest if fields[4] != translation]
    senses = [fields for fields in rest if fields[1] in '=+']
    candidates = [fields for fields in rest if fields[1] == '~']
    width = max(1, sum(line.split('\t')[1] == '~' for line in key_lines))
    out = ['%s\t=\t%s\t%s\t%s' % (language, key, part, translation)]
    out += ['%s\t+\t%s\t%s\t%s' % (language, key, fields[3], fields[4])
            for fields in senses]
    out.append('%s\t~\t%s\t%s\t%s' % (language, key, part, translation))
    out += ['\t'.join(fields) for fields in candidates[:width - 1]]
    return out


def unit_form_lines(lines, phrasal, ding):
    """LINES with the participles and present participles of each German
    verb whose answer is a phrasal verb of opposite particles (PHRASAL, a
    phrasal_verbs.PhrasalVerbs) led by the phrasal verb's, as Ding (a
    demo_forms.Ding) forms them ("eingeschaltet": "switched on", not
    "intercalary"; "einschaltend": "switching on"), and those of each such
    unit by its first German verb's where that one's answer is the unit
    ("switched on": "eingeschaltet", not "zugeschaltet"). A form whose answer
    is a finite verb ("turned off": "drehte ab") keeps it: the clause tells
    past and participle apart."""
    answers = {}
    at = collections.defaultdict(list)
    for index, line in enumerate(lines):
        language, kind, key, _, translation = line.split('\t')
        at[language, key].append(index)
        if kind == '=':
            answers[language, key] = translation
    lead = {}
    for (language, german), unit in answers.items():
        if language != 'de' or german not in phrasal.units.get(unit, ()):
            continue
        verb, particle = unit.split(' ')
        english = ding.en_verbs.get(verb, {})
        for kind in ('past participle', 'participle'):
            form = ding.de_verbs.get(german, {}).get(kind)
            if not form or kind not in english:
                continue
            english_form = '%s %s' % (english[kind], particle)
            part = 'participle' if kind == 'past participle' else 'unknown'
            lead['de', form] = english_form, part
            if phrasal.german_of(unit) == german:
                lead['en', english_form] = form, part
    found = {}
    for (language, key), (translation, part) in lead.items():
        indices = at.get((language, key))
        if not indices:
            continue
        key_lines = [lines[i] for i in indices]
        if key_lines[0].split('\t')[3] == 'verb':
            continue
        found[indices[0]] = _led_by(key_lines, translation, part)
        for i in indices[1:]:
            found[i] = []
    out = []
    for index, line in enumerate(lines):
        out.extend(found.get(index, [line]))
    return out


def main():
    if len(sys.argv) != 6:
        sys.exit(__doc__)
    dictd_dir, output, ding_path, fortunes_de, fortunes_en = sys.argv[1:]
    # Millions of long-lived objects and no reference cycles: the cyclic
    # collector would only walk them again and again.
    gc.disable()
    english, german = (Dictionary(dictd_dir, name) for _, name in DIRECTIONS)
    english.parse(german.keys)
    german.parse(english.keys)
    # Ding is read once: its misspelt verbs, forms, phrasal verbs and
    # participles all come from these lines.
    ding_lines = demo_forms.read_ding(ding_path)
    misspelt = demo_forms.ding_misspelt_verbs(ding_lines)
    english.forget(misspelt)
    german.forget(misspelt)
    examples = Examples(english, german)
    names = person_names.read_names()
    all_given = names['en']['first_names'] | names['de']['first_names']
    from_english = Direction('en', english, names['en']['first_names'],
                             all_given)
    from_german = Direction('de', german, names['de']['first_names'],
                            all_given)
    # Ding's forms rank their pairs by the candidates of keys of any case.
    views = {}
    for direction, target in ((from_english, german), (from_german, english)):
        counts_of = target.word_counts(direction.phrases())
        direction.choose(examples, target, counts_of)
        views[direction.language] = direction.merged_view()
        views[direction.language].choose(examples, target, counts_of)
        del counts_of
    records = {'en': from_english.records(), 'de': from_german.records()}
    any_case = {}
    for language, view in views.items():
        any_case[language] = dict(records[language])
        any_case[language].update(view.records())
    del views
    spellings = {d.language: (d.spelling, d.split, d.lower_keys, set(d.person))
                 for d in (from_english, from_german)}
    sentences = test_sentences(english, 'en') + test_sentences(german, 'de')
    del examples, from_english, from_german
    corpora = {language: corpus_lines(into, out_of)
               for language, into, out_of in (('de', english, german),
                                              ('en', german, english))}
    del english, german

    ding = demo_forms.Ding(ding_lines)
    counts, inside = {}, {}
    for language, fortunes in (('de', fortunes_de), ('en', fortunes_en)):
        lines = corpora[language]
        for text in ding.text[language] + demo_forms.read_fortunes(fortunes):
            tokens = tokens_of(text)
            if len(tokens) > 1:
                lines.append(' '.join(tokens))
        ding.text[language] = None
        counts[language], inside[language] = cased_corpus(lines)

    def candidates_of(language, key):
        """The word list's answer and candidates of a key."""
        record = any_case[language].get(key)
        if record is None:
            return []
        if record.listed is not None:
            return record.listed
        return [record.answer[1]] + [text for _, text in record.candidates]

    phrasal = phrasal_verbs.of_lines(ding_lines)
    participle_counts = passive.ding_participle_counts(ding_lines)
    del ding_lines
    forms = demo_forms.Forms(ding, counts, candidates_of, phrasal)
    del ding
    lines = []
    for language, target in (('en', 'de'), ('de', 'en')):
        casing = demo_case.Casing(*spellings[language], inside[language],
                                  demo_case.PRONOUNS[language],
                                  demo_forms.WRITTEN_PRONOUNS)
        lines += merged_lines(language, records[language], forms,
                              counts[target], inside[target], casing)
    lines += phrasal_verb_lines(lines, phrasal)
    lines = unit_form_lines(lines, phrasal, forms.ding)
    with open(output, 'w', encoding='utf-8') as f:
        f.write('\n'.join(lines) + '\n')
    directory = os.path.dirname(os.path.abspath(output))
    participles = passive.dictionary_participle_lines(
        lines, participle_counts)
    with open(os.path.join(directory, 'demo_participles.tsv'), 'w',
              encoding='utf-8') as f:
        f.writelines(line + '\n' for line in participles)
    with open(os.path.join(directory, 'demo_verb_senses.tsv'), 'w',
              encoding='utf-8') as f:
        f.writelines(line + '\n'
                     for line in verb_sense_lines(lines, records['en']))
    for language in ('de', 'en'):
        with open(os.path.join(directory, 'demo_corpus_%s.txt' % language),
                  'w', encoding='utf-8') as f:
            f.writelines(line + '\n' for line in corpora[language])
            f.writelines(line + '\n' for line in forms.text[language])
    with open(os.path.join(directory, 'demo_sentences.txt'), 'w',
              encoding='utf-8') as f:
        f.writelines(line + '\n' for line in sentences)


if __name__ == '__main__':
    main()
