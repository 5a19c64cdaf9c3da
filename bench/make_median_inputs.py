#!/usr/bin/python3
"""Writes the median benchmark's inputs: OUTDIR/median300.dcm, 300 frames of 512 x 512 8-bit grey pixels
(a noisy ramp with scattered black and white pixels), and OUTDIR/median300.gray, the same frames as raw bytes one
after another, for ImageMagick.

usage: make_median_inputs.py OUTDIR
"""
import os
import sys

import numpy as np
from pydicom.uid import generate_uid

from bench_inputs import grey8, new_dataset, save

out = sys.argv[1]
frames, rows, columns = 300, 512, 512
rng = np.random.default_rng(300)
y, x = np.mgrid[0:rows, 0:columns]
pixels = np.empty((frames, rows, columns), dtype=np.uint8)
for f in range(frames):
    img = ((x + y + 3 * f) % 200 + rng.integers(0, 30, (rows, columns))).astype(np.uint8)
    specks = rng.random((rows, columns))
    img[specks < 0.02] = 0
    img[specks > 0.98] = 255
    pixels[f] = img

# Multi-frame grayscale byte secondary capture.
ds = new_dataset("1.2.840.10008.5.1.4.1.1.7.2", "XA")
ds.PatientName, ds.PatientID = "MEDIAN^BENCH", "MD1"
ds.StudyInstanceUID, ds.SeriesInstanceUID = generate_uid(), generate_uid()
grey8(ds, rows, columns)
ds.NumberOfFrames = frames
ds.PixelData = pixels.tobytes()
os.makedirs(out, exist_ok=True)
save(ds, os.path.join(out, "median300.dcm"), in_place=True)
pixels.tofile(os.path.join(out, "median300.gray"))
