#!/usr/bin/env python3
"""Generates the test data of the interface wording from the build
catalogues: what the translator's tests translate and check, which no step
of the package reads.

Reads the German .mo catalogues of the packages of role "build" in
PACKAGE_LIST, as gen_interface_vocabulary.py does, DING (Debian's
trans-de-en) and WORDS.learned, what gen_interface_vocabulary.py wrote of
its label lexicon. Reads each message once and writes, beside WORDS:
  WORDS.negated: "language<TAB>text" of the pairs whose two sides are
    negated (negation.is_negated), each side once and of one line: what a
    translation of them must keep is their negation;
  WORDS.passive: "language<TAB>text<TAB>sense" of the passive status
    messages whose participle has a sense
    (passive_messages.status_messages);
  WORDS.opposites: "pair<TAB>language<TAB>side<TAB>word<TAB>form<TAB>lemma"
    lines of the opposite pairs of interface words, with the form Ding
    gives each word and the word of its side it is a form of
    (tools/opposites.py);
  WORDS.polar: "language<TAB>pair<TAB>side<TAB>text" of the messages whose
    two sides hold one side of a pair;
  WORDS.finite: "language<TAB>text<TAB>verb<TAB>forms" of the messages whose
    subject a finite verb follows, with the forms that would change its
    tense or class (passive_messages.finite_verb_messages).
Entries that name keys or symbols are left out, as the package's generator
leaves them out.

Usage: gen_interface_test_messages.py CATALOGUE_DIR PACKAGE_LIST DING WORDS
"""

import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import demo_forms  # noqa: E402
import gettext_catalogues  # noqa: E402
import interface_labels  # noqa: E402
import negation  # noqa: E402
import opposites  # noqa: E402
import passive_messages  # noqa: E402


def one_line_sides(entry):
    """{language: text} of a catalogue entry's two sides, blanks around set
    aside, or None for a plural, an untranslated entry or a side that is
    empty or holds a line break or tab."""
    if not entry.msgstr or entry.plural:
        return None
    texts = {'en': entry.msgid.strip(), 'de': entry.msgstr.strip()}
    if any(not text or '\n' in text or '\t' in text or '\r' in text
           for text in texts.values()):
        return None
    return texts


class NegatedMessages:
    """Both sides of the entries whose two sides are negated, each once."""

    def __init__(self):
        self.seen = set()

    def of_entry(self, texts):
        if not all(negation.is_negated(text, language)
                   for language, text in texts.items()):
            return
        for side in (('en', texts['en']), ('de', texts['de'])):
            if side not in self.seen:
                self.seen.add(side)
                yield side


def test_messages(catalogues, pairs, english_participles,
                  german_participles, finite_forms):
    """(negated, passive, polar, finite) message lines of CATALOGUES, an
    iterable of (package, entries), each message read once."""
    negated, polar = [], []
    negated_messages = NegatedMessages()
    polar_messages = opposites.PolarMessages(pairs)
    all_entries = []

    def entries():
        # The passive messages' reader pulls each entry through here, where
        # the other two read it at the same time.
        for _, catalogue in catalogues:
            for entry in catalogue:
                texts = one_line_sides(entry)
                if texts is not None:
                    negated.extend(negated_messages.of_entry(texts))
                    polar.extend(polar_messages.of_entry(texts))
                all_entries.append(entry)
                yield entry

    status = list(passive_messages.status_messages(
        entries(), english_participles, german_participles))
    finite = list(passive_messages.finite_verb_messages(all_entries,
                                                        finite_forms))
    return negated, status, polar, finite


def main():
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    catalogue_dir, package_list, ding_path, words = sys.argv[1:]
    try:
        with open(words + '.learned', encoding='utf-8') as f:
            learned = json.load(f)
        catalogues = list(gettext_catalogues.read_catalogues(
            catalogue_dir,
            gettext_catalogues.packages_of(package_list, 'build'), []))
        ding_lines = demo_forms.read_ding(ding_path)
        participle_of = negation.ding_participles(ding_lines)
        pairs = opposites.opposite_pairs(
            interface_labels.label_pairs(catalogues),
            interface_labels.GERMAN_CLOSED_WORDS, participle_of,
            learned['phrasal'], learned['units'])
        pair_forms = opposites.word_forms(
            pairs, opposites.ding_forms(ding_lines), participle_of)
        finite_forms = passive_messages.FiniteForms(
            demo_forms.ding_verb_forms(ding_lines),
            demo_forms.ding_plural_nouns(ding_lines))
        negated, status, polar, finite = test_messages(
            catalogues, pairs, *learned['passive'], finite_forms)
    except (gettext_catalogues.CatalogueError, OSError, ValueError,
            KeyError) as error:
        sys.exit('gen_interface_test_messages: %s' % error)
    print('gen_interface_test_messages: %d negated messages, %d passive '
          'status messages, %d opposite pairs, %d messages holding one side, '
          '%d messages of a subject and its finite verb'
          % (len(negated), len(status), len(pairs), len(polar), len(finite)))
    for suffix, lines in (
            ('.negated', ('%s\t%s\n' % m for m in negated)),
            ('.passive', ('%s\t%s\t%s\n' % m for m in status)),
            ('.opposites', (l + '\n' for l in
                            opposites.pair_lines(pairs, pair_forms))),
            ('.polar', ('%s\t%s\t%d\t%s\n' % m for m in polar)),
            ('.finite', ('%s\t%s\t%s\t%s\n' % (language, text, verb,
                                               ' '.join(forms))
                         for language, text, verb, forms in finite))):
        with open(words + suffix + '.tmp', 'w', encoding='utf-8') as out:
            out.writelines(lines)
        os.replace(words + suffix + '.tmp', words + suffix)


if __name__ == '__main__':
    main()
