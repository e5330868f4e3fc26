"""Phrasal verbs of opposite particles, by rule from Debian's Ding
dictionary (trans-de-en): the units of a verb and its particle that say a
polarity ("turn on": "anmachen", "switch off": "ausschalten"), which the word
list, the interface wording and the tests share.

An English verb is a phrasal verb of its particle where Ding holds it with
both particles of an opposite pair ("switch on", "switch off"), and two of their
German verbs are one base after two opposite German particles
("anmelden": "abmelden", "einloggen": "ausloggen"). So "put on" and "put
off" ("aufsetzen", "verschieben") are no opposites, while "switch on" and
"switch off" ("einschalten", "ausschalten") are. A unit's German verbs are
those it so pairs, ranked by their best opposite pair: the Ding lines that
name the two verbs first ("etw. einschalten; anschalten ... :: to switch
on"), then all lines that pair them with their units, then by the verb's
own lines, then alphabetically. A German verb's units rank by its lines
with each, then by the order of OPPOSITE_PARTICLES.
"""

import collections
import re

import demo_forms

# The English particles that are each other's opposite, the first of each
# pair the side that switches on or enters. Where Ding pairs a German verb
# alike with units of both pairs, the first pair's unit is its English
# ("abmelden" is the unit of in and out, not of on and off).
OPPOSITE_PARTICLES = (('in', 'out'), ('on', 'off'))
OPPOSITE_PARTICLE = dict(OPPOSITE_PARTICLES + tuple(
    (b, a) for a, b in OPPOSITE_PARTICLES))
PARTICLES = frozenset(OPPOSITE_PARTICLE)
# German separable particles that are each other's opposite, in the same
# order: "anmelden": "abmelden", "einblenden": "ausblenden", "aufdrehen":
# "zudrehen".
GERMAN_OPPOSITE_PARTICLES = (('an', 'aus'), ('an', 'ab'), ('ein', 'aus'),
                             ('auf', 'zu'), ('herein', 'heraus'),
                             ('hinein', 'hinaus'), ('heran', 'weg'))
# A unit that at least this many German verbs say is one of switching a
# thing on or off ("turn on": "andrehen", "anmachen", "aufdrehen",
# "anstellen"); the others have one or two.
SWITCHING_VERBS = 3
# The base after a particle is a verb of its own: at least this many
# letters ("schalten", "zoomen", "melden").
MIN_BASE = 5

_VERB_LABEL = re.compile(r'\{v[^{}]*\}')
_ENGLISH_UNIT = re.compile(r'^[a-z]+ (?:%s)$' % '|'.join(sorted(PARTICLES)))


def _german_verb(alternative):
    """A German alternative of a verb line as one lower-case verb ("sich
    anmelden": "anmelden"), or None."""
    words = demo_forms.without_placeholders(
        demo_forms.clean(alternative)).split()
    if words[:1] == ['sich']:
        words = words[1:]
    if len(words) != 1 or not words[0].isalpha() or not words[0].islower():
        return None
    return words[0]


def _english_unit(alternative):
    """An English alternative of a verb line as a unit of a verb and an
    opposite particle ("to switch on <> sth.": "switch on"), or None."""
    text = demo_forms.without_placeholders(demo_forms.clean(alternative))
    text = ' '.join(w for w in text.split() if w != '<>')
    if text.startswith('to '):
        text = text[3:]
    return text if _ENGLISH_UNIT.match(text) else None


def are_opposite_verbs(on_side, off_side):
    """Whether two German verbs are one base after opposite particles, the
    first after the particle of the first side ("einschalten",
    "ausschalten")."""
    for first, second in GERMAN_OPPOSITE_PARTICLES:
        if (on_side.startswith(first) and off_side.startswith(second) and
                len(on_side) - len(first) >= MIN_BASE and
                on_side[len(first):] == off_side[len(second):]):
            return True
    return False


def _counts(lines):
    """{(unit, German verb): [Ding lines pairing them, of which the line
    names the German verb first]} of Ding's LINES (as demo_forms.read_ding
    gives them)."""
    counts = collections.defaultdict(lambda: [0, 0])
    for line in lines:
        german, english = line.split(' :: ', 1)
        german, english = german.split(' | ')[0], english.split(' | ')[0]
        if not _VERB_LABEL.search(german):
            continue
        units = [u for u in map(_english_unit,
                                demo_forms.split_alternatives(english)) if u]
        if not units:
            continue
        for place, alternative in enumerate(
                demo_forms.split_alternatives(german)):
            verb = _german_verb(alternative)
            if verb is None:
                continue
            for unit in units:
                count = counts[unit, verb]
                count[0] += 1
                count[1] += place == 0
    return counts


def _ranked(counts):
    """({unit: [German verbs]}, {German verb: [units]}) by the rule above."""
    verbs_of = collections.defaultdict(set)
    for unit, verb in counts:
        verbs_of[unit].add(verb)
    # unit -> {German verb: {(opposite unit, its German verb)}}
    partners = collections.defaultdict(lambda: collections.defaultdict(set))
    for unit in sorted(verbs_of):
        verb, particle = unit.split(' ')
        if particle not in dict(OPPOSITE_PARTICLES):
            continue
        other = '%s %s' % (verb, OPPOSITE_PARTICLE[particle])
        for on_side in verbs_of[unit]:
            for off_side in verbs_of.get(other, ()):
                if are_opposite_verbs(on_side, off_side):
                    partners[unit][on_side].add((other, off_side))
                    partners[other][off_side].add((unit, on_side))

    def rank(unit, verb):
        own = counts[unit, verb]
        best = max((counts[p][1] + own[1], counts[p][0] + own[0])
                   for p in partners[unit][verb])
        return (-best[0], -best[1], -own[0], -own[1], verb)

    units = {unit: sorted(verbs, key=lambda v: rank(unit, v))
             for unit, verbs in sorted(partners.items())}
    order = {particle: k for k, pair in enumerate(OPPOSITE_PARTICLES)
             for particle in pair}
    units_of = collections.defaultdict(list)
    for unit, verbs in units.items():
        for verb in verbs:
            units_of[verb].append(unit)
    for verb, its_units in units_of.items():
        its_units.sort(key=lambda u: (-counts[u, verb][0],
                                      -counts[u, verb][1],
                                      order[u.split(' ')[1]], u))
    return units, dict(units_of)


# An English verb's forms before its particle ("logged", "turning").
_FORM_ENDINGS = ('', 's', 'es', 'd', 'ed', 'ing')
_TOKEN = re.compile(r"[^\W\d_]+|[.,;:!?)\u2026]")
# Marks that end a clause; a colon ends a field's label, whose value may be
# the particle's object ("Look in:").
_CLAUSE_END = frozenset('.,;!?)\u2026')


def is_form_of(word, verb):
    """Whether WORD is a form of the English VERB ("logged" of "log",
    "saving" of "save")."""
    for stem in (verb, verb + verb[-1], verb[:-1] if verb.endswith('e')
                 else verb):
        if word.startswith(stem) and word[len(stem):] in _FORM_ENDINGS:
            return True
    return False


class PhrasalVerbs:
    """The phrasal verbs of opposite particles: {unit: [German verbs]}."""

    def __init__(self, units, units_of):
        self.units = units
        self._units_of = units_of
        self.verbs = frozenset(u.split(' ')[0] for u in units)

    def german_of(self, unit):
        """The unit's first German verb, or None."""
        verbs = self.units.get(unit)
        return verbs[0] if verbs else None

    def english_of(self, german):
        """The first unit of a German verb, or None."""
        units = self._units_of.get(german)
        return units[0] if units else None

    def switching_unit(self, german):
        """The unit of a German verb that says switching a thing on or off
        ("turn on" of "anmachen", not "put on"): the verb's unit that the
        most German verbs share, where at least SWITCHING_VERBS do (only
        "turn on", "switch on" and their opposites in Ding), else None."""
        units = [u for u in self._units_of.get(german, ())
                 if len(self.units.get(u, ())) >= SWITCHING_VERBS]
        return max(units, key=lambda u: len(self.units[u]), default=None)

    def units_of(self, german):
        """The units of a German verb, the first first."""
        return list(self._units_of.get(german, ()))

    def first_pairs(self):
        """(unit, German verb) of each unit and its first German verb, in
        order."""
        return [(unit, verbs[0]) for unit, verbs in self.units.items()]

    def unit(self, verb, particle):
        """The unit "verb particle" in lower case where it is one, else
        None."""
        unit = '%s %s' % (verb.lower(), particle.lower())
        return unit if unit in self.units else None

    def join(self, words):
        """The words of an English label with each unit's verb and its
        particle right after it joined into one word, as written ("Turn",
        "On", "Heating": "Turn On", "Heating")."""
        joined = []
        i = 0
        while i < len(words):
            if i + 1 < len(words) and self.unit(words[i], words[i + 1]):
                joined.append('%s %s' % (words[i], words[i + 1]))
                i += 2
            else:
                joined.append(words[i])
                i += 1
        return joined

    def restricted(self, kept):
        """The units of KEPT (units) alone."""
        units = {unit: verbs for unit, verbs in self.units.items()
                 if unit in kept}
        units_of = {}
        for verb, its_units in self._units_of.items():
            its_units = [u for u in its_units if u in units]
            if its_units:
                units_of[verb] = its_units
        return PhrasalVerbs(units, units_of)

    def ending_clauses(self, texts):
        """The units that TEXTS use as phrasal verbs, each with its
        opposite: a form of the verb right before the particle, which ends
        its clause ("Turn On", "if the option is turned off."); a particle
        before a word may be a preposition ("Run in Shell")."""
        verbs_of = collections.defaultdict(list)
        for unit in self.units:
            verb, particle = unit.split(' ')
            verbs_of[particle].append(verb)
        used = set()
        for text in texts:
            tokens = [t.lower() for t in _TOKEN.findall(text.replace('_', ''))]
            for i in range(1, len(tokens)):
                if (tokens[i] in verbs_of and
                        (i + 1 == len(tokens) or tokens[i + 1] in _CLAUSE_END)):
                    used.update('%s %s' % (verb, tokens[i])
                                for verb in verbs_of[tokens[i]]
                                if is_form_of(tokens[i - 1], verb))
        used |= {'%s %s' % (u.split(' ')[0], OPPOSITE_PARTICLE[u.split(' ')[1]])
                 for u in used}
        return self.restricted(used)


def of_lines(lines):
    """The phrasal verbs of Ding's LINES ("German :: English", as
    demo_forms.read_ding gives them)."""
    return PhrasalVerbs(*_ranked(_counts(lines)))
