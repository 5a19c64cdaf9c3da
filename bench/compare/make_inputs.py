#!/usr/bin/python3
"""Makes the inputs of the comparison benchmarks in the folder given.

headers/  3,000 files for the header scan: pydicom's test files and generated CT files
series/   one 16-frame 512x512 12-bit CT-like file, native and in each compressed syntax
ct200/    200 CT files of 512x512, implicit VR little endian, for read and write
"""
import os
import shutil
import subprocess
import sys

import numpy as np
import pydicom
from pydicom.dataset import Dataset, FileMetaDataset
from pydicom.sequence import Sequence
from pydicom.uid import (CTImageStorage, DeflatedExplicitVRLittleEndian, ExplicitVRLittleEndian,
                         ImplicitVRLittleEndian, generate_uid)

ROOT = "1.2.826.0.1.3680043.8.498."
HEADER_COUNT = 3000


def ct_like(rng, side, index):
    """Smooth shapes (a body, organs, bone) plus mild noise, 12-bit unsigned."""
    y, x = np.mgrid[0:side, 0:side].astype(np.float64) / side
    img = np.full((side, side), 24.0)
    body = ((x - 0.5) / 0.42) ** 2 + ((y - 0.52) / 0.36) ** 2 < 1
    img[body] = 1000 + 40 * np.sin(6 * x[body] + index * 0.1)
    for cx, cy, r, v in ((0.35, 0.5, 0.09, 1060), (0.63, 0.47, 0.11, 1045), (0.5, 0.72, 0.05, 2400)):
        img[((x - cx) ** 2 + (y - cy - index * 0.002) ** 2) < r * r] = v
    img += rng.normal(0, 6, img.shape)
    return np.clip(img, 0, 4095).astype(np.uint16)


def base_dataset(sop_class, modality, rows, cols, frames=1):
    ds = Dataset()
    ds.SpecificCharacterSet = "ISO_IR 100"
    ds.ImageType = ["ORIGINAL", "PRIMARY", "AXIAL"]
    ds.SOPClassUID = sop_class
    ds.SOPInstanceUID = generate_uid(ROOT)
    ds.StudyDate = "20240102"
    ds.SeriesDate = "20240102"
    ds.ContentDate = "20240102"
    ds.StudyTime = "101500"
    ds.ContentTime = "101501"
    ds.AccessionNumber = "A12345"
    ds.Modality = modality
    ds.Manufacturer = "Bench"
    ds.InstitutionName = "Bench Hospital"
    ds.ReferringPhysicianName = "Doe^John"
    ds.StudyDescription = "CHEST"
    ds.SeriesDescription = "AXIAL 1.0"
    ds.PatientName = "Test^Patient"
    ds.PatientID = "123456"
    ds.PatientBirthDate = "19700101"
    ds.PatientSex = "O"
    ds.PatientAge = "054Y"
    ds.BodyPartExamined = "CHEST"
    ds.SliceThickness = "1.0"
    ds.KVP = "120"
    ds.ProtocolName = "CHEST ROUTINE"
    ds.StudyInstanceUID = generate_uid(ROOT)
    ds.SeriesInstanceUID = generate_uid(ROOT)
    ds.StudyID = "1"
    ds.SeriesNumber = "2"
    ds.InstanceNumber = "1"
    ds.ImagePositionPatient = ["-250.0", "-250.0", "0.0"]
    ds.ImageOrientationPatient = ["1", "0", "0", "0", "1", "0"]
    ds.FrameOfReferenceUID = generate_uid(ROOT)
    ds.PositionReferenceIndicator = ""
    ds.SliceLocation = "0.0"
    ref = Dataset()
    ref.ReferencedSOPClassUID = sop_class
    ref.ReferencedSOPInstanceUID = generate_uid(ROOT)
    ds.ReferencedImageSequence = Sequence([ref])
    ds.SamplesPerPixel = 1
    ds.PhotometricInterpretation = "MONOCHROME2"
    if frames > 1:
        ds.NumberOfFrames = str(frames)
    ds.Rows = rows
    ds.Columns = cols
    ds.PixelSpacing = ["0.7", "0.7"]
    ds.BitsAllocated = 16
    ds.BitsStored = 12
    ds.HighBit = 11
    ds.PixelRepresentation = 0
    ds.WindowCenter = "40"
    ds.WindowWidth = "400"
    return ds


def save(ds, path, syntax):
    meta = FileMetaDataset()
    meta.MediaStorageSOPClassUID = ds.SOPClassUID
    meta.MediaStorageSOPInstanceUID = ds.SOPInstanceUID
    meta.TransferSyntaxUID = syntax
    meta.ImplementationClassUID = ROOT + "1"
    ds.file_meta = meta
    ds.is_little_endian = True
    ds.is_implicit_VR = syntax == ImplicitVRLittleEndian
    ds.preamble = b"\0" * 128
    pydicom.dcmwrite(path, ds, write_like_original=False)


def run(args):
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL)


def main(out):
    rng = np.random.default_rng(7)
    if os.path.exists(out):
        shutil.rmtree(out)
    headers, series, ct200 = (os.path.join(out, d) for d in ("headers", "series", "ct200"))
    for d in (headers, series, ct200):
        os.makedirs(d)

    # Header scan: pydicom's own corpus first, then generated CT files with a few deflated ones.
    corpus = os.path.join(os.path.dirname(pydicom.__file__), "data", "test_files")
    count = 0
    for name in sorted(os.listdir(corpus)):
        src = os.path.join(corpus, name)
        if os.path.isfile(src) and not name.endswith((".py", ".json", ".txt", ".gz", ".bz2", ".zip")):
            shutil.copy(src, os.path.join(headers, "pd_" + name))
            count += 1
    small = ct_like(rng, 64, 0)
    k = 0
    while count < HEADER_COUNT:
        ds = base_dataset(CTImageStorage, "CT", 64, 64)
        ds.InstanceNumber = str(k + 1)
        ds.SliceLocation = "%.1f" % k
        ds.ImagePositionPatient = ["-250.0", "-250.0", "%.1f" % k]
        ds.RescaleIntercept = "-1024"
        ds.RescaleSlope = "1"
        ds.PixelData = small.tobytes()
        syntax = DeflatedExplicitVRLittleEndian if k % 500 == 0 else ExplicitVRLittleEndian
        save(ds, os.path.join(headers, "ct_%05d.dcm" % k), syntax)
        k += 1
        count += 1

    # The 16-frame series, native then coded by the peers' own tools.
    frames = np.stack([ct_like(rng, 512, i) for i in range(16)])
    ds = base_dataset("1.2.840.10008.5.1.4.1.1.7.3", "OT", 512, 512, 16)
    ds.PixelData = frames.tobytes()
    native = os.path.join(series, "native.dcm")
    save(ds, native, ExplicitVRLittleEndian)
    run(["dcmcrle", native, os.path.join(series, "rle.dcm")])
    run(["dcmcjpeg", "+e1", native, os.path.join(series, "jpeg_lossless.dcm")])
    run(["dcmcjpeg", "+ee", native, os.path.join(series, "jpeg_extended.dcm")])
    run(["dcmcjpls", native, os.path.join(series, "jpegls.dcm")])
    if shutil.which("gdcmconv"):
        run(["gdcmconv", "--j2k", native, os.path.join(series, "j2k.dcm")])
    # Baseline JPEG holds 8-bit samples only: the same frames scaled to 8 bits.
    ds8 = base_dataset("1.2.840.10008.5.1.4.1.1.7.2", "OT", 512, 512, 16)
    ds8.BitsAllocated = ds8.BitsStored = 8
    ds8.HighBit = 7
    ds8.PixelData = (frames >> 4).astype(np.uint8).tobytes()
    native8 = os.path.join(series, "native8.dcm")
    save(ds8, native8, ExplicitVRLittleEndian)
    run(["dcmcjpeg", "+eb", native8, os.path.join(series, "jpeg_baseline.dcm")])
    # The extended process on 8-bit samples: the other 8-bit lossy form.
    run(["dcmcjpeg", "+ee", native8, os.path.join(series, "jpeg_extended8.dcm")])
    os.remove(native8)
    one = base_dataset(CTImageStorage, "CT", 512, 512)
    one.PixelData = frames[0].tobytes()
    save(one, os.path.join(series, "single512.dcm"), ExplicitVRLittleEndian)
    # Large deflated files: a header-only read needs only the first few kilobytes of a single
    # frame inflated; a multi-frame one is inflated through to check its declared frame count.
    ds.SOPInstanceUID = generate_uid(ROOT)
    save(ds, os.path.join(series, "deflated16.dcm"), DeflatedExplicitVRLittleEndian)
    one.SOPInstanceUID = generate_uid(ROOT)
    save(one, os.path.join(series, "deflated1.dcm"), DeflatedExplicitVRLittleEndian)

    # 200 CT slices for read and write.
    for i in range(200):
        ds = base_dataset(CTImageStorage, "CT", 512, 512)
        ds.InstanceNumber = str(i + 1)
        ds.SliceLocation = "%.1f" % i
        ds.ImagePositionPatient = ["-250.0", "-250.0", "%.1f" % i]
        ds.RescaleIntercept = "-1024"
        ds.RescaleSlope = "1"
        ds.PixelData = ct_like(rng, 512, i).tobytes()
        save(ds, os.path.join(ct200, "ct_%03d.dcm" % i), ImplicitVRLittleEndian)

    open(os.path.join(out, "complete-2"), "w").close()


if __name__ == "__main__":
    main(sys.argv[1])
