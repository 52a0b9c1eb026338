#!/usr/bin/env python3
"""Packs files for the page: a little-endian u32 header length, a JSON list
of [path, size] (paths in the page's file system), then the bytes in order.

usage: web-pack.py OUT DEST=SRC [DEST=SRC ...]
A SRC folder is packed whole under DEST; a SRC file becomes DEST."""
import json
import os
import struct
import sys


def entries(dest, src):
    if os.path.isdir(src):
        for root, dirs, files in os.walk(src):
            dirs.sort()
            for f in sorted(files):
                full = os.path.join(root, f)
                yield dest.rstrip('/') + '/' + os.path.relpath(full, src).replace(os.sep, '/'), full
    elif os.path.isfile(src):
        yield dest, src
    else:
        sys.exit(f"web-pack: no such file or folder '{src}'")


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    files = []
    for arg in sys.argv[2:]:
        dest, sep, src = arg.partition('=')
        if not sep or not dest.startswith('/'):
            sys.exit(f"web-pack: expected /DEST=SRC, got '{arg}'")
        files.extend(entries(dest, src))
    blobs = [open(src, 'rb').read() for _, src in files]
    header = json.dumps([[dest, len(b)] for (dest, _), b in zip(files, blobs)], separators=(',', ':')).encode()
    with open(sys.argv[1] + '.tmp', 'wb') as out:
        out.write(struct.pack('<I', len(header)))
        out.write(header)
        for b in blobs:
            out.write(b)
    os.replace(sys.argv[1] + '.tmp', sys.argv[1])
    print(f"{sys.argv[1]}: {len(files)} files")


main()
