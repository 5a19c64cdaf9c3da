#!/usr/bin/python3
"""Writes small DICOM images for the folder search tests with pydicom.

Usage: search_fixtures.py OUTDIR SPEC...
Each SPEC is "relpath|Keyword=value|..." with any pydicom keyword (Rows and NumberOfFrames as numbers).
The defaults give a 4 x 4 MONOCHROME2 CT image of patient Doe^Jane; "Keyword=" keeps the element with
an empty value, "-Keyword" leaves it out.
"""
import os
import sys

import numpy as np
from pydicom.dataset import Dataset, FileMetaDataset
from pydicom.uid import ExplicitVRLittleEndian, generate_uid

NUMBERS = {"Rows", "Columns", "NumberOfFrames"}


def make(out, spec):
    parts = spec.split("|")
    ds = Dataset()
    ds.SpecificCharacterSet = "ISO_IR 100"
    ds.SOPClassUID = "1.2.840.10008.5.1.4.1.1.2"
    ds.SOPInstanceUID = generate_uid()
    ds.PatientName, ds.PatientID = "Doe^Jane", "P1"
    ds.StudyDate, ds.Modality = "20240102", "CT"
    ds.StudyInstanceUID, ds.SeriesInstanceUID = generate_uid(), generate_uid()
    ds.SamplesPerPixel, ds.PhotometricInterpretation = 1, "MONOCHROME2"
    ds.Rows = ds.Columns = 4
    ds.BitsAllocated, ds.BitsStored, ds.HighBit, ds.PixelRepresentation = 16, 12, 11, 0
    for p in parts[1:]:
        if p.startswith("-"):
            if p[1:] in ds:
                delattr(ds, p[1:])
            continue
        key, value = p.split("=", 1)
        setattr(ds, key, int(value) if key in NUMBERS else value)
    frames = int(getattr(ds, "NumberOfFrames", 1))
    ds.PixelData = np.zeros(ds.Rows * ds.Columns * frames, np.uint16).tobytes()
    meta = FileMetaDataset()
    meta.MediaStorageSOPClassUID = ds.SOPClassUID
    meta.MediaStorageSOPInstanceUID = ds.SOPInstanceUID
    meta.TransferSyntaxUID = ExplicitVRLittleEndian
    ds.file_meta = meta
    ds.preamble = b"\0" * 128
    path = os.path.join(out, parts[0])
    os.makedirs(os.path.dirname(path), exist_ok=True)
    ds.is_little_endian, ds.is_implicit_VR = True, False
    ds.save_as(path, write_like_original=False)


if __name__ == "__main__":
    for spec in sys.argv[2:]:
        make(sys.argv[1], spec)
