#!/usr/bin/env python3
"""Tests of the negation detector and of the frames of negated messages
learned from catalogue pairs (of the test's own)."""

import os
import re
import sys
import tempfile
import unittest

TOOLS = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, TOOLS)
import demo_forms  # noqa: E402
import negation  # noqa: E402

ENGINE_SOURCE = os.path.join(TOOLS, '..', 'translating', 'native_app',
                             'dictionary', 'closedwords.cc')


class DetectorTest(unittest.TestCase):

    def test_negation_words_of_each_language(self):
        for text, language, negated in [
                ('Cannot open %s', 'en', True),
                ("Don't feed the goats", 'en', True),
                ('Don\u2019t feed the goats', 'en', True),
                ('NO BARNS', 'en', True),
                ('Unable to paint', 'en', True),
                ('Sow without seed', 'en', True),
                ('Notes and knots', 'en', False),
                ('Nothing to sow', 'en', False),
                ('Scheune kann nicht gestrichen werden', 'de', True),
                ('Keine Scheunen', 'de', True),
                ('Streichen fehlgeschlagen', 'de', True),
                ('Nein', 'de', True),
                ('Kei_ne Scheunen', 'de', True),
                ('_No Barns', 'en', True),
                ('Keinerlei Nichtigkeit', 'de', False),
                ('Scheune streichen', 'de', False)]:
            self.assertEqual(negation.is_negated(text, language), negated,
                             (text, language))
        self.assertTrue(negation.agree('No', 'Nein'))
        self.assertFalse(negation.agree('Cannot', 'hinzugefügt werden'))
        self.assertFalse(negation.agree('Out of Hay', 'Kein Heu mehr'))

    def test_the_engine_reads_the_same_word_lists(self):
        with open(ENGINE_SOURCE, encoding='utf-8') as f:
            source = f.read()
        for name, words in (('english_negations', negation.ENGLISH_NEGATIONS),
                            ('german_negations', negation.GERMAN_NEGATIONS)):
            block = re.search(r'\b' + name + r'\{(.*?)\}', source, re.S)
            self.assertIsNotNone(block, name)
            self.assertEqual(set(re.findall(r'"([^"]*)"', block.group(1))),
                             set(words), name)


class FramesTest(unittest.TestCase):

    def test_frames_and_participles_by_majority(self):
        frames = negation.Frames()
        for msgid, msgstr in [
                ('Could not paint %s', '%s konnte nicht gestrichen werden'),
                ('Could not paint the barn', 'Die Scheune konnte nicht '
                 'gestrichen werden'),
                ('Could not sow %s', 'Säen von %s fehlgeschlagen'),
                ('Cannot paint %s', '%s kann nicht gestrichen werden'),
                ("Can't paint %s", '%s kann nicht angemalt werden'),
                ('Unable to paint %s', '%s kann nicht gestrichen werden'),
                ('Failed to sow', 'Säen ist fehlgeschlagen'),
                ('Failed to sow %s', 'Säen von %s fehlgeschlagen'),
                ('Failed to mow %s', 'Mähen schlug fehl'),
                ('Failed to plough %s', 'Pflügen schlug fehl'),
                ('Failed to milk %s', 'Melken schlug fehl'),
                ('Paint barn', 'Scheune streichen'),
                ('Sowing failed', 'Säen ist fehlgeschlagen'),
                ('Painting the barn failed.', 'Streichen der Scheune ist '
                 'fehlgeschlagen.'),
                ('Milking failed', 'Melken gescheitert'),
                ('Mowing failed', 'Das Mähen hat nicht geklappt')]:
            frames.add(msgid, msgstr)
        english, german = frames.entries(
            {'sow': 'säen', 'dig': 'graben', 'paint': 'streichen'},
            {'säen': 'gesät', 'graben': 'gegraben', 'streichen': 'gestrichen'})
        self.assertEqual(english['could not'], ['konnte'])
        self.assertEqual(english['cannot'], ['kann'])
        # Entries no frame of the engine words count for nothing.
        self.assertEqual(english['failed to'], ['fehlgeschlagen'])
        self.assertEqual(english['failed'], ['ist', 'fehlgeschlagen'])
        self.assertEqual(german['ist fehlgeschlagen'], ['failed'])
        self.assertEqual(german['konnte'], ['could', 'not'])
        self.assertEqual(german['fehlgeschlagen'], ['failed', 'to'])
        # The catalogues' participle first, then Ding's for a verb they
        # hold in no frame ("dig").
        self.assertEqual(english['paint'], ['gestrichen', 'streichen'])
        self.assertEqual(english['dig'], ['gegraben', 'graben'])
        self.assertEqual(german['gestrichen'], ['paint'])
        self.assertEqual(german['angemalt'], ['paint'])
        self.assertEqual(german['graben'], ['dig'])
        self.assertNotIn('mow', english)

    def test_participles_of_dings_verbs(self):
        ding = '\n'.join([
            '# Version :: test',
            'streichen; anmalen {vt} | streichend; anmalend | gestrichen; '
            'angemalt | er streicht :: to paint | painting | painted',
            'etw. säen {vt} | säend | gesät :: to sow | sowing | sown',
            'pflügen {vt} :: to plough',
            'hoch heben {vt} | hoch hebend | hoch gehoben :: to lift',
            'graben {vi} | grabend :: to dig'])
        with tempfile.TemporaryDirectory() as root:
            path = os.path.join(root, 'ding.txt')
            with open(path, 'w', encoding='utf-8') as f:
                f.write(ding + '\n')
            self.assertEqual(negation.ding_participles(
                demo_forms.read_ding(path)), {
                'streichen': 'gestrichen', 'anmalen': 'angemalt',
                'säen': 'gesät'})


if __name__ == '__main__':
    unittest.main()
