#!/usr/bin/env python3
"""Throughput and peak memory of lingoweave-translate as a filter.

Pipes 10^4, 10^5 and 10^6 lines of dictionary words (English to German) to
each program named, or with --input sentences 10^3, 10^4 and 10^5 lines of
the everyday English sentences of bench/tuning_sentences.tsv (through the
phrase-based path), and prints lines per second (best of --repeat runs) and
the peak resident set size. Naming the program of an older build beside the
current one compares them on the same input and package root; naming a
program as PROGRAM=PACKAGES gives it a package root of its own, so that two
packages compare:

  bench/translate_stream.py --packages build/demo \\
      /tmp/old/lingoweave-translate build/examples/translate/lingoweave-translate
  bench/translate_stream.py --input sentences --packages build/demo \\
      build/examples/translate/lingoweave-translate \\
      build/examples/translate/lingoweave-translate=/tmp/old/demo
"""

import argparse
import os
import resource
import subprocess
import tempfile
import time

SENTENCES = os.path.join(os.path.dirname(os.path.abspath(__file__)),
                         'tuning_sentences.tsv')
WORDS = ['house', 'dog', 'book', 'water', 'time', 'good morning', 'new',
         'man', 'give', 'take', 'chair', 'street', 'thanks a lot', 'with']


def english_sentences():
    with open(SENTENCES, encoding='utf-8') as f:
        return [line.split('\t')[1] for line in f
                if line.startswith('en-de\t')]


def run(program, packages, path):
    """(seconds, peak RSS in MiB) of one run on the input file."""
    with open(path, 'rb') as stdin:
        start = time.perf_counter()
        child = subprocess.Popen(
            [program, '--packages', packages, '--from', 'en', '--to', 'de'],
            stdin=stdin, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        _, status, usage = os.wait4(child.pid, 0)
        seconds = time.perf_counter() - start
    # Exit 1 says a word was copied through, which counts as translated here.
    if os.waitstatus_to_exitcode(status) not in (0, 1):
        raise SystemExit('%s failed on %s' % (program, path))
    return seconds, usage.ru_maxrss / 1024


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('--packages', required=True)
    parser.add_argument('--repeat', type=int, default=3)
    parser.add_argument('--input', choices=('words', 'sentences'),
                        default='words')
    parser.add_argument('programs', nargs='+')
    args = parser.parse_args()
    if args.input == 'words':
        lines, counts = WORDS, (10**4, 10**5, 10**6)
    else:
        lines, counts = english_sentences(), (10**3, 10**4, 10**5)
    with tempfile.TemporaryDirectory() as scratch:
        print('%-50s %9s %12s %10s' % ('program', 'lines', 'lines/s',
                                       'peak MiB'))
        for count in counts:
            path = os.path.join(scratch, 'in.txt')
            with open(path, 'w') as f:
                for i in range(count):
                    f.write(lines[i % len(lines)] + '\n')
            for named in args.programs:
                program, _, packages = named.partition('=')
                runs = [run(program, packages or args.packages, path)
                        for _ in range(args.repeat)]
                best = min(seconds for seconds, _ in runs)
                peak = max(rss for _, rss in runs)
                print('%-50s %9d %12.0f %10.1f' % (named[-50:], count,
                                                   count / best, peak))


if __name__ == '__main__':
    main()
