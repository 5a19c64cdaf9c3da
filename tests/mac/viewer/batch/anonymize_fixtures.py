"""Fixtures and read-backs of the batch anonymisation tests, with pydicom.

    studies ROOT          two patients in ROOT (DOE^JOHN: study 1.2.826.0.1.7.1 with series .1 of two files
                          and .2 of one; ROE^JANE: study 1.2.826.0.1.7.2, series .3 of two files), one more
                          file of DOE^JOHN's series .1 in ROOT/sub, and one of ROE^JANE's in ROOT/sub/deeper
    read PATH...          per file: the elements the tests look at, as JSON
    fileset DICOMDIR      the file set's instances through pydicom's FileSet: [patient name, path] sorted
"""
import json
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../.."))

import numpy as np
import pydicom
from dicom_fixtures import grey_image, new_instance
from pydicom.fileset import FileSet

CT = "1.2.840.10008.5.1.4.1.1.2"


def write_image(path, name, pid, study, series, number):
    ds = new_instance(sop_class=CT, path=path)
    ds.PatientName = name
    ds.PatientID = pid
    ds.PatientBirthDate = "19600101"
    ds.PatientSex = "M"
    ds.InstitutionName = "General Hospital"
    ds.ReferringPhysicianName = "WHO^DOCTOR"
    ds.StudyInstanceUID = study
    ds.SeriesInstanceUID = series
    ds.StudyDate = "20240307"
    ds.StudyTime = "090500"
    ds.StudyID = "S" + study[-1]
    ds.AccessionNumber = "ACC" + study[-1]
    ds.Modality = "CT"
    ds.SeriesNumber = int(series[-1])
    ds.InstanceNumber = number
    grey_image(ds, 4, 4, 16)
    ds.PixelData = (np.arange(16, dtype=np.uint16) * (number + 1)).tobytes()
    ds.save_as(path, write_like_original=False)


def studies(root):
    john = ("DOE^JOHN", "P1", "1.2.826.0.1.7.1")
    jane = ("ROE^JANE", "P2", "1.2.826.0.1.7.2")
    os.makedirs(os.path.join(root, "sub", "deeper"), exist_ok=True)
    write_image(os.path.join(root, "j1.dcm"), *john, "1.2.826.0.1.7.1.1", 1)
    write_image(os.path.join(root, "j2.dcm"), *john, "1.2.826.0.1.7.1.1", 2)
    write_image(os.path.join(root, "IM.003"), *john, "1.2.826.0.1.7.1.2", 1)
    write_image(os.path.join(root, "r1"), *jane, "1.2.826.0.1.7.2.3", 1)
    write_image(os.path.join(root, "r2.dcm"), *jane, "1.2.826.0.1.7.2.3", 2)
    write_image(os.path.join(root, "sub", "j3.dcm"), *john, "1.2.826.0.1.7.1.1", 3)
    write_image(os.path.join(root, "sub", "deeper", "r3.dcm"), *jane, "1.2.826.0.1.7.2.3", 3)


def read(paths):
    out = {}
    for path in paths:
        ds = pydicom.dcmread(path)
        out[path] = {
            "name": str(ds.PatientName),
            "id": str(ds.PatientID),
            "birth": ds.get("PatientBirthDate", None),
            "institution": ds.get("InstitutionName", None),
            "referring": str(ds.get("ReferringPhysicianName", "")),
            "study": ds.StudyInstanceUID,
            "series": ds.SeriesInstanceUID,
            "sop": ds.SOPInstanceUID,
            "mediasop": ds.file_meta.MediaStorageSOPInstanceUID,
            "pixels": ds.pixel_array.astype(int).ravel().tolist(),
        }
    print(json.dumps(out))


def fileset(path):
    fs = FileSet(pydicom.dcmread(path))
    rows = sorted([str(inst.PatientName), os.path.relpath(inst.path, fs.path)] for inst in fs)
    print(json.dumps(rows))


if __name__ == "__main__":
    command = sys.argv[1]
    if command == "studies":
        studies(sys.argv[2])
    elif command == "read":
        read(sys.argv[2:])
    elif command == "fileset":
        fileset(sys.argv[2])
    else:
        sys.exit("unknown command " + command)
