"""The wording of interface labels that no catalogue holds, learned from the
label pairs of the build catalogues.

A catalogue pair ("Rename File", "Datei umbenennen") says how interfaces
word each of its words and in which order. This module aligns the words of
all pairs (IBM Model 1 in both directions, started from Ding's
translations, so that the dictionary's candidates anchor the alignment;
a link counts where both directions agree) and learns from the links:

  * each word's interface senses by the part the German word plays in its
    label: a noun (capitalised inside a label), a command's verb (the
    infinitive that ends a German label), an adjective (the other words,
    with their endings gathered on one stem), a function word;
  * whether an English word opens commands (its German verb ends the
    label: "Rename File" -> "Datei umbenennen") and whether, before a
    noun, it is read as an adjective or as the first part of a compound;
  * compounds: where adjacent English words link to one German word
    ("Network Folder" -> "Netzwerkordner"), the German word is cut into
    the senses of the English words, which gives a noun's combining form
    ("Spalten" in "Spaltenbreite") and the form a word takes as a
    compound's last part ("leiste" for "bar");
  * the gender of German nouns (Ding's, else the last part's), and the
    English plural and gerund of each word where the catalogues write
    them;
  * the case style English labels are written in, by majority.

The translator composes a label none of whose wholes it knows from these
senses and the grammar of labels (tools/demo_package lays them into the
package; translating/native_app/dictionary/mergeddictlabels.cc reads them).
They are written as whole-input answers of two-word keys that open with a
marker word ("_noun_ folder"), in the word list's format: a marker word
never reaches the translator as a word of a text, since the interface pass
reads an underscore before a letter as an accelerator mark.
"""

import collections
import re

import demo_forms
import gettext_catalogues

# The marker words that open the keys of each kind of entry.
NOUN = '_noun_'
VERB = '_verb_'
ADJECTIVE = '_adj_'
WORD = '_word_'
MODIFIER = '_mod_'
HEAD = '_head_'
STYLE = '_style_'
LINK = '_link_'
GENDER = '_gender_'
# Tag words inside answers.
GENDER_TAGS = {'m': '_m_', 'f': '_f_', 'n': '_n_', 'pl': '_p_'}
COMMAND = '_cmd_'        # the English verb opens command labels
ATTRIBUTIVE = '_attr_'   # before a noun the word is an adjective
UNINFLECTED = '_u_'      # an adverb or particle: no endings
PLURAL = '_pl_'          # what follows is the plural
TITLE_CASE = '_title_'
SENTENCE_CASE = '_sentence_'
NO_LINK = '_0_'

MAX_ENGLISH_WORDS = 6
MAX_GERMAN_WORDS = 8
ITERATIONS = 6
# Ding's translations start this many times as likely as other words.
DICTIONARY_PRIOR = 5.0
# A sense Ding also gives counts this much more in choosing among senses.
DICTIONARY_BONUS = 1.5
# Senses linked fewer times than this are noise unless Ding gives them.
MIN_LINKS = 2
MIN_CLASS_SHARE = 0.2
# What a sense that one more package links counts, in links.
PACKAGE_WEIGHT = 3
# A word takes the catalogues' wording as a label of its own where it is
# linked this many times.
MIN_SINGLE_LINKS = 4
# A noun ending says a gender, or a linking element, where this many nouns
# with it say so and this share of them agree.
MIN_ENDING_NOUNS = 30
MIN_ENDING_SHARE = 0.75
MIN_LINK_NOUNS = 5
MIN_LINK_SHARE = 0.6
MAX_ENDING = 5

ADJECTIVE_ENDINGS = ('en', 'em', 'er', 'es', 'e')
# Compound parts join with these linking elements ("Seite" + "n" +
# "zahl"); a part may also drop its final "e" ("Such" of "Suche").
LINKS = ('', 's', 'n', 'en', 'es', '-')
GERMAN_INFINITIVE = re.compile(r'(?:en|ern|eln)$')
TOKEN = re.compile(r"[^\W\d_]+(?:['\u2019-][^\W\d_]+)*")

# Closed classes: the English words that join the phrases of a label and
# the German ones that say them.
ENGLISH_FUNCTION_WORDS = frozenset((
    'to', 'from', 'for', 'of', 'with', 'by', 'in', 'on', 'into', 'at', 'as',
    'about', 'without', 'per', 'via', 'over', 'under', 'after', 'before',
    'and', 'or', 'all', 'no'))
GERMAN_FUNCTION_WORDS = frozenset((
    'für', 'von', 'aus', 'mit', 'in', 'auf', 'nach', 'zu', 'zum', 'zur',
    'bei', 'über', 'unter', 'vor', 'an', 'als', 'ohne', 'im', 'am', 'vom',
    'beim', 'ins', 'bis', 'durch', 'gegen', 'um', 'seit', 'hinter',
    'zwischen', 'und', 'oder', 'alle', 'alles'))


def cap(word):
    return word[:1].upper() + word[1:]


def uncap(word):
    return word[:1].lower() + word[1:]


def words_of(label):
    """The label's words, or None when it holds anything but words."""
    words = label.split()
    if not words or not all(TOKEN.fullmatch(w) for w in words):
        return None
    return words


def label_pairs(catalogues):
    """(English words, German words, package) of the catalogue entries
    that are labels of words alone, from (package, entries) pairs."""
    pairs = []
    for package, entries in catalogues:
        for entry in entries:
            if not entry.msgstr or entry.plural:
                continue
            english = gettext_catalogues.label_of(entry.msgid,
                                                  MAX_ENGLISH_WORDS)
            german = gettext_catalogues.label_of(entry.msgstr,
                                                 MAX_GERMAN_WORDS)
            if english is None or german is None:
                continue
            english, german = words_of(english), words_of(german)
            if english and german:
                pairs.append((english, german, package))
    return pairs


class DingWords:
    """What Ding says of the words of the labels: translations both ways
    (the alignment's anchors), German noun genders, English adjectives."""

    def __init__(self, path, english_words, german_words):
        self.german_of = collections.defaultdict(set)   # en -> de, lower
        self.english_of = collections.defaultdict(set)  # de -> en, lower
        self.genders = collections.defaultdict(collections.Counter)
        self.english_adjectives = set()
        with open(path, encoding='utf-8') as ding:
            for line in ding:
                if line.startswith('#') or ' :: ' not in line:
                    continue
                de, en = line.rstrip('\n').split(' :: ', 1)
                self._read(de.split(' | '), en.split(' | '), english_words,
                           german_words)

    def _read(self, de_parts, en_parts, english_words, german_words):
        if len(de_parts) != len(en_parts):
            de_parts, en_parts = de_parts[:1], en_parts[:1]
        for de_part, en_part in zip(de_parts, en_parts):
            germans = []
            for alternative in demo_forms.split_alternatives(de_part):
                word = demo_forms.clean(alternative)
                if ' ' in word or not word:
                    continue
                for label in demo_forms.LABEL.findall(alternative):
                    if label in ('m', 'f', 'n', 'pl') and word[:1].isupper():
                        self.genders[word][label] += 1
                if word.lower() in german_words:
                    germans.append((word.lower(), '{adj}' in alternative))
            if not germans:
                continue
            for alternative in demo_forms.split_alternatives(en_part):
                word = demo_forms.clean(alternative)
                if word.startswith('to '):
                    word = word[3:]
                word = word.lower()
                if ' ' in word or word not in english_words:
                    continue
                for german, adjective in germans:
                    self.german_of[word].add(german)
                    self.english_of[german].add(word)
                    if adjective:
                        self.english_adjectives.add(word)

    def gender(self, noun):
        """The gender of a German noun, or of its longest last part Ding
        knows ("Netzwerkordner": "Ordner"): 'm', 'f', 'n', 'pl' or None."""
        for start in range(len(noun) - 2):
            counts = self.genders.get(cap(noun[start:]))
            if counts:
                singular = {g: n for g, n in counts.items() if g != 'pl'}
                if not singular:
                    return 'pl'
                return min(singular, key=lambda g: (-singular[g], g))
        return None


def model1(pairs, prior, iterations=ITERATIONS):
    """IBM Model 1 of the target words given the source words (and a null
    word), in lower case: {source: {target: probability}}. Ding's
    translations (`prior`: source -> targets) start DICTIONARY_PRIOR times
    as likely as the other words of the same labels."""
    table = collections.defaultdict(dict)
    for source, target in pairs:
        for s in source + ['']:
            row = table[s]
            for t in target:
                row[t] = DICTIONARY_PRIOR if t in prior.get(s, ()) else 1.0
    for row in table.values():
        total = sum(row.values())
        for t in row:
            row[t] /= total
    for _ in range(iterations):
        counts = collections.defaultdict(lambda: collections.defaultdict(float))
        for source, target in pairs:
            rows = [table[s] for s in source] + [table['']]
            keys = source + ['']
            for t in target:
                weights = [row[t] for row in rows]
                total = sum(weights)
                for s, weight in zip(keys, weights):
                    counts[s][t] += weight / total
        for s, row in counts.items():
            total = sum(row.values())
            table[s] = {t: c / total for t, c in row.items()}
    return table


def best_links(table, source, target):
    """For each target word the index of the source word it links to most
    likely, or -1 for the null word."""
    links = []
    null = table.get('', {})
    for t in target:
        best, link = null.get(t, 0.0), -1
        for i, s in enumerate(source):
            p = table.get(s, {}).get(t, 0.0)
            if p > best:
                best, link = p, i
        links.append(link)
    return links


class GermanClasses:
    """The part a German word plays in its label: 'N' a noun, 'V' the
    infinitive that ends a command, 'A' anything else (adjectives, adverbs,
    function words). German capitalises nouns and a label's first word: a
    first word is a noun where it is one elsewhere (capitalised inside a
    label, or a noun to Ding), unless an adjective ending before a noun or
    its use inside labels says otherwise."""

    def __init__(self, pairs, ding):
        self.ding = ding
        self.lower_inside = collections.Counter()
        self.capital_inside = collections.Counter()
        self.ending_commands = collections.Counter()
        for _, german, _ in pairs:
            for word in german[1:]:
                inside = (self.capital_inside if word[:1].isupper()
                          else self.lower_inside)
                inside[word.lower()] += 1
            last = german[-1]
            if (len(german) > 1 and last[:1].islower() and
                    GERMAN_INFINITIVE.search(last)):
                self.ending_commands[last] += 1

    def of(self, german, j):
        word = german[j]
        lower = word.lower()
        if not word[:1].isupper() or (len(word) > 1 and word.isupper()):
            if j == len(german) - 1 and GERMAN_INFINITIVE.search(lower) and (
                    len(german) > 1 or self.ending_commands[lower]):
                return 'V'
            return 'A'
        if j > 0:
            return 'N'
        if (len(german) > 1 and german[1][:1].isupper() and
                lower.endswith(ADJECTIVE_ENDINGS) and
                word not in self.ding.genders and
                self.lower_inside[lower] + 1 >= self.capital_inside[lower]):
            return 'A'
        commands = self.ending_commands[lower]
        if self.lower_inside[lower] > self.capital_inside[lower]:
            if len(german) == 1 and GERMAN_INFINITIVE.search(lower) and commands:
                return 'V'
            return 'A'
        if (len(german) == 1 and GERMAN_INFINITIVE.search(lower) and
                commands > self.capital_inside[lower]):
            return 'V'
        return 'N'


def stem_of(form):
    """An inflected adjective's stem and ending ("neue": "neu", "e")."""
    for ending in ADJECTIVE_ENDINGS:
        if form.endswith(ending) and len(form) > len(ending) + 2:
            return form[:-len(ending)], ending
    return form, ''


def is_plural(word, english_words):
    """Whether an English word is the plural of another the catalogues
    write ("files" of "file", "entries" of "entry")."""
    return ((word.endswith('s') and not word.endswith('ss') and
             word[:-1] in english_words) or
            (word.endswith('es') and word[:-2] in english_words) or
            (word.endswith('ies') and word[:-3] + 'y' in english_words))


def plural_of(word, english_words):
    """The plural the catalogues write of an English noun, or None."""
    for plural in (word + 's', word + 'es', word[:-1] + 'ies'):
        if plural in english_words and plural != word:
            return plural
    return None


def gerund_of(verb, english_words):
    """The -ing form the catalogues write of an English verb, or None."""
    for gerund in (verb + 'ing', verb[:-1] + 'ing', verb + verb[-1:] + 'ing'):
        if gerund in english_words:
            return gerund
    return None


def split_compound(german, parts, forms_of):
    """Cuts the German compound into one piece per English word of
    `parts`, each piece a known form of that word (`forms_of(word)`) with
    a linking element, or, for the last word, any noun Ding knows; yields
    (english word, 'mod' or 'head', piece as written) lists."""
    lower = german.lower()

    def cut(i, at, found):
        if i == len(parts) - 1:
            rest = lower[at:].lstrip('-')
            if len(rest) >= 3:
                yield found + [(parts[i], 'head', rest)]
            return
        for form in forms_of(parts[i]):
            form = form.lower()
            pieces = [form + link for link in LINKS]
            if form.endswith('e'):
                pieces.append(form[:-1])
            for piece in pieces:
                if piece and lower.startswith(piece, at) and \
                        len(lower) - at - len(piece) >= 3:
                    yield from cut(i + 1, at + len(piece),
                                   found + [(parts[i], 'mod',
                                             german[at:at + len(piece)])])

    yield from cut(0, 0, [])


class Lexicon:
    """The senses of the words of labels, learned from catalogue pairs."""

    def __init__(self, pairs, ding):
        self.ding = ding
        lower_pairs = [([w.lower() for w in e], [w.lower() for w in g])
                       for e, g, _ in pairs]
        self.english_words = {w for e, _ in lower_pairs for w in e}
        to_german = model1(lower_pairs, ding.german_of)
        to_english = model1([(g, e) for e, g in lower_pairs], ding.english_of)
        classes = GermanClasses(pairs, ding)
        # English word -> (class, German form) -> links
        self.german = collections.defaultdict(collections.Counter)
        # German word (nouns as written, others in lower case) -> (class,
        # English word) -> links
        self.english = collections.defaultdict(collections.Counter)
        # How often an English word opens a label whose German ends with
        # the verb linked to it, and how often it opens any label.
        self.commands = collections.Counter()
        self.openings = collections.Counter()
        # German compounds linked to several adjacent English words, and
        # how often each German word was so linked to each English phrase.
        self.compounds = []
        self.phrases = collections.defaultdict(collections.Counter)
        # English case style of labels of several words.
        self.styles = collections.Counter()
        # The packages that link each sense, for the majority of packages.
        self.german_packages = collections.defaultdict(
            lambda: collections.defaultdict(set))
        self.english_packages = collections.defaultdict(
            lambda: collections.defaultdict(set))
        for (english, german, package), (low_english, low_german) in zip(
                pairs, lower_pairs):
            links = best_links(to_german, low_english, low_german)
            back = best_links(to_english, low_german, low_english)
            kinds = [classes.of(german, j) for j in range(len(german))]
            alone = len(english) == 1 and len(german) == 1
            for j, i in enumerate(links):
                if i < 0 or not (back[i] == j or alone):
                    continue
                form = german[j] if kinds[j] == 'N' else low_german[j]
                self.german[low_english[i]][kinds[j], form] += 1
                self.english[form][kinds[j], low_english[i]] += 1
                self.german_packages[low_english[i]][kinds[j], form].add(
                    package)
                self.english_packages[form][kinds[j], low_english[i]].add(
                    package)
                if i == 0 and j == len(german) - 1 and kinds[j] == 'V' and \
                        len(english) > 1:
                    self.commands[low_english[0]] += 1
            if len(english) > 1:
                self.openings[low_english[0]] += 1
            if 1 < len(english) <= 4:
                self._note_style(english)
            for j, kind in enumerate(kinds):
                if kind != 'N':
                    continue
                linked = sorted({i for i, b in enumerate(back) if b == j} |
                                ({links[j]} - {-1}))
                if len(linked) >= 2 and \
                        linked == list(range(linked[0], linked[-1] + 1)):
                    words = [low_english[i] for i in linked]
                    self.compounds.append((words, german[j]))
                    self.phrases[german[j]][' '.join(words)] += 1

    def _note_style(self, english):
        later = [w for w in english[1:]
                 if w.lower() not in ENGLISH_FUNCTION_WORDS and w.isalpha()]
        if later and all(w[:1].isupper() for w in later):
            self.styles['title'] += 1
        elif later and all(w[:1].islower() for w in later):
            self.styles['sentence'] += 1

    def _senses(self, counts, anchors, packages=None):
        """{class: Counter(form)} by links, each package beyond the first
        that links a sense counting PACKAGE_WEIGHT more and Ding's senses
        DICTIONARY_BONUS more; rare senses left out, and a class that holds
        less than MIN_CLASS_SHARE of the word's links (a label's first word
        read as a noun) too."""
        senses = collections.defaultdict(collections.Counter)
        for (kind, form), links in counts.items():
            anchored = form.lower() in anchors
            if links >= MIN_LINKS or anchored:
                spread = len(packages[kind, form]) - 1 if packages else 0
                senses[kind][form] += (links + PACKAGE_WEIGHT * spread +
                                       (DICTIONARY_BONUS if anchored else 0))
        total = sum(sum(c.values()) for c in senses.values())
        for kind in list(senses):
            if sum(senses[kind].values()) < MIN_CLASS_SHARE * total:
                del senses[kind]
        return senses

    @staticmethod
    def _best(counter):
        return min(counter, key=lambda form: (-counter[form], form))

    def english_entries(self):
        """{English word: {kind: answer words}} for English sources."""
        entries = {}
        nouns = {}
        for word, counts in sorted(self.german.items()):
            senses = self._senses(counts, self.ding.german_of.get(word, ()),
                                  self.german_packages.get(word))
            entry = {}
            if senses['N']:
                forms = senses['N']
                # A genitive's "s" or a dative plural's "n" is no other noun
                # ("Ordners": "Ordner", "Fenstern": "Fenster").
                for form in sorted(forms):
                    for ending in ('s', 'es', 'n'):
                        if form.endswith(ending) and form[:-len(ending)] in forms:
                            forms[form[:-len(ending)]] += forms.pop(form)
                            break
                nouns[word] = self._best(forms)
            if senses['V']:
                verb = self._best(senses['V'])
                entry[VERB] = [verb] + ([COMMAND] if self._opens_commands(
                    word, senses) else [])
            if senses['A']:
                adjective = self._adjective(word, senses)
                if adjective:
                    entry[ADJECTIVE] = adjective
            entries[word] = entry
        modifiers, heads = self._compound_pieces(nouns)
        for word, noun in nouns.items():
            gender = self.ding.gender(noun)
            if gender is None:
                gender = 'f' if noun.endswith(('ung', 'heit', 'keit', 'ion',
                                               'tät', 'schaft', 'e')) else 'm'
            if is_plural(word, self.english_words):
                gender = 'pl'
            modifier = modifiers.get(word) or noun
            head = heads.get(word) or uncap(noun)
            entries[word][NOUN] = [GENDER_TAGS[gender], noun, modifier, head]
        for word in ENGLISH_FUNCTION_WORDS:
            counts = self._senses(self.german.get(word, {}), (),
                                  self.german_packages.get(word))
            if counts['A']:
                entries.setdefault(word, {})[WORD] = [self._best(counts['A'])]
        return entries

    def single_word_answers(self):
        """{(language, word): answers}: the wording of each word as a label
        of its own, by the class it is linked in most (a noun as it is, a
        verb's infinitive and an adjective's bare form capitalised as labels
        write them), then the other classes' wordings; for words linked at
        least MIN_SINGLE_LINKS times."""
        answers = {}
        for language, table, anchors_of, packages_of in (
                ('en', self.german, self.ding.german_of, self.german_packages),
                ('de', self.english, self.ding.english_of,
                 self.english_packages)):
            for word, counts in table.items():
                senses = self._senses(counts, anchors_of.get(word.lower(), ()),
                                      packages_of.get(word))
                totals = {kind: sum(senses[kind].values()) for kind in senses}
                if sum(totals.values()) < MIN_SINGLE_LINKS:
                    continue
                wordings = []
                for kind in sorted(totals, key=lambda k: (-totals[k], k)):
                    if kind == 'A' and language == 'en':
                        adjective = self._adjective(word, senses)
                        form = (adjective[-6] if adjective and
                                adjective[0] != UNINFLECTED else
                                adjective[1] if adjective else None)
                    else:
                        form = self._best(senses[kind])
                    if form and cap(form) not in wordings:
                        wordings.append(cap(form))
                if wordings:
                    answers[language, word] = wordings
        return answers

    def _opens_commands(self, word, senses):
        other = max(sum(senses['N'].values()), sum(senses['A'].values()))
        return (self.commands[word] * 2 >= self.openings[word] or
                sum(senses['V'].values()) >= other)

    def _adjective(self, word, senses):
        """The adjective's answer: its bare form and the forms of each
        ending (`ATTRIBUTIVE` first where, before a noun, it is rather an
        adjective than a compound's part), or `UNINFLECTED` and the word
        for an adverb or particle."""
        stems = collections.Counter()
        endings = collections.defaultdict(dict)
        bare = collections.Counter()
        # A form is inflected where its stem shows two endings or stands
        # alone too ("immer" is no "imm" with an ending).
        split = [(form, links) + stem_of(form) for form, links in
                 sorted(senses['A'].items(),
                        key=lambda item: (-item[1], item[0]))]
        shown = collections.defaultdict(set)
        for form, _, stem, ending in split:
            shown[stem].add(ending)
        for form, _, _, _ in split:
            shown[form].add('')
        for form, links, stem, ending in split:
            if ending and len(shown[stem]) >= 2:
                stems[stem] += links
                endings[stem].setdefault(ending, form)
            else:
                bare[form] += links
        attributive = sum(senses['A'].values()) >= sum(senses['N'].values())
        if not stems or max(stems.values()) < MIN_LINKS:
            if not bare:
                return None
            form = self._best(bare)
            if word in self.ding.english_adjectives or re.search(
                    r'(?:ed|able|ible|ive|al|ic|ous|ful|less|ent|ant|ar|ary)$',
                    word):
                return ([ATTRIBUTIVE] if attributive else []) + [form] + [
                    form + ending for ending in ('e', 'en', 'er', 'es', 'em')]
            return [UNINFLECTED, form]
        stem = self._best(stems)
        forms = [endings[stem].get(e, stem + e)
                 for e in ('e', 'en', 'er', 'es', 'em')]
        base = self._best(bare) if bare else stem
        return ([ATTRIBUTIVE] if attributive else []) + [base] + forms

    def _compound_cuts(self, nouns):
        """Each compound cut into the senses of its English words (the
        first cut whose last piece is that word's noun or a noun Ding
        knows), as (english word, 'mod' or 'head', piece) lists."""
        def forms_of(word):
            return [nouns[word]] if word in nouns else []

        for parts, german in self.compounds:
            for cut in split_compound(german, parts, forms_of):
                last_word, _, last = cut[-1]
                known = last_word in nouns and last == nouns[last_word].lower()
                if known or cap(last) in self.ding.genders:
                    yield cut
                    break

    def _compound_pieces(self, nouns):
        """The forms English nouns take in German compounds: as a first
        part (with its linking element) and as the last, by majority."""
        modifiers = collections.defaultdict(collections.Counter)
        heads = collections.defaultdict(collections.Counter)
        for cut in self._compound_cuts(nouns):
            for word, kind, piece in cut:
                (modifiers if kind == 'mod' else heads)[word][piece] += 1
        return ({w: self._best(c) for w, c in modifiers.items()},
                {w: self._best(c).lower() for w, c in heads.items()
                 if sum(c.values()) >= MIN_LINKS})

    def german_entries(self):
        """{German word: {kind: answer words}} for German sources."""
        entries = collections.defaultdict(dict)
        for word, counts in sorted(self.english.items()):
            senses = self._senses(counts, self.ding.english_of.get(
                word.lower(), ()), self.english_packages.get(word))
            if senses['N']:
                english = self._best(senses['N'])
                # A compound that links to a phrase says the phrase
                # ("Spaltenbreite": "column width").
                phrases = self.phrases.get(word)
                if phrases and max(phrases.values()) >= senses['N'][english]:
                    english = self._best(phrases)
                *first, last = english.split(' ')
                gender = self.ding.gender(word) or 'm'
                if is_plural(last, self.english_words):
                    gender = 'pl'
                plural = first + [plural_of(last, self.english_words) or last]
                entries[word][NOUN] = ([GENDER_TAGS[gender]] + first + [last] +
                                       [PLURAL] + plural)
            if senses['V']:
                verb = self._best(senses['V'])
                gerund = gerund_of(verb, self.english_words)
                entries[word.lower()][VERB] = [verb] + ([gerund] if gerund
                                                        else [])
            if senses['A']:
                english = self._best(senses['A'])
                kind = WORD if word.lower() in GERMAN_FUNCTION_WORDS else \
                    ADJECTIVE
                entries[word.lower()][kind] = [english]
        # Compound pieces: what the first and last parts say.
        nouns = {}
        for word, counts in self.german.items():
            senses = self._senses(counts, ())
            if senses['N']:
                nouns[word] = self._best(senses['N'])
        pieces = collections.defaultdict(collections.Counter)
        for cut in self._compound_cuts(nouns):
            for word, kind, piece in cut:
                pieces[MODIFIER if kind == 'mod' else HEAD,
                       piece.lower().rstrip('-')][word] += 1
        for (kind, piece), counts in pieces.items():
            if sum(counts.values()) >= MIN_LINKS and len(piece) >= 3:
                entries[piece][kind] = [self._best(counts)]
        return entries

    def link_table(self):
        """{noun ending: linking element} learned from the catalogues'
        compounds, for nouns whose own combining form they do not show
        ("Pflanze": "n")."""
        nouns = {}
        for word, counts in self.german.items():
            senses = self._senses(counts, ())
            if senses['N']:
                nouns[word] = self._best(senses['N'])
        links = collections.defaultdict(collections.Counter)
        for cut in self._compound_cuts(nouns):
            for word, kind, piece in cut:
                noun = nouns.get(word)
                if kind != 'mod' or not noun or \
                        not piece.lower().startswith(noun.lower()):
                    continue
                link = piece[len(noun):] or NO_LINK
                for length in range(1, MAX_ENDING + 1):
                    if length < len(noun):
                        links[noun[-length:].lower()][link] += 1
        return _by_ending(links, MIN_LINK_NOUNS, MIN_LINK_SHARE)

    def gender_table(self):
        """{noun ending: gender tag} by the majority of Ding's nouns."""
        endings = collections.defaultdict(collections.Counter)
        for noun, counts in self.ding.genders.items():
            gender = self.ding.gender(noun)
            if gender in ('m', 'f', 'n'):
                for length in range(1, MAX_ENDING + 1):
                    if length < len(noun):
                        endings[noun[-length:].lower()][GENDER_TAGS[gender]] += 1
        return _by_ending(endings, MIN_ENDING_NOUNS, MIN_ENDING_SHARE)

    def style(self):
        return (TITLE_CASE if self.styles['title'] >= self.styles['sentence']
                else SENTENCE_CASE)


def _by_ending(counts, minimum, share):
    """The endings whose majority is clear, where it differs from what a
    shorter ending of theirs says (the translator tries the longest
    ending first)."""
    clear = {}
    for ending, counter in counts.items():
        total = sum(counter.values())
        best = min(counter, key=lambda value: (-counter[value], value))
        if total >= minimum and counter[best] >= share * total:
            clear[ending] = best
    table = {}
    for ending in sorted(clear, key=len):
        shorter = next((clear[ending[k:]] for k in range(1, len(ending))
                        if ending[k:] in clear), None)
        if clear[ending] != shorter:
            table[ending] = clear[ending]
    return table


def word_list_lines(lexicon):
    """The lexicon as whole-input answers of the word list: "language<TAB>=
    <TAB>marker word<TAB>unknown<TAB>answer"."""
    lines = []
    for language, entries in (('en', lexicon.english_entries()),
                              ('de', lexicon.german_entries())):
        for word in sorted(entries, key=lambda w: w.encode('utf-8')):
            for kind in sorted(entries[word]):
                answer = ' '.join(entries[word][kind])
                if demo_forms.latin1(word) and demo_forms.latin1(answer):
                    lines.append('%s\t=\t%s %s\tunknown\t%s' % (
                        language, kind, word, answer))
    for marker, table in ((LINK, lexicon.link_table()),
                          (GENDER, lexicon.gender_table())):
        for ending in sorted(table, key=lambda e: e.encode('utf-8')):
            if demo_forms.latin1(ending):
                lines.append('en\t=\t%s %s\tunknown\t%s' % (
                    marker, ending, table[ending]))
    # The case style of English labels, for translations into English.
    lines.append('de\t=\t%s english\tunknown\t%s' % (STYLE, lexicon.style()))
    return lines
