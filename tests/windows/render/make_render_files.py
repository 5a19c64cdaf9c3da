#!/usr/bin/python3
"""Writes the grey DICOM files the frame-bitmap tests render and compare: a signed, rescaled CT, an MR,
a MONOCHROME1 image, one with a Pixel Padding Value and one with a VOI LUT.

usage: make_render_files.py OUTDIR
"""
import os
import sys

import numpy as np
import pydicom
from pydicom.dataset import Dataset
from pydicom.sequence import Sequence
from pydicom.uid import generate_uid

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../.."))
from dicom_fixtures import SECONDARY_CAPTURE, new_instance  # noqa: E402

out = sys.argv[1]
rng = np.random.default_rng(31)


def write(name, pixels, photometric="MONOCHROME2", signed=False, stored=16, modality="OT", extra=None):
    ds = new_instance(SECONDARY_CAPTURE)
    ds.StudyInstanceUID = generate_uid()
    ds.SeriesInstanceUID = generate_uid()
    ds.Modality = modality
    ds.PatientName = "Render^Test"
    ds.Rows, ds.Columns = pixels.shape
    ds.SamplesPerPixel = 1
    ds.PhotometricInterpretation = photometric
    ds.BitsAllocated = 16
    ds.BitsStored = stored
    ds.HighBit = stored - 1
    ds.PixelRepresentation = 1 if signed else 0
    for key, value in (extra or {}).items():
        setattr(ds, key, value)
    ds.PixelData = pixels.astype(np.int16 if signed else np.uint16).tobytes()
    ds.is_little_endian, ds.is_implicit_VR = True, False
    ds.save_as(os.path.join(out, name + ".dcm"), write_like_original=False)


# Smooth ramps with noise, so every window meets many values.
yy, xx = np.mgrid[0:96, 0:128]
ramp = (xx * 32 + yy * 3).astype(np.int64)
write("ct", np.clip(ramp - 900 + rng.integers(-40, 40, ramp.shape), -2000, 2047), signed=True, stored=12,
      modality="CT", extra={"RescaleIntercept": "-1024", "RescaleSlope": "1", "WindowCenter": "40",
                            "WindowWidth": "400"})
write("mr", np.clip(ramp // 3 + rng.integers(0, 30, ramp.shape), 0, 4095), stored=12, modality="MR")
write("mono1", np.clip(ramp + rng.integers(0, 50, ramp.shape), 0, 4095), photometric="MONOCHROME1", stored=12,
      modality="CR")
pad = rng.integers(0, 41, (16, 24))
pad[0, :8] = 5
write("padding", pad, extra={"PixelPaddingValue": 5})
voi = Dataset()
voi.LUTDescriptor = [512, 600, 16]
voi.add_new(0x00283006, "US", [int(4000 * (k / 511) ** 0.5) + 100 for k in range(512)])
write("voilut", np.clip(ramp // 4, 0, 2047)[:32, :48], extra={"VOILUTSequence": Sequence([voi])})
