"""A DICOMDIR with many image records that all point at a few small CT files: the directory is large,
the files are not. One patient, one study; the records are shared evenly by the series.

    make_record_heavy_dicomdir.py FOLDER RECORDS [FILES [SERIES [SIZE]]]
        RECORDS image records over FILES files (3) of SIZE x SIZE (64), in SERIES series (1)"""
import os
import struct
import sys

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../tests"))
from dicom_fixtures import directory_record as record, new_instance  # noqa: E402
from pydicom.dataset import FileDataset, FileMetaDataset  # noqa: E402
from pydicom.sequence import Sequence  # noqa: E402
from pydicom.uid import ExplicitVRLittleEndian, generate_uid  # noqa: E402

CT = "1.2.840.10008.5.1.4.1.1.2"
MEDIA_DIRECTORY = "1.2.840.10008.1.3.10"


def image_file(path, size, n, study, series):
    ds = new_instance(CT, path=path)
    ds.PatientName, ds.PatientID, ds.Modality = "RECORDS^MANY", "R1", "CT"
    ds.StudyInstanceUID, ds.SeriesInstanceUID = study, series
    ds.StudyDate, ds.StudyTime, ds.StudyID, ds.SeriesNumber = "20240101", "120000", "1", 1
    ds.InstanceNumber = n + 1
    ds.ImagePositionPatient, ds.ImageOrientationPatient = [0, 0, float(n)], [1, 0, 0, 0, 1, 0]
    ds.PixelSpacing, ds.SliceThickness = [0.5, 0.5], 1
    ds.Rows = ds.Columns = size
    ds.SamplesPerPixel, ds.PhotometricInterpretation = 1, "MONOCHROME2"
    ds.BitsAllocated, ds.BitsStored, ds.HighBit, ds.PixelRepresentation = 16, 12, 11, 0
    y, x = np.mgrid[0:size, 0:size]
    ds.PixelData = ((x + y + 40 * n) % 2048 + 512).astype(np.uint16).tobytes()
    ds.is_little_endian, ds.is_implicit_VR = True, False
    ds.save_as(path, write_like_original=False)


def main():
    out, records = sys.argv[1], int(sys.argv[2])
    files = int(sys.argv[3]) if len(sys.argv) > 3 else 3
    series_count = int(sys.argv[4]) if len(sys.argv) > 4 else 1
    size = int(sys.argv[5]) if len(sys.argv) > 5 else 64
    os.makedirs(os.path.join(out, "IMAGES"), exist_ok=True)
    study = generate_uid()
    series_uids = [generate_uid() for _ in range(series_count)]
    names = ["IM%05d" % i for i in range(files)]
    for i, name in enumerate(names):
        image_file(os.path.join(out, "IMAGES", name), size, i, study, series_uids[0])
    sop_uids = [generate_uid() for _ in range(files)]

    # Records in tree order: patient, study, then each series followed by its images. The offsets
    # are filled in once the encoded size of every record is known.
    tree = [record("PATIENT", PatientName="RECORDS^MANY", PatientID="R1")]
    tree.append(record("STUDY", StudyDate="20240101", StudyTime="120000", StudyDescription="",
                       StudyInstanceUID=study, StudyID="1", AccessionNumber=""))
    per_series = (records + series_count - 1) // series_count
    for s, uid in enumerate(series_uids):
        tree.append(record("SERIES", Modality="CT", SeriesInstanceUID=uid, SeriesNumber=s + 1))
        for n in range(s * per_series, min(records, (s + 1) * per_series)):
            f = n % files
            tree.append(record("IMAGE", ReferencedFileID=["IMAGES", names[f]],
                               ReferencedSOPClassUIDInFile=CT,
                               ReferencedSOPInstanceUIDInFile=sop_uids[f],
                               ReferencedTransferSyntaxUIDInFile=ExplicitVRLittleEndian,
                               InstanceNumber=n + 1))

    meta = FileMetaDataset()
    meta.MediaStorageSOPClassUID = MEDIA_DIRECTORY
    meta.MediaStorageSOPInstanceUID = generate_uid()
    meta.TransferSyntaxUID = ExplicitVRLittleEndian
    path = os.path.join(out, "DICOMDIR")
    ds = FileDataset(path, {}, file_meta=meta, preamble=b"\0" * 128)
    ds.FileSetID = "RECORDS"
    ds.OffsetOfTheFirstDirectoryRecordOfTheRootDirectoryEntity = 0
    ds.OffsetOfTheLastDirectoryRecordOfTheRootDirectoryEntity = 0
    ds.FileSetConsistencyFlag = 0
    ds.DirectoryRecordSequence = Sequence(tree)
    ds.is_little_endian, ds.is_implicit_VR = True, False
    ds.save_as(path, write_like_original=False)

    # Where each item starts: the items follow one another in the sequence, each opened by its
    # item tag; offsets count from the first byte of the file.
    data = open(path, "rb").read()
    start = data.index(b"\x04\x00\x20\x12SQ\x00\x00") + 12
    offsets, at = [], start
    for _ in tree:
        assert data[at:at + 4] == b"\xfe\xff\x00\xe0", at
        offsets.append(at)
        length = struct.unpack("<I", data[at + 4:at + 8])[0]
        if length == 0xFFFFFFFF:
            at = data.index(b"\xfe\xff\x0d\xe0\x00\x00\x00\x00", at) + 8
        else:
            at += 8 + length
    kinds = [r.DirectoryRecordType for r in tree]
    level = {"PATIENT": 0, "STUDY": 1, "SERIES": 2, "IMAGE": 3}
    for i, r in enumerate(tree):
        # The next record of the same level under the same parent, and the first record below.
        nxt = 0
        for j in range(i + 1, len(tree)):
            if level[kinds[j]] < level[kinds[i]]:
                break
            if level[kinds[j]] == level[kinds[i]]:
                nxt = offsets[j]
                break
        lower = offsets[i + 1] if i + 1 < len(tree) and level[kinds[i + 1]] == level[kinds[i]] + 1 else 0
        r.OffsetOfTheNextDirectoryRecord = nxt
        r.OffsetOfReferencedLowerLevelDirectoryEntity = lower
    ds.OffsetOfTheFirstDirectoryRecordOfTheRootDirectoryEntity = offsets[0]
    ds.OffsetOfTheLastDirectoryRecordOfTheRootDirectoryEntity = offsets[0]
    ds.save_as(path, write_like_original=False)


if __name__ == "__main__":
    main()
