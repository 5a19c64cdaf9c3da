#!/usr/bin/python3
"""Writes the cine benchmark's input: OUTDIR/cine1000.dcm, a CT of 1,000 frames of 512 x 512 16-bit pixels
(a ramp that moves from frame to frame) with a Frame Time of 33.3 ms.

usage: make_cine_inputs.py OUTDIR
"""
import os
import sys

import numpy as np
from pydicom.dataset import Dataset, FileMetaDataset
from pydicom.uid import ExplicitVRLittleEndian, generate_uid

out = sys.argv[1]
frames = 1000
meta = FileMetaDataset()
meta.MediaStorageSOPClassUID = "1.2.840.10008.5.1.4.1.1.2"
meta.MediaStorageSOPInstanceUID = generate_uid()
meta.TransferSyntaxUID = ExplicitVRLittleEndian
ds = Dataset()
ds.file_meta = meta
ds.SOPClassUID, ds.SOPInstanceUID = meta.MediaStorageSOPClassUID, meta.MediaStorageSOPInstanceUID
ds.Modality = "CT"
ds.PatientName, ds.PatientID = "CINE^BENCH", "C1"
ds.StudyInstanceUID, ds.SeriesInstanceUID = generate_uid(), generate_uid()
ds.Rows = ds.Columns = 512
ds.NumberOfFrames = frames
ds.FrameTime = "33.3"
ds.SamplesPerPixel, ds.PhotometricInterpretation = 1, "MONOCHROME2"
ds.BitsAllocated, ds.BitsStored, ds.HighBit, ds.PixelRepresentation = 16, 12, 11, 0
ds.WindowCenter, ds.WindowWidth = 2048, 4096
ramp = (np.add.outer(np.arange(512), np.arange(512)) * 4 % 4096).astype(np.uint16)
pixels = np.empty((frames, 512, 512), dtype=np.uint16)
for k in range(frames):
    pixels[k] = np.roll(ramp, k, axis=1)
ds.PixelData = pixels.tobytes()
ds.is_little_endian, ds.is_implicit_VR = True, False
path = os.path.join(out, "cine1000.dcm")
ds.save_as(path + ".part", write_like_original=False)
os.replace(path + ".part", path)
