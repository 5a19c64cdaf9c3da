#!/usr/bin/python3
"""Writes the discs of the drive tests, one folder each:

  disc/    a DICOMDIR (made by pydicom's FileSet) over two one-frame images of one series
  nodir/   an image without a DICOMDIR

usage: make_drive_files.py OUTDIR
"""
import os
import sys

import numpy as np
from pydicom.fileset import FileSet
from pydicom.uid import generate_uid

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../.."))
from dicom_fixtures import grey_image, new_instance, set_values  # noqa: E402

out = sys.argv[1]
study, series = generate_uid(), generate_uid()


def image(number):
    ds = new_instance()
    set_values(ds, PatientName="Disc^Test", PatientID="D1", StudyInstanceUID=study, SeriesInstanceUID=series,
               StudyDate="20240301", StudyTime="101010", StudyID="1", AccessionNumber="", Modality="OT",
               SeriesNumber=1, InstanceNumber=number)
    grey_image(ds, 16, 16, 8)
    ds.PixelData = np.full((16, 16), 40 * number, dtype=np.uint8).tobytes()
    ds.is_little_endian, ds.is_implicit_VR = True, False
    return ds


fs = FileSet()
for n in (1, 2):
    fs.add(image(n))
os.makedirs(os.path.join(out, "disc"), exist_ok=True)
fs.write(os.path.join(out, "disc"))
os.makedirs(os.path.join(out, "nodir"), exist_ok=True)
image(3).save_as(os.path.join(out, "nodir", "IM3"), write_like_original=False)
