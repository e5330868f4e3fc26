#!/usr/bin/env python3
"""Throughput and peak memory of lingoweave-translate as a filter.

Pipes 10^4, 10^5 and 10^6 lines of dictionary words (English to German) to
each program named and prints lines per second (best of --repeat runs) and
the peak resident set size. Naming the program of an older build beside the
current one compares them on the same input and package root:

  bench/translate_stream.py --packages build/demo \\
      /tmp/old/lingoweave-translate build/examples/translate/lingoweave-translate
"""

import argparse
import os
import resource
import subprocess
import tempfile
import time

WORDS = ['house', 'dog', 'book', 'water', 'time', 'good morning', 'new',
         'man', 'give', 'take', 'chair', 'street', 'thanks a lot', 'with']


def run(program, packages, path):
    """(seconds, peak RSS in MiB) of one run on the input file."""
    with open(path, 'rb') as stdin:
        start = time.perf_counter()
        child = subprocess.Popen(
            [program, '--packages', packages, '--from', 'en', '--to', 'de'],
            stdin=stdin, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        _, status, usage = os.wait4(child.pid, 0)
        seconds = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        raise SystemExit('%s failed on %s' % (program, path))
    return seconds, usage.ru_maxrss / 1024


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('--packages', required=True)
    parser.add_argument('--repeat', type=int, default=3)
    parser.add_argument('programs', nargs='+')
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as scratch:
        print('%-50s %9s %12s %10s' % ('program', 'lines', 'lines/s',
                                       'peak MiB'))
        for count in (10**4, 10**5, 10**6):
            path = os.path.join(scratch, 'in.txt')
            with open(path, 'w') as f:
                for i in range(count):
                    f.write(WORDS[i % len(WORDS)] + '\n')
            for program in args.programs:
                runs = [run(program, args.packages, path)
                        for _ in range(args.repeat)]
                best = min(seconds for seconds, _ in runs)
                peak = max(rss for _, rss in runs)
                print('%-50s %9d %12.0f %10.1f' % (program[-50:], count,
                                                   count / best, peak))


if __name__ == '__main__':
    main()
