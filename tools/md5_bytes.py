#!/usr/bin/env python3
"""Writes the MD5 digest of a file as a C initializer list of 16 bytes, to be
included inside the braces of an array definition.

Usage: md5_bytes.py INPUT OUTPUT.inc
"""

import hashlib
import sys


def main():
    with open(sys.argv[1], "rb") as f:
        digest = hashlib.md5(f.read()).digest()
    with open(sys.argv[2], "w", encoding="ascii") as f:
        f.write(",".join("0x%02x" % b for b in digest) + ",\n")


if __name__ == "__main__":
    main()
