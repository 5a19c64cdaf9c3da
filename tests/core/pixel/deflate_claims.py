#!/usr/bin/python3
"""Writes deflated data sets in which one element claims more than the stream inflates to, each a few
megabytes at most however much it inflates to. Usage: deflate_claims.py FOLDER

Every file is a secondary capture instance in deflated explicit VR little endian with the private
creator (0011,0010), then the claiming element (0011,1001), then ZEROS bytes of zeros and nothing more:

    deflated_NAME.dcm:
    NAME              VR   claim          zeros after it
    un_fffffff0_1g    UN   0xFFFFFFF0     1 GiB      (the claim is past what the stream could make)
    un_3e9_3g         UN   3,000,000,000  3 GiB      (past what a read may inflate to)
    un_past_64m       UN   64 MiB + 2     64 MiB     (within reach of the stream, past its end)
    un_fffffffe_0     UN   0xFFFFFFFE     none
    ob_fffffff0_1g    OB   0xFFFFFFF0     1 GiB
    lo_past_64m       LO   (16-bit) 0xFFF0 16 KiB    (a short value, read at once, past the end)
    item_fffffff0_1g  SQ   an item claiming 0xFFFFFFF0 in a sequence of undefined length, 1 GiB
    zeros_1g          no claim at all: the data set is followed by 1 GiB of zeros

The zeros are coded once and the same compressed block repeated: after a full flush the deflater's
state is the same at every block, so the stream is what zlib would give for the whole run.
"""
import io
import os
import struct
import sys
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../.."))
from dicom_fixtures import element_bytes, file_start, new_instance  # noqa: E402

BLOCK = 1 << 24


def explicit_long(group, element, vr, length):
    return struct.pack("<HH2sHI", group, element, vr, 0, length)


def write(path, claim, zeros):
    ds = new_instance(syntax="1.2.840.10008.1.2.1.99")
    ds.Modality = "OT"
    ds.PatientName = "Deflate^Claim"
    ds.PatientID = "DC1"
    ds.add_new(0x00110010, "LO", "CLAIM")
    out = io.BytesIO()
    out.write(file_start(ds.file_meta))
    deflater = zlib.compressobj(9, zlib.DEFLATED, -zlib.MAX_WBITS)
    out.write(deflater.compress(element_bytes(ds) + claim))
    out.write(deflater.flush(zlib.Z_FULL_FLUSH))
    if zeros >= BLOCK:
        block = deflater.compress(bytes(BLOCK)) + deflater.flush(zlib.Z_FULL_FLUSH)
        out.write(block * (zeros // BLOCK))
        zeros %= BLOCK
    out.write(deflater.compress(bytes(zeros)))
    out.write(deflater.flush())
    with open(path, "wb") as f:
        f.write(out.getvalue())


def main():
    folder = sys.argv[1]
    gib = 1 << 30
    cases = {
        "un_fffffff0_1g": (explicit_long(0x0011, 0x1001, b"UN", 0xFFFFFFF0), gib),
        "un_3e9_3g": (explicit_long(0x0011, 0x1001, b"UN", 3_000_000_000), 3 * gib),
        "un_past_64m": (explicit_long(0x0011, 0x1001, b"UN", (64 << 20) + 2), 64 << 20),
        "un_fffffffe_0": (explicit_long(0x0011, 0x1001, b"UN", 0xFFFFFFFE), 0),
        "ob_fffffff0_1g": (explicit_long(0x0011, 0x1001, b"OB", 0xFFFFFFF0), gib),
        "lo_past_64m": (struct.pack("<HH2sH", 0x0011, 0x1001, b"LO", 0xFFF0), 16 << 10),
        "item_fffffff0_1g": (explicit_long(0x0011, 0x1001, b"SQ", 0xFFFFFFFF)
                             + struct.pack("<HHI", 0xFFFE, 0xE000, 0xFFFFFFF0), gib),
        "zeros_1g": (b"", gib),
    }
    for name, (claim, zeros) in cases.items():
        write(os.path.join(folder, "deflated_" + name + ".dcm"), claim, zeros)


if __name__ == "__main__":
    main()
