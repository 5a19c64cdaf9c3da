"""Small hostile inputs for the loading tests, made at test time (they cost megabytes, or nothing, on disc):

    zipbomb OUT.zip MEGABYTES [NAME]   one entry of MEGABYTES MiB of zeros, about a thousandth as big
    zipentries OUT.zip COUNT MEGABYTES  COUNT entries t1.dcm, t2.dcm ... of MEGABYTES MiB of zeros each (0: empty)
    outoforder OUT.dcm COUNT           a file of COUNT private elements in falling tag order after its image
    manyitems OUT.dcm COUNT            a file with one sequence of COUNT items of one element each
    unsafedicomdir FOLDER              a DICOMDIR of one good image and five records that must be refused:
                                       ..\..\etc\passwd, /etc/passwd, \dev\zero, a pipe and a folder
    missingdicomdir FOLDER             a DICOMDIR of one series of one image whose file IMAGES\IM1 is not there
    partdicomdir FOLDER                a DICOMDIR of one series of 12 images IMAGES\IM1 ... IM12 of which IM2,
                                       IM5, IM7, IM9 and IM12 are not there and IM10 is no DICOM file

The zip is written by hand: deflate is asked once for a megabyte of zeros ended by a full flush, whose
bytes then repeat, so a gigabyte costs no gigabyte of compression. The DICOM files start with a
pydicom-written image so that what follows is all a reader has to get through.
"""
import io
import os
import struct
import sys
import warnings
import zlib

warnings.simplefilter("ignore")

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))


def zipbomb(out, megabytes, name="IMAGES/BIG.dcm"):
    chunk = bytes(1 << 20)
    c = zlib.compressobj(9, zlib.DEFLATED, -15)
    block = c.compress(chunk) + c.flush(zlib.Z_FULL_FLUSH)
    again = c.compress(chunk) + c.flush(zlib.Z_FULL_FLUSH)
    assert block == again
    tail = c.flush()
    crc = 0
    for _ in range(megabytes):
        crc = zlib.crc32(chunk, crc)
    size = megabytes << 20
    assert size < 1 << 32
    packed = len(block) * megabytes + len(tail)
    raw = name.encode()
    local = struct.pack("<IHHHHHIIIHH", 0x04034B50, 20, 0, 8, 0, 0, crc, packed, size, len(raw), 0) + raw
    with open(out, "wb") as f:
        f.write(local)
        for _ in range(megabytes):
            f.write(block)
        f.write(tail)
        central_at = f.tell()
        central = struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, (3 << 8) | 20, 20, 0, 8, 0, 0, crc, packed,
                              size, len(raw), 0, 0, 0, 0, 0o100644 << 16, 0) + raw
        f.write(central)
        f.write(struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, 1, 1, len(central), central_at, 0))


def zipentries(out, count, megabytes):
    import zipfile

    data = bytes(megabytes << 20)
    kind = zipfile.ZIP_DEFLATED if megabytes else zipfile.ZIP_STORED
    with zipfile.ZipFile(out, "w", kind, compresslevel=1 if megabytes else None) as z:
        for number in range(1, count + 1):
            z.writestr("t%d.dcm" % number, data)


def image():
    import dicom_fixtures
    ds = dicom_fixtures.new_instance()
    ds.PatientName = "Hostile^Load"
    ds.PatientID = "HOSTILE"
    ds.Modality = "OT"
    ds.StudyInstanceUID = "1.2.826.0.1.3680043.2.1125.99.1"
    ds.SeriesInstanceUID = "1.2.826.0.1.3680043.2.1125.99.2"
    dicom_fixtures.grey_pixels(ds, 4, 4, 8, bytes(range(16)))
    return ds


def written(ds):
    from pydicom.filewriter import dcmwrite
    buffer = io.BytesIO()
    dcmwrite(buffer, ds, write_like_original=False)
    return buffer.getvalue()


def outoforder(out, count):
    # Private elements in groups below the pixel data, each 12 bytes (explicit VR, 4-byte value),
    # falling: every one sorts before the one read last.
    head = written(image())
    with open(out, "wb") as f:
        f.write(head)
        body = bytearray()
        for k in range(count):
            group = 0x7FDF - 2 * (k // 0xFF00)
            element = 0xFFFF - (k % 0xFF00)
            body += struct.pack("<HH2sHI", group, element, b"UL", 4, k)
        f.write(body)


def manyitems(out, count, shape="one"):
    head = written(image())
    # (0009,1001) SQ of undefined length after the image's own elements would come first in order;
    # it goes at the end of the file so that it follows the pixel data as a trailing sequence does.
    # Each item holds one element ("one"), nothing ("empty"), or a sequence of one item of one element
    # ("nested").
    element = struct.pack("<HH2sHI", 0x0009, 0x1010, b"UL", 4, 7)
    if shape == "empty":
        item = struct.pack("<HHI", 0xFFFE, 0xE000, 0)
    elif shape == "nested":
        inner = struct.pack("<HHI", 0xFFFE, 0xE000, len(element)) + element
        sequence = struct.pack("<HH2sHI", 0x0009, 0x1011, b"SQ", 0, len(inner)) + inner
        item = struct.pack("<HHI", 0xFFFE, 0xE000, len(sequence)) + sequence
    else:
        item = struct.pack("<HHI", 0xFFFE, 0xE000, len(element)) + element
    with open(out, "wb") as f:
        f.write(head)
        f.write(struct.pack("<HH2sHI", 0x7FE1, 0x1001, b"SQ", 0, 0xFFFFFFFF))
        f.write(item * count)
        f.write(struct.pack("<HHI", 0xFFFE, 0xE0DD, 0))


def unsafedicomdir(folder):
    os.makedirs(os.path.join(folder, "IMAGES", "SUB"), exist_ok=True)
    good = image()
    with open(os.path.join(folder, "IMAGES", "IM1"), "wb") as f:
        f.write(written(good))
    os.mkfifo(os.path.join(folder, "IMAGES", "PIPE"))
    dicomdir(folder, good, [["IMAGES", "IM1"], ["..", "..", "etc", "passwd"], "/etc/passwd", ["", "dev", "zero"],
                            ["IMAGES", "PIPE"], ["IMAGES", "SUB"]])


def missingdicomdir(folder):
    dicomdir(folder, image(), [["IMAGES", "IM1"]])


def partdicomdir(folder):
    good = image()
    dicomdir(folder, good, [["IMAGES", "IM%d" % n] for n in range(1, 13)])
    os.makedirs(os.path.join(folder, "IMAGES"), exist_ok=True)
    for n in range(1, 13):
        if n in (2, 5, 7, 9, 12):
            continue
        path = os.path.join(folder, "IMAGES", "IM%d" % n)
        if n == 10:
            with open(path, "wb") as f:
                f.write(b"not a DICOM file\n" * 20)
            continue
        ds = image()
        ds.SOPInstanceUID = good.SOPInstanceUID if n == 1 else "1.2.3.%d" % n
        ds.file_meta.MediaStorageSOPInstanceUID = ds.SOPInstanceUID
        ds.InstanceNumber = n
        with open(path, "wb") as f:
            f.write(written(ds))


def dicomdir(folder, good, file_ids):
    from dicom_fixtures import directory_record as record
    from pydicom.dataset import Dataset, FileMetaDataset
    from pydicom.sequence import Sequence
    ds = Dataset()
    meta = FileMetaDataset()
    meta.MediaStorageSOPClassUID = "1.2.840.10008.1.3.10"
    meta.MediaStorageSOPInstanceUID = "1.2.826.0.1.3680043.2.1125.99.3"
    meta.TransferSyntaxUID = "1.2.840.10008.1.2.1"
    ds.file_meta = meta
    ds.preamble = b"\0" * 128
    ds.FileSetID = "HOSTILE"
    ds.OffsetOfTheFirstDirectoryRecordOfTheRootDirectoryEntity = 0
    ds.OffsetOfTheLastDirectoryRecordOfTheRootDirectoryEntity = 0
    ds.FileSetConsistencyFlag = 0

    records = [record("PATIENT", PatientID=good.PatientID, PatientName=good.PatientName),
               record("STUDY", StudyInstanceUID=good.StudyInstanceUID, StudyDate="20260101", StudyTime="1",
                      StudyID="1"),
               record("SERIES", SeriesInstanceUID=good.SeriesInstanceUID, Modality="OT", SeriesNumber="1")]
    for number, file_id in enumerate(file_ids, 1):
        records.append(record("IMAGE", ReferencedFileID=file_id, InstanceNumber=str(number),
                              ReferencedSOPClassUIDInFile=good.SOPClassUID,
                              ReferencedSOPInstanceUIDInFile=good.SOPInstanceUID if number == 1 else "1.2.3.%d" % number,
                              ReferencedTransferSyntaxUIDInFile="1.2.840.10008.1.2.1"))
    ds.DirectoryRecordSequence = Sequence(records)
    ds.save_as(os.path.join(folder, "DICOMDIR"), write_like_original=False)


if __name__ == "__main__":
    kind, out = sys.argv[1], sys.argv[2]
    if kind == "zipbomb":
        zipbomb(out, int(sys.argv[3]), *sys.argv[4:5])
    elif kind == "zipentries":
        zipentries(out, int(sys.argv[3]), int(sys.argv[4]))
    elif kind == "partdicomdir":
        partdicomdir(out)
    elif kind == "outoforder":
        outoforder(out, int(sys.argv[3]))
    elif kind == "manyitems":
        manyitems(out, int(sys.argv[3]), *sys.argv[4:5])
    elif kind == "unsafedicomdir":
        unsafedicomdir(out)
    elif kind == "missingdicomdir":
        missingdicomdir(out)
    else:
        sys.exit("unknown kind " + kind)
