#!/usr/bin/env python3
"""Lists the icon a Windows program file shows in Explorer and the Start
menu: the first icon group of its resources, one line per image:
SIDE x SIDE and whether it is a PNG whose size says the same.

  program-icon.py PROGRAM.exe

Exits 1 when the file has no icon group or an image the group names is missing."""
import struct
import sys

RT_ICON, RT_GROUP_ICON = 3, 14


def sections(data):
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if data[pe:pe + 4] != b"PE\0\0":
        raise ValueError("not a PE file")
    count = struct.unpack_from("<H", data, pe + 6)[0]
    optional = struct.unpack_from("<H", data, pe + 20)[0]
    table = pe + 24 + optional
    for i in range(count):
        name, _, va, size, raw = struct.unpack_from("<8sIIII", data, table + 40 * i)
        yield name.rstrip(b"\0"), va, size, raw


def resources(data):
    """{(type, id): bytes} of the first language of each resource."""
    rsrc = next((s for s in sections(data) if s[0] == b".rsrc"), None)
    if rsrc is None:
        return {}
    _, va, _, raw = rsrc

    def entries(offset):
        named, ids = struct.unpack_from("<HH", data, raw + offset + 12)
        for i in range(named + ids):
            yield struct.unpack_from("<II", data, raw + offset + 16 + 8 * i)

    found = {}
    for rtype, types in entries(0):
        for rid, langs in entries(types & 0x7FFFFFFF):
            _, leaf = next(entries(langs & 0x7FFFFFFF))
            rva, size = struct.unpack_from("<II", data, raw + leaf)
            found[(rtype, rid)] = data[raw + rva - va:raw + rva - va + size]
    return found


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    with open(sys.argv[1], "rb") as f:
        res = resources(f.read())
    groups = sorted(k for k in res if k[0] == RT_GROUP_ICON)
    if not groups:
        print("no icon")
        return 1
    group = res[groups[0]]
    count = struct.unpack_from("<H", group, 4)[0]
    status = 0
    for i in range(count):
        w, h, _, _, _, bits, size, icon = struct.unpack_from("<BBBBHHIH", group, 6 + 14 * i)
        side = w or 256
        image = res.get((RT_ICON, icon))
        if image is None or len(image) != size:
            print(f"{side} x {h or 256}: image {icon} missing")
            status = 1
            continue
        png = image[:8] == b"\x89PNG\r\n\x1a\n"
        real = struct.unpack_from(">II", image, 16) if png else None
        print(f"{side} x {h or 256}, {bits} bits, " + (f"PNG {real[0]} x {real[1]}" if png else "bitmap"))
    return status


if __name__ == "__main__":
    sys.exit(main())
