#!/usr/bin/python3
"""Writes small files whose frames claim 65535 x 65535 pixels, one a codec, into the folder given.

Each file is a few hundred bytes; its header and its code stream agree on the claim, so that only a
bound on what one frame may take stops a decoder from asking for gigabytes. With "mismatch" the
header gives 64 x 64 and the code stream alone makes the claim.
"""
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../.."))

from dicom_fixtures import grey_image, new_instance
from pydicom.encaps import encapsulate
from pydicom.uid import generate_uid

SIDE = 65535


def marker(code, payload=b""):
    return struct.pack(">H", code) + (struct.pack(">H", len(payload) + 2) + payload if payload else b"")


def j2k(side):
    siz = struct.pack(">HIIIIIIIIH", 0, side, side, 0, 0, side, side, 0, 0, 1) + bytes([7, 1, 1])
    # Reversible 5/3 transform, 5 levels, 64 x 64 code blocks, one layer.
    cod = bytes([0, 0]) + struct.pack(">H", 1) + bytes([0, 5, 4, 4, 0, 1])
    qcd = bytes([0x22]) + bytes([8 << 3] * 16)
    tile = marker(0xFF90, struct.pack(">HIBB", 0, 0, 0, 1)) + struct.pack(">H", 0xFF93) + bytes(600)
    return (struct.pack(">H", 0xFF4F) + marker(0xFF51, siz) + marker(0xFF52, cod) + marker(0xFF5C, qcd) +
            tile + struct.pack(">H", 0xFFD9))


def jpeg(side):
    dqt = bytes([0]) + bytes([1] * 64)
    sof = bytes([8]) + struct.pack(">HH", side, side) + bytes([1, 1, 0x11, 0])
    # One DC code (category 0) and one AC code (end of block), each a single bit.
    dht = bytes([0x00]) + bytes([1] + [0] * 15) + bytes([0]) + bytes([0x10]) + bytes([1] + [0] * 15) + bytes([0])
    sos = bytes([1, 1, 0x00, 0, 63, 0])
    return (struct.pack(">H", 0xFFD8) + marker(0xFFDB, dqt) + marker(0xFFC0, sof) + marker(0xFFC4, dht) +
            marker(0xFFDA, sos) + bytes(600) + struct.pack(">H", 0xFFD9))


def jpeg_ls(side):
    sof = bytes([8]) + struct.pack(">HH", side, side) + bytes([1, 1, 0x11, 0])
    sos = bytes([1, 1, 0, 0, 0, 0])
    return (struct.pack(">H", 0xFFD8) + marker(0xFFF7, sof) + marker(0xFFDA, sos) + bytes([0xFF] * 600) +
            struct.pack(">H", 0xFFD9))


def rle(side):
    header = struct.pack("<16I", 1, 64, *([0] * 14))
    # Replicate runs of 128 zeros: 600 bytes of them stand for 38,400 bytes, not 4 GB.
    return header + bytes([0x81, 0]) * 300


CASES = {
    "j2k": ("1.2.840.10008.1.2.4.90", j2k),
    "jpeg": ("1.2.840.10008.1.2.4.50", jpeg),
    "jpegls": ("1.2.840.10008.1.2.4.80", jpeg_ls),
    "rle": ("1.2.840.10008.1.2.5", rle),
}


def write(path, syntax, stream, rows, columns):
    ds = new_instance(syntax=syntax)
    ds.Modality = "OT"
    ds.PatientName = "Hostile^Frame"
    ds.PatientID = "H1"
    ds.StudyInstanceUID = generate_uid()
    ds.SeriesInstanceUID = generate_uid()
    grey_image(ds, rows, columns, 8)
    ds.PixelData = encapsulate([stream + (b"\0" if len(stream) % 2 else b"")])
    ds["PixelData"].VR = "OB"
    ds["PixelData"].is_undefined_length = True
    ds.is_little_endian = True
    ds.is_implicit_VR = False
    ds.save_as(path, write_like_original=False)


def main():
    out = sys.argv[1]
    mismatch = len(sys.argv) > 2 and sys.argv[2] == "mismatch"
    for name, (syntax, make) in CASES.items():
        # RLE data carries no size of its own: only the header can make its claim.
        if mismatch and name == "rle":
            continue
        side = 64 if mismatch else SIDE
        write(f"{out}/{name}.dcm", syntax, make(SIDE), side, side)
    if not mismatch:
        # The same JPEG 2000 claim as a picture file of its own.
        with open(f"{out}/picture.j2k", "wb") as f:
            f.write(j2k(SIDE))


if __name__ == "__main__":
    main()
