#!/usr/bin/env python3
"""Extracts the held-out interface strings from the held-out catalogues.

Reads only the packages of role "heldout" in tools/interface_catalogues.txt
(unpacked by scripts/install-deps.sh); nothing the build reads. Writes

  bench/interface_heldout.tsv: "package<TAB>English<TAB>German" with marks,
    trailing ellipsis and colon set aside: every label of one to
    SHORT_WORDS words (bench/translate_interface.py measures exact
    matches) and a fixed sample of LONG_SAMPLE strings of at least
    SHORT_WORDS + 1 words (measured by chrF);
  examples/translate/testdata/heldout_format_strings.txt: up to
    FORMAT_SAMPLE English msgids that hold placeholders or markup, one a
    line, as the catalogues write them.

Both samples take the strings of the smallest SHA-1, so they are the same
on every run over the same catalogues. The first one's header names the
packages, their versions and the licences of their translations
(HELDOUT_LICENCES).

Usage: extract_interface_heldout.py [CATALOGUE_DIR]
"""

import collections
import hashlib
import pathlib
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / 'tools'))
import gettext_catalogues  # noqa: E402

SHORT_WORDS = 4
LONG_WORDS = 30
LONG_SAMPLE = 300
FORMAT_SAMPLE = 300

# The licence of each held-out package's translations, as the copyright
# file of the recorded version states it (no stanza there names the po
# files, so the package's general licence holds).
HELDOUT_LICENCES = {
    'thunar-data': 'GNU GPL, no version given ("GNU/GPL for the others"; '
                   'GNU LGPL for thunarx and tdb)',
    'mousepad': 'GNU GPL "version 2 or later"',
    'ristretto': 'GPL-2+ (Files: *)',
    'gnome-text-editor': 'GPL-3+ (Files: *)',
    'gnome-calculator': 'GPL-2+ (Files: *)',
    'baobab': 'GPL-2+ (Files: *)',
    'kate5-data': 'LGPL-2.0-or-later (Files: *)',
}


def digest(text):
    return hashlib.sha1(text.encode('utf-8')).hexdigest()


def read_heldout(catalogue_dir, versions):
    """(package, English) -> German spellings with their counts, and the
    format strings, of the held-out catalogues."""
    packages = gettext_catalogues.packages_of(
        ROOT / 'tools' / 'interface_catalogues.txt', 'heldout')
    germans = collections.defaultdict(collections.Counter)
    formats = set()
    for package in packages:
        version, paths = gettext_catalogues.package_catalogues(
            catalogue_dir, package)
        versions.append('%s=%s' % (package, version))
        for path in paths:
            for entry in gettext_catalogues.read_mo(path):
                if not entry.msgstr:
                    continue
                if (gettext_catalogues.has_format(entry.msgid)
                        and '\n' not in entry.msgid
                        and '\t' not in entry.msgid):
                    formats.add(entry.msgid)
                if entry.plural:
                    continue
                english = gettext_catalogues.text_of(entry.msgid)
                german = gettext_catalogues.text_of(entry.msgstr)
                if not english or not german:
                    continue
                words = len(english.split())
                if words <= SHORT_WORDS:
                    english = gettext_catalogues.label_of(entry.msgid,
                                                          SHORT_WORDS)
                    if english is None:
                        continue
                elif words > LONG_WORDS:
                    continue
                germans[package, english][german] += 1
    return germans, formats


def main():
    catalogue_dir = (sys.argv[1] if len(sys.argv) > 1
                     else gettext_catalogues.CATALOGUE_DIR)
    versions = []
    try:
        germans, formats = read_heldout(catalogue_dir, versions)
    except (gettext_catalogues.CatalogueError, OSError) as error:
        sys.exit('extract_interface_heldout: %s' % error)
    for version in versions:
        if version.split('=', 1)[0] not in HELDOUT_LICENCES:
            sys.exit('extract_interface_heldout: record the licence of %s '
                     'from its copyright file in HELDOUT_LICENCES' % version)

    short, long = [], []
    for (package, english), counts in germans.items():
        german = min(counts, key=lambda g: (-counts[g], g.encode('utf-8')))
        row = (package, english, german)
        (short if len(english.split()) <= SHORT_WORDS else long).append(row)
    long.sort(key=lambda row: digest(row[0] + '\t' + row[1]))
    rows = sorted(short) + sorted(long[:LONG_SAMPLE])
    with open(ROOT / 'bench' / 'interface_heldout.tsv', 'w',
              encoding='utf-8') as out:
        out.write('# held-out catalogues: %s\n' % ' '.join(versions))
        out.write('# The German .mo files of these Debian packages, under the '
                  'licences their\n# copyright files give:\n')
        for version in versions:
            package = version.split('=', 1)[0]
            out.write('#   %s: %s\n' % (version, HELDOUT_LICENCES[package]))
        out.write('# package\tEnglish\tGerman\n')
        for row in rows:
            out.write('\t'.join(row) + '\n')
    chosen = sorted(sorted(formats, key=digest)[:FORMAT_SAMPLE])
    with open(ROOT / 'examples' / 'translate' / 'testdata' /
              'heldout_format_strings.txt', 'w', encoding='utf-8') as out:
        out.write(''.join(text + '\n' for text in chosen))
    print('%d short and %d long held-out strings, %d format strings'
          % (len(short), min(len(long), LONG_SAMPLE), len(chosen)))


if __name__ == '__main__':
    main()
