#!/usr/bin/python3
"""Writes the small data sets the header viewer tests list, walk and export.

nested.dcm    explicit VR: Latin-1 names, group lengths, private and empty elements, binary VRs, a long
              number list, a sequence of three items (the first in "ISO_IR 192" with a nested
              sequence, the second inheriting the data set's set, the third empty)
implicit.dcm  implicit VR with a private sequence of undefined length
values.json   what pydicom reads for the checked values

usage: make_header_files.py OUTDIR
"""
import json
import os
import subprocess
import sys

from pydicom.dataset import Dataset, FileMetaDataset
from pydicom.sequence import Sequence
from pydicom.uid import ExplicitVRLittleEndian, ImplicitVRLittleEndian, generate_uid

out = sys.argv[1]


def meta(ts):
    m = FileMetaDataset()
    m.MediaStorageSOPClassUID = "1.2.840.10008.5.1.4.1.1.7"
    m.MediaStorageSOPInstanceUID = generate_uid()
    m.TransferSyntaxUID = ts
    return m


ds = Dataset()
ds.file_meta = meta(ExplicitVRLittleEndian)
ds.SpecificCharacterSet = "ISO_IR 100"
ds.ImageType = ["ORIGINAL", "PRIMARY"]
ds.SOPClassUID = ds.file_meta.MediaStorageSOPClassUID
ds.SOPInstanceUID = ds.file_meta.MediaStorageSOPInstanceUID
ds.StudyDate = "20240131"
ds.StudyTime = "101530"
ds.AccessionNumber = "ACC42"
ds.Modality = "OT"
ds.ReferringPhysicianName = ""
ds.add_new(0x00090010, "LO", "QUILL TEST")
ds.add_new(0x00091001, "LO", "private text")
ds.PatientName = "M\u00fcller^Hans"
ds.PatientID = "P-7"
ds.ImageComments = "x" * 200
ds.DiffusionBValue = 1.5
ds.add_new(0x00189219, "SS", -3)
ds.add_new(0x00280001, "US", 1)
ds.SamplesPerPixel = 1
ds.NumberOfFrames = "1"
ds.Rows = 2
ds.Columns = 2
ds.PixelSpacing = ["0.5", "0.25"]
ds.add_new(0x00281201, "OW", bytes(range(16)))
ds.add_new(0x00291010, "OB", b"")
ds.add_new(0x00291011, "OB", bytes([0x78, 0x56, 0x34, 0x12, 0xFF, 0xFF, 0xFF, 0xFF]) + b"Hello\0")
ds.add_new(0x00291012, "UN", b"\x01\x02\x03\x04")
# 2000 values of 65535: far more than 8191 characters of display text.
ds.add_new(0x00291013, "US", [65535] * 2000)

first = Dataset()
first.SpecificCharacterSet = "ISO_IR 192"
first.RequestedProcedureDescription = "\u00e9t\u00e9 \u6771\u4eac"
code = Dataset()
code.CodeValue = "C1"
code.CodeMeaning = "Gr\u00f6\u00dfe \u5927"
first.ScheduledProtocolCodeSequence = Sequence([code])
second = Dataset()
second.RequestedProcedureDescription = "Stra\u00dfe"
second.RequestedProcedureID = "RP2"
third = Dataset()
ds.RequestAttributesSequence = Sequence([first, second, third])
ds.is_little_endian, ds.is_implicit_VR = True, False
ds.save_as(os.path.join(out, "nested-plain.dcm"), write_like_original=False)
# pydicom leaves group lengths out; DCMTK writes one in front of every group.
subprocess.run(["dcmconv", "+g", os.path.join(out, "nested-plain.dcm"), os.path.join(out, "nested.dcm")],
               check=True)
os.unlink(os.path.join(out, "nested-plain.dcm"))

imp = Dataset()
imp.file_meta = meta(ImplicitVRLittleEndian)
imp.SOPClassUID = imp.file_meta.MediaStorageSOPClassUID
imp.SOPInstanceUID = imp.file_meta.MediaStorageSOPInstanceUID
imp.PatientName = "Implicit^Test"
imp.add_new(0x00090010, "LO", "QUILL TEST")
inner = Dataset()
inner.add_new(0x00091002, "LO", "inside")
imp.add_new(0x00091010, "SQ", Sequence([inner]))
imp[0x00091010].is_undefined_length = True
imp.is_little_endian, imp.is_implicit_VR = True, True
imp.save_as(os.path.join(out, "implicit.dcm"), write_like_original=False)

values = {
    "first_description": first.RequestedProcedureDescription,
    "code_meaning": code.CodeMeaning,
    "second_description": second.RequestedProcedureDescription,
    "patient_name": str(ds.PatientName),
    "ob_hex": ds[0x00291011].value.hex(),
}
with open(os.path.join(out, "values.json"), "w", encoding="utf-8") as f:
    json.dump(values, f, ensure_ascii=True)
