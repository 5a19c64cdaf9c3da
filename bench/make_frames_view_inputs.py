#!/usr/bin/python3
"""Writes the multi-frame CT that the frames view benchmark steps through: OUTDIR/frames1000.dcm,
1,000 frames of 256 x 256 16-bit pixels with a window.

usage: make_frames_view_inputs.py OUTDIR
"""
import os
import sys

import numpy as np
from pydicom.uid import generate_uid

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../tests"))
from dicom_fixtures import new_instance

out, frames, side = sys.argv[1], 1000, 256
ds = new_instance(sop_class="1.2.840.10008.5.1.4.1.1.2")
ds.StudyInstanceUID, ds.SeriesInstanceUID = generate_uid(), generate_uid()
ds.Modality, ds.PatientName, ds.PatientID = "CT", "Bench^Frames", "B1000"
ds.Rows = ds.Columns = side
ds.NumberOfFrames = frames
ds.SamplesPerPixel, ds.PhotometricInterpretation = 1, "MONOCHROME2"
ds.BitsAllocated, ds.BitsStored, ds.HighBit, ds.PixelRepresentation = 16, 12, 11, 0
ds.RescaleIntercept, ds.RescaleSlope = "-1024", "1"
ds.WindowCenter, ds.WindowWidth = "40", "400"
ds.PixelSpacing = ["0.7", "0.7"]
yy, xx = np.mgrid[0:side, 0:side]
volume = np.empty((frames, side, side), np.uint16)
for f in range(frames):
    volume[f] = (xx * 7 + yy * 3 + f * 11) % 2000 + 24
ds.PixelData = volume.tobytes()
ds.is_little_endian, ds.is_implicit_VR = True, False
ds.save_as(os.path.join(out, "frames1000.dcm"), write_like_original=False)
