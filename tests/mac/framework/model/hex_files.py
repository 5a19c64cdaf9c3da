#!/usr/bin/python3
"""Fixtures of the hex viewers and their element tree, and pydicom's view of their frames.

usage: hex_files.py make OUTDIR          writes nested_explicit.dcm and nested_implicit.dcm (three items in a
                                         sequence, the third holding a sequence of its own, one of them of
                                         undefined length, and an empty element), native3.dcm (three 8-bit
                                         4 x 3 frames), encaps3.dcm (RLE, offset table and three fragments)
                                         and truncated.dcm (native3.dcm cut inside its second frame)
       hex_files.py frame FILE N OUT     writes frame N (from 0) as pydicom extracts it: the native
                                         frame's bytes, or the N-th fragment of encapsulated data
       hex_files.py items BYTES          BYTES is a bare explicit VR little endian data set: prints where
                                         its Pixel Data element starts, then where each of its items starts
"""
import os
import sys

import numpy as np
import pydicom
from pydicom.encaps import encapsulate, generate_pixel_data_frame
from pydicom.sequence import Sequence
from pydicom.dataset import Dataset
from pydicom.uid import ExplicitVRLittleEndian, ImplicitVRLittleEndian, RLELossless, generate_uid

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../.."))
from dicom_fixtures import SECONDARY_CAPTURE, grey_image, new_instance  # noqa: E402

ROWS, COLUMNS, FRAMES = 3, 4, 3


def image_module(ds, frames=FRAMES):
    ds.Modality = "OT"
    ds.StudyInstanceUID = generate_uid()
    ds.SeriesInstanceUID = generate_uid()
    ds.NumberOfFrames = frames
    grey_image(ds, ROWS, COLUMNS, 8)


def frames():
    return np.arange(FRAMES * ROWS * COLUMNS, dtype=np.uint8).reshape(FRAMES, ROWS, COLUMNS) * 7 + 3


def nested(out, name, syntax):
    ds = new_instance(SECONDARY_CAPTURE, syntax)
    ds.Modality = "OT"
    ds.PatientName = "Doe^Jane"
    ds.PatientID = ""
    items = []
    for i in range(3):
        item = Dataset()
        item.ReferencedSOPClassUID = SECONDARY_CAPTURE
        item.ReferencedSOPInstanceUID = "1.2.3.%d" % i
        if i == 2:
            code = Dataset()
            code.CodeValue = "121311"
            code.CodingSchemeDesignator = "DCM"
            code.CodeMeaning = "Localizer"
            item.PurposeOfReferenceCodeSequence = Sequence([code])
            item["PurposeOfReferenceCodeSequence"].is_undefined_length = True
        items.append(item)
    ds.ReferencedImageSequence = Sequence(items)
    ds.StudyDescription = "Nested"
    ds.save_as(os.path.join(out, name), write_like_original=False)


def make(out):
    nested(out, "nested_explicit.dcm", ExplicitVRLittleEndian)
    nested(out, "nested_implicit.dcm", ImplicitVRLittleEndian)

    ds = new_instance(SECONDARY_CAPTURE, ExplicitVRLittleEndian)
    image_module(ds)
    ds.PixelData = frames().tobytes()
    ds.save_as(os.path.join(out, "native3.dcm"), write_like_original=False)
    whole = open(os.path.join(out, "native3.dcm"), "rb").read()
    cut = len(whole) - ROWS * COLUMNS - ROWS * COLUMNS // 2
    open(os.path.join(out, "truncated.dcm"), "wb").write(whole[:cut])

    ds = new_instance(SECONDARY_CAPTURE, RLELossless)
    ds.is_little_endian, ds.is_implicit_VR = True, False
    image_module(ds)
    ds.PixelData = encapsulate([rle(f) for f in frames()],
                               has_bot=True)
    ds["PixelData"].is_undefined_length = True
    ds["PixelData"].VR = "OB"
    ds.save_as(os.path.join(out, "encaps3.dcm"), write_like_original=False)


def rle(frame):
    from pydicom.pixel_data_handlers.rle_handler import rle_encode_frame
    return rle_encode_frame(frame)


def frame(path, n, out):
    ds = pydicom.dcmread(path)
    if ds.file_meta.TransferSyntaxUID.is_compressed:
        data = list(generate_pixel_data_frame(ds.PixelData, int(ds.NumberOfFrames)))[n]
    else:
        size = ds.Rows * ds.Columns * ds.SamplesPerPixel * ds.BitsAllocated // 8
        data = ds.PixelData[n * size:(n + 1) * size]
    open(out, "wb").write(data)


def items(path):
    from io import BytesIO
    from pydicom.encaps import generate_pixel_data_fragment
    from pydicom.filereader import data_element_generator
    data = open(path, "rb").read()
    for element in data_element_generator(BytesIO(data), False, True):
        if element.tag == 0x7FE00010:
            print(element.value_tell - 12)
            fp = pydicom.filebase.DicomBytesIO(data)
            fp.is_little_endian = True
            fp.seek(element.value_tell)
            while True:
                start = fp.tell()
                try:
                    next(generate_pixel_data_fragment(fp))
                except StopIteration:
                    break
                print(start)
            break


if __name__ == "__main__":
    if sys.argv[1] == "make":
        make(sys.argv[2])
    elif sys.argv[1] == "items":
        items(sys.argv[2])
    elif sys.argv[1] == "frame":
        frame(sys.argv[2], int(sys.argv[3]), sys.argv[4])
    else:
        sys.exit(__doc__)
