#!/usr/bin/python3
"""Writes the movie benchmarks' input: OUTDIR/movie300.dcm, 300 frames of 800 x 600 8-bit grey pixels
(rings that move from frame to frame over a ramp) with a Frame Time of 66.7 ms; or, with a size, frames
of COLUMNS x ROWS in OUTDIR/NAME.

usage: make_movie_inputs.py OUTDIR [COLUMNS ROWS NAME]
"""
import os
import sys

import numpy as np
from pydicom.uid import generate_uid

from bench_inputs import grey8, new_dataset, save

out = sys.argv[1]
frames, rows, columns = 300, 600, 800
name = "movie300.dcm"
if len(sys.argv) == 5:
    columns, rows, name = int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
# Multi-frame grayscale byte secondary capture.
ds = new_dataset("1.2.840.10008.5.1.4.1.1.7.2", "XA")
ds.PatientName, ds.PatientID = "MOVIE^BENCH", "MV1"
ds.StudyInstanceUID, ds.SeriesInstanceUID = generate_uid(), generate_uid()
grey8(ds, rows, columns)
ds.NumberOfFrames = frames
ds.FrameTime = "66.7"
ds.FrameIncrementPointer = 0x00181063
ds.WindowCenter, ds.WindowWidth = "127.5", "256"
y, x = np.mgrid[0:rows, 0:columns].astype(np.float32)
pixels = np.empty((frames, rows, columns), dtype=np.uint8)
for f in range(frames):
    cx, cy = columns / 2 + columns * 0.3125 * np.cos(f / 20.0), rows / 2 + rows * 0.3 * np.sin(f / 15.0)
    r = np.hypot(x - cx, y - cy)
    pixels[f] = (64 + 0.1 * x + 80 * (np.sin(r / 9.0 - f / 3.0) > 0)).clip(0, 255).astype(np.uint8)
ds.PixelData = pixels.tobytes()
os.makedirs(out, exist_ok=True)
save(ds, os.path.join(out, name), in_place=True)
