#!/usr/bin/python3
"""Writes the small data sets whose information texts the overlay tests lay out: a CT with patient,
series and orientation, the same as US and as OT, and sets that lack a name, a series date or an
orientation.

usage: make_overlay_files.py OUTDIR
"""
import os
import sys

import numpy as np
import pydicom
from pydicom.uid import generate_uid

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../.."))
from dicom_fixtures import grey_image, new_instance  # noqa: E402

out = sys.argv[1]


def write(name, modality="CT", columns=512, **values):
    ds = new_instance("1.2.840.10008.5.1.4.1.1.2")
    ds.StudyInstanceUID = generate_uid()
    ds.SeriesInstanceUID = generate_uid()
    ds.Modality = modality
    grey_image(ds, 4, columns, 16, 12)
    for key, value in values.items():
        setattr(ds, key, value)
    ds.PixelData = np.zeros((4, columns), dtype=np.uint16).tobytes()
    ds.save_as(os.path.join(out, name), write_like_original=False)


patient = dict(PatientName="DOE^JOHN", PatientSex="M", PatientBirthDate="19650302",
               SeriesDescription="Chest", SeriesDate="20240131", StudyDate="20240130",
               ImageOrientationPatient=[1, 0, 0, 0, 1, 0], KVP="120", InstitutionName="General")
write("ct.dcm", **patient)
write("us.dcm", modality="US", **patient)
write("ot.dcm", modality="OT", **patient)
# No name or sex, no series date: the birth date alone, and the study date ends the series line.
write("dateonly.dcm", PatientBirthDate="19650302", SeriesDescription="Head", StudyDate="20240130")
# No orientation, no columns.
write("bare.dcm", columns=0, PatientName="ROE^JANE")
