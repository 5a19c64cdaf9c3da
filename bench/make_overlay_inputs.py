#!/usr/bin/python3
"""Writes the 16-frame 512 x 512 CT the overlay-paint benchmark shows: OUTDIR/ct16.dcm.

usage: make_overlay_inputs.py OUTDIR
"""
import os
import sys

import numpy as np

from bench_inputs import grey16, new_dataset, save, soft_tissue

out = sys.argv[1]
rng = np.random.default_rng(7)
ds = new_dataset()
ds.PatientName, ds.PatientID, ds.PatientSex = "DOE^JOHN", "42", "M"
ds.StudyDate, ds.StudyDescription = "20240102", "CHEST"
ds.InstitutionName = "GENERAL HOSPITAL"
grey16(ds, 512, 512, signed=True)
ds.NumberOfFrames = 16
ds.PixelSpacing = ["0.7", "0.7"]
soft_tissue(ds)
yy, xx = np.mgrid[0:512, 0:512]
frames = [((xx * 8 + yy + 97 * k) % 3000 - 1000 + rng.integers(-20, 20, (512, 512))).astype(np.int16)
          for k in range(16)]
ds.PixelData = np.stack(frames).tobytes()
save(ds, os.path.join(out, "ct16.dcm"), in_place=True)
