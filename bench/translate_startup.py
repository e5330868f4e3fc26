#!/usr/bin/env python3
"""Start-up time of lingoweave-translate: one word, start to exit.

Runs each program named `--repeat` times, interleaved (one run of each in
turn), and prints the median wall and processor time of translating one
word, and of --help (the libraries loaded and started, no package), beside
/bin/true (what starting any process costs here). Then, per
program, the dynamic loader's own count (LD_DEBUG=statistics, medians of
as many runs): its start-up time, its relocations and the number of shared
libraries. The loader's own count is far below what a profiler
attributes to it (perf or callgrind: ld-linux's symbol look-ups,
do_lookup_x), so read it beside one.
Pin it to one core for steadier figures:

  taskset -c 3 bench/translate_startup.py --packages build/demo \\
      /tmp/old/lingoweave-translate build/examples/translate/lingoweave-translate
"""

import argparse
import os
import re
import statistics
import subprocess
import time


def run(command, env=None):
    """(wall seconds, processor seconds) of one run."""
    start = time.perf_counter()
    child = subprocess.Popen(command, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL, env=env)
    _, status, usage = os.wait4(child.pid, 0)
    wall = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        raise SystemExit('%s failed' % ' '.join(command))
    return wall, usage.ru_utime + usage.ru_stime


def cycles_per_ms():
    """The time-stamp counter's rate, which the loader counts in."""
    with open('/proc/cpuinfo') as f:
        for line in f:
            if line.startswith('cpu MHz'):
                return float(line.split(':')[1]) * 1000
    return 0


def loader_statistics(command, repeat):
    """The dynamic loader's start-up time and relocations, medians of
    `repeat` runs."""
    env = dict(os.environ, LD_DEBUG='statistics')
    patterns = {'total': r'total startup time in dynamic loader: (\d+)',
                'relocation': r'time needed for relocation: (\d+)',
                'loading': r'time needed to load objects: (\d+)',
                'relocations': r'number of relocations: (\d+)'}
    values = {name: [] for name in patterns}
    for _ in range(repeat):
        text = subprocess.run(command, env=env, capture_output=True,
                              text=True).stderr
        for name, pattern in patterns.items():
            match = re.search(pattern, text)
            if match:
                values[name].append(int(match.group(1)))
    rate = cycles_per_ms()
    if not values['total'] or not rate:
        return 'no loader statistics'
    ms = lambda name: (statistics.median(values[name]) / rate
                       if values[name] else 0)
    return ('dynamic loader %.1f ms (relocation %.1f ms, loading objects '
            '%.1f ms), %d symbol relocations' % (
                ms('total'), ms('relocation'), ms('loading'),
                statistics.median(values['relocations'] or [0])))


def shared_libraries(program):
    listing = subprocess.run(['ldd', program], capture_output=True,
                             text=True).stdout
    return sum(1 for line in listing.splitlines() if '.so' in line)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('--packages', required=True)
    parser.add_argument('--repeat', type=int, default=5)
    parser.add_argument('--word', default='house')
    parser.add_argument('programs', nargs='+')
    args = parser.parse_args()
    commands = {'/bin/true': ['/bin/true']}
    for program in args.programs:
        commands[program] = [program, '--packages', args.packages, '--from',
                             'en', '--to', 'de', args.word]
        # Loading the libraries and starting, with no package.
        commands[program + ' --help'] = [program, '--help']
    runs = {name: [] for name in commands}
    for _ in range(args.repeat):
        for name, command in commands.items():
            runs[name].append(run(command))
    print('%-66s %10s %10s' % ('program', 'wall ms', 'cpu ms'))
    for name, measured in runs.items():
        print('%-66s %10.1f %10.1f' % (
            name[-66:], 1000 * statistics.median(w for w, _ in measured),
            1000 * statistics.median(c for _, c in measured)))
    for program in args.programs:
        print('%s: %d shared libraries; %s' % (
            program[-60:], shared_libraries(program),
            loader_statistics(commands[program], args.repeat)))


if __name__ == '__main__':
    main()
