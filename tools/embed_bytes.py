#!/usr/bin/env python3
"""Writes a file's bytes as a C initializer list, to be included inside the
braces of an array definition.

Usage: embed_bytes.py INPUT OUTPUT.inc
"""

import sys


def main():
    with open(sys.argv[1], "rb") as f:
        data = f.read()
    with open(sys.argv[2], "w", encoding="ascii") as f:
        for i in range(0, len(data), 16):
            f.write(",".join("0x%02x" % b for b in data[i:i + 16]) + ",\n")


if __name__ == "__main__":
    main()
