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
import demo_forms  # noqa: E402
import gettext_catalogues  # noqa: E402
import negation  # noqa: E402
import passive  # noqa: E402
import passive_messages  # noqa: E402

DICTIONARY = os.path.join(TOOLS, '..', 'translating', 'native_app',
                          'dictionary')
WORDS_SOURCE = os.path.join(DICTIONARY, 'closedwords.cc')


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
    """What READ (a reader of Ding's lines) makes of _DING."""
    with tempfile.TemporaryDirectory() as root:
        path = os.path.join(root, 'ding.txt')
        with open(path, 'w', encoding='utf-8') as f:
            f.write(_DING + '\n')
        return read(demo_forms.read_ding(path))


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
        with open(WORDS_SOURCE, encoding='utf-8') as f:
            source = f.read()
        for name, words in (
                ('passive_clause_words', passive.CLAUSE_WORDS),
                ('english_tail_prepositions',
                 passive.ENGLISH_TAIL_PREPOSITIONS),
                ('german_tail_prepositions', passive.GERMAN_TAIL_PREPOSITIONS),
                ('noun_openers', passive.NOUN_OPENERS),
                ('status_verbs', passive.STATUS_VERBS)):
            block = re.search(r'\b' + name + r'\{(.*?)\}', source, re.S)
            self.assertIsNotNone(block, name)
            self.assertEqual(set(re.findall(r'"([^"]*)"', block.group(1))),
                             set(words), name)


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
        with open(os.path.join(DICTIONARY, 'negation', 'negation_frames.h'),
                  encoding='utf-8') as f:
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
            list(passive_messages.status_messages(entries, {'painted': ['gestrichen']},
                                         {'gestrichen': ['painted']})),
            [('en', 'The barn was painted.', 'gestrichen'),
             ('de', 'Die Scheune wurde gestrichen.', 'painted')])


class RunningTextTest(unittest.TestCase):

    CLASSES = passive.WordClasses(
        command_verbs={'milk'}, verb_forms={'melkt', 'gemolken', 'mäht'},
        noun_genders={'Scheune': {'f': 2}, 'Eimer': {'m': 3, 'pl': 2},
                      'Kalb': {'n': 1}, 'Melker': {'m': 1, 'pl': 1}},
        alike_plurals={'Eimer', 'Melker'},
        english_words={'barn': 5, 'pail': 4, 'milkers': 2})

    @staticmethod
    def messages(pairs):
        return [pair for pair, times in pairs for _ in range(times)]

    def test_interface_words_and_their_senses(self):
        catalogue = passive.word_counts(['Barn'] * 40 + ['Hay'] * 25 +
                                        ['Cow'] * 5 + ['the'] * 30)
        everyday = passive.word_counts(['hay'] * 40 + ['the'] * 900 +
                                       ['cow'] * 60)
        # Barns fill the catalogues and no everyday text; hay is as common
        # in both, cows too rare in the catalogues to tell.
        self.assertEqual(passive.interface_words(catalogue, everyday),
                         {'barn'})
        english = self.messages([(('The barn', 'Die Scheune'), 3),
                                 (('Barn painted', 'Scheune gestrichen'), 2)])
        self.assertEqual(
            passive.running_text_senses(
                {'barn': ['_f_', 'Scheune', 'Scheunen', 'scheune'],
                 'Barn': ['_f_', 'Scheune'], 'hay': ['_n_', 'Heu']},
                {'barn': ['gestrichen']}, 'en', {'barn'}, english,
                self.CLASSES),
            {'barn': ['_f_', 'Scheune']})
        german = [(de, en) for en, de in english]
        self.assertEqual(
            passive.running_text_senses(
                {'Scheune': ['_f_', 'barn', '_pl_', 'barns'],
                 'scheune': ['_f_', 'barn']},
                {'gestrichen': ['painted']}, 'de', {'scheune', 'gestrichen'},
                german, self.CLASSES),
            {'Scheune': ['_f_', 'barn'], 'gestrichen': ['painted']})
        # A noun of two English words would lose its second; an infinitive
        # is no participle.
        german = [('Melken, verkauft, gemolken, Scheunentor',
                   'Milked, sold, milked, barn door')]
        self.assertEqual(
            passive.running_text_senses(
                {'Scheunentor': ['_n_', 'barn', 'door', '_pl_', 'barn',
                                 'doors']},
                {'melken': ['milked'], 'verkauft': ['sold'],
                 'gemolken': ['milked']},
                'de', {'scheunentor', 'melken', 'verkauft', 'gemolken'},
                german, self.CLASSES),
            {'verkauft': ['sold'], 'gemolken': ['milked']})

    def test_a_sense_needs_a_clear_majority_of_the_messages(self):
        nouns = {'barn': ['_f_', 'Scheune'], 'pail': ['_m_', 'Eimer']}
        words = {'barn', 'pail', 'painted'}
        for barns, stables, kept in ((2, 1, True), (3, 2, False)):
            # Three messages of five say "Scheune": no clear majority.
            messages = self.messages([
                (('Paint the barn', 'Die Scheune streichen'), barns),
                (('The barn is red', 'Der Stall ist rot'), stables),
                (('A full pail', 'Ein voller Melkeimer'), 1),
                (('The pail was painted', 'Der Eimer wurde gestrichen'), 1),
                (('Could not paint the pail', 'Eimer streichen nicht'), 1)])
            senses = passive.running_text_senses(
                nouns, {'painted': ['gestrichen']}, 'en', words, messages,
                self.CLASSES)
            self.assertEqual('barn' in senses, kept, messages)
            # Compounds say the noun; any form of the verb says the
            # participle ("streichen" for "gestrichen").
            self.assertEqual(senses['pail'], ['_m_', 'Eimer'])
            self.assertEqual(senses['painted'], ['gestrichen'])

    def test_words_keep_their_class_and_number(self):
        messages = self.messages([
            (('Milk the cow, milk the calf', 'Kuh melken, Kalb melken'), 1),
            (('Milk returns', 'Melkt Milch'), 1),
            (('Milkers, pail, calf', 'Melker, Eimer, Kalb'), 1)])
        german = [(de, en) for en, de in messages]
        # A label's opening verb ("Milk": "Melken") takes no noun's sense,
        # nor a noun a verb's form a label opened with ("Melkt").
        self.assertEqual(
            passive.running_text_senses(
                {'milk': ['_f_', 'Milch'], 'returns': ['_p_', 'Melkt']},
                {}, 'en', {'milk', 'returns'}, messages, self.CLASSES),
            {})
        # A noun spelt alike in both numbers has both, its plural first
        # where the labels' sense is the plural; one whose English singular
        # no label writes has none.
        self.assertEqual(
            passive.running_text_senses(
                {'Eimer': ['_m_', 'pail', '_pl_', 'pail'],
                 'Melker': ['_p_', 'milkers', '_pl_', 'milkers'],
                 'Kalb': ['_n_', 'calf', '_pl_', 'calves'],
                 'Melkt': ['_p_', 'milks', '_pl_', 'milks']},
                {}, 'de', {'eimer', 'melker', 'kalb', 'melkt'}, german,
                self.CLASSES),
            {'Eimer': ['_m_', 'pail', 'pails'],
             'Kalb': ['_n_', 'calf']})
        self.assertEqual(
            passive.running_text_senses(
                {'Melker': ['_p_', 'milkers', '_pl_', 'milkers']},
                {}, 'de', {'melker'}, german,
                self.CLASSES._replace(english_words={'milker': 1})),
            {'Melker': ['_m_', 'milker', 'milkers', passive.PLURAL_FIRST]})


class FiniteVerbTest(unittest.TestCase):

    # Ding's verb lines as demo_forms.ding_verb_forms reads them: a German
    # form that is participle and present ("bemalt"), a separable verb.
    DING = [
        'bemalen {vt} | bemalend | bemalt | bemalt | bemalte :: to paint | '
        'painting | painted | paints | painted',
        'etw. zurückgeben {vt} | zurückgebend | zurückgegeben | gibt zurück | '
        'gab zurück | die Eimer zurückgeben :: to return sth. | returning | '
        'returned | returns | returned',
        'Rückgabe {f} | Rückgaben {pl} :: return | returns']

    def forms(self):
        with tempfile.TemporaryDirectory() as directory:
            path = os.path.join(directory, 'ding')
            with open(path, 'w', encoding='utf-8') as ding:
                ding.write('\n'.join(self.DING) + '\n')
            ding_lines = demo_forms.read_ding(path)
            return passive_messages.FiniteForms(
                list(demo_forms.ding_verb_forms(ding_lines)),
                demo_forms.ding_plural_nouns(ding_lines))

    def test_verb_forms_of_ding_lines(self):
        with tempfile.TemporaryDirectory() as directory:
            path = os.path.join(directory, 'ding')
            with open(path, 'w', encoding='utf-8') as ding:
                ding.write('\n'.join(self.DING) + '\n')
            ding_lines = demo_forms.read_ding(path)
            self.assertEqual(list(demo_forms.ding_verb_forms(ding_lines)), [
                ([{'participle': 'bemalt', 'present': 'bemalt',
                   'past': 'bemalte'}],
                 [{'participle': 'painted', 'present': 'paints',
                   'past': 'painted'}]),
                # The example after the past is no form.
                ([{'participle': 'zurückgegeben', 'present': 'gibt zurück',
                   'past': 'gab zurück'}],
                 [{'participle': 'returned', 'present': 'returns',
                   'past': 'returned'}])])
            self.assertEqual(demo_forms.ding_plural_nouns(ding_lines),
                             {'returns': {'Rückgaben'}})

    def test_a_misspelt_present_is_no_form(self):
        # Ding misspells a present ("fülltb" for "füllt"); in the other line
        # its parts are out of their usual order, the past third, and the
        # pronoun group is written out.
        lines = [
            'etw. füllen; etw. auffüllen {vt} | füllend; auffüllend | '
            'gefüllt; aufgefüllt | fülltb; füllt auf | füllte; füllte auf :: '
            'to fill sth.; to fill up sth. | filling; filling up | '
            'filled; filled up | fills; fills up | filled; filled up',
            'atmen; respirieren {vi} | atmend | er/sie atmet; atmetz | atmete'
            ' :: to breathe; to respire | breathing | he/she breathes; '
            'respires | breathed']
        with tempfile.TemporaryDirectory() as directory:
            path = os.path.join(directory, 'ding')
            with open(path, 'w', encoding='utf-8') as ding:
                ding.write('\n'.join(lines) + '\n')
            ding_lines = demo_forms.read_ding(path)
        german = [[forms.get('present') for forms in de]
                  for de, _ in demo_forms.ding_verb_forms(ding_lines)]
        ding = demo_forms.Ding(ding_lines)
        # The misspelt form belongs to nobody, and its neighbour stays with
        # its own infinitive.
        self.assertEqual(german, [[None, 'füllt auf'], [None, None]])
        self.assertEqual(ding.phrases[('en', 'fills')], {'füllt auf': 1})
        self.assertNotIn(('de', 'fülltb'), ding.phrases)
        self.assertNotIn(('de', 'atmetz'), ding.phrases)
        self.assertEqual(ding.phrases[('de', 'atmete')], {'breathed': 1})
        self.assertEqual(ding.de_verbs['atmen'].get('er'), 'atmet')

    def test_messages_whose_subject_a_finite_verb_follows(self):
        entries = [gettext_catalogues.Entry(None, en, de, False) for en, de in [
            ('The farmer paints the barn.', 'Der Bauer bemalt die Scheune.'),
            ('The old pail returns the milk', 'Der alte Eimer gibt Milch zurück'),
            ('The farmer painted the barn', 'Der Bauer bemalte die Scheune'),
            # Statuses, a participle before a noun, a plural before a
            # preposition, an auxiliary: no finite verb after a subject.
            ('The barn was painted', 'Die Scheune ist bemalt'),
            ('The barn painted in red', 'Die vom Bauer bemalte Scheune'),
            ('The farm returns of May', 'Bemalt'),
            ('The barn is painted', 'Der Bauer bemalt')]]
        self.assertEqual(
            list(passive_messages.finite_verb_messages(entries, self.forms())),
            # A German present spelt as its participle is the present.
            [('en', 'The farmer paints the barn.', 'paints', ['Bemalt']),
             ('de', 'Der Bauer bemalt die Scheune.', 'bemalt',
              ['painted']),
             ('en', 'The old pail returns the milk', 'returns',
              ['Gibt', 'Rückgaben', 'zurückgegeben']),
             ('de', 'Der alte Eimer gibt Milch zurück', 'gibt',
              ['returned']),
             ('en', 'The farmer painted the barn', 'painted', ['bemalt']),
             ('de', 'Der Bauer bemalte die Scheune', 'bemalte', ['paints'])])


if __name__ == '__main__':
    unittest.main()
