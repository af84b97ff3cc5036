#!/usr/bin/env python3
"""Prints the strings of a shell link (.lnk) as lnkinfo does, "Name : value" a line, read from the
published format ([MS-SHLLINK]) on its own: the local path (the Unicode one where the link holds
it), the description and the working directory. For links with characters beyond the Basic
Multilingual Plane, which liblnk 20181227 misreads (it decodes a UTF-16 surrogate pair wrongly).
ANSI strings are read in Windows' code page 936 (GBK's two-byte codes, and 0x80 for the euro
sign), never as GB18030: a link that stores a character code page 936 lacks in an ANSI string is
unreadable on Windows, and fails here."""
import struct
import sys

HAS_LINK_TARGET_ID_LIST, HAS_LINK_INFO, HAS_NAME, HAS_RELATIVE_PATH, HAS_WORKING_DIR = 1, 2, 4, 8, 16
IS_UNICODE = 0x80


def code_page_936(raw):
    """Windows' code page 936: Python's cp936 codec, which lacks the single byte 0x80 (the euro
    sign on Windows). Raises UnicodeDecodeError for anything else it can't read."""
    text, at = [], 0
    while at < len(raw):
        if raw[at] == 0x80:
            text.append("\u20ac")
            at += 1
        else:
            width = 2 if raw[at] > 0x80 else 1
            text.append(raw[at:at + width].decode("cp936"))
            at += width
    return "".join(text)


def c_string(data, offset, unicode):
    if unicode:
        end = offset
        while data[end:end + 2] != b"\0\0":
            end += 2
        return data[offset:end].decode("utf-16-le")
    return code_page_936(data[offset:data.index(b"\0", offset)])


def main(path):
    data = open(path, "rb").read()
    flags = struct.unpack_from("<I", data, 20)[0]
    unicode = bool(flags & IS_UNICODE)
    at = 0x4C
    if flags & HAS_LINK_TARGET_ID_LIST:
        at += 2 + struct.unpack_from("<H", data, at)[0]
    if flags & HAS_LINK_INFO:
        size, header_size, _, _, local_base_path = struct.unpack_from("<IIIII", data, at)
        if header_size >= 0x24:
            local_base_path_unicode = struct.unpack_from("<I", data, at + 0x1C)[0]
            print("Local path :", c_string(data, at + local_base_path_unicode, True))
        else:
            print("Local path :", c_string(data, at + local_base_path, False))
        at += size
    for flag, name in ((HAS_NAME, "Description"), (HAS_RELATIVE_PATH, "Relative path"),
                       (HAS_WORKING_DIR, "Working directory")):
        if flags & flag:
            count = struct.unpack_from("<H", data, at)[0]
            width = 2 if unicode else 1
            raw = data[at + 2:at + 2 + count * width]
            print(f"{name} :", raw.decode("utf-16-le") if unicode else code_page_936(raw))
            at += 2 + count * width


if __name__ == "__main__":
    main(sys.argv[1])
