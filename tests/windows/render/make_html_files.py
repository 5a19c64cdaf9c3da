#!/usr/bin/python3
"""Writes the small file whose HTML report the tests compare with a page written by hand
(fixtures/html_report.golden): fixed UIDs and meta values, so the page never changes.

usage: make_html_files.py OUTDIR
"""
import os
import sys

from pydicom.dataset import Dataset, FileMetaDataset
from pydicom.sequence import Sequence
from pydicom.uid import ExplicitVRLittleEndian

out = sys.argv[1]
meta = FileMetaDataset()
meta.MediaStorageSOPClassUID = "1.2.840.10008.5.1.4.1.1.7"
meta.MediaStorageSOPInstanceUID = "1.2.3.4"
meta.TransferSyntaxUID = ExplicitVRLittleEndian
meta.ImplementationClassUID = "1.2.3"
meta.ImplementationVersionName = "QM"
ds = Dataset()
ds.file_meta = meta
ds.SpecificCharacterSet = "ISO_IR 192"
ds.SOPInstanceUID = "1.2.3.4"
ds.StudyDate = "20240131"
ds.StudyTime = "101500"
ds.PatientName = "DOE^JOHN"
ds.PatientID = "M\u00fcller\U0001F600"
item = Dataset()
item.CodeValue = "A"
ds.ReferencedStudySequence = Sequence([item])
ds["ReferencedStudySequence"].is_undefined_length = True
item.is_undefined_length_sequence_item = True
ds.StudyID = ""
ds.is_little_endian, ds.is_implicit_VR = True, False
ds.save_as(os.path.join(out, "report.dcm"), write_like_original=False)
