#!/usr/bin/python3
"""Writes the annotation benchmark's input: OUTDIR/anno1000.dcm, a CT of 1,000 frames of 128 x 128 16-bit
pixels.

usage: make_annotation_inputs.py OUTDIR
"""
import os
import sys

from pydicom.uid import generate_uid

from bench_inputs import moving_ramp, new_dataset, save

out = sys.argv[1]
frames = 1000
ds = new_dataset()
ds.SpecificCharacterSet = "ISO_IR 100"
ds.PatientName, ds.PatientID = "ANNOTATION^BENCH", "A1"
ds.StudyInstanceUID, ds.SeriesInstanceUID = generate_uid(), generate_uid()
ds.WindowCenter, ds.WindowWidth = 2048, 4096
moving_ramp(ds, 128, 16, frames)
save(ds, os.path.join(out, "anno1000.dcm"))
