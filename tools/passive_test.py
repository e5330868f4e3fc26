#!/usr/bin/env python3
"""Tests of the passive status shapes and of the participles' senses
learned from catalogue pairs (of the test's own)."""

import os
import re
import sys
import tempfile
import unittest

TOOLS = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, TOOLS)
import gettext_catalogues  # noqa: E402
import negation  # noqa: E402
import passive  # noqa: E402

ENGINE_SOURCE = os.path.join(TOOLS, '..', 'translating', 'native_app',
                             'dictionary', 'negationframe.cc')


# Verb lines of Ding's, and a noun's.
_DING = '\n'.join([
    '# Version :: test',
    'etw. streichen; anmalen {vt} | streichend; anmalend | '
    'gestrichen; angemalt :: to paint sth.; to colour sth. | '
    'painting; colouring | painted; coloured',
    'etw. tünchen; weißen {vt} | tünchend; weißend | getüncht; '
    'geweißt :: to whitewash; to paint white | whitewashing | '
    'whitewashed; painted',
    'säen {vt} | säend | gesät :: to sow | sowing | sown',
    'Scheune {f} | Scheunen :: barn | barns'])


def _read_ding(read):
    """What READ (a reader of Ding's file) makes of _DING."""
    with tempfile.TemporaryDirectory() as root:
        path = os.path.join(root, 'ding.txt')
        with open(path, 'w', encoding='utf-8') as f:
            f.write(_DING + '\n')
        return read(path)


class ShapeTest(unittest.TestCase):

    def test_statuses_and_what_is_none(self):
        for text, language, expected in [
                ('The barn was painted.', 'en',
                 ('The barn', 'painted', False)),
                ('All barns have been painted', 'en',
                 ('All barns', 'painted', False)),
                ('%s was not sown', 'en', ('%s', 'sown', True)),
                ("The barn hasn't been painted.", 'en',
                 ('The barn', 'painted', True)),
                ('Die Scheune wurde nicht gestrichen.', 'de',
                 ('Die Scheune', 'gestrichen', True)),
                ('Alle Scheunen sind gestrichen worden!', 'de',
                 ('Alle Scheunen', 'gestrichen', False)),
                ('Die Scheune wurde angemalt', 'de',
                 ('Die Scheune', 'angemalt', False)),
                ("The barn couldn't be painted.", 'en',
                 ('The barn', 'painted', True)),
                ('Scheunen konnten nicht gestrichen werden', 'de',
                 ('Scheunen', 'gestrichen', True)),
                ('The barn could be painted.', 'en', None),
                # A state, a clause, an impersonal passive, a finite verb.
                ('Die Scheune ist gestrichen.', 'de', None),
                ('The date the barn was painted because of rain.', 'en', None),
                ('Whether the barn was painted', 'en', None),
                ('Es wurde gestrichen.', 'de', None),
                ('The barn was red.', 'en', None),
                ('Die Scheune wurde rot.', 'de', None),
                ('3 barns were painted', 'en', None),
                ('The big red barn of the old farmer was painted', 'en',
                 None),
                # What follows the participle, what stands before the
                # German one, and what is no tail: a clause, a noun, a
                # preposition alone, a subject after the auxiliary.
                ('The barn was painted with %s.', 'en',
                 ('The barn', 'painted', False, 'with %s')),
                ('%s has not been moved into the old barn', 'en',
                 ('%s', 'moved', True, 'into the old barn')),
                ('Die Scheune wurde nicht mit %s gestrichen.', 'de',
                 ('Die Scheune', 'gestrichen', True, 'mit %s')),
                ('Die Scheune ist gestern nicht gestrichen worden', 'de',
                 ('Die Scheune', 'gestrichen', True, 'gestern')),
                ('The barn was painted because it rained', 'en', None),
                ('The barn was painted the color', 'en', None),
                ('The barn was painted with', 'en', None),
                ('Gestern wurde die Scheune gestrichen', 'de', None)]:
            parts = passive.parse(text, language)
            if expected and len(expected) == 3:
                expected += ('',)
            self.assertEqual(
                parts and (parts['subject'], parts['participle'],
                           parts['negated'], parts['tail']), expected, text)

    def test_the_engine_reads_the_same_word_lists(self):
        with open(ENGINE_SOURCE, encoding='utf-8') as f:
            source = f.read()
        for name, words in (
                ('kPassiveClauseWords', passive.CLAUSE_WORDS),
                ('kEnglishTailPrepositions',
                 passive.ENGLISH_TAIL_PREPOSITIONS),
                ('kGermanTailPrepositions', passive.GERMAN_TAIL_PREPOSITIONS),
                ('kNounOpeners', passive.NOUN_OPENERS),
                ('kStatusVerbs', passive.STATUS_VERBS)):
            block = re.search(name + r'\[\] = \{(.*?)\};', source, re.S)
            self.assertIsNotNone(block, name)
            # C++ joins adjacent literals ("\xC3\xBC" "ber").
            literals = re.sub(r'"\s+"', '', block.group(1))
            engine = {w.encode('ascii').decode('unicode_escape')
                      .encode('latin-1').decode('utf-8')
                      for w in re.findall(r'"([^"]*)"', literals)}
            self.assertEqual(engine, set(words), name)


class SensesTest(unittest.TestCase):

    def test_senses_by_majority_then_frames_then_ding(self):
        senses = passive.Senses()
        frames = negation.Frames()
        for msgid, msgstr in [
                ('The barn was painted.', 'Die Scheune wurde gestrichen.'),
                ('Barns have been painted', 'Scheunen wurden angemalt'),
                ('The barn has been painted', 'Die Scheune ist gestrichen '
                 'worden'),
                ('The field that was sown', 'Das Feld, das besät wurde'),
                ('Could not plough %s', '%s konnte nicht gepflügt werden'),
                ('Could not plough the field', 'Das Feld konnte nicht '
                 'umgegraben werden'),
                ('Could not plough it', 'Es konnte nicht gepflügt werden')]:
            senses.add(msgid, msgstr)
            frames.add(msgid, msgstr)
        english, german = senses.entries(
            frames, ({'dig': ['gegraben', 'graben']}, {}),
            {'plough': 'ploughed', 'dig': 'dug', 'paint': 'painted'})
        self.assertEqual(english['painted'], ['gestrichen'])
        self.assertEqual(german['angemalt'], ['painted'])
        self.assertEqual(english['sown'], ['besät'])
        self.assertEqual(english['ploughed'], ['gepflügt'])
        self.assertEqual(german['umgegraben'], ['ploughed'])
        self.assertEqual(english['dug'], ['gegraben'])

    def test_pairs_of_passives_count_as_ding_attests_them(self):
        senses = passive.Senses()
        for msgid, msgstr in [
                ('The barn was painted.', 'Die Scheune wurde gestrichen.'),
                ('Barns were painted red', 'Scheunen wurden rot gefärbt'),
                ('Barns were painted', 'Scheunen wurden gefärbt'),
                ('The hay was sold', 'Das Heu wurde verkauft')]:
            senses.add(msgid, msgstr)
        english, german = senses.entries(
            negation.Frames(), ({}, {}), {},
            {('painted', 'gestrichen'), ('painted', 'angemalt'),
             ('dyed', 'gefärbt')})
        self.assertEqual(english['painted'], ['gestrichen'])
        self.assertNotIn('gefärbt', german)
        # Ding knows neither side of "sold": the catalogues' pair stands.
        self.assertEqual(english['sold'], ['verkauft'])

    def test_dings_english_participles(self):
        self.assertEqual(_read_ding(passive.ding_english_participles), {
            'paint': 'painted', 'colour': 'coloured', 'whitewash':
            'whitewashed', 'sow': 'sown'})
        self.assertEqual(_read_ding(passive.ding_participle_pairs), {
            ('painted', 'gestrichen'), ('painted', 'angemalt'),
            ('coloured', 'gestrichen'), ('coloured', 'angemalt'),
            ('whitewashed', 'getüncht'), ('whitewashed', 'geweißt'),
            ('painted', 'getüncht'), ('painted', 'geweißt'),
            ('sown', 'gesät')})

    def test_dictionary_participles_follow_the_word_list(self):
        counts = _read_ding(passive.ding_participle_counts)
        self.assertEqual(counts[('painted', 'gestrichen')], 1)
        self.assertEqual(counts[('painted', 'getüncht')], 1)
        # "painted": the word list's first sense that Ding pairs with it
        # ("bemalt" is none); "gestrichen": none of its senses is a pair,
        # so Ding's commonest, the first by name of those as common.
        word_list = [
            'en\t=\tpainted\tadjective\tbemalt',
            'en\t+\tpainted\tunknown\tgetüncht',
            'en\t~\tpainted\tunknown\tgestrichen',
            'de\t=\tgestrichen\tparticiple\tcancelled',
            'de\t=\tgesät\tparticiple\tsown']
        self.assertEqual(
            passive.dictionary_participle_lines(word_list, counts), [
                'en\t=\t_ptc_ coloured\tunknown\tangemalt',
                'en\t=\t_ptc_ painted\tunknown\tgetüncht',
                'en\t=\t_ptc_ sown\tunknown\tgesät',
                'en\t=\t_ptc_ whitewashed\tunknown\tgetüncht',
                'de\t=\t_ptc_ angemalt\tunknown\tcoloured',
                'de\t=\t_ptc_ gestrichen\tunknown\tcoloured',
                'de\t=\t_ptc_ gesät\tunknown\tsown',
                'de\t=\t_ptc_ getüncht\tunknown\tpainted',
                'de\t=\t_ptc_ geweißt\tunknown\tpainted'])

    def test_the_engine_reads_the_same_marker(self):
        with open(os.path.join(os.path.dirname(ENGINE_SOURCE),
                               'negationframe.h'), encoding='utf-8') as f:
            header = f.read()
        self.assertIn('kDictionaryParticipleMarker = "%s"'
                      % passive.DICTIONARY_MARKER, header)

    def test_status_messages_of_both_sides_once(self):
        entries = [
            gettext_catalogues.Entry(None, 'The barn was painted.',
                                     'Die Scheune wurde gestrichen.', False),
            gettext_catalogues.Entry(None, 'The barn was painted.',
                                     'Die Scheune wurde gestrichen.', False),
            gettext_catalogues.Entry(None, 'The field was sown',
                                     'Das Feld wurde besät', False),
            gettext_catalogues.Entry(None, 'Paint', 'Streichen', False),
            gettext_catalogues.Entry(None, 'Cannot paint the barn',
                                     'Die Scheune kann nicht gestrichen '
                                     'werden', False)]
        self.assertEqual(
            list(passive.status_messages(entries, {'painted': ['gestrichen']},
                                         {'gestrichen': ['painted']})),
            [('en', 'The barn was painted.', 'gestrichen'),
             ('de', 'Die Scheune wurde gestrichen.', 'painted')])


class RunningTextTest(unittest.TestCase):

    def test_interface_words_and_their_senses(self):
        catalogue = passive.word_counts(['Barn'] * 40 + ['Hay'] * 25 +
                                        ['Cow'] * 5 + ['the'] * 30)
        everyday = passive.word_counts(['hay'] * 40 + ['the'] * 900 +
                                       ['cow'] * 60)
        # Barns fill the catalogues and no everyday text; hay is as common
        # in both, cows too rare in the catalogues to tell.
        self.assertEqual(passive.interface_words(catalogue, everyday),
                         {'barn'})
        self.assertEqual(
            passive.running_text_senses(
                {'barn': ['_f_', 'Scheune', 'Scheunen', 'scheune'],
                 'Barn': ['_f_', 'Scheune'], 'hay': ['_n_', 'Heu']},
                {'barn': ['gestrichen']}, 'en', {'barn'}),
            {'barn': ['_f_', 'Scheune']})
        self.assertEqual(
            passive.running_text_senses(
                {'Scheune': ['_f_', 'barn', '_pl_', 'barns'],
                 'scheune': ['_f_', 'barn']},
                {'gestrichen': ['painted']}, 'de', {'scheune', 'gestrichen'}),
            {'Scheune': ['_f_', 'barn'], 'gestrichen': ['painted']})
        # A noun of two English words would lose its second; an infinitive
        # is no participle.
        self.assertEqual(
            passive.running_text_senses(
                {'Scheunentor': ['_n_', 'barn', 'door', '_pl_', 'barn',
                                 'doors']},
                {'melken': ['milked'], 'verkauft': ['sold'],
                 'gemolken': ['milked']},
                'de', {'scheunentor', 'melken', 'verkauft', 'gemolken'}),
            {'verkauft': ['sold'], 'gemolken': ['milked']})


if __name__ == '__main__':
    unittest.main()
