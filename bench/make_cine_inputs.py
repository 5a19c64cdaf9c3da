#!/usr/bin/python3
"""Writes the cine benchmark's input: OUTDIR/cine1000.dcm, a CT of 1,000 frames of 512 x 512 16-bit pixels
(a ramp that moves from frame to frame) with a Frame Time of 33.3 ms.

usage: make_cine_inputs.py OUTDIR
"""
import os
import sys

from pydicom.uid import generate_uid

from bench_inputs import moving_ramp, new_dataset, save

out = sys.argv[1]
frames = 1000
ds = new_dataset()
ds.PatientName, ds.PatientID = "CINE^BENCH", "C1"
ds.StudyInstanceUID, ds.SeriesInstanceUID = generate_uid(), generate_uid()
ds.FrameTime = "33.3"
ds.WindowCenter, ds.WindowWidth = 2048, 4096
moving_ramp(ds, 512, 4, frames)
save(ds, os.path.join(out, "cine1000.dcm"))
