#!/usr/bin/env python3
"""Writes Python's own GB18030 bytes (CPython's CJK codecs, not glibc's iconv) for every Unicode
scalar value from U+0000 to U+10FFFF, one line each, empty for a character the codec can't write;
the line feed's own line is left empty. The format of `iconv -c -f UTF-8 -t GB18030` per line.
  gb18030_python.py OUTPUT"""
import sys

with open(sys.argv[1], "wb") as out:
    for code in range(0x110000):
        encoded = b""
        if code != 0x0A and not 0xD800 <= code <= 0xDFFF:
            try:
                encoded = chr(code).encode("gb18030")
            except UnicodeEncodeError:
                pass
        out.write(encoded + b"\n")
