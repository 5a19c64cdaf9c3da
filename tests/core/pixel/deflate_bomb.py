#!/usr/bin/python3
"""Writes a deflated data set of under a megabyte that inflates to a gigabyte: an image of 8 x 8
pixels whose private element (0009,1010) holds 2**30 zero bytes. Usage: deflate_bomb.py OUT"""
import io
import os
import struct
import sys
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../.."))
from dicom_fixtures import around_private_value, element_bytes, file_start  # noqa: E402

VALUE = 1 << 30


def main():
    head, tail = around_private_value("1.2.840.10008.1.2.1.99", "BOMB", "Deflate^Bomb", "B1", bytes(64))
    out = io.BytesIO()
    out.write(file_start(head.file_meta))
    deflater = zlib.compressobj(9, zlib.DEFLATED, -zlib.MAX_WBITS)
    out.write(deflater.compress(element_bytes(head)))
    out.write(deflater.compress(struct.pack("<HH2sHI", 0x0009, 0x1010, b"OB", 0, VALUE)))
    block = bytes(1 << 24)
    for _ in range(VALUE >> 24):
        out.write(deflater.compress(block))
    out.write(deflater.compress(element_bytes(tail)))
    out.write(deflater.flush())
    with open(sys.argv[1], "wb") as f:
        f.write(out.getvalue())


if __name__ == "__main__":
    main()
