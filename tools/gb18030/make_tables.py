#!/usr/bin/env python3
"""Writes platform/common/gb18030_tables.inc from the C library's iconv.

GB18030 keeps every code of GBK (code page 936) and adds two things the program's own codec needs
tables for:
  - two-byte codes that code page 936 leaves unmapped or gives to private-use points, and that
    GB18030 gives characters (outside the three user-defined areas, which both give the same
    private-use points by formula);
  - four-byte codes for the rest of the Basic Multilingual Plane, in ranges of consecutive code
    points (the supplementary planes follow one formula and need no table).
glibc's iconv is the reference: its GB18030 for the first, its CP936 for what 936 leaves out.

Run it by hand after a C library update; the codec's tests compare every Unicode scalar value
with iconv, so a stale table fails them.
"""
import ctypes
import ctypes.util
import sys

libc = ctypes.CDLL(ctypes.util.find_library("c"), use_errno=True)
libc.iconv_open.restype = ctypes.c_void_p
libc.iconv_open.argtypes = [ctypes.c_char_p, ctypes.c_char_p]
libc.iconv.restype = ctypes.c_size_t
libc.iconv.argtypes = [ctypes.c_void_p] + [ctypes.c_void_p] * 4


def decoder(charset):
    handle = libc.iconv_open(b"UTF-32LE", charset)
    if handle in (None, ctypes.c_void_p(-1).value):
        sys.exit(f"iconv has no {charset.decode()}")

    def decode(data):
        libc.iconv(handle, None, None, None, None)
        source = ctypes.create_string_buffer(data, len(data))
        target = ctypes.create_string_buffer(16)
        in_pointer = ctypes.c_char_p(ctypes.addressof(source))
        out_pointer = ctypes.c_char_p(ctypes.addressof(target))
        in_left = ctypes.c_size_t(len(data))
        out_left = ctypes.c_size_t(16)
        result = libc.iconv(handle, ctypes.byref(in_pointer), ctypes.byref(in_left),
                            ctypes.byref(out_pointer), ctypes.byref(out_left))
        if result == ctypes.c_size_t(-1).value or in_left.value != 0 or out_left.value != 12:
            return None
        return int.from_bytes(target.raw[:4], "little")

    return decode


def user_defined(lead, trail):
    """The private-use point of a code in GBK's user-defined areas, the same in 936 and GB18030."""
    if 0xAA <= lead <= 0xAF and trail >= 0xA1:
        return 0xE000 + (lead - 0xAA) * 94 + trail - 0xA1
    if 0xF8 <= lead <= 0xFE and trail >= 0xA1:
        return 0xE234 + (lead - 0xF8) * 94 + trail - 0xA1
    if 0xA1 <= lead <= 0xA7 and trail <= 0xA0:
        return 0xE4C6 + (lead - 0xA1) * 96 + trail - (0x40 if trail < 0x7F else 0x41)
    return None


def main(output):
    gb18030 = decoder(b"GB18030")
    cp936 = decoder(b"CP936")
    exceptions = []
    for lead in range(0x81, 0xFF):
        for trail in list(range(0x40, 0x7F)) + list(range(0x80, 0xFF)):
            code = bytes([lead, trail])
            ours = gb18030(code)
            if user_defined(lead, trail) is not None:
                if ours != user_defined(lead, trail):
                    sys.exit(f"{code.hex()} is not in the user-defined area as expected")
                continue
            if ours != cp936(code):
                exceptions.append((lead << 8 | trail, ours))

    ranges = []
    for linear in range(39420):  # 81 30 81 30 .. 84 31 A4 39: the rest of the BMP
        b4 = 0x30 + linear % 10
        b3 = 0x81 + linear // 10 % 126
        b2 = 0x30 + linear // 1260 % 10
        b1 = 0x81 + linear // 12600
        # A code that iconv doesn't decode (GB18030-2022 gave its character a two-byte code)
        # starts a run of no characters, written as character 0.
        point = gb18030(bytes([b1, b2, b3, b4])) or 0
        if not ranges or (ranges[-1][1] == 0) != (point == 0) or (
                point != 0 and ranges[-1][1] + (linear - ranges[-1][0]) != point):
            ranges.append((linear, point))

    with open(output, "w", encoding="ascii") as out:
        out.write("// Made by tools/gb18030/make_tables.py from the C library's iconv; not edited by hand.\n\n")
        out.write("// Two-byte codes outside the user-defined areas that code page 936 doesn't give\n")
        out.write("// GB18030's character, in code order: {code, character}.\n")
        out.write(f"constexpr TwoByteException kTwoByteExceptions[{len(exceptions)}] = {{\n")
        for code, point in exceptions:
            out.write(f"    {{0x{code:04X}, 0x{point:04X}}},\n")
        out.write("};\n\n")
        out.write("// Four-byte codes of the Basic Multilingual Plane: from each linear index on, the\n")
        out.write("// characters run on one by one from the range's first: {linear index, character}. A range\n")
        out.write("// of character 0 holds codes that stand for nothing.\n")
        out.write(f"constexpr FourByteRange kFourByteRanges[{len(ranges)}] = {{\n")
        for linear, point in ranges:
            out.write(f"    {{{linear}, 0x{point:04X}}},\n")
        out.write("};\n")
    print(f"{len(exceptions)} two-byte exceptions, {len(ranges)} four-byte ranges")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "platform/common/gb18030_tables.inc")
