#!/usr/bin/python3
"""Writes small files whose pixel data no image can be made from, one kind each, into the folder given,
and prints their names: bits allocated 0 or 64, more bits stored than allocated, a row of 65535 columns
or 65535 rows over a few bytes, -1 frames, empty pixel data, no rows, three samples called monochrome,
five samples, RLE segments that start past their fragment, and four files cut inside their pixel data
(native explicit and implicit VR, RLE, JPEG). The header around the pixels is a plain secondary capture
that reads.
"""
import io
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../.."))

from dicom_fixtures import grey_image, new_instance
from pydicom.encaps import encapsulate
from pydicom.uid import (ExplicitVRLittleEndian, ImplicitVRLittleEndian, JPEGBaseline8Bit, RLELossless,
                         generate_uid)

SIDE = 16


def base(syntax=ExplicitVRLittleEndian):
    ds = new_instance(syntax=syntax)
    ds.Modality = "OT"
    ds.PatientName = "Unusable^Pixels"
    ds.PatientID = "U1"
    ds.StudyInstanceUID = generate_uid()
    ds.SeriesInstanceUID = generate_uid()
    grey_image(ds, SIDE, SIDE, 8)
    ds.PixelData = bytes(range(256)) * (SIDE * SIDE // 256)
    return ds


def saved(ds):
    out = io.BytesIO()
    syntax = ds.file_meta.TransferSyntaxUID
    ds.is_little_endian = True
    ds.is_implicit_VR = syntax == ImplicitVRLittleEndian
    ds.save_as(out, write_like_original=False)
    return out.getvalue()


def rle_frame(samples):
    # One segment of literal runs of up to 128 bytes.
    body = b""
    for at in range(0, len(samples), 128):
        run = samples[at:at + 128]
        body += bytes([len(run) - 1]) + run
    return struct.pack("<16I", 1, 64, *([0] * 14)) + body


def jpeg_frame():
    from pydicom.data import get_testdata_file
    import pydicom
    source = pydicom.dcmread(get_testdata_file("SC_rgb_jpeg_dcmtk.dcm"))
    from pydicom.encaps import generate_pixel_data_frame
    return next(generate_pixel_data_frame(source.PixelData)), source


def cases():
    ds = base()
    ds.BitsAllocated, ds.BitsStored, ds.HighBit = 0, 0, 0
    yield "bits_0", saved(ds)

    ds = base()
    ds.BitsAllocated, ds.BitsStored, ds.HighBit = 64, 64, 63
    ds.PixelData = bytes(SIDE * SIDE * 8)
    yield "bits_64", saved(ds)

    ds = base()
    ds.BitsStored, ds.HighBit = 16, 15
    yield "stored_above_allocated", saved(ds)

    ds = base()
    ds.Rows, ds.Columns = 1, 65535
    yield "columns_65535", saved(ds)

    ds = base()
    ds.Rows = 65535
    yield "rows_65535", saved(ds)

    ds = base()
    ds.NumberOfFrames = "-1"
    yield "frames_minus_1", saved(ds)

    ds = base()
    ds.PixelData = b""
    yield "empty_pixel_data", saved(ds)

    ds = base()
    ds.Rows = 0
    yield "rows_0", saved(ds)

    ds = base()
    ds.SamplesPerPixel = 3
    ds.PlanarConfiguration = 0
    ds.PixelData = bytes(SIDE * SIDE * 3)
    yield "samples_3_monochrome", saved(ds)

    ds = base()
    ds.SamplesPerPixel = 5
    ds.PhotometricInterpretation = "RGB"
    ds.PlanarConfiguration = 0
    ds.PixelData = bytes(SIDE * SIDE * 5)
    yield "samples_5", saved(ds)

    ds = base(RLELossless)
    frame = bytearray(rle_frame(bytes(SIDE * SIDE)))
    struct.pack_into("<I", frame, 4, 100000)
    ds.PixelData = encapsulate([bytes(frame)])
    yield "rle_bad_offsets", saved(ds)

    # Cut inside the pixel data: the last element's value stops short of its length.
    ds = base()
    yield "cut_explicit", saved(ds)[:-100]
    ds = base(ImplicitVRLittleEndian)
    yield "cut_implicit", saved(ds)[:-100]
    ds = base(RLELossless)
    ds.PixelData = encapsulate([rle_frame(bytes(range(256)) * (SIDE * SIDE // 256))])
    yield "cut_rle", saved(ds)[:-60]
    stream, source = jpeg_frame()
    ds = base(JPEGBaseline8Bit)
    ds.Rows, ds.Columns = source.Rows, source.Columns
    ds.SamplesPerPixel = 3
    ds.PhotometricInterpretation = source.PhotometricInterpretation
    ds.PlanarConfiguration = 0
    ds.PixelData = encapsulate([stream])
    whole = saved(ds)
    yield "cut_jpeg", whole[:len(whole) - len(stream) // 2]


def main():
    out = sys.argv[1]
    for name, data in cases():
        with open(os.path.join(out, name + ".dcm"), "wb") as f:
            f.write(data)
        print(name + ".dcm")


if __name__ == "__main__":
    main()
