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
    ("haben Sie").
A sense of a capitalised headword that is a listed given name is a
person's name when it translates into given names or other capitalised
single words marked as names ("Peter": "Petrus" of the bible, "Michael":
"Mikhail"): inside sentences a name stays as it is, so such senses give no
sentence candidates, and a key with nothing else keeps the name itself.
"""

import re

# A lower case this many times rarer than the capitalised one in the text
# is a spelling of the capitalised word.
RARE_LOWER = 10
# Notes that mark a translation as a given name.
NAME_NOTE = re.compile(r'Note: [^\n]*(?:given name|forename|Vorname)')
ABBREVIATION = re.compile(r'\(([^()/]+?) /')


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


class Casing:
    """The spellings of one source language's keys."""

    def __init__(self, single, split, lower_keys, names, inside):
        """`single`: {key: spelling} of one-word keys whose headwords are
        all capitalised alike; `split`: {key: [capitalised spellings]} of
        those with lower-case headwords too; `lower_keys`: one-word keys with
        lower-case headwords; `names`: keys with senses that are personal
        names; `inside`: the language's token counts inside lines."""
        self.single = single
        self.split = split
        self.lower_keys = lower_keys
        self.names = names
        self.inside = inside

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
        spelt = [self.word(w) for w in words]
        first = ' '.join(spelt)
        if len(words) == 1:
            return [first]
        # The first word opens the key, where a sentence start is read in
        # lower case anyway.
        capital = ' '.join([spelt[0]] + [
            self.split[w][0] if w in self.split else s
            for w, s in zip(words[1:], spelt[1:])])
        return [first] if capital == first else [first, capital]
