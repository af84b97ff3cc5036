#!/usr/bin/env python3
"""The system calls the power-cut self-test needs beyond what shell tools make.

  fs_calls.py sync PATH...          fsync each file or folder (a folder opened read-only)
  fs_calls.py changes FOLDER        create FOLDER/file, write "data", fsync it, fsync FOLDER,
                                    make FOLDER/folder; print the number (1-based) of the first
                                    call that failed and its errno name ("3:EIO"), or "none"
  fs_calls.py stale FILE FIFO       open FILE, have the machine cut and resume through FIFO, then
                                    read through the handle from before the cut; print the errno
                                    name of the read, or "none"
"""
import errno
import os
import sys


def sync(paths):
    for path in paths:
        fd = os.open(path, os.O_RDONLY)
        try:
            os.fsync(fd)
        finally:
            os.close(fd)


def changes(folder):
    file = os.path.join(folder, "file")
    fd = None

    def create():
        nonlocal fd
        fd = os.open(file, os.O_CREAT | os.O_EXCL | os.O_WRONLY, 0o644)

    calls = [create, lambda: os.write(fd, b"data"), lambda: os.fsync(fd),
             lambda: sync([folder]), lambda: os.mkdir(os.path.join(folder, "folder"))]
    for number, call in enumerate(calls, 1):
        try:
            call()
        except OSError as failure:
            print(f"{number}:{errno.errorcode[failure.errno]}")
            return
    print("none")


def stale(path, fifo):
    fd = os.open(path, os.O_RDONLY)
    try:
        with open(fifo, "w") as control:
            control.write("cut keep-names\nresume\n")
        try:
            os.read(fd, 16)
            print("none")
        except OSError as failure:
            print(errno.errorcode[failure.errno])
    finally:
        try:
            os.close(fd)
        except OSError:
            pass


if __name__ == "__main__":
    command, arguments = sys.argv[1], sys.argv[2:]
    if command == "sync":
        sync(arguments)
    elif command == "changes":
        changes(*arguments)
    elif command == "stale":
        stale(*arguments)
    else:
        sys.exit(f"unknown command {command}")
