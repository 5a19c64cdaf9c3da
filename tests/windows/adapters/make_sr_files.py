#!/usr/bin/python3
"""Makes the structured-report test files with pydicom.

Usage: make_sr_files.py FOLDER
  report.dcm   a report with a numeric item of 12.5 mm, a container of two items and a two-line text
  nested.dcm   a report whose content is nested 10,000 levels deep
  other.dcm    the report's data set under another modality
  pair/        two files of one series under another modality
"""
import os
import struct
import sys

from pydicom.dataset import Dataset
from pydicom.sequence import Sequence
from pydicom.uid import generate_uid

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../.."))
from dicom_fixtures import grey_pixels, new_instance, set_values  # noqa: E402

COMPREHENSIVE_SR = "1.2.840.10008.5.1.4.1.1.88.33"


def code(value, meaning, scheme="DCM"):
    c = Dataset()
    c.CodeValue = value
    c.CodingSchemeDesignator = scheme
    c.CodeMeaning = meaning
    return c


def item(value_type, name, **values):
    d = Dataset()
    d.RelationshipType = "CONTAINS"
    d.ValueType = value_type
    d.ConceptNameCodeSequence = Sequence([code("C-" + name[:8], name, "99TEST")])
    for key, value in values.items():
        setattr(d, key, value)
    return d


def base(patient_name):
    ds = new_instance(COMPREHENSIVE_SR)
    set_values(ds, SpecificCharacterSet="ISO_IR 100", StudyDate="20240102", StudyTime="030405",
               AccessionNumber="", Modality="SR", ManufacturerModelName="Model 7", PatientName=patient_name,
               PatientID="", PatientBirthDate="", PatientSex="", StudyInstanceUID="1.2.3.4",
               SeriesInstanceUID=generate_uid(), StudyID="S1", SeriesNumber=1, InstanceNumber=1,
               ValueType="CONTAINER")
    ds.ConceptNameCodeSequence = Sequence([code("11528-7", "Radiology Report", "LN")])
    ds.ContinuityOfContent = "SEPARATE"
    ds.CompletionFlag = "COMPLETE"
    ds.VerificationFlag = "UNVERIFIED"
    return ds


def report(path, modality="SR", series=None, number=1):
    ds = base("DOE^JOHN")
    ds.Modality = modality
    ds.InstanceNumber = number
    if series:
        # Files of one series, as pictures: the folder loader gathers images.
        ds.SeriesInstanceUID = series
        ds.SOPClassUID = ds.file_meta.MediaStorageSOPClassUID = "1.2.840.10008.5.1.4.1.1.7"
        grey_pixels(ds, 4, 4, 8, bytes(range(16)))
    unit = code("mm", "millimeter", "UCUM")
    measured = Dataset()
    measured.NumericValue = "12.5"
    measured.MeasurementUnitsCodeSequence = Sequence([unit])
    findings = item("CONTAINER", "Findings", ContinuityOfContent="SEPARATE")
    findings.ContentSequence = Sequence([
        item("CODE", "Finding Site", ConceptCodeSequence=Sequence([code("T-28000", "Lung", "SRT")])),
        item("TEXT", "Note", TextValue="First line\r\nSecond line"),
    ])
    ds.ContentSequence = Sequence([
        item("NUM", "Diameter", MeasuredValueSequence=Sequence([measured])),
        findings,
        item("DATETIME", "Observed", DateTime="20240102030405"),
    ])
    ds.save_as(path, write_like_original=False)


def nested(path, depth):
    """The nested content is written as bytes after the data set: pydicom's writer recurses per level."""
    ds = base("NESTED^DEEP")
    ds.save_as(path, write_like_original=False)
    undefined = 0xFFFFFFFF
    sequence_start = struct.pack("<HH2sHI", 0x0040, 0xA730, b"SQ", 0, undefined)
    item_start = struct.pack("<HHI", 0xFFFE, 0xE000, undefined)
    name = b"Level"  # odd lengths are padded
    meaning = struct.pack("<HH2sH", 0x0008, 0x0104, b"LO", 6) + name + b" "
    name_sequence = (struct.pack("<HH2sHI", 0x0040, 0xA043, b"SQ", 0, undefined) + item_start + meaning +
                     struct.pack("<HHI", 0xFFFE, 0xE00D, 0) + struct.pack("<HHI", 0xFFFE, 0xE0DD, 0))
    item_end = struct.pack("<HHI", 0xFFFE, 0xE00D, 0)
    sequence_end = struct.pack("<HHI", 0xFFFE, 0xE0DD, 0)
    with open(path, "ab") as f:
        f.write((sequence_start + item_start + name_sequence) * depth)
        f.write((item_end + sequence_end) * depth)


def main(folder):
    os.makedirs(folder, exist_ok=True)
    report(os.path.join(folder, "report.dcm"))
    report(os.path.join(folder, "other.dcm"), "OT")
    os.makedirs(os.path.join(folder, "pair"), exist_ok=True)
    series = generate_uid()
    for n in (1, 2):
        report(os.path.join(folder, "pair", "%d.dcm" % n), "OT", series, n)
    nested(os.path.join(folder, "nested.dcm"), 10000)


if __name__ == "__main__":
    main(sys.argv[1])
