"""Writes the series tests' inputs into a folder with pydicom and struct: a shuffled CT series with a
3-frame file among single-frame files, an enhanced ultrasound volume, files with VOI LUTs and bitmaps.

Usage: make_series_fixtures.py OUTPUT_FOLDER
"""
import os
import random
import struct
import sys

import numpy as np
from pydicom.dataset import Dataset
from pydicom.sequence import Sequence

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../.."))
from dicom_fixtures import new_instance  # noqa: E402

CT = "1.2.840.10008.5.1.4.1.1.2"
US_VOLUME = "1.2.840.10008.5.1.4.1.1.6.2"


def base(path, sop_class, modality, rows, cols, frames=None):
    ds = new_instance(sop_class, path=path)
    ds.StudyInstanceUID = "1.2.826.0.1.3680043.8.498.1"
    ds.SeriesInstanceUID = "1.2.826.0.1.3680043.8.498.2"
    ds.PatientName = "Series^Test"
    ds.PatientID = "S1"
    ds.Modality = modality
    ds.Rows, ds.Columns = rows, cols
    if frames:
        ds.NumberOfFrames = frames
    ds.is_little_endian, ds.is_implicit_VR = True, False
    return ds


def ct_slice(path, number, z, frames=None, voi=0):
    n = frames or 1
    ds = base(path, CT, "CT", 8, 8, frames)
    ds.SamplesPerPixel = 1
    ds.PhotometricInterpretation = "MONOCHROME2"
    ds.BitsAllocated, ds.BitsStored, ds.HighBit, ds.PixelRepresentation = 16, 12, 11, 0
    ds.InstanceNumber = number
    ds.ImagePositionPatient = [0, 0, z]
    ds.ImageOrientationPatient = [1, 0, 0, 0, 1, 0]
    ds.PixelSpacing = [0.5, 0.5]
    ds.SliceThickness = 2.5
    ds.SliceLocation = z
    ds.RescaleIntercept, ds.RescaleSlope = -1024, 1
    ds.WindowCenter, ds.WindowWidth = 40, 400
    if voi:
        items = []
        for k in range(voi):
            item = Dataset()
            item.LUTDescriptor = [4, 0, 16]
            item.LUTData = struct.pack("<4H", 0, 1000 * (k + 1), 2000, 4095)
            items.append(item)
        ds.VOILUTSequence = Sequence(items)
    # Every frame's pixels carry its instance number and frame index, so a test can tell them apart.
    pixels = np.zeros((n, 8, 8), dtype=np.uint16)
    for f in range(n):
        pixels[f, :, :] = 1000 + number * 10 + f
    ds.PixelData = pixels.tobytes()
    ds.save_as(path, write_like_original=False)


def scaled_slice(path, slope, intercept):
    """A 16 x 16 CT slice holding 1000 + row * 16 + column, rescaled with a large slope."""
    ds = base(path, CT, "CT", 16, 16)
    ds.SamplesPerPixel = 1
    ds.PhotometricInterpretation = "MONOCHROME2"
    ds.BitsAllocated, ds.BitsStored, ds.HighBit, ds.PixelRepresentation = 16, 16, 15, 0
    ds.PixelSpacing = [0.5, 0.5]
    ds.RescaleIntercept, ds.RescaleSlope = intercept, slope
    ds.PixelData = (1000 + np.arange(256, dtype=np.uint16)).tobytes()
    ds.save_as(path, write_like_original=False)


def ramp_frames(path, frames):
    """16 x 16 frames whose value is ten times the column: a wand's reach grows with its tolerance."""
    ds = base(path, CT, "CT", 16, 16, frames)
    ds.SamplesPerPixel = 1
    ds.PhotometricInterpretation = "MONOCHROME2"
    ds.BitsAllocated, ds.BitsStored, ds.HighBit, ds.PixelRepresentation = 16, 12, 11, 0
    row = np.arange(16, dtype=np.uint16) * 10
    ds.PixelData = np.tile(row, (frames, 16, 1)).tobytes()
    ds.save_as(path, write_like_original=False)


def enhanced_us(path, indexes):
    ds = base(path, US_VOLUME, "US", 4, 4, len(indexes))
    ds.SamplesPerPixel = 1
    ds.PhotometricInterpretation = "MONOCHROME2"
    ds.BitsAllocated, ds.BitsStored, ds.HighBit, ds.PixelRepresentation = 8, 8, 7, 0
    ds.PixelSpacing = [0.2, 0.2]
    shared = Dataset()
    measures = Dataset()
    measures.PixelSpacing = [0.2, 0.2]
    measures.SliceThickness = 1
    shared.PixelMeasuresSequence = Sequence([measures])
    ds.SharedFunctionalGroupsSequence = Sequence([shared])
    frames = []
    for i, v in enumerate(indexes):
        item = Dataset()
        content = Dataset()
        content.DimensionIndexValues = [v, i + 1, 1]
        item.FrameContentSequence = Sequence([content])
        volume = Dataset()
        volume.ImagePositionVolume = [0, 0, float(i)]
        item.PlanePositionVolumeSequence = Sequence([volume])
        frames.append(item)
    ds.PerFrameFunctionalGroupsSequence = Sequence(frames)
    ds.PixelData = np.arange(len(indexes) * 16, dtype=np.uint8).tobytes()
    ds.save_as(path, write_like_original=False)


def palette_frames(path, frames):
    """4 x 4 palette frames of index 16 * frame + pixel; the tables' low bytes are not 0, so tables made
    again from the decoded 8-bit palette differ from them."""
    ds = base(path, CT, "OT", 4, 4, frames)
    ds.SamplesPerPixel = 1
    ds.PhotometricInterpretation = "PALETTE COLOR"
    ds.BitsAllocated, ds.BitsStored, ds.HighBit, ds.PixelRepresentation = 8, 8, 7, 0
    for colour, scale in (("Red", 1), ("Green", 3), ("Blue", 7)):
        setattr(ds, colour + "PaletteColorLookupTableDescriptor", [256, 0, 16])
        table = [((i * scale) % 256) * 256 + 0x55 for i in range(256)]
        setattr(ds, colour + "PaletteColorLookupTableData", struct.pack("<256H", *table))
    ds.PixelData = (np.arange(frames * 16, dtype=np.uint8) + 0).tobytes()
    ds.save_as(path, write_like_original=False)


def bmp(path, width, height, bits, rows, table=None, compression=0, truncate=0):
    """rows: stored rows, bottom row first when height > 0; each row a bytes object without padding."""
    stride = (width * bits // 8 + 3) & ~3
    pixels = b"".join(r + b"\0" * (stride - len(r)) for r in rows)
    palette = b"".join(bytes([b, g, r, 0]) for (r, g, b) in (table or []))
    offset = 54 + len(palette)
    data = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    data += struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, compression, len(pixels), 2835, 2835,
                        len(table or []), 0)
    data += palette + pixels
    with open(path, "wb") as f:
        f.write(data[: len(data) - truncate])


def noise_frames(path, frames):
    """16 x 16 frames of fixed pseudo-random 12-bit values, so that every filter changes them."""
    ds = base(path, CT, "CT", 16, 16, frames)
    ds.SamplesPerPixel = 1
    ds.PhotometricInterpretation = "MONOCHROME2"
    ds.BitsAllocated, ds.BitsStored, ds.HighBit, ds.PixelRepresentation = 16, 12, 11, 0
    ds.PixelData = np.random.RandomState(5).randint(0, 4096, (frames, 16, 16)).astype(np.uint16).tobytes()
    ds.save_as(path, write_like_original=False)


def geometry_slice(path, number, rows, cols, spacing=(0.5, 0.5)):
    """A CT slice whose pixel holds its column plus 1000 times its row (mod 4096), for turns and flips."""
    ds = base(path, CT, "CT", rows, cols)
    ds.SamplesPerPixel = 1
    ds.PhotometricInterpretation = "MONOCHROME2"
    ds.BitsAllocated, ds.BitsStored, ds.HighBit, ds.PixelRepresentation = 16, 12, 11, 0
    ds.InstanceNumber = number
    ds.ImagePositionPatient = [0, 0, 2.5 * number]
    ds.ImageOrientationPatient = [1, 0, 0, 0, 1, 0]
    ds.PixelSpacing = list(spacing)
    y, x = np.mgrid[0:rows, 0:cols]
    ds.PixelData = ((x + 7 * y) % 4096).astype(np.uint16).tobytes()
    ds.save_as(path, write_like_original=False)


def last_id(path):
    """A data set without pixel data whose last element is Patient ID."""
    ds = base(path, CT, "CT", 8, 8)
    del ds.Rows, ds.Columns, ds.Modality, ds.StudyInstanceUID, ds.SeriesInstanceUID
    ds.PatientID = "12345678"
    ds.save_as(path, write_like_original=False)


def main():
    out = sys.argv[1]
    ct = os.path.join(out, "ct")
    os.makedirs(ct, exist_ok=True)
    numbers = list(range(1, 7))
    random.Random(7).shuffle(numbers)
    for k, number in enumerate(numbers):
        # Instance 4 is a 3-frame file; names are in shuffled order so that file order is not the answer.
        ct_slice(os.path.join(ct, "f%02d.dcm" % k), number, 2.5 * number, 3 if number == 4 else None)
    ct_slice(os.path.join(out, "single.dcm"), 1, 0.0, 1)
    # A stack longer than the frames decoded ahead and than the decoded-image budget the tests set.
    paging = os.path.join(out, "paging")
    os.makedirs(paging, exist_ok=True)
    for number in range(1, 41):
        ct_slice(os.path.join(paging, "p%02d.dcm" % number), number, 2.5 * number)
    ct_slice(os.path.join(out, "voi3.dcm"), 1, 0.0, None, 3)
    ct_slice(os.path.join(out, "voi2.dcm"), 2, 2.5, None, 2)
    enhanced_us(os.path.join(out, "us.dcm"), [1, 1, 1, 2, 2, 3])
    scaled_slice(os.path.join(out, "scaled.dcm"), 100, -5)
    ramp_frames(os.path.join(out, "ramp10.dcm"), 10)
    palette_frames(os.path.join(out, "palette.dcm"), 3)
    noise_frames(os.path.join(out, "noise10.dcm"), 10)
    last_id(os.path.join(out, "lastid.dcm"))
    geo = os.path.join(out, "geo")
    os.makedirs(geo, exist_ok=True)
    for number in (1, 2):
        geometry_slice(os.path.join(geo, "g%d.dcm" % number), number, 256, 512)
    geometry_slice(os.path.join(out, "square512.dcm"), 1, 512, 512)
    # Rows 1 mm apart, columns 0.5 mm: a stored pixel is twice as tall as it is wide.
    geometry_slice(os.path.join(out, "nonsquare.dcm"), 1, 32, 64, (1.0, 0.5))
    # 2 x 2, 24-bit, bottom-up: the bottom row (stored first) is blue, green; the top row red, white.
    bmp(os.path.join(out, "up24.bmp"), 2, 2, 24,
        [bytes([255, 0, 0, 0, 255, 0]), bytes([0, 0, 255, 255, 255, 255])])
    # The same picture top-down (negative height).
    bmp(os.path.join(out, "down24.bmp"), 2, -2, 24,
        [bytes([0, 0, 255, 255, 255, 255]), bytes([255, 0, 0, 0, 255, 0])])
    # 3 x 2, 8-bit palette, bottom-up: indexes 2 1 0 at the bottom, 0 1 2 on top.
    table = [(10, 20, 30), (200, 100, 50), (0, 255, 0)]
    bmp(os.path.join(out, "pal8.bmp"), 3, 2, 8, [bytes([2, 1, 0]), bytes([0, 1, 2])], table)
    bmp(os.path.join(out, "rgb16.bmp"), 2, 2, 16, [bytes(4), bytes(4)])
    bmp(os.path.join(out, "rle8.bmp"), 2, 2, 8, [bytes(2), bytes(2)], table, compression=1)
    bmp(os.path.join(out, "short24.bmp"), 2, 2, 24, [bytes(6), bytes(6)], truncate=3)


if __name__ == "__main__":
    main()
