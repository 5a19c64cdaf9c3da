#!/usr/bin/python3
"""Writes a file set of 1,000 small CT images (4 patients x 5 studies x 5 series x 10 images, in
sub-folders, Latin-1 texts) into FOLDER and indexes it with dcmmkdir as FOLDER/DICOMDIR."""
import os
import subprocess
import sys

from pydicom.dataset import FileDataset, FileMetaDataset
from pydicom.uid import ExplicitVRLittleEndian

CT = "1.2.840.10008.5.1.4.1.1.2"
ROOT = "1.2.826.0.1.3680043.9.7002"


def main(folder):
    files = []
    n = 0
    for p in range(4):
        for s in range(5):
            for r in range(5):
                for i in range(10):
                    n += 1
                    rel = "DATA/P%d/S%d/R%d/IM%d" % (p, s, r, i)
                    path = os.path.join(folder, *rel.split("/"))
                    os.makedirs(os.path.dirname(path), exist_ok=True)
                    meta = FileMetaDataset()
                    meta.MediaStorageSOPClassUID = CT
                    meta.MediaStorageSOPInstanceUID = "%s.9.%d" % (ROOT, n)
                    meta.TransferSyntaxUID = ExplicitVRLittleEndian
                    ds = FileDataset(path, {}, file_meta=meta, preamble=b"\0" * 128)
                    ds.SpecificCharacterSet = "ISO_IR 100"
                    ds.SOPClassUID, ds.SOPInstanceUID = CT, meta.MediaStorageSOPInstanceUID
                    ds.PatientName, ds.PatientID = "Müller^Patient %d" % p, "P%d" % p
                    ds.StudyInstanceUID = "%s.%d.%d" % (ROOT, p, s)
                    ds.StudyDescription, ds.StudyDate, ds.StudyTime = "Schädel %d" % s, "20240101", "101010"
                    ds.StudyID, ds.AccessionNumber, ds.ReferringPhysicianName = str(s), "", ""
                    ds.SeriesInstanceUID = "%s.%d.%d.%d" % (ROOT, p, s, r)
                    ds.Modality, ds.SeriesNumber, ds.InstanceNumber = "CT", r + 1, i + 1
                    ds.ImageType = ["ORIGINAL", "PRIMARY", "AXIAL"]
                    ds.Rows = ds.Columns = 2
                    ds.BitsAllocated = ds.BitsStored = 16
                    ds.HighBit, ds.PixelRepresentation, ds.SamplesPerPixel = 15, 0, 1
                    ds.PhotometricInterpretation = "MONOCHROME2"
                    ds.PixelData = b"\0" * 8
                    ds.is_little_endian, ds.is_implicit_VR = True, False
                    ds.save_as(path, write_like_original=False)
                    files.append(rel)
    subprocess.run(["dcmmkdir", "-q", "+id", folder, "+D", os.path.join(folder, "DICOMDIR"), "+I"] + files,
                   check=True)


if __name__ == "__main__":
    main(sys.argv[1])
