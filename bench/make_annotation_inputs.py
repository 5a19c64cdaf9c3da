#!/usr/bin/python3
"""Writes the annotation benchmark's input: OUTDIR/anno1000.dcm, a CT of 1,000 frames of 128 x 128 16-bit
pixels.

usage: make_annotation_inputs.py OUTDIR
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
ds.SpecificCharacterSet = "ISO_IR 100"
ds.PatientName, ds.PatientID = "ANNOTATION^BENCH", "A1"
ds.StudyInstanceUID, ds.SeriesInstanceUID = generate_uid(), generate_uid()
ds.Rows = ds.Columns = 128
ds.NumberOfFrames = frames
ds.SamplesPerPixel, ds.PhotometricInterpretation = 1, "MONOCHROME2"
ds.BitsAllocated, ds.BitsStored, ds.HighBit, ds.PixelRepresentation = 16, 12, 11, 0
ds.WindowCenter, ds.WindowWidth = 2048, 4096
ramp = (np.add.outer(np.arange(128), np.arange(128)) * 16 % 4096).astype(np.uint16)
pixels = np.empty((frames, 128, 128), dtype=np.uint16)
for k in range(frames):
    pixels[k] = np.roll(ramp, k, axis=1)
ds.PixelData = pixels.tobytes()
ds.is_little_endian, ds.is_implicit_VR = True, False
path = os.path.join(out, "anno1000.dcm")
ds.save_as(path + ".part", write_like_original=False)
os.replace(path + ".part", path)
