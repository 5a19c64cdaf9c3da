#!/usr/bin/python3
"""Writes the frame the selection-tool benchmark clicks on: OUTDIR/wand2048.dcm, one 2048 x 2048 8-bit
frame of noise below 60 with a ring of values 200 to 207 around the centre (radius 700, hole of 150),
and OUTDIR/wand2048.mask, the wand's threshold mask for a tolerance of 10 at (1350, 1024) as bytes.

usage: make_selection_tools_inputs.py OUTDIR
"""
import os
import sys

import numpy as np
from pydicom.uid import generate_uid

from bench_inputs import grey8, new_dataset, save

out = sys.argv[1]
os.makedirs(out, exist_ok=True)
side = 2048
rng = np.random.default_rng(2048)
yy, xx = np.mgrid[0:side, 0:side]
r2 = (xx - 1024) ** 2 + (yy - 1024) ** 2
ring = (r2 <= 700 ** 2) & (r2 > 150 ** 2)
img = np.where(ring, 200 + rng.integers(0, 8, (side, side)), rng.integers(0, 60, (side, side))).astype(np.uint8)
ds = new_dataset("1.2.840.10008.5.1.4.1.1.7", "OT")
ds.StudyInstanceUID, ds.SeriesInstanceUID = generate_uid(), generate_uid()
ds.PatientName, ds.PatientID = "Bench^Wand", "W-1"
grey8(ds, side, side)
ds.PixelSpacing = ["0.2", "0.2"]
ds.PixelData = img.tobytes()
save(ds, os.path.join(out, "wand2048.dcm"), in_place=True)
v = int(img[1024, 1350])
(np.abs(img.astype(np.int16) - v) <= 10).astype(np.uint8).tofile(os.path.join(out, "wand2048.mask"))
