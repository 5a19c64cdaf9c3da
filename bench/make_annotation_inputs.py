#!/usr/bin/python3
"""Writes the annotation benchmark's input: OUTDIR/anno1000.dcm, a CT of 1,000 frames of 128 x 128 16-bit
pixels.

usage: make_annotation_inputs.py OUTDIR
"""
import os
import sys

import numpy as np
from pydicom.uid import generate_uid

from bench_inputs import grey16, new_dataset, save

out = sys.argv[1]
frames = 1000
ds = new_dataset()
ds.SpecificCharacterSet = "ISO_IR 100"
ds.PatientName, ds.PatientID = "ANNOTATION^BENCH", "A1"
ds.StudyInstanceUID, ds.SeriesInstanceUID = generate_uid(), generate_uid()
grey16(ds, 128, 128, signed=False)
ds.NumberOfFrames = frames
ds.WindowCenter, ds.WindowWidth = 2048, 4096
ramp = (np.add.outer(np.arange(128), np.arange(128)) * 16 % 4096).astype(np.uint16)
pixels = np.empty((frames, 128, 128), dtype=np.uint16)
for k in range(frames):
    pixels[k] = np.roll(ramp, k, axis=1)
ds.PixelData = pixels.tobytes()
save(ds, os.path.join(out, "anno1000.dcm"))
