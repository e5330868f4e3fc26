#!/usr/bin/env python3
"""Compiles the UTF-8 state machines of util/utf8/internal/utf8statetable.h.

Every machine walks UTF-8 bytes directly. Its rows hold, per byte, either a
next state or an exit code (8-bit entries: states 0-239, exits 240-255;
16-bit entries: states 0-0x7FFF, exits 0x8000 + code - 240). Three kinds:

  scan       accepts a set of characters and stops at the first character
             outside it (exit 242) or at ill-formed bytes (exit 240). After
             a multi-byte character the machine moves to a second boundary
             row whose printable ASCII bytes exit 253, so the engine returns
             to its 8-bytes-at-a-time loop.
  property   the entry read with a character's last byte is its value;
             ill-formed sequences end on the "dead" value.
  replace    copies text, rewriting selected characters at their last byte
             through swap, shrink and remap exits (the engine documents
             them).

Rows of 64 entries (row shift 6) keep only the continuation-byte entries of
a state, at offset (state << 6) + byte; the start row always has all 256.

Big one-byte property machines (8-bit entries, 256-entry rows) hold sets
whose one-byte form would need more than 240 states: a three-byte lead's
entry, and a four-byte character's entry after its second byte, name a
block of 16 rows; the entry read there with the next byte is a signed row
number within the block, and the last byte is read in that row.

Usage: utf8_table_compiler.py OUTPUT_DIR
writes utf8statetables_<group>.cc for every group of machines;
utf8_table_compiler.py --test-machines FILE writes the machines of the
engine's tests.
"""

import os
import sys

import ucd

EXIT_BAD, EXIT_REFUSED = 240, 242
SWAP1, SWAP2, SWAP3 = 243, 244, 245
SHRINK21, SHRINK31, SHRINK32 = 246, 247, 248
REMAP, REMAP_WIDE, SWAP1_FROM_START, KANA_MARK, DO_AGAIN = (
    249, 250, 251, 252, 253)

# Number of rows after a state that an exit reads its bytes from.
AUX_ROWS = {SWAP1: 1, SWAP2: 2, SWAP3: 3, SHRINK21: 1, SHRINK31: 1,
            SHRINK32: 2, REMAP: 1, REMAP_WIDE: 2, KANA_MARK: 1}


def lead_length(b):
    if b < 0x80:
        return 1
    if 0xC2 <= b <= 0xDF:
        return 2
    if 0xE0 <= b <= 0xEF:
        return 3
    if 0xF0 <= b <= 0xF4:
        return 4
    return 0


def trail_range(lead, position, surrogates):
    if position == 1:
        if lead == 0xE0:
            return 0xA0, 0xBF
        if lead == 0xED and not surrogates:
            return 0x80, 0x9F
        if lead == 0xF0:
            return 0x90, 0xBF
        if lead == 0xF4:
            return 0x80, 0x8F
    return 0x80, 0xBF


def decode(seq):
    n = len(seq)
    if n == 1:
        return seq[0]
    cp = seq[0] & (0x7F >> n)
    for b in seq[1:]:
        cp = (cp << 6) | (b & 0x3F)
    return cp


def utf8(cp):
    return chr(cp).encode("utf-8", "surrogatepass")


class MachineDef:
    """What a machine does with every character.

    action(cp) returns, for scan machines, True (accept) or False (refuse);
    for property machines the value; for replace machines None (copy) or a
    Replacement. `interesting` holds every code point whose action differs
    from default_action; all others share it.
    """

    def __init__(self, name, kind, interesting, action, default_action,
                 row_shift=8, entry_width=1, dead=0, surrogates_refused=False,
                 fast=None):
        self.name = name
        self.kind = kind
        self.interesting = set(interesting)
        self.action = action
        self.default_action = default_action
        self.row_shift = row_shift
        self.entry_width = entry_width
        self.dead = dead
        self.surrogates_refused = surrogates_refused
        self.fast_name = fast or name + "_fast"


class Replacement:
    def __init__(self, text, markup=None, kana_mark=False):
        self.text = text            # bytes
        self.markup = markup        # bytes used when the text is not plain
        self.kana_mark = kana_mark  # fold a following sound mark into it

    def key(self):
        return (self.text, self.markup, self.kana_mark)


class Builder:
    """Builds the abstract rows of one machine: each row is a tuple of 64
    entries for the continuation bytes 0x80-0xBF; entries are
    ("S", row) next state, ("X", code) exit, ("A", action) the action of a
    complete character, ("D", depth) the dead subtree of a property
    machine."""

    def __init__(self, machine):
        self.machine = machine
        self.rows = []
        self.index = {}
        self.blocks = {}
        for cp in machine.interesting:
            for shift in (6, 12, 18):
                self.blocks.setdefault(shift, set()).add(cp >> shift)

    def intern(self, row):
        row = tuple(row)
        if row not in self.index:
            self.index[row] = len(self.rows)
            self.rows.append(row)
        return self.index[row]

    def dead(self, depth):
        return ("D", depth)

    def bad(self, remaining):
        if self.machine.kind == "property":
            return ("V", self.machine.dead) if remaining == 0 else self.dead(
                remaining)
        return ("X", EXIT_BAD)

    def final(self, cp):
        if cp in self.machine.interesting:
            return ("A", self.machine.action(cp))
        return ("A", self.machine.default_action)

    def row_for(self, prefix):
        machine = self.machine
        n = lead_length(prefix[0])
        position = len(prefix)
        remaining = n - position - 1
        low, high = trail_range(prefix[0], position, machine.surrogates_refused)
        entries = []
        for c in range(0x80, 0xC0):
            if not low <= c <= high:
                entries.append(self.bad(remaining))
                continue
            seq = prefix + (c,)
            if remaining == 0:
                entries.append(self.final(decode(seq)))
                continue
            # A subtree without interesting characters is shared.
            first = decode(seq + (0x80,) * remaining)
            shift = 6 * remaining
            if first >> shift not in self.blocks.get(shift, ()):
                entries.append(("S", self.default_row(remaining)))
            else:
                entries.append(("S", self.row_for(seq)))
        return self.intern(entries)

    def default_row(self, remaining):
        # A subtree in which every character has the default action.
        if remaining == 1:
            return self.intern([("A", self.machine.default_action)] * 64)
        return self.intern([("S", self.default_row(remaining - 1))] * 64)

    def start_row(self):
        machine = self.machine
        entries = []
        for b in range(256):
            n = lead_length(b)
            if b < 0x80:
                entries.append(self.final(b))
            elif n:
                entries.append(("S", self.row_for((b,))))
            elif machine.kind == "property":
                # Engines never look up stray continuation bytes or F8-FF.
                if 0xC0 <= b <= 0xC1:
                    entries.append(self.dead(1))
                elif 0xF5 <= b <= 0xF7:
                    entries.append(self.dead(3))
                else:
                    entries.append(("V", 0))
            else:
                entries.append(("X", EXIT_BAD))
        return entries


def choose_exit(cur, new):
    """Exit code for rewriting the character `cur` (bytes) into `new`, and
    the bytes its auxiliary rows 1..k hold; None means a remap."""
    n = len(cur)
    if len(new) == n:
        diff = [i for i in range(n) if cur[i] != new[i]]
        first = diff[0]
        if first == n - 1:
            return SWAP1, [new[-1]]
        if first == n - 2:
            return SWAP2, [new[-1], new[-2]]
        return None
    if n == 2 and len(new) == 1:
        return SHRINK21, [new[0]]
    if n == 3 and len(new) == 1:
        return SHRINK31, [new[0]]
    if n == 3 and len(new) == 2:
        return SHRINK32, [new[1], new[0]]
    return None


class Layout:
    """Numbers the rows and flattens them into the entry array."""

    def __init__(self, machine, builder, start):
        self.machine = machine
        self.builder = builder
        self.shift = machine.row_shift
        self.stride = 1 << self.shift
        self.max_state = 239 if machine.entry_width == 1 else 0x7FFF
        self.remap = []          # 4-byte records
        self.remap_keys = {}
        self.remap_string = bytearray()
        self.strings = {}
        self.max_growth = 0
        self.use_do_again = machine.kind == "scan"
        self.entries = {}        # position -> value
        self.state_of = {}
        self.dead_rows = {}
        self.layout(start)

    # Positions -------------------------------------------------------

    def slot_positions(self, state):
        base = state << self.shift
        if self.shift == 8:
            return range(base, base + 256)
        return range(base + 0x80, base + 0xC0)

    def free(self, state):
        return all(p not in self.entries for p in self.slot_positions(state))

    def reserve(self, state):
        for p in self.slot_positions(state):
            self.entries[p] = None

    def exit_value(self, code):
        return code if self.machine.entry_width == 1 else 0x8000 + code - 240

    # Remaps ----------------------------------------------------------

    def string_offset(self, text):
        if text not in self.strings:
            self.strings[text] = len(self.remap_string)
            self.remap_string += text
        return self.strings[text]

    def record(self, delete, text, plain_flag):
        offset = self.string_offset(text)
        assert len(text) < 128 and offset < 65536
        return bytes([delete, len(text) | (0x80 if plain_flag else 0),
                      offset & 0xFF, offset >> 8])

    def remap_index(self, delete, replacement):
        key = (delete,) + replacement.key()
        if key not in self.remap_keys:
            self.remap_keys[key] = len(self.remap)
            if replacement.markup is None:
                self.remap.append(self.record(delete, replacement.text, False))
            else:
                self.remap.append(self.record(delete, replacement.text, True))
                self.remap.append(self.record(delete, replacement.markup,
                                              False))
            for text in (replacement.text, replacement.markup or b""):
                self.max_growth = max(self.max_growth, len(text) - delete)
        return self.remap_keys[key]

    # Row encoding ----------------------------------------------------

    def encode_final(self, action, cur):
        """(entry, {aux row: byte}) for the last byte of character `cur`
        in a replace machine."""
        if action is None:
            return ("state", 0), {}
        if isinstance(action, Replacement) and (
                action.markup is None and not action.kana_mark):
            chosen = choose_exit(cur, action.text)
            if chosen:
                code, aux = chosen
                return ("exit", code), dict(enumerate(aux, 1))
        index = self.remap_index(len(cur), action)
        code = KANA_MARK if action.kana_mark else REMAP
        if index < 256:
            return ("exit", code), {1: index}
        assert code == REMAP
        return ("exit", REMAP_WIDE), {1: index & 0xFF, 2: index >> 8}

    def resolve(self, entry, after_char):
        """Entry value for a scan or property entry."""
        kind, value = entry
        if kind == "S":
            return ("state", self.state_of[value])
        if kind == "X":
            return ("exit", value)
        if kind == "D":
            return ("state", self.dead_state(value))
        if kind == "V":
            return ("value", value)
        # "A": the action of a complete character.
        if self.machine.kind == "property":
            return ("value", value)
        if value:
            return ("state", after_char)
        return ("exit", EXIT_REFUSED)

    def dead_state(self, depth):
        return self.dead_rows[depth]

    # Layout ----------------------------------------------------------

    def layout(self, start):
        machine = self.machine
        builder = self.builder
        replace = machine.kind == "replace"
        # The start row and the rows reserved next to it.
        for p in range(256):
            self.entries[p] = None
        boundary_rows = 1
        start_aux = set()
        if replace:
            for b in range(0x80):
                action = start[b][1]
                if action is not None:
                    _, aux = self.encode_final(action, bytes([b]))
                    start_aux.update(aux)
        if self.use_do_again:
            boundary_rows = 2
        for k in start_aux:
            for p in range(0x80):
                self.entries[256 * k + p] = None
        if self.use_do_again:
            for p in range(256, 512):
                self.entries[p] = None
        self.boundary_size = 256 * boundary_rows
        first_state = self.boundary_size >> self.shift

        # Rows each state needs after it: decided by its exits.
        rows = builder.rows
        order = []
        seen = set()

        def visit(row_id):
            if row_id in seen:
                return
            seen.add(row_id)
            order.append(row_id)
            for kind, value in rows[row_id]:
                if kind == "S":
                    visit(value)

        for kind, value in start:
            if kind == "S":
                visit(value)
        deepest = max([value for row in [start] + [rows[r] for r in order]
                       for kind, value in row if kind == "D"], default=0)
        dead_depths = range(1, deepest + 1)

        prefixes = self.prefixes(start)
        aux_count = {}
        encoded = {}
        for row_id in order:
            count = 0
            if replace:
                cells = []
                for i, (kind, value) in enumerate(rows[row_id]):
                    if kind == "A":
                        entry, aux = self.encode_final(
                            value, prefixes[row_id] + bytes([0x80 + i]))
                        cells.append((entry, aux))
                        count = max([count] + list(aux))
                    else:
                        cells.append(((kind, value), {}))
                encoded[row_id] = cells
            aux_count[row_id] = count

        # First fit, starting above the boundary region.
        def place(extra):
            state = first_state
            while not all(self.free(state + k) for k in range(extra + 1)):
                state += 1
            for k in range(extra + 1):
                self.reserve(state + k)
            if state + extra > self.max_state:
                raise SystemExit("%s: too many states" % machine.name)
            return state

        for depth in dead_depths:
            self.dead_rows[depth] = place(0)
        for row_id in order:
            self.state_of[row_id] = place(aux_count[row_id])

        after_char = 1 if self.use_do_again else 0
        values = {}

        def put(position, entry):
            kind, value = entry
            if kind == "exit":
                values[position] = self.exit_value(value)
            else:
                values[position] = value

        # Start row and its auxiliary bytes.
        for b, entry in enumerate(start):
            if replace and entry[0] == "A":
                cur = bytes([b])
                final, aux = self.encode_final(entry[1], cur)
                if final == ("exit", SWAP1):
                    final = ("exit", SWAP1_FROM_START)
                put(b, final)
                for k, byte in aux.items():
                    values[256 * k + b] = byte
            elif entry[0] == "A" and machine.kind == "scan" and entry[1]:
                put(b, ("state", 0))
            else:
                put(b, self.resolve(entry, after_char))
        if self.use_do_again:
            for b in range(256):
                if b < 0x80 and values[b] == 0:
                    values[256 + b] = self.exit_value(DO_AGAIN)
                else:
                    values[256 + b] = values[b]

        fill = (self.machine.dead if machine.kind == "property"
                else self.exit_value(EXIT_BAD))

        def put_row(state, cells):
            base = state << self.shift
            if self.shift == 8:
                for p in range(256):
                    values[base + p] = fill
            for i, cell in enumerate(cells):
                put(base + 0x80 + i, cell)

        for depth, state in self.dead_rows.items():
            if depth == 1:
                cell = ("value", machine.dead)
            else:
                cell = ("state", self.dead_rows[depth - 1])
            put_row(state, [cell] * 64)
        for row_id in order:
            state = self.state_of[row_id]
            if replace:
                cells = []
                for i, ((kind, value), aux) in enumerate(encoded[row_id]):
                    if kind in ("state", "exit"):
                        cells.append((kind, value))
                    else:
                        cells.append(self.resolve((kind, value), 0))
                    for k, byte in aux.items():
                        values[((state + k) << self.shift) + 0x80 + i] = byte
                put_row(state, cells)
                # Auxiliary rows: bytes of the exits only.
                base_fill = [p for k in range(1, aux_count[row_id] + 1)
                             for p in self.slot_positions(state + k)]
                for p in base_fill:
                    values.setdefault(p, 0)
            else:
                put_row(state, [self.resolve(entry, after_char)
                                for entry in rows[row_id]])
        size = max(values) + 1
        self.table = [values.get(p, 0) for p in range(size)]
        fast_zero = [b < 0x80 and self.table[b] == 0 for b in range(256)]
        self.fast = [0 if zero else 1 for zero in fast_zero]
        self.word_low, self.word_high = word_pretest(fast_zero)

    def prefixes(self, start):
        """Bytes read before each row."""
        result = {}

        def walk(row_id, prefix):
            if row_id in result:
                return
            result[row_id] = prefix
            for i, (kind, value) in enumerate(self.builder.rows[row_id]):
                if kind == "S":
                    walk(value, prefix + bytes([0x80 + i]))

        for b, (kind, value) in enumerate(start):
            if kind == "S":
                walk(value, bytes([b]))
        return result


def word_pretest(passes):
    """Bounds of the word pretest: bytes low..0x7F-high pass four at a time.
    They are the longest run of pass-through bytes from 0x20 up."""
    best = (0x80, 0x7F)
    b = 0x20
    while b < 0x80:
        if passes[b]:
            end = b
            while end + 1 < 0x80 and passes[end + 1]:
                end += 1
            if end - b > best[1] - best[0]:
                best = (b, end)
            b = end + 1
        else:
            b += 1
    low, high = best
    if low == 0x80:
        return 0x80, 0
    return low, 0x7F - high


def compile_machine(machine):
    builder = Builder(machine)
    start = builder.start_row()
    return Layout(machine, builder, start)


class BigOneByteLayout:
    """Rows of a big one-byte property machine. Row 0 is the start row; its
    continuation-byte entries are 0, so state 0 and block 0 read 0 for
    every continuation byte."""

    def __init__(self, machine):
        assert machine.kind == "property" and machine.entry_width == 1
        self.machine = machine
        self.rows = [[0] * 256]
        self.placed = {}   # final row contents -> row indices
        self.blocks = {}   # tuple of final rows per second-to-last byte -> block
        start = self.rows[0]
        for b in range(0x80):
            start[b] = self.value((b,))
        for b in range(0xC2, 0xE0):
            start[b] = self.state(self.final_row((b,)))
        # Four-byte leads' rows are states too: numbered before the blocks.
        for b in range(0xF0, 0xF5):
            start[b] = self.state([0] * 256)
        for b in range(0xE0, 0xF0):
            start[b] = self.block((b,))
        for b in range(0xF0, 0xF5):
            row = self.rows[start[b]]
            low, high = trail_range(b, 1, machine.surrogates_refused)
            for c in range(low, high + 1):
                row[c] = self.block((b, c))
        self.table = [v for row in self.rows for v in row]
        self.boundary_size = 256
        self.max_growth = 0

    def value(self, seq):
        cp = decode(seq)
        if cp in self.machine.interesting:
            value = self.machine.action(cp)
        else:
            value = self.machine.default_action
        assert 0 <= value <= 255
        return value

    def final_row(self, prefix):
        """Values of the characters prefix + c; 0 where c cannot follow."""
        row = [0] * 256
        low, high = trail_range(prefix[0], len(prefix),
                                self.machine.surrogates_refused)
        for c in range(low, high + 1):
            row[c] = self.value(prefix + (c,))
        return tuple(row)

    def state(self, row):
        self.rows.append(list(row))
        index = len(self.rows) - 1
        assert index <= 255, "too many states before the blocks"
        return index

    def block(self, prefix):
        """Block for the characters starting with prefix (all but two of
        their bytes)."""
        finals = []
        low, high = trail_range(prefix[0], len(prefix),
                                self.machine.surrogates_refused)
        zero = tuple([0] * 256)
        for c in range(0x80, 0xC0):
            finals.append(self.final_row(prefix + (c,))
                          if low <= c <= high else zero)
        key = tuple(finals)
        if key in self.blocks:
            return self.blocks[key]
        while len(self.rows) % 16:
            self.rows.append([0] * 256)
        base = len(self.rows)
        number = base // 16
        assert number <= 255, "too many blocks"
        offsets = [0] * 256
        self.rows.append(offsets)
        for c, final in zip(range(0x80, 0xC0), finals):
            index = next((r for r in self.placed.get(final, ())
                          if -128 <= r - base <= 127), None)
            if index is None:
                self.rows.append(list(final))
                index = len(self.rows) - 1
                self.placed.setdefault(final, []).append(index)
            offsets[c] = (index - base) & 0xFF
        self.blocks[key] = number
        return number


def fits_one_byte_form(machine):
    """Whether the plain one-byte form (at most 240 states) holds it."""
    try:
        compile_machine(machine)
    except SystemExit:
        return False
    return True


# ---------------------------------------------------------------------------
# Output.

def c_array(ctype, name, values, per_line=16, static=True):
    width = 2 if ctype == "uint8_t" else 4
    lines = ["%sconst %s %s[%d] = {" % ("static " if static else "", ctype,
                                         name, max(1, len(values)))]
    for i in range(0, len(values), per_line):
        chunk = values[i:i + per_line]
        lines.append("    " + ",".join("0x%0*x" % (width, v) for v in chunk)
                     + ",")
    if not values:
        lines.append("    0,")
    lines.append("};")
    return lines


def emit_machine(machine, layout):
    name = machine.name
    entry_type = "uint8_t" if machine.entry_width == 1 else "uint16_t"
    obj_type = ("UTF8StateMachineObj" if machine.entry_width == 1
                else "UTF8StateMachineObj_2")
    out = ["", "// %s: %d entries." % (name, len(layout.table))]
    out += c_array(entry_type, name, layout.table)
    remap_base = remap_string = fast = "nullptr"
    if machine.kind == "replace":
        out += c_array("uint8_t", name + "_remap_base",
                       [b for record in layout.remap for b in record])
        out += c_array("uint8_t", name + "_remap_string",
                       list(layout.remap_string))
        remap_base = name + "_remap_base"
        remap_string = name + "_remap_string"
    if machine.kind != "property":
        fast = machine.fast_name
        out += c_array("uint8_t", fast, layout.fast,
                       static=machine.fast_name == name + "_fast")
    # Property machines have no word pretest.
    low, high = (0, 0) if machine.kind == "property" else (layout.word_low,
                                                        layout.word_high)
    quad = lambda b: "0x%08xu" % (b * 0x01010101)
    out.append("const %s %s_obj = {" % (obj_type, name))
    out.append("    0, %d, %d, %d, %d, %d, %s, %s," % (
        layout.boundary_size, len(layout.table), layout.max_growth,
        machine.row_shift, machine.entry_width, quad(low), quad(high)))
    out.append("    %s, %s, %s, %s};" % (name, remap_base, remap_string, fast))
    return out


# ---------------------------------------------------------------------------
# The machines.

def ranges(*pairs):
    result = set()
    for pair in pairs:
        first, last = pair if isinstance(pair, tuple) else (pair, pair)
        result.update(range(first, last + 1))
    return result


def all_code_points():
    return [c for c in range(0x110000) if not 0xD800 <= c <= 0xDFFF]


def scan(name, members, accept_members=True, **kwargs):
    return MachineDef(name, "scan", members, lambda cp: accept_members,
                not accept_members, **kwargs)


def prop(name, members, value=1, dead=0, **kwargs):
    return MachineDef(name, "property", members, lambda cp: value, 0 if value else 1,
                dead=dead, **kwargs)


def class_machines(base, members, scan_not=True, entry_width=1):
    """Property, scan and (optionally) scan-not machines of a class."""
    if entry_width == 2:
        # 16-bit scans are property machines whose nonzero value stops.
        machines = [prop("utf8prop" + base, members, row_shift=6, entry_width=2),
                 prop("utf8scan" + base, members, value=0, dead=1,
                      row_shift=6, entry_width=2)]
        if scan_not:
            machines.append(prop("utf8scannot" + base, members, dead=1,
                              row_shift=6, entry_width=2))
        return machines
    machines = [prop("utf8prop" + base, members), scan("utf8scan" + base, members)]
    if scan_not:
        machines.append(scan("utf8scannot" + base, members, accept_members=False))
    return machines


def replace(name, mapping, row_shift=6):
    return MachineDef(name, "replace", mapping, mapping.get, None,
                row_shift=row_shift)


def simple_case(data, get):
    mapping = {}
    for cp in data.category:
        target = get(cp)
        if target != cp:
            mapping[cp] = Replacement(utf8(target))
    return mapping


def fullwidth_forms(data):
    """The characters with a <wide> decomposition, and the inverse of the
    <narrow> ones."""
    wide, narrow = {}, {}
    for cp, decomposition in data.decomposition.items():
        parts = decomposition.split()
        if parts[0] == "<wide>":
            wide[cp] = int(parts[1], 16)
        elif parts[0] == "<narrow>":
            narrow[cp] = int(parts[1], 16)
    return wide, narrow


def alnum_fullwidth():
    return ranges((0xFF10, 0xFF19), (0xFF21, 0xFF3A), (0xFF41, 0xFF5A))


def interchange_valid(cp):
    if cp < 0x20:
        return cp in (0x09, 0x0A, 0x0C, 0x0D)
    if 0x7F <= cp <= 0x9F or 0xD800 <= cp <= 0xDFFF:
        return False
    if 0xFDD0 <= cp <= 0xFDEF:
        return False
    return cp & 0xFFFE != 0xFFFE


def case_machines(data):
    lower = simple_case(data, lambda c: data.lower.get(c, c))
    upper = simple_case(data, lambda c: data.upper.get(c, c))
    title = simple_case(data, data.simple_title)
    folded = {}
    for cp, target in data.folding.items():
        folded[cp] = Replacement(b"".join(utf8(c) for c in target))

    # Full-width digits and Latin letters to ASCII (lower case).
    wide, narrow = fullwidth_forms(data)
    lower_orig = dict(lower)
    for cp in alnum_fullwidth():
        lower_orig[cp] = Replacement(bytes([wide[cp]]).lower())
    # Half-width katakana to full width; letters that take a voiced or
    # semi-voiced sound mark fold a following half-width mark into them.
    voiceable = {0xFF73} | ranges((0xFF76, 0xFF84), (0xFF8A, 0xFF8E))
    lower_ja = dict(lower_orig)
    for cp in range(0xFF65, 0xFFA0):
        lower_ja[cp] = Replacement(utf8(narrow[cp]),
                                   kana_mark=cp in voiceable)
    return [replace("utf8cvtlower", lower),
            replace("utf8cvtlowerorig", lower_orig),
            replace("utf8cvtlowerorigja", lower_ja),
            replace("utf8cvtupper", upper),
            replace("utf8cvttitle", title),
            replace("utf8cvtfolded", folded)]


def width_machines(data):
    wide, narrow = fullwidth_forms(data)
    markup = {0xFF02: b"&quot;", 0xFF06: b"&amp;", 0xFF07: b"&apos;",
              0xFF1C: b"&lt;", 0xFF1E: b"&gt;"}
    fw = {cp: Replacement(utf8(target), markup.get(cp))
          for cp, target in wide.items()}
    assert len(fw) == 104, len(fw)
    fw_an = {cp: Replacement(utf8(wide[cp])) for cp in alnum_fullwidth()}

    # Full-width katakana and Japanese punctuation to half width.
    half = {target: cp for cp, target in narrow.items()
            if 0xFF61 <= cp <= 0xFF9F}
    hwk = {}
    letters = ranges((0x30A1, 0x30ED), 0x30EF, 0x30F2, 0x30F3, 0x30F4, 0x30F7,
                     0x30FA)
    for cp in letters:
        if cp in half:
            hwk[cp] = [half[cp]]
        else:
            base, mark = [int(x, 16) for x in data.decomposition[cp].split()]
            hwk[cp] = [half[base], half[mark]]
    extra = {0x30FB: 0xFF65, 0x30FC: 0xFF70, 0x3001: 0xFF64, 0x3002: 0xFF61,
             0x300C: 0xFF62, 0x300E: 0xFF62, 0x300D: 0xFF63, 0x300F: 0xFF63,
             0x3099: 0xFF9E, 0x309B: 0xFF9E, 0x309A: 0xFF9F, 0x309C: 0xFF9F}
    for cp, target in extra.items():
        hwk[cp] = [target]
    assert len(hwk) == 95, len(hwk)
    hwk = {cp: Replacement(b"".join(utf8(c) for c in targets))
           for cp, targets in hwk.items()}
    return [scan("utf8scannotfw", fw, accept_members=False),
            replace("utf8cvtfw", fw),
            scan("utf8scannotfw_an", fw_an, accept_members=False),
            replace("utf8cvtfw_an", fw_an),
            scan("utf8scannothwk", hwk, accept_members=False),
            replace("utf8cvthwk", hwk)]


def interchange_machine():
    refused = [cp for cp in range(0x110000) if not interchange_valid(cp)]
    return MachineDef("utf8acceptinterchange", "scan", refused, lambda cp: False,
                True, surrogates_refused=True,
                fast="utf8acceptinterchange7bit_fast")


def whitespace_machines():
    white = ranges((0x09, 0x0D), 0x20, 0x85, 0xA0, 0x1680, (0x2000, 0x200A),
                   0x2028, 0x2029, 0x202F, 0x205F, 0x3000)
    return class_machines("whitespace", white)


def class_tables(data):
    """The character classes, as of Unicode 14.0."""
    version = (14, 0)

    def category(*prefixes):
        return {cp for cp, cat in data.category.items()
                if cat.startswith(prefixes) and data.assigned_by(cp, version)}

    chinese = ranges(0x3005, 0x3007, (0x3021, 0x302D), (0x3038, 0x303B),
                     (0x3105, 0x312F), (0x31A0, 0x31BF), (0x3400, 0x4DBF),
                     (0x4E00, 0x9FFF), (0xF900, 0xFA6D), (0xFA70, 0xFAD9),
                     0x16FE3, (0x16FF0, 0x16FF1), (0x20000, 0x2A6DF),
                     (0x2A700, 0x2B738), (0x2B740, 0x2B81D),
                     (0x2B820, 0x2CEA1), (0x2CEB0, 0x2EBE0),
                     (0x2F800, 0x2FA1D), (0x30000, 0x3134A))
    japanese = ranges((0x3005, 0x3006), (0x3031, 0x3035), 0x303C,
                      (0x3041, 0x3096), (0x3099, 0x30FA), (0x30FC, 0x30FF),
                      (0x31F0, 0x31FF), (0xFF66, 0xFF9F), (0x1AFF0, 0x1AFF3),
                      (0x1AFF5, 0x1AFFB), (0x1AFFD, 0x1AFFE),
                      (0x1B000, 0x1B122), (0x1B150, 0x1B152),
                      (0x1B164, 0x1B167))
    korean = ranges((0x1100, 0x11FF), (0x302E, 0x302F), (0x3131, 0x318E),
                    (0xA960, 0xA97C), (0xAC00, 0xD7A3), (0xD7B0, 0xD7C6),
                    (0xD7CB, 0xD7FB), (0xFFA0, 0xFFBE), (0xFFC2, 0xFFC7),
                    (0xFFCA, 0xFFCF), (0xFFD2, 0xFFD7), (0xFFDA, 0xFFDC))
    assert len(japanese) == 581
    letter = category("L", "M", "N") | ranges(
        0x2B, 0x5F, 0x200C, 0x200D, 0x309B, 0x309C, 0x30A0, 0x32FF, 0xFF06,
        0xFF0B, 0xFF3F, 0x1F19B, 0x1F19E, 0x1F19F, 0x1F1A5, 0x1F23B)
    horiz = ranges(0x09, 0x20, 0xA0, 0x1680, (0x2000, 0x200A), 0x202F,
                   0x205F, 0x3000)
    assert len(horiz) == 18
    delimiters = ranges(0x22, 0x2BA, 0x30E, (0x201C, 0x201F), 0x2033, 0x275D,
                        0x275E, (0x301D, 0x301F), 0xFF02)
    assert len(delimiters) == 14
    noncharacters = ranges((0xFDD0, 0xFDEF)) | {
        plane << 16 | low for plane in range(17) for low in (0xFFFE, 0xFFFF)}
    look = category("Zs", "Zl", "Zp", "Cc", "Cf", "Co") | noncharacters
    return (class_machines("horizwhitespace", horiz)
            + class_machines("cjk", chinese | japanese | korean)
            + class_machines("chinese", chinese)
            + class_machines("japanese", japanese)
            + class_machines("korean", korean)
            + class_machines("koreansyllable", ranges((0xAC00, 0xD7A3)))
            + class_machines("thai", ranges((0x0E01, 0x0E3A),
                                            (0x0E40, 0x0E4E)), scan_not=False)
            + class_machines("letter", letter, entry_width=2)
            + class_machines("upper", category("Lu"), scan_not=False)
            + class_machines("title", category("Lt"), scan_not=False)
            + class_machines("lower", category("Ll"), scan_not=False)
            + [scan("utf8scanwhitespacelook", look),
               prop("utf8propphrasedelimiter", delimiters)])


def groups(data):
    return {
        "case": case_machines(data),
        "width": width_machines(data),
        "validity": [interchange_machine()] + whitespace_machines(),
        "classes": class_tables(data),
    }


HEADER = """// Generated by tools/utf8_table_compiler.py from the Unicode Character
// Database. Do not edit.
#include <cstdint>

#include "util/utf8/internal/utf8statetables.h"
"""


def big_test_set():
    """A set with values 1-3 whose one-byte form needs more than 240 states:
    scattered halves of the CJK ideographs and Hangul syllables, a scattered
    part of a supplementary block, Latin letters and a whole supplementary
    range."""
    values = {}
    for cp in (list(range(0x4E00, 0xA000)) + list(range(0xAC00, 0xD7A4)) +
               list(range(0x1F300, 0x1F600))):
        if (cp * 2654435761) % 2**32 >> 16 & 1:
            values[cp] = 1 + cp % 3
    for cp in ranges((0x41, 0x5A), (0x61, 0x7A), (0xC0, 0x24F),
                     (0x20000, 0x2A6DF)):
        values[cp] = 1
    return values


def test_machines():
    values = big_test_set()
    big = MachineDef("utf8bigproptest", "property", values, values.get, 0)
    if fits_one_byte_form(big):
        raise SystemExit("the big test set fits the one-byte form")
    wide = MachineDef("utf8bigproptest_2", "property", values, values.get, 0,
                      row_shift=6, entry_width=2)
    lines = [HEADER.replace("from the Unicode Character\n// Database",
                            "for the tests of the\n// engine")]
    lines.append('#include "util/utf8/internal/utf8statetable_test_machines.h"')
    layout = BigOneByteLayout(big)
    lines += emit_machine(big, layout)
    lines += emit_machine(wide, compile_machine(wide))
    return lines


def main():
    if sys.argv[1] == "--test-machines":
        path = sys.argv[2]
        with open(path + ".tmp", "w", encoding="ascii") as f:
            f.write("\n".join(test_machines()) + "\n")
        os.replace(path + ".tmp", path)
        return
    out_dir = sys.argv[1]
    data = ucd.UnicodeData()
    for group, machines in groups(data).items():
        lines = [HEADER]
        for machine in machines:
            lines += emit_machine(machine, compile_machine(machine))
        path = os.path.join(out_dir, "utf8statetables_%s.cc" % group)
        with open(path + ".tmp", "w", encoding="ascii") as f:
            f.write("\n".join(lines) + "\n")
        os.replace(path + ".tmp", path)


if __name__ == "__main__":
    main()
