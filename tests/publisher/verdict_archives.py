#!/usr/bin/env python3
"""The archives of the payload verdicts' table (tests/publisher/payload_test.sh), which the folder
route can't make, written byte by byte (stored or deflated members) so that names, flags and
fields are exactly as given; the Windows program installs the same ones under Wine
(tests/publisher/wine_verdicts.sh).

    verdict_archives.py FOLDER
"""
import os, struct, sys, zlib
folder = sys.argv[1]
os.makedirs(folder, exist_ok=True)
PROGRAM = (b"Velomark1.511.exe", b"MZ")

def archive(name, members):
    """members: (name bytes, data, dict of flags/zip64/stated/method/deflated)."""
    local, central = b"", b""
    for member in members:
        raw, data = member[0], member[1]
        options = member[2] if len(member) > 2 else {}
        body = zlib.compress(data, 9)[2:-4] if options.get("deflated") else data
        method = 8 if options.get("deflated") else 0
        size = options.get("stated", len(data))
        crc = zlib.crc32(data)
        offset = len(local)
        flags = options.get("flags", 0)
        if options.get("zip64"):
            local_extra = struct.pack("<HHQQ", 1, 16, size, len(body))
            central_extra = struct.pack("<HHQQQ", 1, 24, size, len(body), offset)
            small = (0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF)
        else:
            local_extra = central_extra = b""
            small = (len(body), size, offset)
        local += struct.pack("<IHHHHHIIIHH", 0x04034B50, 45, flags, method, 0, 0x5021, crc,
                             small[0], small[1], len(raw), len(local_extra)) + raw + local_extra + body
        central += struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 20, 45, flags, method, 0, 0x5021,
                               crc, small[0], small[1], len(raw), len(central_extra), 0, 0, 0, 0x20,
                               small[2]) + raw + central_extra
    end = struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, len(members), len(members), len(central),
                      len(local), 0)
    with open(os.path.join(folder, name), "wb") as out:
        out.write(local + central + end)
    # How many files the archive holds, for the installation's count.
    files = sum(1 for member in members if not member[0].endswith(b"/"))
    with open(os.path.join(folder, "files.txt"), "a") as manifest:
        manifest.write(f"{name} {files}\n")

gbk = lambda text: text.encode("gb18030")
archive("forbidden.zip", [PROGRAM, (b"a<b.txt", b"x")])
archive("control.zip", [PROGRAM, (b"Icon\r", b"x")])
archive("superscript-device.zip", [PROGRAM, (gbk("COM¹.txt"), b"x")])
archive("several-faults.zip", [PROGRAM, (b"CON/a?b.", b"x", {"flags": 1})])
archive("case.zip", [PROGRAM, (b"Readme.txt", b"x"), (b"README.TXT", b"y")])
archive("file-and-folder.zip", [PROGRAM, (b"lib", b"x"), (b"Lib/x.txt", b"y")])
archive("folder-case.zip", [PROGRAM, (gbk("资料/a.txt"), b"x"), (b"Docs/a", b"x"), (b"docs/b", b"y")])
archive("case-in-folder.zip", [PROGRAM, (b"Docs/a", b"x"), (b"docs/A", b"y")])
archive("utf8.zip", [PROGRAM, ("表だよ/漢字.txt".encode(), b"x", {"flags": 0x800}),
                     (gbk("说明.txt"), b"y")])
archive("utf8-invalid.zip", [PROGRAM, (b"\xe8\x80/x.txt", b"x", {"flags": 0x800})])
archive("gbk-malformed.zip", [PROGRAM, ("表だよ/x.txt".encode(), b"x")])
archive("zip64.zip", [PROGRAM, (b"data.bin", b"some data " * 100, {"zip64": True}), (b"after", b"z")])
archive("bomb.zip", [PROGRAM, (b"zeros.bin", bytes(1 << 20), {"deflated": True,
                                                              "stated": 4_000_000_000})])
archive("parent.zip", [PROGRAM, (b"../x", b"outside")])
archive("encrypted.zip", [PROGRAM, (b"data.bin", b"x", {"flags": 1})])
archive("crc.zip", [PROGRAM, (b"data.bin", b"some data", {"deflated": True, "stated": 8})])
