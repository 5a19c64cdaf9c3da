#!/usr/bin/python3
"""Writes Comprehensive SR documents whose content tree nests three levels deep, in every mix of
defined and undefined sequence and item lengths, with Latin-1 texts of odd and even byte counts.

usage: sr_cases.py OUTDIR   (writes OUTDIR/manifest.txt: one file name a line)
"""
import os
import random
import sys

from pydicom.dataset import Dataset
from pydicom.sequence import Sequence
from pydicom.uid import ExplicitVRLittleEndian, ImplicitVRLittleEndian

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../.."))
from dicom_fixtures import attach_meta  # noqa: E402

out = sys.argv[1]
names = []


def code(value, meaning):
    item = Dataset()
    item.CodeValue = value
    item.CodingSchemeDesignator = "99QM"
    item.CodeMeaning = meaning
    return item


def contained(value_type, concept, meaning):
    """A content item of the value type that its parent contains, named by the code."""
    item = Dataset()
    item.RelationshipType = "CONTAINS"
    item.ValueType = value_type
    item.ConceptNameCodeSequence = [code(concept, meaning)]
    return item


def text_item(meaning, text):
    item = contained("TEXT", "T1", meaning)
    item.TextValue = text
    return item


def container(meaning, children):
    item = contained("CONTAINER", "C1", meaning)
    item.ContinuityOfContent = "SEPARATE"
    item.ContentSequence = children
    return item


def mark(ds, choose, level=0):
    """Sets the undefined-length flags of every sequence and item below ds as choose(kind, level) says."""
    for element in ds:
        if element.VR != "SQ":
            continue
        element.is_undefined_length = choose("sequence", level)
        for item in element.value:
            item.is_undefined_length_sequence_item = choose("item", level)
            mark(item, choose, level + 1)


def document(choose, syntax, name):
    ds = Dataset()
    ds.SpecificCharacterSet = "ISO_IR 100"
    ds.SOPClassUID = "1.2.840.10008.5.1.4.1.1.88.33"
    ds.SOPInstanceUID = "1.2.826.0.1.3680043.10.1011.15.2." + str(len(names) + 1)
    ds.StudyInstanceUID = "1.2.826.0.1.3680043.10.1011.15.3"
    ds.SeriesInstanceUID = "1.2.826.0.1.3680043.10.1011.15.4"
    ds.StudyDate = "20240102"
    ds.StudyTime = "101500"
    ds.ContentDate = "20240102"
    ds.ContentTime = "101600"
    ds.AccessionNumber = ""
    ds.ReferringPhysicianName = ""
    ds.StudyID = "S1"
    ds.SeriesNumber = 1
    ds.InstanceNumber = 1
    ds.Modality = "SR"
    ds.Manufacturer = "QM"
    ds.PatientName = "Müller^Zoë"
    ds.PatientID = "SR-1"
    ds.PatientBirthDate = ""
    ds.PatientSex = "F"
    ds.ValueType = "CONTAINER"
    ds.ConceptNameCodeSequence = [code("R1", "Befund")]
    ds.ContinuityOfContent = "SEPARATE"
    ds.CompletionFlag = "COMPLETE"
    ds.VerificationFlag = "UNVERIFIED"
    ds.PerformedProcedureCodeSequence = Sequence()
    ds.ContentTemplateSequence = [Dataset()]
    ds.ContentTemplateSequence[0].MappingResource = "DCMR"
    ds.ContentTemplateSequence[0].TemplateIdentifier = "2000"
    ds.ContentSequence = [
        text_item("Befund", "Größe über 3 mm, à droite"),
        container("Ergänzung", [
            text_item("Notiz", "é"),
            text_item("Notiz", "çà"),
            container("Tiefer", [text_item("Notiz", "ÄÖÜ ß"), text_item("Leer", "x")]),
        ]),
        text_item("Schluss", "Keine weiteren Befunde."),
    ]
    mark(ds, choose)
    attach_meta(ds, syntax)
    ds.is_little_endian = True
    ds.is_implicit_VR = syntax == ImplicitVRLittleEndian
    ds.save_as(os.path.join(out, name), write_like_original=True)
    names.append(name)


# Each of the four choices (sequences and items, at the top and below it) defined or undefined.
for mask in range(16):
    def by_mask(kind, level, mask=mask):
        bit = (0 if kind == "sequence" else 1) + (0 if level == 0 else 2)
        return bool(mask >> bit & 1)
    document(by_mask, ExplicitVRLittleEndian, "mask%02d.dcm" % mask)

# Every sequence and item chosen on its own.
for seed in range(6):
    rng = random.Random(seed)
    document(lambda kind, level: rng.random() < 0.5,
             ImplicitVRLittleEndian if seed % 2 else ExplicitVRLittleEndian, "mixed%d.dcm" % seed)

with open(os.path.join(out, "manifest.txt"), "w") as manifest:
    manifest.write("\n".join(names) + "\n")
