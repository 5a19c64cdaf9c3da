"""Prints, as hex, the bytes an encapsulated Pixel Data element holds as pydicom reads it: the value of
every item (the offset table first, then the fragments) in order, without the item headers.

Usage: encapsulated_bytes.py FILE
"""
import struct
import sys

import pydicom

value = pydicom.dcmread(sys.argv[1]).PixelData
out, at = bytearray(), 0
while at + 8 <= len(value):
    group, element, length = struct.unpack_from("<HHI", value, at)
    if (group, element) != (0xFFFE, 0xE000):
        break
    out += value[at + 8:at + 8 + length]
    at += 8 + length
print(out.hex())
