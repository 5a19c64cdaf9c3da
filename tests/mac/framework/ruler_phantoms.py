#!/usr/bin/python3
"""Phantoms whose rows and columns lie at different spacings, and the rulers numpy expects on their
pictures: a shown pixel measures min(row, column spacing) both ways.

usage: ruler_phantoms.py OUTDIR   writes NAME.dcm per phantom and prints one line per phantom:
                                  NAME n px py (n 0: no ruler)
"""
import os
import sys

import numpy as np
import pydicom
from pydicom.uid import generate_uid

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../.."))
from dicom_fixtures import new_instance  # noqa: E402

out = sys.argv[1]
CT = "1.2.840.10008.5.1.4.1.1.2"
for name, spacing in (("rows_closer", ["0.5", "1.0"]), ("columns_closer", ["1.0", "0.5"])):
    rows, cols = 200, 150
    ds = new_instance(CT)
    ds.StudyInstanceUID, ds.SeriesInstanceUID = generate_uid(), generate_uid()
    ds.Modality = "CT"
    ds.Rows, ds.Columns = rows, cols
    ds.SamplesPerPixel, ds.PhotometricInterpretation = 1, "MONOCHROME2"
    ds.BitsAllocated, ds.BitsStored, ds.HighBit, ds.PixelRepresentation = 16, 12, 11, 0
    ds.PixelSpacing = spacing
    ds.PixelData = np.zeros((rows, cols), np.uint16).tobytes()
    ds.is_little_endian, ds.is_implicit_VR = True, False
    ds.save_as(os.path.join(out, name + ".dcm"), write_like_original=False)

    row, col = (float(v) for v in spacing)
    ratio = row / col
    # The picture is stretched so its pixels show square.
    w = int(np.trunc(cols / ratio + 0.5)) if ratio < 1 else cols
    h = int(np.trunc(rows * ratio + 0.5)) if ratio > 1 else rows
    shown = np.minimum(row, col)
    n = 0
    for k in range(10, 0, -1):
        px = py = int(np.trunc(10 * k / shown))
        if px <= (w - 1) // 2 and py <= (h - 1) // 2:
            n = k
            break
    print(name, n if n > 1 else 0, px, py)
