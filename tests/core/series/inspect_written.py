"""Reads files the series wrote, with pydicom, for the write tests.

Usage:
  inspect_written.py summary PATH       one JSON object: syntax, preamble, frames, photometric, samples,
                                        and [min, max] of every frame's pixels
  inspect_written.py diff OLD NEW       JSON list of the data set elements (tags, pixel data left out)
                                        that differ between the two files
  inspect_written.py pixels OLD NEW     "equal" when both decode to the same pixel array
  inspect_written.py palette PATH       writes a 4 x 4 palette-colour secondary capture image
  inspect_written.py mpeg PATH          writes a 4-frame file whose pixel data is an (opaque) MPEG-2 stream
  inspect_written.py stream OLD NEW     "equal" when both hold the same pixel data bytes and syntax
  inspect_written.py oblong PATH [US]   writes a 3-frame 16-bit CT (or US) of 40 x 32 varied pixels,
                                        each 1.25 mm high and 1.5 mm wide
  inspect_written.py same OLD NEW       JSON list: for each frame, whether NEW holds OLD's samples
"""
import json
import os
import sys

import numpy as np
import pydicom
from pydicom.dataset import FileMetaDataset
from pydicom.encaps import encapsulate
from pydicom.uid import generate_uid

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../.."))
from dicom_fixtures import SECONDARY_CAPTURE, new_instance  # noqa: E402


def frames_of(ds):
    array = ds.pixel_array
    count = int(getattr(ds, "NumberOfFrames", 1) or 1)
    samples = int(getattr(ds, "SamplesPerPixel", 1))
    if count == 1:
        array = array[np.newaxis, ...]
    return [[int(f.min()), int(f.max())] for f in array], array.shape, samples


def summary(path):
    ds = pydicom.dcmread(path, force=True)
    with open(path, "rb") as f:
        head = f.read(132)
    meta = getattr(ds, "file_meta", None)
    syntax = str(meta.TransferSyntaxUID) if meta is not None and "TransferSyntaxUID" in meta else ""
    if not syntax:
        ds.file_meta = FileMetaDataset()
        ds.file_meta.TransferSyntaxUID = "1.2.840.10008.1.2"
    frames, shape, samples = frames_of(ds)
    print(json.dumps({
        "syntax": syntax,
        "preamble": head[128:132] == b"DICM",
        "frames": int(getattr(ds, "NumberOfFrames", 1) or 1),
        "photometric": str(getattr(ds, "PhotometricInterpretation", "")),
        "samples": samples,
        "values": frames,
    }))


def diff(old, new):
    a = pydicom.dcmread(old, force=True)
    b = pydicom.dcmread(new, force=True)
    tags = sorted(set(a.keys()) | set(b.keys()))
    changed = []
    for tag in tags:
        if tag == 0x7FE00010:
            continue
        if tag not in a or tag not in b or a[tag].value != b[tag].value:
            changed.append("%08X" % int(tag))
    print(json.dumps(changed))


def pixels(old, new):
    a = pydicom.dcmread(old, force=True).pixel_array
    b = pydicom.dcmread(new, force=True).pixel_array
    print("equal" if a.shape == b.shape and np.array_equal(a, b) else "differ")


def palette(path):
    ds = new_instance(SECONDARY_CAPTURE, path=path)
    ds.StudyInstanceUID = generate_uid()
    ds.SeriesInstanceUID = generate_uid()
    ds.Modality = "OT"
    ds.PatientName = "Palette^Test"
    ds.Rows, ds.Columns = 4, 4
    ds.SamplesPerPixel = 1
    ds.PhotometricInterpretation = "PALETTE COLOR"
    ds.BitsAllocated, ds.BitsStored, ds.HighBit, ds.PixelRepresentation = 8, 8, 7, 0
    ramp = np.arange(256, dtype=np.uint16)
    ds.RedPaletteColorLookupTableDescriptor = [256, 0, 16]
    ds.GreenPaletteColorLookupTableDescriptor = [256, 0, 16]
    ds.BluePaletteColorLookupTableDescriptor = [256, 0, 16]
    ds.RedPaletteColorLookupTableData = (ramp * 257).astype("<u2").tobytes()
    ds.GreenPaletteColorLookupTableData = ((255 - ramp) * 257).astype("<u2").tobytes()
    ds.BluePaletteColorLookupTableData = np.full(256, 128 * 257, dtype="<u2").tobytes()
    ds.PixelData = (np.arange(16, dtype=np.uint8) * 16).tobytes()
    ds.is_little_endian, ds.is_implicit_VR = True, False
    ds.save_as(path, write_like_original=False)


def mpeg(path):
    ds = new_instance("1.2.840.10008.5.1.4.1.1.77.1.4.1", "1.2.840.10008.1.2.4.100", path=path)
    ds.Modality = "XC"
    ds.Rows, ds.Columns = 16, 16
    ds.SamplesPerPixel = 3
    ds.PhotometricInterpretation = "YBR_PARTIAL_420"
    ds.PlanarConfiguration = 0
    ds.BitsAllocated, ds.BitsStored, ds.HighBit, ds.PixelRepresentation = 8, 8, 7, 0
    ds.NumberOfFrames = 4
    ds.PixelData = encapsulate([bytes(range(200)) * 3])
    ds["PixelData"].is_undefined_length = True
    ds.is_little_endian, ds.is_implicit_VR = True, False
    ds.save_as(path, write_like_original=False)


def stream(old, new):
    a = pydicom.dcmread(old)
    b = pydicom.dcmread(new)
    same = a.PixelData == b.PixelData and a.file_meta.TransferSyntaxUID == b.file_meta.TransferSyntaxUID
    print("equal" if same else "differ")


def oblong(path, modality):
    ds = new_instance("1.2.840.10008.5.1.4.1.1.3.1" if modality == "US" else "1.2.840.10008.5.1.4.1.1.2",
                      path=path)
    ds.StudyInstanceUID = generate_uid()
    ds.SeriesInstanceUID = generate_uid()
    ds.Modality = modality
    ds.PatientName = "Oblong^Pixels"
    ds.Rows, ds.Columns = 32, 40
    ds.PixelSpacing = [1.25, 1.5]
    ds.SamplesPerPixel = 1
    ds.PhotometricInterpretation = "MONOCHROME2"
    ds.BitsAllocated, ds.BitsStored, ds.HighBit, ds.PixelRepresentation = 16, 12, 11, 0
    ds.NumberOfFrames = 3
    rng = np.random.default_rng(7)
    ds.PixelData = rng.integers(0, 4000, size=(3, 32, 40), dtype=np.uint16).astype("<u2").tobytes()
    ds.is_little_endian, ds.is_implicit_VR = True, False
    ds.save_as(path, write_like_original=False)


def same(old, new):
    a = frames_array(old)
    b = frames_array(new)
    print(json.dumps([bool(i < len(b) and a[i].shape == b[i].shape and np.array_equal(a[i], b[i]))
                      for i in range(len(a))]))


def frames_array(path):
    ds = pydicom.dcmread(path, force=True)
    array = ds.pixel_array
    return array[np.newaxis, ...] if int(getattr(ds, "NumberOfFrames", 1) or 1) == 1 else array


def main():
    command = sys.argv[1]
    if command == "summary":
        summary(sys.argv[2])
    elif command == "diff":
        diff(sys.argv[2], sys.argv[3])
    elif command == "pixels":
        pixels(sys.argv[2], sys.argv[3])
    elif command == "palette":
        palette(sys.argv[2])
    elif command == "mpeg":
        mpeg(sys.argv[2])
    elif command == "oblong":
        oblong(sys.argv[2], sys.argv[3] if len(sys.argv) > 3 else "CT")
    elif command == "same":
        same(sys.argv[2], sys.argv[3])
    elif command == "stream":
        stream(sys.argv[2], sys.argv[3])


if __name__ == "__main__":
    main()
