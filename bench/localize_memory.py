#!/usr/bin/env python3
"""Peak memory and time of lingoweave-localize on a large gettext template.

Writes a template of about 16 MiB (the largest file the program reads):
entries with references, translators' comments, c-format flags, contexts
and plural forms, whose msgids are phrases of dictionary words, as many
distinct as --distinct asks; localises it into German with --output, and
prints the seconds and the peak resident set size (ru_maxrss of the child),
beside those of a run on a one-string file, which is what the engine and
its demo package cost alone. Naming the program of an older build beside
the current one compares them on the same files:

  bench/localize_memory.py build/examples/localize/lingoweave-localize
  bench/localize_memory.py --distinct 2000 --mib 4 \\
      /tmp/old/lingoweave-localize build/examples/localize/lingoweave-localize
"""

import argparse
import os
import random
import subprocess
import tempfile
import time

WORDS = ['house', 'dog', 'book', 'water', 'time', 'new', 'man', 'chair',
         'street', 'window', 'file', 'folder', 'note', 'garden', 'tree',
         'cat', 'open', 'close', 'save', 'delete', 'good', 'small', 'old',
         'door', 'table', 'bread', 'milk', 'city', 'child', 'friend']


def phrase(index):
    """The index-th msgid text: the same index gives the same phrase."""
    rng = random.Random(index)
    return ' '.join(rng.choice(WORDS) for _ in range(rng.randint(1, 6)))


def write_template(path, size, distinct):
    """Writes a template of at most `size` bytes; its number of entries."""
    header = ('# A large template.\n#, fuzzy\nmsgid ""\nmsgstr ""\n'
              '"Project-Id-Version: large 1.0\\n"\n"Language: \\n"\n'
              '"MIME-Version: 1.0\\n"\n'
              '"Content-Type: text/plain; charset=CHARSET\\n"\n'
              '"Content-Transfer-Encoding: 8bit\\n"\n'
              '"Plural-Forms: nplurals=INTEGER; plural=EXPRESSION;\\n"\n\n')
    parts = [header]
    total = len(header.encode())
    count = 0
    while True:
        text = phrase(count % distinct)
        kind = count % 5
        if kind == 0:
            entry = ('#. TRANSLATORS: a label of the list view.\n'
                     '#: src/list%d.c:%d\n#, c-format\nmsgctxt "list %d"\n'
                     'msgid "%s %%d"\nmsgstr ""\n\n'
                     % (count % 97, count, count, text))
        elif kind == 1:
            entry = ('#: src/count%d.c:%d\n#, c-format\nmsgctxt "count %d"\n'
                     'msgid "One %s"\nmsgid_plural "%%d %s"\n'
                     'msgstr[0] ""\nmsgstr[1] ""\n\n'
                     % (count % 97, count, count, text, text))
        else:
            entry = ('#: src/window%d.c:%d\nmsgctxt "window %d"\n'
                     'msgid "%s"\nmsgstr ""\n\n'
                     % (count % 97, count, count, text))
        size_of = len(entry.encode())
        if total + size_of > size:
            break
        parts.append(entry)
        total += size_of
        count += 1
    with open(path, 'w', encoding='utf-8') as f:
        f.write(''.join(parts))
    return count


def run(program, source, output):
    """(seconds, peak RSS in MiB) of one run."""
    start = time.perf_counter()
    child = subprocess.Popen([program, '--output', output, source],
                             stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    seconds = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        raise SystemExit('%s failed on %s' % (program, source))
    return seconds, usage.ru_maxrss / 1024


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('--mib', type=float, default=16,
                        help='the template size in MiB (16: the largest read)')
    parser.add_argument('--distinct', type=int, default=100000,
                        help='distinct msgid phrases (fewer repeat)')
    parser.add_argument('--repeat', type=int, default=1)
    parser.add_argument('programs', nargs='+')
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as scratch:
        template = os.path.join(scratch, 'large.pot')
        entries = write_template(template, int(args.mib * (1 << 20)),
                                 args.distinct)
        one = os.path.join(scratch, 'one.pot')
        with open(one, 'w') as f:
            f.write('msgid "house"\nmsgstr ""\n')
        output = os.path.join(scratch, 'out.po')
        print('template: %.1f MiB, %d entries, %d distinct phrases' %
              (os.path.getsize(template) / (1 << 20), entries,
               min(args.distinct, entries)))
        print('%-50s %12s %10s %10s' % ('program', 'file', 'seconds',
                                        'peak MiB'))
        for program in args.programs:
            for name, source in (('one string', one), ('template', template)):
                runs = [run(program, source, output)
                        for _ in range(args.repeat)]
                print('%-50s %12s %10.1f %10.1f' % (
                    program[-50:], name, min(s for s, _ in runs),
                    max(m for _, m in runs)))


if __name__ == '__main__':
    main()
