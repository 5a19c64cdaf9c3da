#!/usr/bin/python3
"""Prints the tree lines a DICOMDIR should give, read with pydicom: one line per patient, study and
series record ("P name", "S description|date", "R modality|images|first file ID"), series of a study in
Series Number order, records without images left out."""
import sys

import pydicom


def value(ds, keyword):
    v = ds.get(keyword, "")
    return str(v) if v is not None else ""


def main():
    ds = pydicom.dcmread(sys.argv[1])
    out = []
    for patient in ds.patient_records:
        out.append("P " + value(patient, "PatientName"))
        for study in patient.children:
            if study.DirectoryRecordType != "STUDY":
                continue
            out.append("S %s|%s" % (value(study, "StudyDescription"), value(study, "StudyDate")))
            series = []
            for s in study.children:
                if s.DirectoryRecordType != "SERIES":
                    continue
                images = [i for i in s.children if "ReferencedFileID" in i]
                if not images:
                    continue
                first = images[0].ReferencedFileID
                first = "\\".join(first) if isinstance(first, (list, pydicom.multival.MultiValue)) else str(first)
                series.append((int(value(s, "SeriesNumber") or 0),
                               "R %s|%d|%s" % (value(s, "Modality"), len(images), first)))
            series.sort(key=lambda t: t[0])
            out.extend(line for _, line in series)
    print("\n".join(out))


if __name__ == "__main__":
    main()
