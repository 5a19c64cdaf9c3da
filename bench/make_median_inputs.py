#!/usr/bin/python3
"""Writes the median benchmark's inputs: OUTDIR/median300.dcm, 300 frames of 512 x 512 8-bit grey pixels
(a noisy ramp with scattered black and white pixels), and OUTDIR/median300.gray, the same frames as raw bytes one
after another, for ImageMagick.

usage: make_median_inputs.py OUTDIR
"""
import os
import sys

import numpy as np
from pydicom.dataset import Dataset, FileMetaDataset
from pydicom.uid import ExplicitVRLittleEndian, generate_uid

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

meta = FileMetaDataset()
meta.MediaStorageSOPClassUID = "1.2.840.10008.5.1.4.1.1.7.2"
meta.MediaStorageSOPInstanceUID = generate_uid()
meta.TransferSyntaxUID = ExplicitVRLittleEndian
ds = Dataset()
ds.file_meta = meta
ds.SOPClassUID, ds.SOPInstanceUID = meta.MediaStorageSOPClassUID, meta.MediaStorageSOPInstanceUID
ds.Modality = "XA"
ds.PatientName, ds.PatientID = "MEDIAN^BENCH", "MD1"
ds.StudyInstanceUID, ds.SeriesInstanceUID = generate_uid(), generate_uid()
ds.Rows, ds.Columns = rows, columns
ds.NumberOfFrames = frames
ds.SamplesPerPixel, ds.PhotometricInterpretation = 1, "MONOCHROME2"
ds.BitsAllocated, ds.BitsStored, ds.HighBit, ds.PixelRepresentation = 8, 8, 7, 0
ds.PixelData = pixels.tobytes()
ds.is_little_endian, ds.is_implicit_VR = True, False
os.makedirs(out, exist_ok=True)
ds.save_as(os.path.join(out, "median300.dcm"), write_like_original=False)
pixels.tofile(os.path.join(out, "median300.gray"))
