#!/usr/bin/env python3
"""Writes the seed packages of the package reader's fuzz target.

Written from the file layout alone: stub, one XOR byte per 8-byte chunk of the
stub, entries (id, 16, length, check count, data, check bytes) and the trailer
(checkOffset, entriesOffset, count, magic), all little-endian 32-bit.
"""
import pathlib
import struct

MAGIC = 0x56A32C
OUT = pathlib.Path(__file__).resolve().parent / "corpus" / "package_reader"


def xors(data):
    out = bytearray()
    for start in range(0, len(data), 8):
        x = 0
        for b in data[start:start + 8]:
            x ^= b
        out.append(x)
    return bytes(out)


def package(stub, entries):
    body = bytearray(stub) + xors(stub)
    entries_offset = len(body)
    for ident, data, checks in entries:
        check_bytes = xors(data) if checks else b""
        body += struct.pack("<iiii", ident, 16, len(data), len(check_bytes)) + data + check_bytes
    body += struct.pack("<iiii", len(stub), entries_offset, len(entries), MAGIC)
    return bytes(body)


def filler(n, seed):
    return bytes((seed * 31 + i * 7) & 0xFF for i in range(n))


SEEDS = {
    "one_entry": package(filler(20, 1), [(100, filler(5, 2), True)]),
    "three_entries": package(filler(20, 3), [(100, filler(10, 4), True), (200, filler(20, 5), True),
                                             (1, filler(5, 6), False)]),
    "export_shape": package(b"MZ" + filler(300, 7),
                            [(100, b"{world}\n", True), (200, b"scene.jpg\n", True),
                             (1, b"\xff\xd8\xff\xe0" + filler(600, 8) + b"\xff\xd9", True)]),
    "no_checks": package(filler(8, 9), [(1, filler(1, 10), False), (2, filler(64, 11), False)]),
    "trailer_only": struct.pack("<iiii", 1, 1, 1, MAGIC),
    "many_small": package(filler(17, 12), [(i, filler(1 + i % 5, i), i % 2 == 0) for i in range(40)]),
}

if __name__ == "__main__":
    OUT.mkdir(parents=True, exist_ok=True)
    for name, data in SEEDS.items():
        assert len(data) < 2048, name
        (OUT / name).write_bytes(data)
        print(f"{name}: {len(data)} bytes")
