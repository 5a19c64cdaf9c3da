#!/usr/bin/python3
"""Writes an 8 x 8 image whose private element (0009,1010) OB holds SIZE bytes: zeros with a few marked
bytes (its first and last 4096, and some in the middle), sparse on disc where the file system allows.
Usage: large_value.py OUT SIZE [plain|deflated|implicit|nested]
nested puts the element in an item of a private sequence (0009,1020) instead of the top level."""
import os
import struct
import sys
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../.."))
from dicom_fixtures import around_private_value, element_bytes, file_start  # noqa: E402

SYNTAX = {"plain": "1.2.840.10008.1.2.1", "nested": "1.2.840.10008.1.2.1",
          "deflated": "1.2.840.10008.1.2.1.99", "implicit": "1.2.840.10008.1.2"}


def marks(size):
    """(offset, bytes) pieces that are not zero."""
    edge = bytes((i * 7 + 1) % 251 for i in range(4096))
    return [(0, edge), (size // 2, b"middle of the value"), (size - 4096, edge[::-1])]


def value_pieces(size):
    """The value as (offset, bytes) runs of marks and gaps of zeros (bytes None)."""
    at = 0
    for offset, data in marks(size):
        if offset > at:
            yield at, offset - at, None
        yield offset, len(data), data
        at = offset + len(data)
    if at < size:
        yield at, size - at, None


def main():
    out_path, size = sys.argv[1], int(sys.argv[2])
    kind = sys.argv[3] if len(sys.argv) > 3 else "plain"
    implicit = kind == "implicit"
    head, tail = around_private_value(SYNTAX[kind], "LARGE VALUE", "Large^Value", "LV1", bytes(range(64)))
    if implicit:
        value_head = struct.pack("<HHI", 0x0009, 0x1010, size)
    else:
        value_head = struct.pack("<HH2sHI", 0x0009, 0x1010, b"OB", 0, size)
    if kind == "nested":
        # (0009,1020) SQ of undefined length, one item of undefined length holding the value.
        value_head = (struct.pack("<HH2sHI", 0x0009, 0x1020, b"SQ", 0, 0xFFFFFFFF) +
                      struct.pack("<HHI", 0xFFFE, 0xE000, 0xFFFFFFFF) + value_head)
        value_tail = struct.pack("<HHI", 0xFFFE, 0xE00D, 0) + struct.pack("<HHI", 0xFFFE, 0xE0DD, 0)
    else:
        value_tail = b""
    with open(out_path, "wb") as out:
        out.write(file_start(head.file_meta))
        if kind == "deflated":
            deflater = zlib.compressobj(6, zlib.DEFLATED, -zlib.MAX_WBITS)
            out.write(deflater.compress(element_bytes(head, implicit) + value_head))
            block = bytes(1 << 24)
            for _, length, data in value_pieces(size):
                if data is not None:
                    out.write(deflater.compress(data))
                    continue
                while length:
                    n = min(length, len(block))
                    out.write(deflater.compress(block[:n]))
                    length -= n
            out.write(deflater.compress(value_tail + element_bytes(tail, implicit)))
            out.write(deflater.flush())
            return
        out.write(element_bytes(head, implicit) + value_head)
        start = out.tell()
        for offset, length, data in value_pieces(size):
            if data is not None:
                out.seek(start + offset)
                out.write(data)
        out.seek(start + size)
        out.write(value_tail + element_bytes(tail, implicit))


if __name__ == "__main__":
    main()
