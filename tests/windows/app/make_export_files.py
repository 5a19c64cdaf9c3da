#!/usr/bin/python3
"""Writes a small series for the picture and HTML exports: a three-frame file MF.dcm and a one-frame
file SF.dcm of the same series, 8-bit grey ramps of 40 columns and 30 rows.

usage: make_export_files.py OUTDIR
"""
import os
import sys

import numpy as np
from pydicom.uid import generate_uid

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../.."))
from dicom_fixtures import grey_image, new_instance, set_values  # noqa: E402

out = sys.argv[1]
study, series = generate_uid(), generate_uid()


def write(name, frames, number):
    ds = new_instance()
    set_values(ds, SpecificCharacterSet="ISO_IR 100", PatientName="Export^Test", PatientID="E1",
               StudyInstanceUID=study, SeriesInstanceUID=series, StudyDate="20240102", StudyID="9",
               Modality="OT", SeriesNumber=1, InstanceNumber=number)
    grey_image(ds, 30, 40, 8)
    pixels = np.zeros((frames, 30, 40), dtype=np.uint8)
    for f in range(frames):
        pixels[f] = (np.arange(40, dtype=np.uint8) * 6 + f * 20)[None, :]
    if frames > 1:
        ds.NumberOfFrames = frames
    ds.PixelData = pixels.tobytes()
    ds.save_as(os.path.join(out, name), write_like_original=False)


write("MF.dcm", 3, 1)
write("SF.dcm", 1, 2)
