#!/usr/bin/python3
"""Writes one small CT series, as a copy command would leave it in a folder.

usage: make_series_files.py OUTDIR PREFIX COUNT PATIENT_ID
Files are OUTDIR/PREFIX0001.dcm ...; the study and series UIDs are printed, one per line.
"""
import os
import sys

import numpy as np
from pydicom.uid import generate_uid

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../.."))
from dicom_fixtures import grey_pixels, new_instance, set_values  # noqa: E402

out, prefix, count, patient = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
study, series = generate_uid(), generate_uid()
for k in range(1, count + 1):
    ds = new_instance("1.2.840.10008.5.1.4.1.1.2")
    set_values(ds, SpecificCharacterSet="ISO_IR 100", ImageType=["ORIGINAL", "PRIMARY", "AXIAL"],
               PatientName="Copy^Test", PatientID=patient, PatientBirthDate="19700101", PatientSex="O",
               StudyInstanceUID=study, SeriesInstanceUID=series, StudyDate="20240102", StudyTime="090000",
               StudyID="7", AccessionNumber="A1", ReferringPhysicianName="", Modality="CT", SeriesNumber=3,
               InstanceNumber=k)
    grey_pixels(ds, 8, 8, 16, (np.arange(64, dtype=np.uint16) * k).tobytes())
    ds.is_little_endian, ds.is_implicit_VR = True, False
    ds.save_as(os.path.join(out, "%s%04d.dcm" % (prefix, k)), write_like_original=False)
print(study)
print(series)
