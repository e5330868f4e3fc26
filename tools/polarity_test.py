#!/usr/bin/env python3
"""Tests of the phrasal verbs by rule from a dictionary, the adverbs of
frequency and the opposite pairs of interface words, on dictionary lines
and labels of the test's own."""

import os
import re
import sys
import tempfile
import unittest

TOOLS = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, TOOLS)
import demo_forms  # noqa: E402
import opposites  # noqa: E402
import phrasal_verbs  # noqa: E402
import polarity  # noqa: E402

DICTIONARY = os.path.join(TOOLS, '..', 'translating', 'native_app',
                          'dictionary')
WORDS_SOURCE = os.path.join(DICTIONARY, 'closedwords.cc')

# Lines in Ding's form: "German | forms :: English | forms".
DING = '''\
# Version :: test
etw. einschalten; anschalten; anknipsen {vt} | einschaltend :: to switch on <> sth. | switching on
etw. ausschalten; abschalten {vt} | ausschaltend :: to switch off <> sth.; to power down <> sth. | switching off
abschalten {vi} [psych.] :: to switch off
sich anmelden; (sich) einloggen {vr} [comp.] :: to log in; to log on
sich abmelden; (sich) ausloggen {v} [comp.] :: to log out; to log off
etw. aufsetzen {vt} :: to put on <> sth.
etw. verschieben {vt} :: to put off <> sth.
hereinkommen {vi} :: to come in
herauskommen {vi} :: to come out
einkommen {vi} :: to come in
Scheune {f} :: barn
'''


def phrasal_of(text=DING):
    with tempfile.TemporaryDirectory() as root:
        path = os.path.join(root, 'ding.txt')
        with open(path, 'w', encoding='utf-8') as f:
            f.write(text)
        return phrasal_verbs.of_lines(demo_forms.read_ding(path))


class Entry:
    def __init__(self, msgid, msgstr):
        self.msgid, self.msgstr, self.plural = msgid, msgstr, False


def labels(*pairs):
    return [(english.split(), german.split(), 'pkg') for english, german
            in pairs]


class PhrasalVerbTest(unittest.TestCase):

    def test_units_of_opposite_particles_whose_german_verbs_are_opposite(self):
        phrasal = phrasal_of()
        # "put on" and "put off" are no opposites in German ("aufsetzen",
        # "verschieben"); "come in" pairs "hereinkommen" alone, not
        # "einkommen", which has no opposite of its base.
        self.assertEqual(sorted(phrasal.units), [
            'come in', 'come out', 'log in', 'log off', 'log on', 'log out',
            'switch off', 'switch on'])
        self.assertEqual(phrasal.units['come in'], ['hereinkommen'])
        # The pair whose lines name both verbs first leads; a verb without
        # an opposite ("anknipsen") is none of the unit's.
        self.assertEqual(phrasal.units['switch on'],
                         ['einschalten', 'anschalten'])
        self.assertEqual(phrasal.units['switch off'],
                         ['ausschalten', 'abschalten'])
        # Ding pairs "abmelden" alike with "log out" and "log off": the
        # first pair of particles says it.
        self.assertEqual(phrasal.english_of('abmelden'), 'log out')
        self.assertIsNone(phrasal.english_of('aufsetzen'))

    def test_the_switching_unit_is_the_one_most_german_verbs_say(self):
        phrasal = phrasal_verbs.PhrasalVerbs(
            {'turn on': ['andrehen', 'anmachen', 'anstellen'],
             'put on': ['anmachen', 'einschalten'],
             'take on': ['annehmen']},
            {'anmachen': ['put on', 'turn on'], 'annehmen': ['take on'],
             'einschalten': ['put on']})
        # Ding ranks "put on" first for "anmachen"; the unit three verbs
        # say is the switching one. Units of fewer verbs are no switching.
        self.assertEqual(phrasal.switching_unit('anmachen'), 'turn on')
        self.assertIsNone(phrasal.switching_unit('annehmen'))
        self.assertIsNone(phrasal.switching_unit('einschalten'))
        self.assertIsNone(phrasal.switching_unit('laufen'))

    def test_a_verb_and_its_particle_are_one_word(self):
        phrasal = phrasal_of()
        for words, joined in [
                (['Switch', 'On', 'Heating'], ['Switch On', 'Heating']),
                (['Switch', 'off'], ['Switch off']),
                (['Switch', 'Heating', 'On'], ['Switch', 'Heating', 'On']),
                (['Sort', 'On', 'Name'], ['Sort', 'On', 'Name']),
                (['Log', 'In', 'Switch', 'Off'], ['Log In', 'Switch Off'])]:
            self.assertEqual(phrasal.join(words), joined)

    def test_the_catalogues_units_are_those_that_end_a_clause(self):
        # A particle before a word may be a preposition ("Come in
        # Barn"), or a field's value may follow its colon ("Log in:"); at
        # the end of a clause it is the verb's, and so is its opposite.
        phrasal = phrasal_of().ending_clauses([
            'Come in Barn', 'Log in:', 'Log in: %s',
            'If the light is switched off, the barn is dark.'])
        self.assertEqual(sorted(phrasal.units), ['switch off', 'switch on'])
        self.assertEqual(phrasal.english_of('einschalten'), 'switch on')
        self.assertIsNone(phrasal.english_of('anmelden'))

    def test_the_german_verb_the_catalogues_say_comes_first(self):
        # "hereinkommen" is Ding's; the catalogues say "einschalten" for
        # "switch on" (split in a sentence) and "anmelden" for "log on",
        # but no verb of the other side ("ausschalten" for "switch on").
        phrasal = polarity.as_catalogues_say(phrasal_of(), [
            ('Switch on the barn light', 'Schalten Sie das Licht ein'),
            ('Switch on the pump', 'Pumpe anschalten'),
            ('Switch on the heater', 'Heizung anschalten'),
            ('Log on', 'Anmelden'),
            ('Log on to the barn', 'Bei der Scheune anmelden'),
            ('Switch on', 'Ausschalten')])
        self.assertEqual(phrasal.units['switch on'],
                         ['anschalten', 'einschalten'])
        self.assertEqual(phrasal.units['log on'], ['anmelden', 'einloggen'])
        self.assertEqual(phrasal.english_of('anmelden'), 'log on')
        self.assertEqual(phrasal.units['switch off'],
                         ['ausschalten', 'abschalten'])

    def test_a_verb_alone_takes_no_sense_of_its_units(self):
        phrasal = phrasal_of()
        senses = polarity.unit_senses(
            phrasal, {'switch off': {'deaktivieren'}, 'log on': {'anzeigen'}},
            # Labels of the verb alone say what it says ("Log": "Protokoll",
            # and, as a label of its own, "Anmelden").
            {'log': {'protokoll', 'anmelden'}})
        for english, german, refused in [
                ('switch', 'deaktivieren', True),
                ('Switch', 'Deaktiviert', True),
                ('switch', 'einschalten', True),
                ('log', 'anzeigen', True),
                ('out', 'abmelden', True),
                ('log', 'Anmelden', False),
                ('switch', 'wechseln', False),
                ('delete', 'deaktivieren', False)]:
            self.assertEqual(polarity.refuses(english, german, senses),
                             refused, (english, german))


class RunningTextTest(unittest.TestCase):

    def test_units_no_dictionary_holds_take_their_german_verb(self):
        import gen_demo_dictionary
        lines = gen_demo_dictionary.phrasal_verb_lines([
            'en\t=\tswitch off\tverb\tabdrehen',
            'en\t~\tswitch off\tverb\tabdrehen',
            'de\t=\tswitch on\tunknown\tx'], phrasal_of())
        self.assertIn('en\t=\tswitch on\tverb\teinschalten', lines)
        self.assertIn('en\t~\tswitch on\tverb\teinschalten', lines)
        # The dictionary's own entry stays as it is.
        self.assertFalse([l for l in lines if '\tswitch off\t' in l])
        # Each headword once, its candidate right after it.
        keys = [l.split('\t')[2] for l in lines if l.split('\t')[1] == '=']
        self.assertEqual(len(keys), len(set(keys)))
        for k, line in enumerate(lines):
            if line.split('\t')[1] == '~':
                self.assertEqual(lines[k - 1].split('\t')[2],
                                 line.split('\t')[2])


class OppositePairTest(unittest.TestCase):

    def test_pairs_by_prefix_with_german_of_one_stem_or_listed(self):
        pairs = opposites.opposite_pairs(labels(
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
            participle_of={'sperren': 'gesperrt'},
            phrasal=phrasal_of().units,
            unit_german={'switch off': {'deaktivieren'}})
        found = {pair.name(): pair for pair in pairs}
        self.assertEqual(sorted(found), ['hide/show', 'lock/unlock',
                                         'on/off'])
        self.assertEqual(found['lock/unlock'].words['de'],
                         ({'sperren', 'gesperrt'}, {'entsperren'}))
        # The particles' units of both pairs, "in" with "on".
        self.assertEqual(found['on/off'].words['en'][0],
                         {'switch on', 'log in', 'log on', 'come in'})
        self.assertEqual(found['on/off'].words['de'][1], {
            'ausschalten', 'abschalten', 'abmelden', 'ausloggen',
            'herauskommen', 'deaktivieren'})

    def test_entries_of_the_package_say_each_word_of_a_side(self):
        pairs = opposites.opposite_pairs(labels(
            ('Lock Barn', 'Scheune sperren'),
            ('Unlock Barn', 'Scheune entsperren'),
            ('Locked Barn', 'Scheune gesperrt'),
            ('Unlocked Barn', 'Scheune entsperrt'),
            ('Maximum Hay', 'Höchstwert Heu'),
            ('Minimum Hay', 'Mindestwert Heu')),
            participle_of={'sperren': 'gesperrt'},
            phrasal=phrasal_of().units)
        lines = opposites.pair_entry_lines(
            pairs, {'sperren': 'gesperrt'}, {'Höchstwert', 'Mindestwert'})
        entries = {tuple(line.split('\t')[0:3:2]): line.split('\t')[4]
                   for line in lines}
        # A participle's participles first, an infinitive's infinitives;
        # nouns with their capital, both ways; the particles' pair of
        # phrasal verbs none.
        self.assertEqual(entries['en', '_pair_ locked'],
                         'lock 0 gesperrt sperren')
        self.assertEqual(entries['en', '_pair_ unlock'],
                         'lock 1 entsperren entsperrt')
        self.assertEqual(entries['de', '_pair_ entsperrt'],
                         'lock 1 unlocked unlock')
        self.assertEqual(entries['en', '_pair_ minimum'],
                         'maximum 1 Mindestwert')
        self.assertEqual(entries['de', '_pair_ Höchstwert'],
                         'maximum 0 maximum')
        self.assertFalse(any('switch' in line for line in lines))
        self.assertTrue(all(line.split('\t')[1] == '=' and
                            line.split('\t')[3] == 'unknown'
                            for line in lines))

    def test_sides_are_found_by_their_forms_only(self):
        for text, language, words, held in [
                ('Laufwerk en_tsperren', 'de', {'entsperren'}, True),
                ('Kabel trennen', 'de', {'verbinden'}, False),
                ('Connection lost', 'en', {'connect'}, False),
                ('Disconnected', 'en', {'disconnect'}, True),
                ('Turned off the heating', 'en', {'turn off'}, True),
                ('Off the record', 'en', {'turn off'}, False),
                ('Nieeinhängenliste', 'de', {'nie'}, False),
                # A separable verb's particle after its base.
                ('Schalten Sie die Heizung aus.', 'de', {'ausschalten'}, True),
                ('Er schaltet das Licht um acht aus', 'de', {'ausschalten'},
                 True),
                # Its participle, and no other particle's.
                ('Heizung ausgeschaltet', 'de', {'ausschalten'}, True),
                ('Heizung eingeschaltet', 'de', {'ausschalten'}, False),
                ('Aus dem Schalter schalten', 'de', {'ausschalten'}, False)]:
            self.assertEqual(opposites.side_in(text, language, words), held,
                             text)

    def test_messages_whose_two_sides_hold_one_side(self):
        pairs = opposites.opposite_pairs(labels(
            ('Lock Barn', 'Scheune sperren'),
            ('Unlock Barn', 'Scheune entsperren')),
            phrasal=phrasal_of().units)
        messages = opposites.PolarMessages(pairs)
        found = []
        for msgid, msgstr in [
                ('Could not unlock the barn',
                 'Scheune konnte nicht entsperrt werden'),
                ('Lock screen', 'Bildschirm entsperren'),   # disagree
                ('Lock or unlock', 'Sperren oder entsperren'),  # both
                ('Switch off the barn light',
                 'Schalten Sie das Scheunenlicht aus'),
                ('Barn locked', 'Scheune gesperrt')]:
            found += messages.of_entry({'en': msgid, 'de': msgstr})
        self.assertEqual(found, [
            ('en', 'lock/unlock', 1, 'Could not unlock the barn'),
            ('de', 'lock/unlock', 1,
             'Scheune konnte nicht entsperrt werden'),
            ('en', 'on/off', 1, 'Switch off the barn light'),
            ('de', 'on/off', 1, 'Schalten Sie das Scheunenlicht aus')])


class EngineListsTest(unittest.TestCase):

    def test_the_engine_reads_the_same_lists(self):
        for source, name, words in (
                (WORDS_SOURCE, r'\benglish_frequency_adverbs\{',
                 polarity.ENGLISH_FREQUENCY_ADVERBS),
                (WORDS_SOURCE, r'\bgerman_frequency_adverbs\{',
                 polarity.GERMAN_FREQUENCY_ADVERBS),
                (WORDS_SOURCE, r'\bgerman_separable_particles\{',
                 polarity.GERMAN_SEPARABLE_PARTICLES),
                (WORDS_SOURCE, r'\benglish_opposite_particles\{',
                 phrasal_verbs.PARTICLES)):
            with open(source, encoding='utf-8') as f:
                block = re.search(name + r'(.*?)\}', f.read(), re.S)
            self.assertIsNotNone(block, name)
            self.assertEqual(set(re.findall(r'"([^"]*)"', block.group(1))),
                             set(words), name)
        # The opposite particles are separable ones.
        self.assertLessEqual(
            {p for pair in phrasal_verbs.GERMAN_OPPOSITE_PARTICLES
             for p in pair}, set(polarity.GERMAN_SEPARABLE_PARTICLES))


if __name__ == '__main__':
    unittest.main()
