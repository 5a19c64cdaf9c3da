#!/usr/bin/python3
"""Writes two files of about 84 KB whose header declares 999,999,999 frames while their pixel data holds
ten: one native (MR, 64 x 64, 16 bits), one encapsulated (RLE, ten fragments, a basic offset table).

usage: frame_count_cases.py OUTDIR   (writes OUTDIR/native.dcm and OUTDIR/encapsulated.dcm, and the same
                                     data declaring its true count as normal_native.dcm and
                                     normal_encapsulated.dcm)
"""
import os
import sys

import numpy as np
from pydicom.dataset import Dataset
from pydicom.encaps import encapsulate
from pydicom.uid import ExplicitVRLittleEndian, RLELossless

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../.."))
from dicom_fixtures import attach_meta, grey_image  # noqa: E402

out = sys.argv[1]
DECLARED = 999999999
PRESENT = 10


def base(instance, declared=DECLARED):
    ds = Dataset()
    ds.SOPClassUID = "1.2.840.10008.5.1.4.1.1.4"
    ds.SOPInstanceUID = "1.2.826.0.1.3680043.10.1011.15.5." + instance
    ds.StudyInstanceUID = "1.2.826.0.1.3680043.10.1011.15.6"
    ds.SeriesInstanceUID = "1.2.826.0.1.3680043.10.1011.15.7"
    ds.PatientName = "Frames^Many"
    ds.PatientID = "FRAMES"
    ds.Modality = "MR"
    ds.NumberOfFrames = declared
    grey_image(ds, 64, 64, 16, 12)
    ds.WindowCenter = 2048
    ds.WindowWidth = 4096
    return ds


def save(ds, syntax, name):
    attach_meta(ds, syntax)
    ds.is_little_endian = True
    ds.is_implicit_VR = False
    ds.save_as(os.path.join(out, name), write_like_original=False)


rng = np.random.default_rng(15)
frames = rng.integers(0, 4096, size=(PRESENT, 64, 64), dtype=np.uint16)

for prefix, declared in (("", DECLARED), ("normal_", PRESENT)):
    native = base("1", declared)
    native.PixelData = frames.astype("<u2").tobytes()
    save(native, ExplicitVRLittleEndian, prefix + "native.dcm")


def rle_frame(frame):
    """One RLE frame of two byte segments (high bytes, then low bytes), literal runs only."""
    segments = []
    for plane in (frame >> 8, frame & 0xFF):
        raw = plane.astype(np.uint8).tobytes()
        coded = bytearray()
        for at in range(0, len(raw), 128):
            chunk = raw[at:at + 128]
            coded.append(len(chunk) - 1)
            coded += chunk
        if len(coded) % 2:
            coded.append(0)
        segments.append(bytes(coded))
    header = [2, 64, 64 + len(segments[0])] + [0] * 13
    return np.array(header, dtype="<u4").tobytes() + b"".join(segments)


for prefix, declared in (("", DECLARED), ("normal_", PRESENT)):
    encapsulated = base("2", declared)
    encapsulated.PixelData = encapsulate([rle_frame(f) for f in frames], has_bot=True)
    encapsulated["PixelData"].is_undefined_length = True
    encapsulated["PixelData"].VR = "OB"
    save(encapsulated, RLELossless, prefix + "encapsulated.dcm")
