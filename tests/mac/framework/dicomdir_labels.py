#!/usr/bin/python3
"""The labels a DICOMDIR's outline should show, read with pydicom.

  dicomdir_labels.py make FOLDER     writes a small file set (non-ASCII texts, files in sub-folders
                                     and one at the top) and indexes it with dcmmkdir
  dicomdir_labels.py labels DICOMDIR prints one line per patient, study and series label and then,
                                     per study, its series table rows ("T" lines)

Series of a study come in Series Number order and series without image records are left out, as
the tree's reader groups them; a series is labelled with its study's description."""
import os
import subprocess
import sys

import pydicom
from pydicom.dataset import Dataset

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../.."))
from dicom_fixtures import new_instance  # noqa: E402

CT = "1.2.840.10008.5.1.4.1.1.2"


def write(folder, rel, patient, study, series, number, charset=None):
    path = os.path.join(folder, *rel.split("/"))
    os.makedirs(os.path.dirname(path), exist_ok=True)
    ds = new_instance(CT, path=path)
    if charset:
        ds.SpecificCharacterSet = charset
    ds.PatientName, ds.PatientID = patient
    ds.StudyInstanceUID, ds.StudyDescription, ds.StudyDate, ds.StudyID = study
    ds.StudyTime = "101010"
    ds.AccessionNumber = ""
    ds.ReferringPhysicianName = ""
    ds.SeriesInstanceUID, ds.Modality, ds.SeriesNumber = series
    ds.InstanceNumber = number
    ds.ImageType = ["ORIGINAL", "PRIMARY", "AXIAL"]
    ds.Rows = ds.Columns = 2
    ds.BitsAllocated = ds.BitsStored = 16
    ds.HighBit = 15
    ds.PixelRepresentation = 0
    ds.SamplesPerPixel = 1
    ds.PhotometricInterpretation = "MONOCHROME2"
    ds.PixelData = b"\0" * 8
    ds.is_little_endian, ds.is_implicit_VR = True, False
    ds.save_as(path, write_like_original=False)


def make(folder):
    p1 = ("Doe^John", "P1")
    s1 = ("1.2.826.0.1.3680043.9.7001.1", "Thorax", "20240102", "1")
    write(folder, "DATA/P1/S2/IM1", p1, s1, ("1.2.826.0.1.3680043.9.7001.1.2", "MR", 2), 1)
    write(folder, "DATA/P1/S1/IM1", p1, s1, ("1.2.826.0.1.3680043.9.7001.1.1", "CT", 1), 1)
    write(folder, "DATA/P1/S1/IM2", p1, s1, ("1.2.826.0.1.3680043.9.7001.1.1", "CT", 1), 2)
    # Latin-1 texts in the patient, study and series records.
    p2 = ("Müller^Jürgen", "P2")
    s2 = ("1.2.826.0.1.3680043.9.7001.2", "Schädel nativ", "20231224", "2")
    write(folder, "DATA/P2/IM1", p2, s2, ("1.2.826.0.1.3680043.9.7001.2.1", "CT", 3), 1, "ISO_IR 100")
    # A study without description whose file lies at the top of the file set.
    write(folder, "TOPIMG", ("Roe^Ann", "P3"), ("1.2.826.0.1.3680043.9.7001.3", "", "20220101", "3"),
          ("1.2.826.0.1.3680043.9.7001.3.1", "OT", 1), 1)
    files = ["DATA/P1/S2/IM1", "DATA/P1/S1/IM1", "DATA/P1/S1/IM2", "DATA/P2/IM1", "TOPIMG"]
    subprocess.run(["dcmmkdir", "-q", "+id", folder, "+D", os.path.join(folder, "DICOMDIR"), "+I"] + files,
                   check=True)


def value(ds, keyword):
    v = ds.get(keyword, "")
    return str(v) if v is not None else ""


def file_id(record):
    v = record.ReferencedFileID
    parts = list(v) if isinstance(v, (list, pydicom.multival.MultiValue)) else [str(v)]
    return "/".join(parts)


def labels(dicomdir):
    ds = pydicom.dcmread(dicomdir)
    folder = os.path.dirname(dicomdir) + "/"
    out, tables = [], []
    for p, patient in enumerate(ds.patient_records, 1):
        out.append("Patient %d: %s" % (p, value(patient, "PatientName")))
        studies = [s for s in patient.children if s.DirectoryRecordType == "STUDY"]
        for n, study in enumerate(studies, 1):
            description = value(study, "StudyDescription")
            out.append("Study %d: %s (%s, %s)" % (n, description, value(study, "StudyDate"), folder))
            series = []
            for s in study.children:
                if s.DirectoryRecordType != "SERIES":
                    continue
                images = [i for i in s.children if i.DirectoryRecordType == "IMAGE" and "ReferencedFileID" in i]
                if not images:
                    continue
                first = file_id(images[0])
                sub = first[: first.rfind("/") + 1] if "/" in first else ""
                series.append((int(value(s, "SeriesNumber") or 0), value(s, "Modality"), len(images), sub))
            series.sort(key=lambda t: t[0])
            for r, (_, modality, count, sub) in enumerate(series, 1):
                tail = ", %s" % sub if sub else ""
                out.append("Series %d: %s (%s, %d%s)" % (r, description, modality, count, tail))
                tail = ", Path: %s" % sub if sub else ""
                tables.append("T %4d %s, (%s, Files: %d%s)"
                              % (r, description or "No description", modality, count, tail))
    print("\n".join(out + tables))


if __name__ == "__main__":
    if sys.argv[1] == "make":
        make(sys.argv[2])
    else:
        labels(sys.argv[2])
