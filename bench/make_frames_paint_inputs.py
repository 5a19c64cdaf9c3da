#!/usr/bin/python3
"""Writes the CT series the frames-view paint benchmark shows: OUTDIR/ct16.dcm, one file of 16 frames of
512 x 512 signed 16-bit pixels at 0.7 mm, with the patient, series and acquisition values the corner
texts print.

usage: make_frames_paint_inputs.py OUTDIR
"""
import os
import sys

import numpy as np
from pydicom.uid import generate_uid

from bench_inputs import grey16, new_dataset, save, soft_tissue

out = sys.argv[1]
side, frames = 512, 16
ds = new_dataset()
ds.StudyInstanceUID, ds.SeriesInstanceUID = generate_uid(), generate_uid()
ds.PatientName, ds.PatientID, ds.PatientSex, ds.PatientBirthDate = "Bench^Bea", "B-1", "F", "19700101"
ds.SeriesDescription, ds.SeriesDate, ds.StudyDate = "Paint bench", "20250101", "20250101"
ds.InstitutionName, ds.ReferringPhysicianName, ds.Manufacturer = "Bench Hospital", "Ref^Rob", "Bench"
ds.KVP, ds.SliceThickness, ds.XRayTubeCurrent = "120", "1.25", "200"
ds.ImageOrientationPatient = [1, 0, 0, 0, 1, 0]
ds.ImagePositionPatient = [-179.2, -179.2, 0]
ds.PixelSpacing = [0.7, 0.7]
grey16(ds, side, side, signed=True)
ds.NumberOfFrames = frames
soft_tissue(ds)
yy, xx = np.mgrid[0:side, 0:side]
rng = np.random.default_rng(55)
stack = [((np.hypot(xx - 256, yy - 256) < 200 + 4 * f) * 1064 + rng.integers(-20, 20, (side, side)))
         .astype(np.int16) for f in range(frames)]
ds.PixelData = np.stack(stack).tobytes()
os.makedirs(out, exist_ok=True)
save(ds, os.path.join(out, "ct16.dcm"), in_place=True)
