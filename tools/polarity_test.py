#!/usr/bin/env python3
"""Tests of the phrasal verbs, the adverbs of frequency and the opposite
pairs of interface words, on labels of the test's own."""

import os
import re
import sys
import unittest

TOOLS = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, TOOLS)
import polarity  # noqa: E402

ENGINE_SOURCE = os.path.join(TOOLS, '..', 'translating', 'native_app',
                             'dictionary', 'negationframe.cc')


class Entry:
    def __init__(self, msgid, msgstr):
        self.msgid, self.msgstr, self.plural = msgid, msgstr, False


def labels(*pairs):
    return [(english.split(), german.split(), 'pkg') for english, german
            in pairs]


class PhrasalVerbTest(unittest.TestCase):

    def test_a_verb_and_its_particle_are_one_word(self):
        for words, joined in [
                (['Turn', 'On', 'Heating'], ['Turn On', 'Heating']),
                (['Log', 'out'], ['Log out']),
                (['Turn', 'Heating', 'On'], ['Turn', 'Heating', 'On']),
                (['Sort', 'On', 'Name'], ['Sort', 'On', 'Name']),
                (['Zoom', 'In', 'Zoom', 'Out'], ['Zoom In', 'Zoom Out'])]:
            self.assertEqual(polarity.join_phrasal_verbs(words), joined)

    def test_a_verb_alone_takes_no_sense_of_its_units(self):
        senses = polarity.unit_senses({'turn off': {'deaktivieren'},
                                       'turn on': {'anzeigen'}})
        for english, german, refused in [
                ('turn', 'deaktivieren', True),
                ('Turn', 'Deaktiviert', True),
                ('turn', 'einschalten', True),
                ('turn', 'anzeigen', True),
                ('out', 'verkleinern', True),
                ('turn', 'drehen', False),
                ('delete', 'deaktivieren', False)]:
            self.assertEqual(polarity.refuses(english, german, senses),
                             refused, (english, german))


class RunningTextTest(unittest.TestCase):

    def test_units_no_dictionary_holds_take_their_german_verb(self):
        import gen_demo_dictionary
        lines = gen_demo_dictionary.phrasal_verb_lines([
            'en\t=\tturn off\tverb\tzudrehen',
            'en\t~\tturn off\tverb\tzudrehen',
            'de\t=\tturn on\tunknown\tx'])
        self.assertIn('en\t=\tturn on\tverb\teinschalten', lines)
        self.assertIn('en\t~\tturn on\tverb\teinschalten', lines)
        # The dictionary's own entry stays as it is.
        self.assertFalse([l for l in lines if '\tturn off\t' in l])
        # Each headword once, its candidate right after it.
        keys = [l.split('\t')[2] for l in lines if l.split('\t')[1] == '=']
        self.assertEqual(len(keys), len(set(keys)))
        for k, line in enumerate(lines):
            if line.split('\t')[1] == '~':
                self.assertEqual(lines[k - 1].split('\t')[2],
                                 line.split('\t')[2])


class OppositePairTest(unittest.TestCase):

    def test_pairs_by_prefix_with_german_of_one_stem_or_listed(self):
        pairs = polarity.opposite_pairs(labels(
            ('Lock Barn', 'Scheune sperren'),
            ('Unlock Barn', 'Scheune entsperren'),
            ('Lock', 'Sperren'), ('Unlock', 'Entsperren'),
            # "dis" + "play" reads as a prefix, but German says no
            # opposite.
            ('Play Movie', 'Film wiedergeben'),
            ('Display Movie', 'Film anzeigen'),
            ('Show Barn', 'Scheune anzeigen'),
            ('Hide Barn', 'Scheune ausblenden'),
            # Differing in two words: no pair.
            ('Enable Old Barn', 'Alte Scheune aktivieren'),
            ('Disable New Barn', 'Neue Scheune deaktivieren')),
            participle_of={'sperren': 'gesperrt'})
        found = {pair.name(): pair for pair in pairs}
        self.assertEqual(sorted(found), ['hide/show', 'in/out', 'lock/unlock',
                                         'on/off'])
        self.assertEqual(found['lock/unlock'].words['de'],
                         ({'sperren', 'gesperrt'}, {'entsperren'}))
        self.assertEqual(found['on/off'].words['en'][0],
                         {'turn on', 'switch on', 'power on', 'log on'})
        self.assertIn('ausschalten', found['on/off'].words['de'][1])

    def test_sides_are_found_by_their_forms_only(self):
        for text, language, words, held in [
                ('Laufwerk en_tsperren', 'de', {'entsperren'}, True),
                ('Verbindung trennen', 'de', {'verbinden'}, False),
                ('Connection lost', 'en', {'connect'}, False),
                ('Disconnected', 'en', {'disconnect'}, True),
                ('Turned off the heating', 'en', {'turn off'}, True),
                ('Off the record', 'en', {'turn off'}, False),
                ('Nieeinhängenliste', 'de', {'nie'}, False)]:
            self.assertEqual(polarity.side_in(text, language, words), held,
                             text)

    def test_messages_whose_two_sides_hold_one_side(self):
        pairs = polarity.opposite_pairs(labels(
            ('Lock Barn', 'Scheune sperren'),
            ('Unlock Barn', 'Scheune entsperren')))
        messages = list(polarity.polar_messages([
            Entry('Could not unlock the barn', 'Scheune konnte nicht '
                  'entsperrt werden'),
            Entry('Lock screen', 'Bildschirm entsperren'),   # disagree
            Entry('Lock or unlock', 'Sperren oder entsperren'),  # both
            Entry('Barn locked', 'Scheune gesperrt')], pairs))
        self.assertEqual(messages, [
            ('en', 'lock/unlock', 1, 'Could not unlock the barn'),
            ('de', 'lock/unlock', 1,
             'Scheune konnte nicht entsperrt werden')])


class EngineListsTest(unittest.TestCase):

    def test_the_engine_reads_the_same_adverbs_of_frequency(self):
        with open(ENGINE_SOURCE, encoding='utf-8') as f:
            source = f.read()
        for name, words in (
                ('kEnglishFrequencyAdverbs',
                 polarity.ENGLISH_FREQUENCY_ADVERBS),
                ('kGermanFrequencyAdverbs', polarity.GERMAN_FREQUENCY_ADVERBS)):
            block = re.search(name + r'\[\] = \{(.*?)\};', source, re.S)
            self.assertIsNotNone(block, name)
            self.assertEqual(set(re.findall(r'"([^"]*)"', block.group(1))),
                             set(words), name)


if __name__ == '__main__':
    unittest.main()
