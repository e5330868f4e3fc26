#!/usr/bin/env python3
"""Writes the MD5 digest of a file as a C initializer list of 16 bytes, to be
included inside the braces of an array definition.

Usage: md5_bytes.py INPUT OUTPUT.inc
"""

import hashlib
import sys


def digest_initializer(data):
    """The MD5 digest of `data` as 16 comma-separated C byte values."""
    return ",".join("0x%02x" % b for b in hashlib.md5(data).digest())


def main():
    with open(sys.argv[1], "rb") as f:
        data = f.read()
    with open(sys.argv[2], "w", encoding="ascii") as f:
        f.write(digest_initializer(data) + ",\n")


if __name__ == "__main__":
    main()
