#!/usr/bin/env python3
"""Tests of the verb senses the demo word list keeps for commands, on
records and word-list lines of the test's own."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gen_demo_dictionary as gen  # noqa: E402


def record(*verbs, labelled=None):
    """A record whose ranked verb senses are VERBS, the first LABELLED
    (all by default) filed as verbs."""
    return gen.Record(('unknown', 'x'), [], [], None,
                      (list(verbs), len(verbs) if labelled is None else labelled))


class CommandVerbTest(unittest.TestCase):

    def test_infinitives_of_verb_senses(self):
        cases = [
            ([('stumm schalten', 'verb')], True, 'stumm schalten'),
            ([('sich abmelden', 'verb')], True, 'sich abmelden'),
            # An object the dictionaries wrote as "etw." leaves its
            # preposition behind; a noun, a past and a note are no
            # infinitive.
            ([('auf zugreifen', 'verb'), ('zugreifen', 'verb')], True, 'zugreifen'),
            ([('Zeichensprache benutzen', 'verb')], True, None),
            ([('fuhr ab', 'verb')], True, None),
            ([('(staatlich) kontrollieren', 'verb')], True, None),
            ([('steuern', 'unknown')], True, None),
            ([('steuern', 'unknown')], False, 'steuern'),
        ]
        for sense, labelled, expected in cases:
            self.assertEqual(gen.command_verb(sense, labelled), expected, sense)


class VerbSenseLinesTest(unittest.TestCase):

    def test_keys_whose_candidates_hold_no_verb(self):
        lines = [
            'en\t=\tmute\tunknown\tstumm',
            'en\t~\tmute\tunknown\tstumm',
            'en\t~\tmute\tadjective\tstumme',
            'en\t~\tprint\tverb\tdrucken',
            'en\t~\tblock\tunknown\tsperren',
            'en\t~\tpage\tnoun\tSeite',
            'en\t~\tlie doggo\tunknown\tabtauchen',
            'en\t~\tMark\tnoun\tMark',
            'en\t~\tgroup\tnoun\tGruppe',
            'de\t~\tstumm\tadjective\tmute',
        ]
        records = {
            'mute': record('abdämpfen', 'stumm schalten'),
            'print': record('drucken'),
            'block': record('blockieren'),
            'page': record('anpiepsen'),
            'lie doggo': record('abtauchen'),
            'Mark': record('markieren'),
            # Only senses of no part: no verb the dictionaries mark.
            'group': record('gruppieren', labelled=0),
        }
        self.assertEqual(gen.verb_sense_lines(lines, records), [
            'en\t=\t_verbsense_ mute\tverb\tabdämpfen',
            'en\t+\t_verbsense_ mute\tverb\tstumm schalten',
            'en\t=\t_verbsense_ page\tverb\tanpiepsen',
        ])

    def test_a_phrasal_verb_reads_as_the_sense_both_spellings_share(self):
        lines = [
            'en\t~\tback up\tverb\tausholen',
            'en\t~\tbackup\tnoun\tReserve',
            'en\t~\tshut down\tverb\therunterfahren',
        ]
        records = {
            'back up': record('ausholen', 'sich stauen', 'sichern', labelled=2),
            'backup': record('sichern'),
            'shut down': record('herunterfahren'),
            'shutdown': record('abschalten'),
        }
        self.assertEqual(gen.verb_sense_lines(lines, records), [
            'en\t=\t_verbsense_ back up\tverb\tsichern',
            'en\t=\t_verbsense_ backup\tverb\tsichern',
        ])

    def test_at_most_max_verb_senses(self):
        verbs = ['verb' + 'a' * k + 'en' for k in range(gen.MAX_VERB_SENSES + 3)]
        out = gen.verb_sense_lines(['en\t~\tcontrol\tnoun\tKontrolle'],
                                   {'control': record(*verbs)})
        self.assertEqual(len(out), gen.MAX_VERB_SENSES)


if __name__ == '__main__':
    unittest.main()
