#!/usr/bin/python3
"""Writes the 16-frame 512 x 512 CT the overlay-paint benchmark shows: OUTDIR/ct16.dcm.

usage: make_overlay_inputs.py OUTDIR
"""
import os
import sys

import numpy as np
from pydicom.dataset import Dataset, FileMetaDataset
from pydicom.uid import ExplicitVRLittleEndian, generate_uid

out = sys.argv[1]
rng = np.random.default_rng(7)
meta = FileMetaDataset()
meta.MediaStorageSOPClassUID = "1.2.840.10008.5.1.4.1.1.2"
meta.MediaStorageSOPInstanceUID = generate_uid()
meta.TransferSyntaxUID = ExplicitVRLittleEndian
ds = Dataset()
ds.file_meta = meta
ds.SOPClassUID, ds.SOPInstanceUID = meta.MediaStorageSOPClassUID, meta.MediaStorageSOPInstanceUID
ds.Modality = "CT"
ds.PatientName, ds.PatientID, ds.PatientSex = "DOE^JOHN", "42", "M"
ds.StudyDate, ds.StudyDescription = "20240102", "CHEST"
ds.InstitutionName = "GENERAL HOSPITAL"
ds.Rows = ds.Columns = 512
ds.NumberOfFrames = 16
ds.PixelSpacing = ["0.7", "0.7"]
ds.SamplesPerPixel, ds.PhotometricInterpretation = 1, "MONOCHROME2"
ds.BitsAllocated, ds.BitsStored, ds.HighBit, ds.PixelRepresentation = 16, 12, 11, 1
ds.RescaleIntercept, ds.RescaleSlope = "-1024", "1"
ds.WindowCenter, ds.WindowWidth = "40", "400"
yy, xx = np.mgrid[0:512, 0:512]
frames = [((xx * 8 + yy + 97 * k) % 3000 - 1000 + rng.integers(-20, 20, (512, 512))).astype(np.int16)
          for k in range(16)]
ds.PixelData = np.stack(frames).tobytes()
ds.is_little_endian, ds.is_implicit_VR = True, False
ds.save_as(os.path.join(out, "ct16.dcm"), write_like_original=False)
