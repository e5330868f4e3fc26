#!/usr/bin/env python3
"""Tests of the label lexicon: the alignment of catalogue pairs and the
label forms learned from them, on pairs and a dictionary of the test's own
(a farm planner's labels, in no catalogue)."""

import collections
import os
import sys
import tempfile
import unittest

TOOLS = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, TOOLS)
import demo_forms  # noqa: E402
import interface_labels  # noqa: E402

# Ding's form: "German :: English", parts at " | ", alternatives at "; ".
DING = """# Version :: test
Scheune {f} | Scheunen {pl} :: barn | barns
Garten {m} | Gärten {pl} :: garden | gardens
Tor {n} | Tore {pl} :: gate | gates
Traktor {m} | Traktoren {pl} :: tractor | tractors
Schuppen {m} :: shed
Liste {f} | Listen {pl} :: list | lists
Saatgut {n} :: seed
streichen {vt} :: to paint
säen {vt} :: to sow
neu {adj} :: new
leer {adj} :: empty
nur {adv} :: only
rostig {adj} :: rusty
links {adv} :: left
verschieben {vt} :: to move
"""

# (English label, German label, package): commands end with their German
# verb, adjectives take the ending of their noun's gender, compounds join
# their nouns.
PAIRS = [
    ('Paint Barn', 'Scheune streichen', 'a'),
    ('Paint Barn', 'Scheune streichen', 'b'),
    ('Paint Gate', 'Tor streichen', 'a'),
    ('Paint Gate', 'Tor streichen', 'c'),
    ('Paint Tractor', 'Traktor streichen', 'b'),
    ('Sow Seed', 'Saatgut säen', 'a'),
    ('Sow Seed', 'Saatgut säen', 'c'),
    ('Sow Garden', 'Garten säen', 'b'),
    ('New Barn', 'Neue Scheune', 'a'),
    ('New Barn', 'Neue Scheune', 'b'),
    ('New Garden', 'Neuer Garten', 'a'),
    ('New Gate', 'Neues Tor', 'c'),
    ('Empty Shed', 'Leerer Schuppen', 'b'),
    ('Empty Barn', 'Leere Scheune', 'c'),
    ('Barn', 'Scheune', 'a'),
    ('Barn', 'Scheune', 'b'),
    ('Garden', 'Garten', 'c'),
    ('Gate', 'Tor', 'c'),
    ('Barns', 'Scheunen', 'a'),
    ('Barns', 'Scheunen', 'b'),
    ('Garden Gate', 'Gartentor', 'a'),
    ('Garden Gate', 'Gartentor', 'b'),
    ('Barn List', 'Scheunenliste', 'a'),
    ('Barn List', 'Scheunenliste', 'c'),
    ('Seed List', 'Saatgutliste', 'b'),
    ('Tractor List', 'Traktorliste', 'b'),
    ('Paint the Barn', 'Die Scheune streichen', 'a'),
    ('Painting', 'Streichen', 'a'),
    ('Show Tractors', 'Traktoren anzeigen', 'a'),
    ('Show Tractors', 'Traktoren anzeigen', 'b'),
    ('Show Barns', 'Scheunen anzeigen', 'c'),
    ('Show Gardens', 'Gärten anzeigen', 'c'),
    ('Show Seed List', 'Saatgutliste anzeigen', 'a'),
    ('Show List', 'Liste anzeigen', 'b'),
    ('Show List', 'Liste anzeigen', 'c'),
    ('Barns only', 'Nur Scheunen', 'a'),
    ('Barns only', 'Nur Scheunen', 'b'),
    ('Gates only', 'Nur Tore', 'c'),
]


def lexicon_of(pairs, ding=DING):
    with tempfile.TemporaryDirectory() as root:
        path = os.path.join(root, 'ding.txt')
        with open(path, 'w', encoding='utf-8') as f:
            f.write(ding)
        split = [(e.split(), g.split(), package) for e, g, package in pairs]
        ding = interface_labels.DingWords(
            demo_forms.read_ding(path),
            {w.lower() for e, _, _ in split for w in e},
            {w.lower() for _, g, _ in split for w in g})
        return interface_labels.Lexicon(split, ding)


class AlignmentTest(unittest.TestCase):

    def test_model1_links_the_words_that_translate_each_other(self):
        # Every label shares a word with another: co-occurrence alone
        # separates them, and Ding's translations start the right links
        # off likelier.
        pairs = [(['paint', 'barn'], ['scheune', 'streichen']),
                 (['paint', 'gate'], ['tor', 'streichen']),
                 (['new', 'barn'], ['neue', 'scheune']),
                 (['new', 'gate'], ['neues', 'tor'])]
        for prior in ({}, {'barn': {'scheune'}}):
            table = interface_labels.model1(pairs, prior)
            for source, target, expected in [
                    (['paint', 'barn'], ['scheune', 'streichen'], [1, 0]),
                    (['new', 'gate'], ['neues', 'tor'], [0, 1])]:
                self.assertEqual(
                    interface_labels.best_links(table, source, target),
                    expected, (prior, source))

    def test_label_pairs_skip_labels_in_capitals_that_differ(self):
        # Capitals hide the German case that tells a noun ("Scheunen") from
        # an adjective; an acronym both labels keep says nothing wrong.
        Entry = collections.namedtuple('Entry', 'msgid msgstr plural')
        entries = [Entry('BARNS', 'SCHEUNEN', False),
                   Entry('SOWDATE', 'SAATTAG', False),
                   Entry('GPS', 'GPS', False),
                   Entry('Barns', 'Scheunen', False),
                   Entry('GPS Barns', 'GPS-Scheunen', False)]
        self.assertEqual(
            [(e, g) for e, g, _ in interface_labels.label_pairs(
                [('farm', entries)])],
            [(['GPS'], ['GPS']), (['Barns'], ['Scheunen']),
             (['GPS', 'Barns'], ['GPS-Scheunen'])])

    def test_the_german_word_classes_of_labels(self):
        ding = lexicon_of(PAIRS).ding
        pairs = [(e.split(), g.split(), p) for e, g, p in PAIRS]
        classes = interface_labels.GermanClasses(pairs, ding)
        for german, expected in [
                ('Scheune streichen', 'NV'), ('Neue Scheune', 'AN'),
                ('Gartentor', 'N'), ('Streichen', 'V'),
                ('Die Scheune streichen', 'ANV'), ('Nur Tore', 'AN')]:
            words = german.split()
            self.assertEqual(''.join(classes.of(words, j)
                                     for j in range(len(words))),
                             expected, german)


class LabelFormTest(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls.lexicon = lexicon_of(PAIRS)
        cls.english = cls.lexicon.english_entries()
        cls.german = cls.lexicon.german_entries()

    def test_english_senses_genders_and_commands(self):
        english = self.english
        self.assertEqual(english['paint'][interface_labels.VERB],
                         ['streichen', interface_labels.COMMAND])
        self.assertEqual(english['barn'][interface_labels.NOUN][:2],
                         ['_f_', 'Scheune'])
        self.assertEqual(english['gate'][interface_labels.NOUN][:2],
                         ['_n_', 'Tor'])
        # The plural is its own word with its own form.
        self.assertEqual(english['barns'][interface_labels.NOUN][:2],
                         ['_p_', 'Scheunen'])

    def test_adjective_endings_gathered_on_one_stem(self):
        # "neue", "neuer", "neues": the stem "neu" with an ending for each;
        # "leer" seen with two endings takes the others by rule.
        self.assertEqual(self.english['new'][interface_labels.ADJECTIVE],
                         [interface_labels.ATTRIBUTIVE, 'neu', 'neue',
                          'neuen', 'neuer', 'neues', 'neuem'])
        self.assertEqual(self.english['empty'][interface_labels.ADJECTIVE][1:],
                         ['leer', 'leere', 'leeren', 'leerer', 'leeres',
                          'leerem'])

    def test_a_single_form_is_inflected_only_where_its_stem_is_a_word(self):
        # "rostiger" is "rostig" with an ending (Ding knows "rostig"); the
        # adverb "selten" is no "selt" with one, though it ends in "en".
        lexicon = lexicon_of(PAIRS + [
            ('Rusty Tractor', 'Rostiger Traktor', 'a'),
            ('Rusty Tractor', 'Rostiger Traktor', 'b'),
            ('Sow Seed Rarely', 'Saatgut selten säen', 'a'),
            ('Paint Barn Rarely', 'Scheune selten streichen', 'b')])
        english = lexicon.english_entries()
        self.assertEqual(english['rusty'][interface_labels.ADJECTIVE][-6:],
                         ['rostig', 'rostige', 'rostigen', 'rostiger',
                          'rostiges', 'rostigem'])
        self.assertEqual(english['rarely'][interface_labels.ADJECTIVE][0],
                         interface_labels.UNINFLECTED)
        self.assertEqual(english['rarely'][interface_labels.ADJECTIVE][-1],
                         'selten')

    def test_compound_parts_and_linking_elements(self):
        # "Scheunenliste": "Scheune" joins with "n"; "Gartentor": "tor" is
        # the last part of "gate"; "Saatgutliste": "liste" of "list".
        self.assertEqual(self.english['barn'][interface_labels.NOUN][2],
                         'Scheunen')
        self.assertEqual(self.english['garden'][interface_labels.NOUN][2],
                         'Garten')
        self.assertEqual(self.english['list'][interface_labels.NOUN][3],
                         'liste')
        # German compounds say the English phrase their parts make, and
        # their pieces are entries of their own for cutting new ones.
        self.assertEqual(self.german['Gartentor'][interface_labels.NOUN][:3],
                         ['_n_', 'garden', 'gate'])
        self.assertEqual(self.german['scheunen'][interface_labels.MODIFIER],
                         ['barn'])
        self.assertEqual(self.german['liste'][interface_labels.HEAD],
                         ['list'])

    def test_german_senses_with_plurals_and_gerunds(self):
        self.assertEqual(self.german['Scheune'][interface_labels.NOUN],
                         ['_f_', 'barn', interface_labels.PLURAL, 'barns'])
        self.assertEqual(self.german['Scheunen'][interface_labels.NOUN],
                         ['_p_', 'barns', interface_labels.PLURAL, 'barns'])
        # The catalogues write "painting"; "sowing" is made by rule.
        self.assertEqual(self.german['streichen'][interface_labels.VERB],
                         ['paint', interface_labels.GERUND, 'painting'])
        self.assertEqual(self.german['säen'][interface_labels.VERB],
                         ['sow', interface_labels.GERUND, 'sowing'])

    def test_participles_that_end_labels_are_no_command_verbs(self):
        # "gefunden" ends labels as "found" does, which opens none: no
        # command's verb. "painted" is the past of "paint": a participle's
        # sense, with no -ing form.
        german = lexicon_of(PAIRS + [
            ('No Barns found', 'Keine Scheunen gefunden', 'a'),
            ('No Gates found', 'Keine Tore gefunden', 'b'),
            ('No Gardens found', 'Keine Gärten gefunden', 'c'),
            ('Barn painted', 'Scheune gestrichen', 'a'),
            ('Gate painted', 'Tor gestrichen', 'b'),
            ('Tractor painted', 'Traktor gestrichen', 'c')]).german_entries()
        self.assertNotIn(interface_labels.VERB, german['gefunden'])
        # Nor is "sowing", the -ing form of "sow", a command's verb.
        self.assertFalse(self.lexicon._is_command_verb('sowing'))
        self.assertTrue(self.lexicon._is_command_verb('sow'))
        self.assertEqual(german['gestrichen'][interface_labels.VERB],
                         ['painted'])
        self.assertEqual(german['streichen'][interface_labels.VERB],
                         ['paint', interface_labels.GERUND, 'painting'])

    def test_an_english_plural_without_its_singular_keeps_its_form(self):
        # No label writes "fence": "fences" is no singular to add "-es" to.
        german = lexicon_of(PAIRS + [('Fences', 'Zäune', p) for p in 'abc'] +
                            [('Show Fences', 'Zäune anzeigen', p)
                             for p in 'ab']).german_entries()
        self.assertEqual(german['Zäune'][interface_labels.NOUN][1:],
                         ['fences', interface_labels.PLURAL, 'fences'])

    def test_plurals_written_or_by_english_spelling(self):
        words = collections.Counter({'file': 3, 'files': 1, 'information': 9})
        for noun, plural in [('file', 'files'), ('box', 'boxes'),
                             ('entry', 'entries'), ('key', 'keys'),
                             # Written often, never in the plural.
                             ('information', None),
                             # A plural has none.
                             ('files', None)]:
            self.assertEqual(interface_labels.plural_of(noun, words), plural,
                             noun)

    def test_adverbs_where_labels_put_them(self):
        # "Barns only": "Nur Scheunen", and back.
        self.assertEqual(self.english['only'][interface_labels.ADJECTIVE],
                         [interface_labels.UNINFLECTED,
                          interface_labels.FRONTED, 'nur'])
        self.assertEqual(self.german['nur'][interface_labels.ADJECTIVE],
                         ['only', interface_labels.BACK])

    def test_numbers_before_nouns_take_no_endings_and_join_nothing(self):
        # Labels of their own write "Zwei" as a noun; before a noun it is
        # its own word, with no compound and no ending.
        english = lexicon_of(PAIRS + [
            ('Two', 'Zwei', 'a'), ('Two', 'Zwei', 'b'),
            ('Gate Two', 'Tor Zwei', 'c'), ('Gate Two', 'Tor Zwei', 'a'),
        ]).english_entries()
        self.assertNotIn(interface_labels.NOUN, english['two'])
        self.assertNotIn(interface_labels.MODIFIER, english['two'])
        self.assertEqual(english['two'][interface_labels.ADJECTIVE],
                         [interface_labels.UNINFLECTED, 'zwei'])

    def test_participles_that_end_labels_are_no_commands(self):
        # "gestrichen" ends its labels as a command's infinitive would, but
        # "ge-" and an English word that opens no label make it a
        # participle; "Paint Barn" keeps "paint" a command.
        english = lexicon_of(PAIRS + [
            ('Barns painted', 'Scheunen gestrichen', 'a'),
            ('Barns painted', 'Scheunen gestrichen', 'b'),
            ('Gates painted', 'Tore gestrichen', 'c'),
        ]).english_entries()
        self.assertNotIn(interface_labels.VERB, english['painted'])
        self.assertEqual(english['painted'][interface_labels.ADJECTIVE],
                         [interface_labels.UNINFLECTED, 'gestrichen'])
        self.assertEqual(english['paint'][interface_labels.VERB],
                         ['streichen', interface_labels.COMMAND])

    def test_participles_inflect_though_labels_write_them_bare(self):
        english = lexicon_of(PAIRS + [
            ('Barn fenced', 'Scheune eingezäunt', 'a'),
            ('Gate fenced', 'Tor eingezäunt', 'b'),
        ]).english_entries()
        self.assertEqual(english['fenced'][interface_labels.ADJECTIVE],
                         [interface_labels.ATTRIBUTIVE, 'eingezäunt',
                          'eingezäunte', 'eingezäunten', 'eingezäunter',
                          'eingezäuntes', 'eingezäuntem'])

    def test_a_button_that_is_a_verbs_infinitive_opens_commands(self):
        # "Harrow": "Eggen" only as a label of its own, a noun by its
        # capital; Ding's verb, and the gerund (a label's word) as Ding's
        # noun, make it a command's verb.
        # "Rasen" is a noun that Ding's verb "rasen" does not translate.
        english = lexicon_of(PAIRS + [
            ('Harrow', 'Eggen', 'a'), ('Harrow', 'Eggen', 'b'),
            ('Harrowing', 'Eggen', 'c'),
            ('Lawn', 'Rasen', 'a'), ('Lawn', 'Rasen', 'b'),
        ], DING + 'eggen {vt} :: to harrow\nEggen {n} :: harrowing\n'
                  'Rasen {m} :: lawn\nrasen {vi} :: to race\n'
        ).english_entries()
        self.assertEqual(english['harrow'][interface_labels.VERB],
                         ['eggen', interface_labels.COMMAND])
        self.assertNotIn(interface_labels.VERB, english['lawn'])

    def test_the_infinitive_a_german_command_label_says(self):
        for german, expected in (
                ('Scheune streichen', 'streichen'),
                ('Geben Sie die Anzahl ein', 'eingeben'),
                ('Streichen Sie die Scheune', 'streichen'),
                ('Neue Scheune', None),
                ('Scheunen', None),
                ('Gartentor', None)):
            words = german.split()
            classes = interface_labels.GermanClasses(
                [([], words, 'a')], lexicon_of(PAIRS).ding)
            kinds = [classes.of(words, j) for j in range(len(words))]
            with self.subTest(german=german):
                self.assertEqual(
                    interface_labels.command_infinitive(words, kinds), expected)

    def test_the_verb_of_the_command_labels_a_noun_opens(self):
        # "Fence" is a noun in most labels; its command labels give it the
        # verb they end with for commands of running text, where enough of
        # them in several packages agree and Ding vouches for it, or many
        # more do.
        nouns = [('Fence', 'Zaun', p) for p in 'abcdefghijklmnop']
        ding = DING + ('Zaun {m} | Zäune {pl} :: fence | fences\n'
                       'einzäunen {vt} :: to fence\n'
                       'eingeben {vt} :: to enter\n')
        fence_barn = ('Fence Barn', 'Scheune einzäunen', 'a')
        fence_garden = ('Fence Garden', 'Garten einzäunen', 'b')
        tallies = [('Tally %s' % noun, 'Geben Sie %s ein' % german, package)
                   for noun, german, package in (
                       ('Barns', 'die Scheunen', 'a'),
                       ('Seed', 'das Saatgut', 'b'),
                       ('Gates', 'die Tore', 'c'),
                       ('Sheds', 'die Schuppen', 'd'),
                       ('Fences', 'die Zäune', 'a'),
                       ('Lawns', 'die Rasen', 'b'),
                       ('Plants', 'die Pflanzen', 'c'),
                       ('Trees', 'die Bäume', 'd'))]
        for name, pairs, word, expected in (
                ('two packages Ding vouches for', [fence_barn, fence_garden],
                 'fence', 'einzäunen'),
                ('polite imperatives', [
                    ('Fence Barn', 'Zäunen Sie die Scheune ein', 'a'),
                    ('Fence Garden', 'Zäunen Sie den Garten ein', 'b'),
                    ('Fence Shed', 'Schuppen einzäunen', 'c')],
                 'fence', 'einzäunen'),
                ('one wording', [fence_barn], 'fence', None),
                ('one package', [fence_barn, ('Fence Garden',
                                              'Garten einzäunen', 'a')],
                 'fence', None),
                ('no majority', [fence_barn, fence_garden,
                                 ('Fence Gate', 'Tor abgrenzen', 'a'),
                                 ('Fence Shed', 'Schuppen abgrenzen', 'c')],
                 'fence', None),
                ('an infinitive Ding does not give the word, in few labels',
                 tallies[:3], 'tally', None),
                ('an infinitive Ding does not give the word, in many labels',
                 tallies, 'tally', 'eingeben')):
            lexicon = lexicon_of(PAIRS + nouns + pairs, ding)
            with self.subTest(name):
                self.assertEqual(lexicon.opener_verbs().get(word), expected)
                # The labels keep their own reading of the word.
                self.assertNotIn(interface_labels.VERB,
                                 lexicon.english_entries().get(word, {}))
        # Running text reads it both ways, where the German verb has no
        # sense of its own; no other entry changes.
        for pairs, english, german, german_had_verb in (
                ([fence_barn, fence_garden], 'fence', 'einzäunen', True),
                (tallies, 'tally', 'eingeben', False)):
            lexicon = lexicon_of(PAIRS + nouns + pairs, ding)
            lexicon.negation_frames = ({}, {})
            lexicon.passive_senses = ({}, {})
            lexicon.running_text_senses = ({}, {})
            lexicon.unit_participles = {}
            lines = interface_labels.word_list_lines(lexicon)
            with self.subTest(english):
                self.assertIn('en\t=\t_textcmd_ %s\tunknown\t%s' % (
                    english, german), lines)
                self.assertFalse([line for line in lines if line.startswith(
                    'en\t=\t_verb_ %s\t' % english)])
                self.assertEqual(
                    'de\t=\t_textcmd_ %s\tunknown\t%s' % (german, english)
                    in lines, not german_had_verb)
                self.assertEqual(bool([line for line in lines if line.startswith(
                    'de\t=\t_verb_ %s\t' % german)]), german_had_verb)
        # A verb sense the alignment learned stays, and takes none.
        lexicon = lexicon_of(PAIRS + [
            ('Paint Barn', 'Geben Sie die Scheune ein', 'a'),
            ('Paint Gate', 'Geben Sie das Tor ein', 'b'),
            ('Paint Seed', 'Geben Sie das Saatgut ein', 'c')])
        self.assertEqual(lexicon.english_entries()['paint'][
            interface_labels.VERB], ['streichen', interface_labels.COMMAND])
        self.assertNotIn('paint', lexicon.opener_verbs())

    def test_label_uses_count_wordings_and_modified_head_nouns(self):
        # "Sow" opens two commands and three noun labels, each wording
        # once however many packages hold it; it modifies the head noun of
        # two ("Saatplan", "Saatzeit"), not of a phrase of its own ("Aussaat
        # von Hand"). "List" ends commands and noun labels and opens none.
        uses = lexicon_of(PAIRS + [
            ('Sow by Hand', 'Aussaat von Hand', 'a'),
            ('Sow Plan', 'Saatplan', 'a'), ('Sow Plan', 'Saatplan', 'b'),
            ('Sow Time', 'Saatzeit', 'c'),
        ]).label_uses()
        self.assertEqual(uses['sow'], [2, 3, 0, 0, 2])
        self.assertEqual(uses['paint'], [4, 0, 0, 0, 0])
        self.assertEqual(uses['list'], [0, 0, 2, 3, 0])

    def test_compounds_the_catalogues_hold_of_an_opener_and_a_noun(self):
        # "Paint" opens commands with "streichen": its stem opens the
        # catalogues' "Streichplan" and "Streichelisten" (in any ending of
        # the last part), and the noun's compound form "scheunen" opens
        # "Scheunentor"; "Gartenbank" pairs no noun the labels know, and a
        # word that opens no label of two words pairs none.
        lexicon = lexicon_of(PAIRS + [
            ('Plan', 'Plan', 'a'), ('Plan', 'Plan', 'b'),
            ('Garden Plan', 'Gartenplan', 'a'),
            ('Gate', 'Tor', 'a'), ('Gate', 'Tor', 'b')])
        held = lexicon.held_compounds(
            ['Streichplan', 'Streichelisten', 'Scheunentor', 'Gartenbank',
             'Streich'])
        self.assertEqual(held[('paint', 'plan')], 'Streich')
        self.assertEqual(held[('paint', 'list')], 'Streiche')
        self.assertEqual(held[('barn', 'gate')], 'Scheunen')
        self.assertNotIn(('garden', 'bank'), held)
        self.assertFalse(any(opener == 'gate' for opener, _ in held))
        # The package's entries key them "_cpd_ <opener> <noun>".
        lexicon.german_text_words = ['Streichplan']
        lines = interface_labels.word_list_lines(lexicon)
        self.assertIn('en\t=\t_cpd_ paint plan\tunknown\tStreich', lines)

    def test_an_adverb_before_a_commands_verb_alone_is_not_fronted(self):
        # "Jetzt streichen" opens with the adverb only as every command
        # without an object does: before an object it stays after it.
        lexicon = lexicon_of(PAIRS + [
            ('Paint now', 'Jetzt streichen', 'a'),
            ('Paint now', 'Jetzt streichen', 'b'),
        ], DING + 'jetzt {adv} :: now\n')
        self.assertEqual(lexicon.english_entries()['now'][
            interface_labels.ADJECTIVE], [interface_labels.UNINFLECTED,
                                          'jetzt'])
        # "Barns only": "Nur Scheunen" opens with it before a noun.
        self.assertEqual(lexicon.english_entries()['only'][
            interface_labels.ADJECTIVE][:2], [interface_labels.UNINFLECTED,
                                              interface_labels.FRONTED])

    def test_gerunds_by_english_spelling(self):
        for verb, gerund in [('move', 'moving'), ('cut', 'cutting'),
                             ('see', 'seeing'), ('open', 'opening'),
                             ('stop', 'stopping')]:
            self.assertEqual(interface_labels.gerund_of(verb, set()), gerund)

    def test_where_english_labels_put_a_genitive(self):
        # Most labels put the genitive's noun first; those of "Liste" say
        # "of", each of its three.
        lexicon = lexicon_of(PAIRS + [
            ('Barn Width', 'Breite der Scheune', 'a'),
            ('Garden Width', 'Breite des Gartens', 'b'),
            ('Gate Width', 'Breite des Tores', 'c'),
            ('Tractor Width', 'Breite des Traktors', 'a'),
            ('Shed Width', 'Breite des Schuppens', 'b'),
            ('List of Barns', 'Liste der Scheunen', 'a'),
            ('List of Gardens', 'Liste der Gärten', 'b'),
            ('List of Gates', 'Liste der Tore', 'c'),
        ])
        self.assertEqual(lexicon.genitive_styles(),
                         (interface_labels.FRONTED,
                          {'Liste': interface_labels.OF_PHRASE}))
        lines = interface_labels.word_list_lines(lexicon)
        self.assertIn('de\t=\t_style_ genitive\tunknown\t_front_', lines)
        self.assertIn('de\t=\t_gen_ Liste\tunknown\t_of_', lines)

    def test_styles_articles_and_tables_by_majority(self):
        lexicon = self.lexicon
        # Two-word English labels here are in title case.
        self.assertEqual(lexicon.styles_by_length()[2],
                         interface_labels.TITLE_CASE)
        # "Paint the Barn": "Die Scheune streichen" keeps the article.
        self.assertEqual(lexicon.article_style(),
                         interface_labels.KEEP_ARTICLES)

    def test_english_articles_at_the_start_and_inside_by_majority(self):
        # "Die Scheune streichen": "Paint the Barn" keeps an opening
        # article; "Tor für die Scheune": "Gate for Barn" drops an inner one.
        lexicon = lexicon_of(PAIRS + [
            ('Gate for Barn', 'Tor für die Scheune', 'a'),
            ('Gate for Garden', 'Tor für den Garten', 'b')])
        self.assertEqual(lexicon.english_article_style(),
                         interface_labels.KEEP_ARTICLES)
        self.assertEqual(lexicon.english_article_style(inner=True),
                         interface_labels.DROP_ARTICLES)
        self.assertIn('de\t=\t_style_ inner_articles\tunknown\t_drop_',
                      interface_labels.word_list_lines(lexicon))

    def test_acronyms_kept_where_the_catalogues_keep_them(self):
        # "GPS Barn": "GPS-Scheune" keeps the acronym as written; labels
        # without acronyms say nothing for keeping them.
        lexicon = lexicon_of(PAIRS + [
            ('GPS Barn', 'GPS-Scheune', 'a'),
            ('Paint GPS List', 'GPS-Liste streichen', 'b')])
        self.assertEqual(lexicon.acronym_style(),
                         interface_labels.KEEP_ARTICLES)
        self.assertEqual(self.lexicon.acronym_style(),
                         interface_labels.DROP_ARTICLES)
        self.assertIn('en\t=\t_style_ acronyms\tunknown\t_keep_',
                      interface_labels.word_list_lines(lexicon))

    def test_the_word_before_an_adverb_that_ends_commands(self):
        # "Paint Barn Left": "Scheune nach links streichen"; "nach" says no
        # English word of its own, it leads the adverb.
        lexicon = lexicon_of(PAIRS + [
            ('Paint Barn Left', 'Scheune nach links streichen', 'a'),
            ('Paint Gate Left', 'Tor nach links streichen', 'b'),
            ('Sow Seed Left', 'Saatgut nach links säen', 'c')])
        english = lexicon.english_entries()
        self.assertEqual(english['left'][interface_labels.LEAD], ['nach'])
        self.assertNotIn(interface_labels.LEAD, english['barn'])

    def test_the_preposition_a_verb_takes_and_its_case(self):
        # "Move to Barn": "In die Scheune verschieben", whether or not the
        # alignment links "to" and "in"; "den" shows the accusative.
        lexicon = lexicon_of(PAIRS + [
            ('Move to Barn', 'In die Scheune verschieben', 'a'),
            ('Move to Shed', 'In den Schuppen verschieben', 'b'),
            ('Move to Garden', 'In den Garten verschieben', 'c')])
        self.assertEqual(
            lexicon.english_entries()['move'][
                interface_labels.PREPOSITION + ' to'],
            ['in', interface_labels.ACCUSATIVE])
        # And back: "In ... verschieben" says "move ... to".
        self.assertEqual(
            lexicon.german_entries()['verschieben'][
                interface_labels.PREPOSITION + ' in'], ['to'])

    def test_single_words_need_packages_to_agree(self):
        answers = self.lexicon.single_word_answers()
        # No tag of an entry is a word of an answer.
        for wordings in answers.values():
            for wording in wordings:
                self.assertFalse(wording.startswith('_'), wordings)
        self.assertEqual(answers['en', 'barn'][0], 'Scheune')
        self.assertEqual(answers['de', 'streichen'][0], 'Paint')
        # "Painting": "Streichen" in one package only.
        self.assertNotIn(('en', 'painting'), answers)

    def test_senses_that_disagree_on_negation_are_refused(self):
        # "Cannot" next to a fragment's verb ("Cannot": "hinzugefügt werden")
        # in two packages: linked alone, it would be the verb's sense.
        lexicon = lexicon_of(PAIRS + [
            ('Cannot', 'hinzugefügt werden', 'a'),
            ('Cannot', 'hinzugefügt werden', 'b'),
            ('Never Paint', 'Nie streichen', 'a'),
            ('Never Paint', 'Nie streichen', 'c'),
            ('No Barn', 'Keine Scheune', 'a')])
        answers = lexicon.single_word_answers()
        self.assertNotIn(('en', 'cannot'), answers)
        self.assertNotIn(('de', 'hinzugefügt'), answers)
        self.assertEqual(answers['en', 'never'], ['Nie'])
        self.assertGreaterEqual(lexicon.refused['senses'], 1)
        lexicon.negation_frames = ({'cannot': ['kann'],
                                    'paint': ['gestrichen', 'streichen']},
                                   {'kann': ['cannot']})
        lines = interface_labels.word_list_lines(lexicon)
        self.assertFalse([line for line in lines
                          if 'cannot' in line.split('\t')[2] and
                          '_neg_' not in line], lines)
        # A frame's answer leaves the negation to the frame.
        self.assertIn('en\t=\t_neg_ cannot\tunknown\tkann', lines)
        self.assertIn('en\t=\t_neg_ paint\tunknown\tgestrichen streichen',
                      lines)
        self.assertIn('de\t=\t_neg_ kann\tunknown\tcannot', lines)

    def test_word_list_lines_are_marker_keys_the_package_can_hold(self):
        lines = interface_labels.word_list_lines(self.lexicon)
        self.assertIn('en\t=\t_verb_ paint\tunknown\tstreichen _cmd_', lines)
        self.assertIn('de\t=\t_noun_ Scheune\tunknown\t_f_ barn _pl_ barns',
                      lines)
        self.assertIn('de\t=\t_style_ english2\tunknown\t_title_', lines)
        for line in lines:
            language, kind, key, part, answer = line.split('\t')
            self.assertIn(language, ('en', 'de'))
            self.assertEqual((kind, part), ('=', 'unknown'))
            self.assertTrue(key.startswith('_'), key)
            self.assertLessEqual(len(key.split(' ')), 6, key)
            self.assertLessEqual(len(answer.split(' ')), 12, answer)


if __name__ == '__main__':
    unittest.main()
