"""Letter case of the demo package's keys, and entries for personal names.

Read by gen_demo_dictionary.py. The dictionaries key their entries in lower
case, but case separates words: "US" is not "us", "Gut" (an estate) not
"gut" (good), "Monday" is written so. The translator looks words up with
their case, so each key is spelt as its language writes it:
  * a single word as the dictionary's headwords write it (or the
    abbreviation "US" that leads to "United States");
  * where headwords of one key differ in case ("gut" and "Gut", "may" and
    "May"), each case is a key of its own with its own senses, but a lower
    case that the language's text hardly ever writes ("english" beside
    "English") adds its senses to the capitalised word's instead;
  * other words (the inflected forms and phrases of Ding) as the language
    text writes them more often inside its lines ("Hauses", "I'm");
  * keys of several words word by word, once more with the capitalised form
    of words after the first whose two cases are keys of their own
    ("das Gut"); a pronoun after the first word keeps the key's lower case
    ("none of us", not the country's "US"; "keiner von ihnen", not the
    polite "Ihnen"), and is capitalised in that second spelling only where
    a text the key was made from writes it so at that place ("haben Sie").
A sense of a capitalised headword that is a listed given name is a
person's name when it translates into given names or other capitalised
single words marked as names ("Peter": "Petrus" of the bible, "Michael":
"Mikhail"): inside sentences a name stays as it is, so such senses give no
sentence candidates, and a key with nothing else keeps the name itself.
"""

import collections
import re

# A lower case this many times rarer than the capitalised one in the text
# is a spelling of the capitalised word.
RARE_LOWER = 10
# Notes that mark a translation as a given name.
NAME_NOTE = re.compile(r'Note: [^\n]*(?:given name|forename|Vorname)')
ABBREVIATION = re.compile(r'\(([^()/]+?) /')
# Personal, possessive and reflexive pronouns, whose capitalised forms are
# other words ("US", "Es" the note) or the polite forms of others ("Sie",
# "Ihnen", "Ihr"). English "I" is always a capital.
_GERMAN_POSSESSIVES = tuple(
    stem + ending
    for stem in ('mein', 'dein', 'sein', 'ihr', 'unser', 'unsr', 'euer', 'eur')
    for ending in ('', 'e', 'en', 'em', 'er', 'es')
    # "sein" is also the verb, "unsr" and "eur" no word without an ending.
    if stem + ending not in ('sein', 'unsr', 'eur'))
PRONOUNS = {
    'en': frozenset((
        'me', 'you', 'he', 'him', 'she', 'her', 'it', 'we', 'us', 'they',
        'them', 'my', 'your', 'his', 'its', 'our', 'their', 'mine', 'yours',
        'hers', 'ours', 'theirs', 'myself', 'yourself', 'himself', 'herself',
        'itself', 'ourselves', 'yourselves', 'themselves')),
    'de': frozenset((
        'ich', 'mich', 'mir', 'du', 'dich', 'dir', 'er', 'ihn', 'ihm', 'sie',
        'es', 'wir', 'uns', 'euch', 'ihnen', 'sich') + _GERMAN_POSSESSIVES),
}
_ANY_PRONOUN = PRONOUNS['en'] | PRONOUNS['de']


def written_forms(headword_line, headword):
    """The headword and the abbreviations the headword line gives."""
    return [headword] + [a.strip() for a in ABBREVIATION.findall(headword_line)]


def written_form(forms, key):
    """The spelling of a one-word key that an entry's written forms give:
    the first form of letters only that is the key in some case, else the
    key."""
    for form in forms:
        if form.isalpha() and form.lower() == key:
            return form
    return key


def is_person_sense(translations, form, given, all_given, name_note, religious):
    """Whether a sense of the capitalised headword `form` maps a person's
    name to another language's form of it. `translations` are its
    (text, part of speech) pairs, `given` the given names of the headword's
    language, `all_given` those of both languages."""
    if form not in given or not translations:
        return False
    texts = [text for text, _ in translations]
    if not all(' ' not in t and t[:1].isupper() for t in texts):
        return False
    return (name_note or religious or
            all(t in all_given or t == form for t in texts))


def title(word):
    return word[:1].upper() + word[1:]


class WrittenPronouns:
    """Where the texts that keys are made from write a pronoun capitalised
    after their first word ("haben Sie", "auf Ihr Wohl"): the only places
    where a key of several words spells one so."""

    def __init__(self):
        self.capitals = collections.defaultdict(set)  # key -> {(place, form)}

    def note(self, words, key):
        """Notes the capitalised pronouns of a text's words as written,
        where they are the words of `key` in their case."""
        places = key.split(' ')
        if len(words) != len(places):
            return
        for place in range(1, len(words)):
            word = words[place]
            lower = word.lower()
            if word != lower and lower == places[place] and lower in _ANY_PRONOUN:
                self.capitals[key].add((place, word))

    def at(self, key):
        """{place: capitalised form} of a key's written pronouns."""
        return dict(self.capitals.get(key, ()))


class Casing:
    """The spellings of one source language's keys."""

    def __init__(self, single, split, lower_keys, names, inside, pronouns,
                 written):
        """`single`: {key: spelling} of one-word keys whose headwords are
        all capitalised alike; `split`: {key: [capitalised spellings]} of
        those with lower-case headwords too; `lower_keys`: one-word keys with
        lower-case headwords; `names`: keys with senses that are personal
        names; `inside`: the language's token counts inside lines;
        `pronouns`: the language's pronouns (PRONOUNS); `written`: the
        WrittenPronouns of the texts the keys were made from."""
        self.single = single
        self.split = split
        self.lower_keys = lower_keys
        self.names = names
        self.inside = inside
        self.pronouns = pronouns
        self.written = written

    def is_acronym(self, key):
        """Whether a one-word key is spelt with capitals after its first
        letter ("US", "WaR"): a key of Ding's in lower case ("us", "war")
        is then another word."""
        spelling = self.single.get(key, '')
        return spelling[1:] != spelling[1:].lower()

    def lower_is_rare(self, key):
        """Whether the split key's lower case is a mere spelling of its
        first capitalised form (never of a name: "peter" is no "Peter")."""
        form = self.split[key][0]
        return (form not in self.names and
                self.inside.get(key, 0) * RARE_LOWER <= self.inside.get(form, 0))

    def word(self, word):
        """A word's spelling in a key; split words keep the lower case."""
        if word in self.single:
            return self.single[word]
        if word in self.split:
            return self.split[word][0] if self.lower_is_rare(word) else word
        if word in self.lower_keys:
            return word
        capital = title(word)
        if capital != word and self.inside.get(capital, 0) > self.inside.get(word, 0):
            return capital
        return word

    def spellings(self, key):
        """The spellings of a key: one, or for a key of several words with
        split words, that and the one with those words capitalised."""
        words = key.split(' ')
        if len(words) == 1:
            return [self.word(key)]
        # The first word opens the key, where a sentence start is read in
        # lower case anyway. The capitals that the language's text or the
        # headwords give a pronoun belong to other words ("US", "Es" the
        # note) or to the polite forms, which only a written capital tells.
        spelt = [self.word(words[0])] + [
            w if w in self.pronouns else self.word(w) for w in words[1:]]
        written = self.written.at(key)
        capital = [spelt[0]] + [
            written.get(place, w) if w in self.pronouns else
            self.split[w][0] if w in self.split else s
            for place, (w, s) in enumerate(zip(words[1:], spelt[1:]), 1)]
        first, capital = ' '.join(spelt), ' '.join(capital)
        return [first] if capital == first else [first, capital]
