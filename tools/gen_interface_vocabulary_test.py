#!/usr/bin/env python3
"""Tests of the .mo reader, the label keys and the interface wording's
majority choice, on catalogues the test writes itself."""

import os
import shutil
import struct
import subprocess
import sys
import tempfile
import textwrap
import unittest

TOOLS = os.path.dirname(os.path.abspath(__file__))
TESTDATA = os.path.join(TOOLS, 'testdata')
sys.path.insert(0, TOOLS)
import demo_forms  # noqa: E402
import gettext_catalogues  # noqa: E402
import gen_interface_vocabulary  # noqa: E402

HEADER = 'Content-Type: text/plain; charset=UTF-8\n'


def mo_bytes(pairs, order='<', header=HEADER):
    """A .mo catalogue of (msgid, msgstr) pairs, with the header entry."""
    pairs = sorted([('', header)] + list(pairs),
                   key=lambda pair: pair[0].encode('utf-8'))
    count = len(pairs)
    originals = 28
    translations = originals + 8 * count
    offset = translations + 8 * count
    tables, strings = [b'', b''], b''
    for side in (0, 1):
        for pair in pairs:
            text = pair[side].encode('utf-8')
            tables[side] += struct.pack(order + '2I', len(text), offset)
            strings += text + b'\0'
            offset += len(text) + 1
    header = struct.pack(order + '7I', 0x950412de, 0, count, originals,
                         translations, 0, 0)
    return header + tables[0] + tables[1] + strings


class ParseMoTest(unittest.TestCase):

    def test_reads_either_byte_order_and_splits_context_and_plural(self):
        # Tabs and newlines are in messages of the real catalogues; a
        # plural's translation has a form per plural form of its language.
        pairs = [('_Save', '_Speichern'),
                 ('menu\x04Open', 'Öffnen'),
                 ('%d file\x00%d files', '%d Datei\x00%d Dateien'),
                 ('%d day\x00%d days', '%d den\x00%d dni\x00%d dní'),
                 ('Name:\t%s\nSize:', 'Name:\t%s\nGröße:')]
        for order in '<>':
            entries = gettext_catalogues.parse_mo(mo_bytes(pairs, order))
            read = {(e.context, e.msgid, e.msgstr, e.plural) for e in entries}
            self.assertEqual(read, {
                (None, '_Save', '_Speichern', False),
                ('menu', 'Open', 'Öffnen', False),
                (None, '%d file', '%d Datei', True),
                (None, '%d day', '%d den', True),
                (None, 'Name:\t%s\nSize:', 'Name:\t%s\nGröße:', False)})

    def test_reads_what_msgfmt_writes(self):
        self.assertIsNotNone(shutil.which('msgfmt'),
                             'msgfmt is not installed (scripts/install-deps.sh '
                             'installs gettext)')
        po = textwrap.dedent(r'''
            msgid ""
            msgstr ""
            "Content-Type: text/plain; charset=UTF-8\n"
            "Plural-Forms: nplurals=3; plural=n==1 ? 0 : n<5 ? 1 : 2;\n"

            msgctxt "menu"
            msgid "_Open"
            msgstr "Ö_ffnen"

            msgid "Name:\t%s\nSize: %s"
            msgstr "Name:\t%s\nGröße: %s"

            msgid "%d day"
            msgid_plural "%d days"
            msgstr[0] "%d den"
            msgstr[1] "%d dny"
            msgstr[2] "%d dní"
            ''')
        with tempfile.TemporaryDirectory() as root:
            with open(os.path.join(root, 'de.po'), 'w', encoding='utf-8') as f:
                f.write(po)
            subprocess.run(['msgfmt', '-o', os.path.join(root, 'de.mo'),
                            os.path.join(root, 'de.po')], check=True)
            entries = gettext_catalogues.read_mo(os.path.join(root, 'de.mo'))
        self.assertEqual(
            {(e.context, e.msgid, e.msgstr, e.plural) for e in entries},
            {(None, '%d day', '%d den', True),
             (None, 'Name:\t%s\nSize: %s', 'Name:\t%s\nGröße: %s', False),
             ('menu', '_Open', 'Ö_ffnen', False)})

    def test_strings_may_share_bytes_within_the_file(self):
        data = bytearray(mo_bytes([('Close', 'Zu'), ('Shut', 'Zu')]))
        # The second translation's (length, offset) pair, made the first's.
        translations = struct.unpack_from('<I', data, 16)[0]
        data[translations + 16:translations + 24] = (
            data[translations + 8:translations + 16])
        entries = gettext_catalogues.parse_mo(bytes(data))
        self.assertEqual([(e.msgid, e.msgstr) for e in entries],
                         [('Close', 'Zu'), ('Shut', 'Zu')])

    def test_bad_bytes_raise_a_catalogue_error(self):
        good = mo_bytes([('Close', 'Schließen')])
        count_too_large = good[:8] + struct.pack('<I', 1 << 30) + good[12:]
        table_outside = good[:12] + struct.pack('<I', len(good)) + good[16:]
        # The first original string's offset, moved past the end.
        string_outside = good[:32] + struct.pack('<I', len(good) + 1) + good[36:]
        major_revision = good[:4] + struct.pack('<I', 2 << 16) + good[8:]
        not_utf8 = mo_bytes([('Close', 'x')]).replace(b'x\0', b'\xff\0')
        # 300 entries whose strings are all one 1 MB string: read, they
        # would take 600 MB.
        overlapping = (struct.pack('<7I', 0x950412de, 0, 300, 28, 28, 0, 0) +
                       struct.pack('<2I', 1000000, 28 + 8 * 300) * 300 +
                       b'a' * 1000000 + b'\0')

        def charset(name):
            return mo_bytes([('Close', 'Zu')],
                            header='Content-Type: text/plain; charset=%s\n'
                            % name)
        cases = [(b'', 'too short'), (b'\0' * 40, 'not a .mo'),
                 (count_too_large, 'outside'), (table_outside, 'outside'),
                 (string_outside, 'outside'), (major_revision, 'revision'),
                 (not_utf8, 'not UTF-8'), (overlapping, 'overlap'),
                 (charset('no-such-charset'), "'no-such-charset'"),
                 (charset('UTF-16'), "'UTF-16'"),
                 (charset('punycode'), "'punycode'"),
                 (charset('unicode_escape'), "'unicode_escape'"),
                 (charset('idna'), "'idna'"),
                 (charset('UTF-7'), "'UTF-7'")]
        # Control characters other than tab, newline and the separators in
        # their places.
        for pair, where in [
                (('Open', 'Öff\0nen'), 'U\\+0000 in its translation'),
                (('Open', 'Öff\x04nen'), 'U\\+0004 in its translation'),
                (('Op\x01en', 'Öffnen'), 'U\\+0001 in its original'),
                (('Open', 'Öffnen\r'), 'U\\+000D in its translation'),
                (('Open', 'Öff\x1bnen'), 'U\\+001B in its translation'),
                (('Open', 'Öff\x7fnen'), 'U\\+007F in its translation'),
                (('Open', 'Öff\x85nen'), 'U\\+0085 in its translation'),
                (('menu\x04a\x04b', 'c'), 'U\\+0004 in its original'),
                (('ctx\x07\x04Open', 'Öffnen'), 'U\\+0007 in its context'),
                (('a\0b\0c', 'x'), '3 original forms')]:
            cases.append((mo_bytes([pair]), where))
        for data, message in cases:
            with self.subTest(message), self.assertRaisesRegex(
                    gettext_catalogues.CatalogueError, 'test.mo: .*' + message):
                gettext_catalogues.parse_mo(data, 'test.mo')


class LabelTest(unittest.TestCase):

    def test_marks_ellipsis_and_colon_set_aside_other_strings_skipped(self):
        cases = [
            ('_Save Barn As…', 'Save Barn As'), ('Sa_ve', 'Save'), ('&Open...', 'Open'),
            ('~Insert', 'Insert'), ('Barn _name:', 'Barn name'),
            ('Cut && Sow', 'Cut & Sow'), ('Read-Only', 'Read-Only'),
            ('  Sow   In ', 'Sow In'), ('New Barn', 'New Barn'),
            ('%s files', None), ('Page %1', None), ('{count} items', None),
            ('${HOME} folder', None), ('<b>Bold</b>', None),
            ('Copy &amp; Paste', None), ('Barn not found.', None),
            ('Are you sure?', None), ('Two\nlines', None),
            ('gtk_widget_show_all', None), ('100%', None), ('...', None),
            ('one two three four five six', 'one two three four five six'),
            ('one two three four five six seven', None),
            # Long runs, read in linear time.
            ('Save' + ' …:' * 10000, 'Save'), (': ' * 10000 + 'x', None),
            ('%' + '0' * 20000, None),
        ]
        for text, label in cases:
            self.assertEqual(gettext_catalogues.label_of(text, 6), label,
                             text)

    def test_english_keys_are_written_as_the_word_list_writes_them(self):
        for label, usable in [('Read-Only', True), ("Don't Sow", True),
                              ('Page 2', False), ('Sow In/Out', False),
                              ('(None)', False)]:
            self.assertEqual(gen_interface_vocabulary.usable_key(label),
                             usable, label)
        for label, key in [('Save Barn As', 'save barn as'), ('OK', 'OK'),
                           ('Open GPS', 'open GPS'),
                           ("Sender's Address", "sender 's address")]:
            self.assertEqual(gen_interface_vocabulary.english_key(label), key)


class KeyNameTest(unittest.TestCase):

    def test_entries_that_name_keys_or_symbols(self):
        # By the context, whatever the words, unless both sides write the
        # name alike; by an identifier on one side only, in either
        # direction. A name both sides write as one identifier stays.
        cases = [
            ('keyboard label', 'KbdBrightnessUp', 'Tastaturhelligkeit erhöhen',
             True),
            ('keyboard label', 'Home', 'Pos1', True),
            ('keyboard label', 'Hyper', 'Hyper', False),
            ('keyboard label', 'Page_Up', 'Bild auf', True),
            ('keyboard side marker', 'R', 'R', False),
            ('RID_UI_SYMBOL_NAMES', 'notequal', 'ungleich', True),
            ('RID_UI_SYMBOL_NAMES', 'varphi', 'varphi', False),
            ('@item:intable Key name', 'Tab', 'Tabulator', True),
            # A semantic marker is no word of what the entries name; nor is
            # a word glued to another one.
            ('@label:textbox', 'Signing key', 'Signaturschlüssel', False),
            ('tp_DataLabel|CB_SYMBOL', 'Show legend key', 'Legendensymbol '
             'anzeigen', False),
            ('sortdialog|key1', 'Sort Key 1', 'Sortierschlüssel 1', False),
            (None, 'TouchpadToggle', 'Touchpad umschalten', True),
            (None, 'searchEntry', 'Sucheintrag', True),
            (None, 'XF86Eject', 'Auswerfen', True),
            (None, 'KP_Page_Down', 'Bild ab (Nmblck)', True),
            (None, 'Ru_nTest…', 'Test _ausführen', True),
            (None, 'Lock Screen', 'BildschirmSperre', True),
            (None, 'Barn Door', 'ScheunenTor', True),
            (None, 'WebDAV', 'WebDAV', False),
            (None, 'AutoCorrect', 'AutoKorrektur', False),
            (None, 'Page Up', 'Bild auf', False),
            (None, '_Sow Oats…', '_Hafer säen …', False),
            (None, 'HTTP Header', 'HTTP-Header', False),
            (None, 'Read-Only', 'Schreibgeschützt', False),
        ]
        for context, msgid, msgstr, names in cases:
            entry = gettext_catalogues.Entry(context, msgid, msgstr, False)
            self.assertEqual(gettext_catalogues.names_key_or_symbol(entry),
                             names, (context, msgid, msgstr))


class NamesTest(unittest.TestCase):
    """What the catalogues show of names: words they keep as written, and
    the words in capitals they translate."""

    @staticmethod
    def catalogues(packages):
        return [(package, [gettext_catalogues.Entry(None, msgid, msgstr, False)
                           for msgid, msgstr in pairs])
                for package, pairs in packages.items()]

    def test_kept_words_and_translated_acronyms_both_ways(self):
        pairs = [
            # Kept in every message of two packages, three messages.
            ('Open in Zorbtool', 'In Zorbtool öffnen'),
            ('Zorbtool Settings', 'Zorbtool-Einstellungen'),
            # Translated in most messages: no name.
            ('Barn Roof', 'Scheunendach'), ('Barn', 'Scheune'),
            ('Clean Barn', 'Barn reinigen'),
            # The dictionaries translate it as itself: needs no entry.
            ('Hotel Name', 'Hotelname'), ('Hotel', 'Hotel'),
            ('Book Hotel', 'Hotel buchen'),
            # Capitals translated, kept (also as a compound's part) and
            # held once.
            ('AND', 'UND'), ('Use AND', 'UND verwenden'),
            ('Save as PDF', 'Als PDF speichern'), ('PDF File', 'PDF-Datei'),
            ('Print via _QXL', 'Über _QXL drucken')]
        packages = {'a': pairs, 'b': pairs[:2]}
        learned = gen_interface_vocabulary.kept_and_translated(
            self.catalogues(packages), same_words={'hotel'})
        english_words, english_acronyms = learned['en']
        self.assertEqual(english_words, ['Zorbtool'])
        self.assertEqual(english_acronyms, ['AND'])
        german_words, german_acronyms = learned['de']
        self.assertEqual(german_words, ['Zorbtool'])
        self.assertEqual(german_acronyms, ['UND'])
        lines = gen_interface_vocabulary.name_lines(learned)
        self.assertIn('en\t=\t_kept_ Zorbtool\tunknown\tZorbtool', lines)
        self.assertIn('de\t=\t_acro_ UND\tunknown\tUND', lines)
        self.assertNotIn('en\t=\t_acro_ PDF\tunknown\tPDF', lines)

    def test_a_kept_word_needs_three_messages_of_two_packages(self):
        packages = {'a': [('Open in Zorbtool', 'In Zorbtool öffnen'),
                          ('Zorbtool Settings', 'Zorbtool-Einstellungen'),
                          ('About Zorbtool', 'Über Zorbtool')],
                    'b': [('Quit Flimview', 'Flimview beenden'),
                          ('About Flimview', 'Über Flimview')],
                    'c': [('Flimview Help', 'Flimview-Hilfe')]}
        learned = gen_interface_vocabulary.kept_and_translated(
            self.catalogues(packages))
        self.assertEqual(learned['en'][0], ['Flimview'])

    def test_words_kept_after_names_are_learned_both_ways(self):
        words = {'en': {'pro', 'plus', 'file', 'per', 'page', 'roof', 'barn',
                        'zorb'},
                 'de': {'pro', 'plus', 'datei', 'seite', 'dach', 'scheune',
                        'zorb'}}
        pairs = [
            # Kept after a name on both sides, translated where it opens.
            ('Import Quorvix Pro file', 'Quorvix Pro-Datei importieren'),
            ('Pro Page', 'Pro Seite'), ('Per Page', 'Pro Seite'),
            # Kept after a name but never translated: a name's own word.
            ('Open Quorvix Plus', 'Quorvix Plus öffnen'),
            # Translated after a name: no part of names.
            ('Quorvix Roof', 'Quorvix-Dach'), ('Roof', 'Dach'),
            # After a word of the dictionaries: no name before it.
            ('Barn Zorb', 'Scheune Zorb'), ('Zorb', 'Zorbe')]
        learned = gen_interface_vocabulary.kept_after_names(
            self.catalogues({'a': pairs}), words)
        self.assertEqual(learned, ['Pro'])
        lines = gen_interface_vocabulary.name_part_lines(learned)
        self.assertEqual(lines, ['en\t=\t_namepart_ Pro\tunknown\tPro',
                                 'de\t=\t_namepart_ Pro\tunknown\tPro'])

    def test_nouns_before_a_placeholder_name_what_follows(self):
        pairs = [
            # After an article, before a string's placeholder, bare or
            # quoted: twice on either side.
            ('Could not start the service %s', 'Der Dienst %s startet nicht'),
            ('The service “%1$s” stopped.', 'Der Dienst „%1$s“ hielt an.'),
            # Once only: too few messages.
            ('Remove the module %s?', 'Das Modul %s entfernen?'),
            # A number's placeholder names nothing; no article before it.
            ('the page %d', 'die Seite %d'), ('the page %d of', 'die Seite %d'),
            ('Tool %s', 'Werkzeug %s'), ('Tool %s', 'Werkzeug %s')]
        learned = gen_interface_vocabulary.naming_nouns(
            self.catalogues({'a': pairs}))
        self.assertEqual(learned, {'en': ['service'], 'de': ['Dienst']})
        self.assertEqual(gen_interface_vocabulary.naming_noun_lines(learned),
                         ['en\t=\t_naming_ service\tunknown\tservice',
                          'de\t=\t_naming_ Dienst\tunknown\tDienst'])

    def test_labels_of_one_word_are_marked(self):
        lines = ['en\t=\tmilk\tunknown\tMelken',
                 'en\t+\tmilk\tunknown\tMilch',
                 'en\t=\tmilk cows\tunknown\tKühe melken',
                 'en\t=\t_noun_ barn\tunknown\t_f_ Scheune',
                 'de\t=\tMelken\tunknown\tMilk']
        self.assertEqual(gen_interface_vocabulary.label_lines(lines),
                         ['en\t=\t_label_ milk\tunknown\tmilk'])

    def test_same_in_both_reads_words_of_both_sides_of_a_line(self):
        # The comment's word on both sides is no word of the dictionary's.
        with tempfile.TemporaryDirectory() as root:
            path = os.path.join(root, 'ding.txt')
            with open(path, 'w', encoding='utf-8') as f:
                f.write('# Name :: name\nHotel {n} :: hotel\n'
                        'Hund {m} | Hunde {pl} :: dog | dogs\n')
            self.assertEqual(gen_interface_vocabulary.same_in_both(
                demo_forms.read_ding(path)), {'hotel'})


class VocabularyTest(unittest.TestCase):

    def write_catalogues(self, root, packages):
        """PACKAGES: each package's (msgid, msgstr) pairs, or the bytes of
        its catalogue."""
        for package, pairs in packages.items():
            directory = os.path.join(root, package, 'usr/share/locale/de/'
                                     'LC_MESSAGES')
            os.makedirs(directory)
            path = os.path.join(directory, package + '.mo')
            with open(path, 'wb') as f:
                f.write(pairs if isinstance(pairs, bytes) else mo_bytes(pairs))
            with open(os.path.join(root, package, 'VERSION'), 'w') as f:
                f.write('1.%d\n' % len(pairs))

    def run_generator(self, root, packages, listing, ding=None,
                      script='gen_interface_vocabulary.py'):
        """Runs SCRIPT (the wording's generator or, after it, that of the
        tests' messages) on the catalogues of ROOT, the packages of LISTING
        and a dictionary in Ding's form (by default one that knows none of
        the labels' words)."""
        list_path = os.path.join(root, 'list.txt')
        with open(list_path, 'w') as f:
            f.write(listing)
        ding_path = os.path.join(root, 'ding.txt')
        with open(ding_path, 'w', encoding='utf-8') as f:
            f.write(ding or
                    '# Version :: test\nHund {m} | Hunde {pl} :: dog | dogs\n')
        output = os.path.join(root, 'out.tsv')
        result = subprocess.run(
            [sys.executable, os.path.join(TOOLS, script),
             root, list_path, ding_path, output], capture_output=True,
            text=True)
        return result, output

    def test_the_translation_most_packages_agree_on(self):
        # Packages outweigh entries ("Discard"), entries break a tie of
        # packages ("Empty Silo"), then byte order ("Rename Barn"); other
        # translations follow as "+" lines. A single word needs three
        # packages, and more than half, agreeing ("Revert", "Settings"),
        # but for the label lexicon's single-word senses, which two packages
        # linking give ("Scheune": "Barn"). Plurals are no labels.
        packages = {
            'a': [('_Discard', '_Verwerfen'), ('Revert', 'Zurücksetzen'),
                  ('Save Barn', 'Scheune speichern'),
                  ('Empty Silo', 'Silo leeren'),
                  ('Rename Barn', 'Scheune umbenennen'),
                  ('Preferences', 'Einstellungen')],
            'b': [('Discard', 'Verwerfen'), ('Revert', 'Wiederherstellen'),
                  ('ctx\x04Revert', 'Wiederherstellen'),
                  ('Save barn…', 'Scheune speichern'),
                  ('Empty Silo', 'Speicher leeren'),
                  ('menu\x04Empty Silo', 'Speicher leeren'),
                  ('Rename Barn', 'Scheune neu benennen'),
                  ('Preferences', 'Einstellungen')],
            'c': [('Discard', 'Verwerfen'), ('Save Barn', 'Scheune sichern'),
                  ('dialog\x04Save Barn', 'Scheune sichern'),
                  ('Preferences:', 'Einstellungen:'),
                  ('Hidden Folder\x00Hidden Folders',
                   'Verborgener Ordner\x00Verborgene Ordner')],
            'd': [('Discard', 'Wegwerfen'), ('menu\x04Discard', 'Wegwerfen'),
                  ('dialog\x04Discard', 'Wegwerfen'),
                  ('Settings', 'Einstellungen')],
            'held': [('Discard', 'Nie gelesen')],
        }
        with tempfile.TemporaryDirectory() as root:
            self.write_catalogues(root, packages)
            result, output = self.run_generator(
                root, packages, '# package role\na build\nb build\n'
                'c build\nd build\nheld heldout\n')
            self.assertEqual(result.returncode, 0, result.stderr)
            with open(output, encoding='utf-8') as f:
                lines = f.read().splitlines()
            with open(output + '.versions') as f:
                versions = f.read()
        self.assertEqual(versions, 'a=1.6\nb=1.8\nc=1.5\nd=1.4\n')
        self.assertEqual(lines[0],
                         '# interface wording from a=1.6 b=1.8 c=1.5 d=1.4')
        # The label lexicon follows the whole-input answers, under keys that
        # open with a marker word (tools/interface_labels_test.py tests it).
        answers = [line for line in lines[1:]
                   if not line.split('\t')[2].startswith('_')]
        self.assertEqual(lines[1:len(answers) + 1], answers)
        self.assertEqual(answers, [
            'de\t=\tEinstellungen\tunknown\tPreferences',
            'de\t+\tEinstellungen\tunknown\tSettings',
            'de\t=\tScheune\tunknown\tBarn',
            'de\t=\tScheune neu benennen\tunknown\tRename Barn',
            'de\t=\tScheune sichern\tunknown\tSave Barn',
            'de\t=\tScheune speichern\tunknown\tSave Barn',
            'de\t+\tScheune speichern\tunknown\tSave barn',
            'de\t=\tScheune umbenennen\tunknown\tRename Barn',
            'de\t=\tSilo leeren\tunknown\tEmpty Silo',
            'de\t=\tSpeicher leeren\tunknown\tEmpty Silo',
            'de\t=\tVerwerfen\tunknown\tDiscard',
            'de\t=\tspeichern\tunknown\tSave',
            'en\t=\tbarn\tunknown\tScheune',
            'en\t=\tdiscard\tunknown\tVerwerfen',
            'en\t+\tdiscard\tunknown\tWegwerfen',
            'en\t=\tempty silo\tunknown\tSpeicher leeren',
            'en\t+\tempty silo\tunknown\tSilo leeren',
            'en\t=\tpreferences\tunknown\tEinstellungen',
            'en\t=\trename barn\tunknown\tScheune neu benennen',
            'en\t+\trename barn\tunknown\tScheune umbenennen',
            'en\t=\tsave\tunknown\tSpeichern',
            'en\t=\tsave barn\tunknown\tScheune speichern',
            'en\t+\tsave barn\tunknown\tScheune sichern',
        ])

    def test_a_verb_alone_takes_no_sense_of_its_phrasal_verb(self):
        # "Fade Out" ends a clause with the dictionary's "fade out", which
        # makes it and "fade in" phrasal verbs of the catalogues. "Fade
        # Pump": "Pumpe ausblenden" links "ausblenden" to "fade" alone, and
        # "Fade In Pump" would come out "ausblenden": refused and counted.
        # A label of the verb alone says what it says ("Cut":
        # "Ausschneiden", though "cut out" is "ausschneiden").
        ding = (
            '# Version :: test\n'
            'etw. einblenden {vt} :: to fade in <> sth.\n'
            'etw. ausblenden {vt} :: to fade out <> sth.\n'
            'etw. einschneiden {vt} :: to cut in <> sth.\n'
            'etw. ausschneiden {vt} :: to cut out <> sth.\n')
        entries = [('Fade Out', 'Ausblenden'),
                   ('Fade Pump', 'Pumpe ausblenden'), ('Pump', 'Pumpe'),
                   ('Cut', 'Ausschneiden'), ('Cut Out', 'Ausschneiden')]
        packages = {'a': entries, 'b': entries, 'c': entries}
        with tempfile.TemporaryDirectory() as root:
            self.write_catalogues(root, packages)
            result, output = self.run_generator(
                root, packages, 'a build\nb build\nc build\n', ding)
            self.assertEqual(result.returncode, 0, result.stderr)
            with open(output, encoding='utf-8') as f:
                keys = {tuple(line.split('\t')[2:5:2])
                        for line in f.read().splitlines()[1:]}
        self.assertFalse([k for k in keys if k[0] == '_verb_ fade'])
        self.assertIn(('_verb_ fade in', 'einblenden _cmd_'), keys)
        self.assertIn(('_verb_ einblenden', 'fade in _ing_ fading in'), keys)
        self.assertIn(('cut', 'Ausschneiden'), keys)
        self.assertIn("refused for giving a verb alone its particle's "
                      "sense: 0 whole-input answers, 1 label senses",
                      result.stdout)

    def test_answers_that_disagree_on_negation_are_refused_and_counted(self):
        # A fragment's wording ("Cannot": "hinzugefügt werden") reverses the
        # key, however many packages hold it; so does "Out of Hay": "Kein
        # Heu mehr" the other way. Both sides negated, or neither, stay.
        packages = {
            'a': [('Cannot', 'hinzugefügt werden'), ('No', 'Nein'),
                  ('Out of Hay', 'Kein Heu mehr'),
                  ('Not Milked', 'Nicht gemolken'),
                  ('Could not milk %s', '%s konnte nicht gemolken werden'),
                  ('Failed to feed %s', '%s konnte nicht gefüttert werden')],
            'b': [('Cannot', 'hinzugefügt werden'), ('No', 'Nein'),
                  ('Not Milked', 'Nicht gemolken'),
                  ('Could not milk %s', 'Melken von %s fehlgeschlagen'),
                  ('Could not feed %s', '%s konnte nicht gefüttert werden')],
            'c': [('Cannot', 'hinzugefügt werden'), ('No', 'Nein'),
                  ('Could not milk the cow',
                   'Die Kuh konnte nicht gemolken werden\n')],
        }
        with tempfile.TemporaryDirectory() as root:
            self.write_catalogues(root, packages)
            result, output = self.run_generator(
                root, packages, 'a build\nb build\nc build\n')
            self.assertEqual(result.returncode, 0, result.stderr)
            with open(output, encoding='utf-8') as f:
                keys = {tuple(line.split('\t')[2:5:2])
                        for line in f.read().splitlines()[1:]}
            tests, _ = self.run_generator(
                root, packages, 'a build\nb build\nc build\n',
                script='gen_interface_test_messages.py')
            self.assertEqual(tests.returncode, 0, tests.stderr)
            with open(output + '.negated', encoding='utf-8') as f:
                negated = f.read().splitlines()
        self.assertNotIn(('cannot', 'Hinzugefügt werden'), keys)
        self.assertFalse([k for k in keys if k[0] in ('cannot', 'out of hay',
                                                      'Kein Heu mehr')])
        self.assertIn(('no', 'Nein'), keys)
        self.assertIn(('not milked', 'Nicht gemolken'), keys)
        self.assertIn('refused for disagreeing on negation: 4 whole-input '
                      'answers', result.stdout)
        # The frames by the majority of entries, both ways.
        self.assertIn(('_neg_ could not', 'konnte'), keys)
        self.assertIn(('_neg_ failed to', 'konnte'), keys)
        self.assertIn(('_neg_ konnte', 'could not'), keys)
        # Both sides of each negated pair once, each of one line (blanks
        # around set aside).
        self.assertEqual(sorted(negated), sorted([
            'en\tNo', 'de\tNein', 'en\tNot Milked', 'de\tNicht gemolken',
            'en\tCould not milk %s', 'de\t%s konnte nicht gemolken werden',
            'en\tFailed to feed %s', 'de\t%s konnte nicht gefüttert werden',
            'de\tMelken von %s fehlgeschlagen', 'en\tCould not feed %s',
            'en\tCould not milk the cow',
            'de\tDie Kuh konnte nicht gemolken werden']))

    def test_key_names_teach_nothing(self):
        # Three packages agree on each key name, as on the words: none
        # answers for words, is a label's sense, frame or negated message,
        # either way. The word "Calculator" keeps its wording of labels.
        entries = [
            ('keyboard label\x04MonBrightnessDown', 'Monitorhelligkeit senken'),
            ('keyboard label\x04Calculator', 'Taschenrechner'),
            ('keyboard label\x04No Key', 'Keine Taste'),
            ('ScreenSaver', 'Bildschirmschoner'),
            ('Lock Screen', 'BildschirmSperre'),
            ('Calculator', 'Rechner'), ('Lock Barn', 'Scheune sperren'),
            ('Dim Barn Light', 'Scheunenlicht senken'),
            ('No Hay', 'Kein Heu')]
        packages = {'a': entries, 'b': entries, 'c': entries}
        names = ('monbrightnessdown', 'monitorhelligkeit', 'taschenrechner',
                 'taste', 'screensaver', 'bildschirmschoner',
                 'bildschirmsperre')
        with tempfile.TemporaryDirectory() as root:
            self.write_catalogues(root, packages)
            result, output = self.run_generator(
                root, packages, 'a build\nb build\nc build\n')
            self.assertEqual(result.returncode, 0, result.stderr)
            tests, _ = self.run_generator(
                root, packages, 'a build\nb build\nc build\n',
                script='gen_interface_test_messages.py')
            self.assertEqual(tests.returncode, 0, tests.stderr)
            learned = []
            for suffix in ('', '.negated', '.passive', '.opposites', '.polar',
                           '.finite'):
                with open(output + suffix, encoding='utf-8') as f:
                    learned += f.read().lower().splitlines()[
                        1 if suffix == '' else 0:]
        self.assertEqual([line for line in learned
                          if any(name in line for name in names)], [])
        self.assertIn('en\t=\tcalculator\tunknown\trechner', learned)
        self.assertIn('de\tkein heu', learned)

    def test_a_damaged_catalogue_stops_the_build_with_its_name(self):
        for name, message in [('punycode_charset.mo', "charset 'punycode'"),
                              ('nul_in_translation.mo', 'U+0000')]:
            with open(os.path.join(TESTDATA, name), 'rb') as f:
                damaged = f.read()
            packages = {'a': [('Discard', 'Verwerfen')], 'b': damaged}
            with tempfile.TemporaryDirectory() as root:
                self.write_catalogues(root, packages)
                result, output = self.run_generator(root, packages,
                                                    'a build\nb build\n')
                self.assertNotEqual(result.returncode, 0, name)
                self.assertIn(os.path.join(root, 'b'), result.stderr)
                self.assertIn('b.mo: ', result.stderr)
                self.assertIn(message, result.stderr)
                self.assertNotIn('Traceback', result.stderr)
                self.assertFalse(os.path.exists(output))

    def test_a_missing_package_says_how_to_get_it(self):
        with tempfile.TemporaryDirectory() as root:
            result, output = self.run_generator(root, {}, 'absent build\n')
            self.assertNotEqual(result.returncode, 0)
            self.assertIn('run scripts/install-deps.sh', result.stderr)
            self.assertFalse(os.path.exists(output))


if __name__ == '__main__':
    unittest.main()
