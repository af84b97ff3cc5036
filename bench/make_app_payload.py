#!/usr/bin/python3
"""Writes an application-like payload for the benchmarks: the same bytes on every run.

    make_app_payload.py ARCHIVE [FILES]

FILES files (10,000 unless given) of about 10 KiB on average, from a hundred bytes to 64 KiB, in
some 200 folders three levels deep, as a desktop application of many files is laid out: a third
text (source, scripts, settings), a third tables (numbers as text), a third already compressed
(pictures, packed data), deflated at level 6 with a folder entry before each folder's files.
"""
import random
import sys
import zipfile

WORDS = ("velomark window layer archive member folder install setup value table "
         "index render shader font glyph cache thread queue buffer stream").split()
DATE = (2024, 2, 29, 10, 0, 0)


def text(rng, size):
    out = []
    length = 0
    while length < size:
        line = " ".join(rng.choice(WORDS) for _ in range(rng.randint(3, 12))) + "\n"
        out.append(line)
        length += len(line)
    return "".join(out).encode()[:size]


def table(rng, size):
    out = []
    length = 0
    row = 0
    while length < size:
        line = "%d,%d,%.4f,%s\n" % (row, rng.randint(0, 10**6), rng.random(), rng.choice(WORDS))
        out.append(line)
        length += len(line)
        row += 1
    return "".join(out).encode()[:size]


def packed(rng, size):
    return rng.randbytes(size)


def main():
    archive = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 10000
    rng = random.Random(1511)
    folders = []
    for top in range(6):
        for middle in range(6):
            for leaf in range(5):
                folders.append("app%d/part%d/set%d/" % (top, middle, leaf))
    makers = (text, table, packed)
    with zipfile.ZipFile(archive, "w", zipfile.ZIP_DEFLATED, compresslevel=6) as out:
        written = set()
        for number in range(count):
            folder = folders[number * len(folders) // count]
            for level in range(1, 4):
                prefix = "/".join(folder.split("/")[:level]) + "/"
                if prefix not in written:
                    written.add(prefix)
                    entry = zipfile.ZipInfo(prefix, DATE)
                    entry.external_attr = 0x10  # made on MS-DOS: the folder attribute
                    entry.create_system = 0
                    out.writestr(entry, b"")
            size = int(100 * (655.36 ** rng.random()))  # 100 bytes to 64 KiB, log-uniform
            kind = number % 3
            name = "%sfile%05d.%s" % (folder, number, ("txt", "csv", "bin")[kind])
            info = zipfile.ZipInfo(name, DATE)
            info.compress_type = zipfile.ZIP_DEFLATED
            info.external_attr = 0x20  # made on MS-DOS: the archive attribute
            info.create_system = 0
            out.writestr(info, makers[kind](rng, size))


if __name__ == "__main__":
    main()
