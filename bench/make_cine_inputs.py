#!/usr/bin/python3
"""Writes the cine benchmark's input: OUTDIR/cine1000.dcm, a CT of 1,000 frames of 512 x 512 16-bit pixels
(a ramp that moves from frame to frame) with a Frame Time of 33.3 ms.

usage: make_cine_inputs.py OUTDIR
"""
import os
import sys

import numpy as np
from pydicom.uid import generate_uid

from bench_inputs import grey16, new_dataset, save

out = sys.argv[1]
frames = 1000
ds = new_dataset()
ds.PatientName, ds.PatientID = "CINE^BENCH", "C1"
ds.StudyInstanceUID, ds.SeriesInstanceUID = generate_uid(), generate_uid()
grey16(ds, 512, 512, signed=False)
ds.NumberOfFrames = frames
ds.FrameTime = "33.3"
ds.WindowCenter, ds.WindowWidth = 2048, 4096
ramp = (np.add.outer(np.arange(512), np.arange(512)) * 4 % 4096).astype(np.uint16)
pixels = np.empty((frames, 512, 512), dtype=np.uint16)
for k in range(frames):
    pixels[k] = np.roll(ramp, k, axis=1)
ds.PixelData = pixels.tobytes()
save(ds, os.path.join(out, "cine1000.dcm"))
