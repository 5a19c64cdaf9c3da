#!/usr/bin/python3
"""Writes MR files with non-square pixels (Pixel Spacing 1.25\\0.9375, or Pixel Aspect Ratio 4\\3), native
and RLE, two frames of random 12-bit samples each.

usage: nonsquare_cases.py OUTDIR   (writes OUTDIR/manifest.txt: one file name a line)
"""
import os
import sys

import numpy as np
from pydicom.dataset import Dataset
from pydicom.uid import ExplicitVRLittleEndian, RLELossless

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../.."))
from dicom_fixtures import attach_meta, grey_image  # noqa: E402

out = sys.argv[1]
rng = np.random.default_rng(1015)
names = []

for shape in ("spacing", "aspect"):
    for syntax, label in ((ExplicitVRLittleEndian, "native"), (RLELossless, "rle")):
        ds = Dataset()
        ds.SOPClassUID = "1.2.840.10008.5.1.4.1.1.4"
        ds.SOPInstanceUID = "1.2.826.0.1.3680043.10.1011.15.8.%d" % (len(names) + 1)
        ds.PatientName = "Pixel^Shape"
        ds.Modality = "MR"
        ds.NumberOfFrames = 2
        grey_image(ds, 40, 48, 16, 12)
        if shape == "spacing":
            ds.PixelSpacing = [1.25, 0.9375]
        else:
            ds.PixelAspectRatio = [4, 3]
        pixels = rng.integers(0, 4096, size=(2, 40, 48), dtype=np.uint16)
        ds.PixelData = pixels.tobytes()
        attach_meta(ds, ExplicitVRLittleEndian)
        ds.is_little_endian = True
        ds.is_implicit_VR = False
        if syntax == RLELossless:
            ds.compress(RLELossless, pixels)
        name = "%s_%s.dcm" % (shape, label)
        ds.save_as(os.path.join(out, name), write_like_original=False)
        names.append(name)

with open(os.path.join(out, "manifest.txt"), "w") as manifest:
    manifest.write("\n".join(names) + "\n")
