"""Given names and surnames of English and German speakers.

Read from the person providers of Debian's python3-fake-factory (the Faker
library), whose locale modules hold the names as literal tuples or as
(name, weight) pairs: the files are parsed, never imported, so the lists are
the package's alone, whatever else is installed.

Used by gen_demo_dictionary.py (which entries map a person's name) and
gen_person_names.py (the translator's built-in name table).
"""

import ast
import os

FAKER_PERSON_DIR = '/usr/lib/python3/dist-packages/faker/providers/person'
# The locales of each language whose lists are read.
LOCALES = {'en': ('en_US', 'en_GB'), 'de': ('de_DE', 'de_AT')}
KINDS = ('first_names', 'last_names')


def locale_files(directory=FAKER_PERSON_DIR):
    """The provider files read, in a fixed order."""
    return [os.path.join(directory, locale, '__init__.py')
            for language in sorted(LOCALES) for locale in LOCALES[language]]


def _literal_strings(node):
    return [n.value for n in ast.walk(node)
            if isinstance(n, ast.Constant) and isinstance(n.value, str)]


def _usable(name):
    # One capitalised word of Latin-1 letters: what a sentence holds as one
    # token and the packages can spell.
    return (len(name) > 1 and name.isalpha() and name[0].isupper() and
            name[1:] == name[1:].lower() and
            all(ord(c) < 0x100 for c in name))


def read_names(directory=FAKER_PERSON_DIR):
    """{language: {'first_names': set, 'last_names': set}}."""
    names = {language: {kind: set() for kind in KINDS} for language in LOCALES}
    for language, locales in sorted(LOCALES.items()):
        for locale in locales:
            path = os.path.join(directory, locale, '__init__.py')
            with open(path, encoding='utf-8') as f:
                tree = ast.parse(f.read(), path)
            for node in ast.walk(tree):
                if not (isinstance(node, ast.Assign) and len(node.targets) == 1
                        and isinstance(node.targets[0], ast.Name)):
                    continue
                target = node.targets[0].id
                # "first_names_male", "first_names_female", "last_names", ...
                kind = next((k for k in KINDS if target.startswith(k)), None)
                if kind is not None:
                    names[language][kind].update(
                        n for n in _literal_strings(node.value) if _usable(n))
    return names
