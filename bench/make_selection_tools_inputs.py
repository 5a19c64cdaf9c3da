#!/usr/bin/python3
"""Writes the frame the selection-tool benchmark clicks on: OUTDIR/wand2048.dcm, one 2048 x 2048 8-bit
frame of noise below 60 with a ring of values 200 to 207 around the centre (radius 700, hole of 150),
and OUTDIR/wand2048.mask, the wand's threshold mask for a tolerance of 10 at (1350, 1024) as bytes.

usage: make_selection_tools_inputs.py OUTDIR
"""
import os
import sys

import numpy as np
from pydicom.dataset import Dataset, FileMetaDataset
from pydicom.uid import ExplicitVRLittleEndian, generate_uid

out = sys.argv[1]
os.makedirs(out, exist_ok=True)
side = 2048
rng = np.random.default_rng(2048)
yy, xx = np.mgrid[0:side, 0:side]
r2 = (xx - 1024) ** 2 + (yy - 1024) ** 2
ring = (r2 <= 700 ** 2) & (r2 > 150 ** 2)
img = np.where(ring, 200 + rng.integers(0, 8, (side, side)), rng.integers(0, 60, (side, side))).astype(np.uint8)
meta = FileMetaDataset()
meta.MediaStorageSOPClassUID = "1.2.840.10008.5.1.4.1.1.7"
meta.MediaStorageSOPInstanceUID = generate_uid()
meta.TransferSyntaxUID = ExplicitVRLittleEndian
ds = Dataset()
ds.file_meta = meta
ds.SOPClassUID, ds.SOPInstanceUID = meta.MediaStorageSOPClassUID, meta.MediaStorageSOPInstanceUID
ds.StudyInstanceUID, ds.SeriesInstanceUID = generate_uid(), generate_uid()
ds.Modality, ds.PatientName, ds.PatientID = "OT", "Bench^Wand", "W-1"
ds.Rows = ds.Columns = side
ds.PixelSpacing = ["0.2", "0.2"]
ds.SamplesPerPixel, ds.PhotometricInterpretation = 1, "MONOCHROME2"
ds.BitsAllocated = ds.BitsStored = 8
ds.HighBit, ds.PixelRepresentation = 7, 0
ds.PixelData = img.tobytes()
ds.is_little_endian, ds.is_implicit_VR = True, False
ds.save_as(os.path.join(out, "wand2048.dcm"), write_like_original=False)
v = int(img[1024, 1350])
(np.abs(img.astype(np.int16) - v) <= 10).astype(np.uint8).tofile(os.path.join(out, "wand2048.mask"))
