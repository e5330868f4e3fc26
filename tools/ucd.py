"""Readers for the Unicode Character Database files that Debian's
unicode-data package installs (Unicode 15.0, the version ICU 72 carries)."""

import os

UCD_DIR = "/usr/share/unicode"


def _lines(name):
    with open(os.path.join(UCD_DIR, name), encoding="utf-8") as f:
        for line in f:
            line = line.split("#", 1)[0].strip()
            if line:
                yield [field.strip() for field in line.split(";")]


def _range(text):
    first, _, last = text.partition("..")
    return range(int(first, 16), int(last or first, 16) + 1)


def property_ranges(name, value=None):
    """Code points listed in a property file, optionally for one value."""
    result = set()
    for fields in _lines(name):
        if value is None or fields[1] == value:
            result.update(_range(fields[0]))
    return result


class UnicodeData:
    """General categories, simple case mappings, decompositions and ages."""

    def __init__(self):
        self.category = {}
        self.upper = {}
        self.lower = {}
        self.title = {}
        self.decomposition = {}
        first = None
        for fields in _lines("UnicodeData.txt"):
            cp = int(fields[0], 16)
            if fields[1].endswith(", First>"):
                first = cp
                continue
            if fields[1].endswith(", Last>"):
                for c in range(first, cp + 1):
                    self.category[c] = fields[2]
                continue
            self.category[cp] = fields[2]
            if fields[5]:
                self.decomposition[cp] = fields[5]
            if fields[12]:
                self.upper[cp] = int(fields[12], 16)
            if fields[13]:
                self.lower[cp] = int(fields[13], 16)
            if fields[14]:
                self.title[cp] = int(fields[14], 16)
        self.age = {}
        for fields in _lines("DerivedAge.txt"):
            version = tuple(int(x) for x in fields[1].split("."))
            for c in _range(fields[0]):
                self.age[c] = version
        self.folding = {}
        for fields in _lines("CaseFolding.txt"):
            if fields[1] in ("C", "F"):
                self.folding[int(fields[0], 16)] = [
                    int(x, 16) for x in fields[2].split()]

    def assigned_by(self, cp, version):
        """True when cp was assigned in `version` or earlier."""
        age = self.age.get(cp)
        return age is not None and age <= version

    def simple_title(self, cp):
        # An empty title-case field means the upper-case mapping.
        return self.title.get(cp, self.upper.get(cp, cp))
