#!/usr/bin/python3
"""Writes the inputs the corpus lacks for the write paths: non-square pixels (native and RLE, through
nonsquare_cases.py), "US or SS" values stored as SS in an unsigned data set, packed 12-bit
frames of odd size and palette colour with a first mapped value, native and RLE.

usage: write_path_cases.py OUTDIR
"""
import os
import subprocess
import sys

import numpy as np
from pydicom.dataset import Dataset
from pydicom.uid import ExplicitVRLittleEndian, RLELossless

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "../.."))
from dicom_fixtures import attach_meta  # noqa: E402

out = sys.argv[1]
subprocess.run([sys.executable, os.path.join(here, "../pixel/nonsquare_cases.py"), out], check=True)
rng = np.random.default_rng(83)


def base(uid, rows, cols):
    ds = Dataset()
    ds.SOPClassUID = "1.2.840.10008.5.1.4.1.1.7"
    ds.SOPInstanceUID = "1.2.826.0.1.3680043.10.1011.83.%d" % uid
    ds.StudyInstanceUID = "1.2.826.0.1.3680043.10.1011.83.100"
    ds.SeriesInstanceUID = "1.2.826.0.1.3680043.10.1011.83.101.%d" % uid
    ds.PatientName = "Write^Paths"
    ds.Modality = "OT"
    ds.SamplesPerPixel = 1
    ds.Rows, ds.Columns = rows, cols
    return ds


def save(ds, name, syntax=ExplicitVRLittleEndian, pixels=None):
    attach_meta(ds, ExplicitVRLittleEndian)
    ds.is_little_endian, ds.is_implicit_VR = True, False
    if syntax == RLELossless:
        ds.compress(RLELossless, pixels)
    ds.save_as(os.path.join(out, name), write_like_original=False)


# Smallest and largest values stored as SS in an unsigned data set: a writer must keep the label.
for uid, (representation, vr) in enumerate(((0, "SS"),), start=1):
    ds = base(uid, 6, 8)
    ds.PhotometricInterpretation = "MONOCHROME2"
    ds.BitsAllocated, ds.BitsStored, ds.HighBit = 16, 12, 11
    ds.PixelRepresentation = representation
    pixels = rng.integers(0, 2000, (6, 8), dtype=np.uint16 if representation == 0 else np.int16)
    ds.add_new(0x00280106, vr, int(pixels.min()))
    ds.add_new(0x00280107, vr, int(pixels.max()))
    ds.PixelData = pixels.tobytes()
    save(ds, "minmax_pr%d_%s.dcm" % (representation, vr.lower()))

# Packed 12-bit samples: 5 x 3 pixels take 22.5 bytes, so the frame ends in half a byte.
ds = base(3, 5, 3)
ds.PhotometricInterpretation = "MONOCHROME2"
ds.BitsAllocated, ds.BitsStored, ds.HighBit = 12, 12, 11
ds.PixelRepresentation = 0
packed = bytearray(rng.integers(0, 256, 24, dtype=np.uint8).tobytes())
packed[22] &= 0x0F  # the last pixel's high bits; the other half of the byte is unused
packed[23] = 0  # the pad byte
ds.PixelData = bytes(packed)
save(ds, "packed12_odd.dcm")

# Palette colour, 8-bit indices, tables of 200 entries from first mapped value 20, 16-bit entries.
for uid, syntax in ((4, ExplicitVRLittleEndian), (5, RLELossless)):
    ds = base(uid, 10, 12)
    ds.PhotometricInterpretation = "PALETTE COLOR"
    ds.BitsAllocated, ds.BitsStored, ds.HighBit = 8, 8, 7
    ds.PixelRepresentation = 0
    for colour, seed in (("Red", 1), ("Green", 2), ("Blue", 3)):
        table = np.random.default_rng(seed).integers(0, 65536, 200, dtype=np.uint16)
        setattr(ds, colour + "PaletteColorLookupTableDescriptor", [200, 20, 16])
        setattr(ds, colour + "PaletteColorLookupTableData", table.astype("<u2").tobytes())
    pixels = rng.integers(20, 220, (10, 12), dtype=np.uint8)
    ds.PixelData = pixels.tobytes()
    save(ds, "palette_first20_%s.dcm" % ("rle" if syntax == RLELossless else "native"), syntax, pixels)
