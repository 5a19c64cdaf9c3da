"""Files of the series preview tests: a wide 512 x 256 CT with a rescaled window, a three-frame image,
a header without pixel data holding an empty sequence, a sequence with an item, byte, number and
decimal values, and an RLE-compressed image whose pixel data is encapsulated.

Usage: make_preview_files.py OUTPUT_FOLDER
"""
import os
import sys

import numpy as np
from pydicom.dataset import Dataset
from pydicom.sequence import Sequence
from pydicom.uid import RLELossless

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../.."))
from dicom_fixtures import grey_image, new_instance, set_values  # noqa: E402

CT = "1.2.840.10008.5.1.4.1.1.2"


def image(path, rows, cols, frames=None):
    ds = new_instance(CT, path=path)
    set_values(ds, PatientName="DOE^JOHN", PatientID="P1", Modality="CT", SeriesDescription="CHEST",
               StudyInstanceUID="1.2.826.0.1.3680043.8.498.11",
               SeriesInstanceUID="1.2.826.0.1.3680043.8.498.12")
    if frames:
        ds.NumberOfFrames = frames
    ds.is_little_endian, ds.is_implicit_VR = True, False
    pixels = np.arange((frames or 1) * rows * cols, dtype=np.uint32) % 4096
    grey_image(ds, rows, cols, 16, 12)
    ds.PixelData = pixels.astype(np.uint16).tobytes()
    return ds


def main(out):
    wide = image(os.path.join(out, "wide.dcm"), 256, 512)
    wide.WindowCenter, wide.WindowWidth = 40, 400
    wide.RescaleIntercept, wide.RescaleSlope = -1024, 2
    wide.save_as(wide.filename, write_like_original=False)

    three = image(os.path.join(out, "three.dcm"), 8, 8, frames=3)
    three.save_as(three.filename, write_like_original=False)

    path = os.path.join(out, "header.dcm")
    ds = new_instance(path=path)
    ds.PatientName = "DOE^JANE"
    ds.Modality = "OT"
    ds.ReferencedImageSequence = Sequence([])
    item = Dataset()
    item.CodeValue = "T-D3000"
    ds.AnatomicRegionSequence = Sequence([item])
    ds.SliceThickness = "2.5"
    ds.add_new(0x00091010, "LO", "MAKER")
    ds.add_new(0x00091011, "OB", bytes(range(1, 11)))
    ds.add_new(0x00091012, "US", [3, 7, 11])
    ds.is_little_endian, ds.is_implicit_VR = True, False
    ds.save_as(path, write_like_original=False)

    rle = image(os.path.join(out, "rle.dcm"), 16, 16, frames=2)
    rle.compress(RLELossless)
    rle.save_as(rle.filename, write_like_original=False)


if __name__ == "__main__":
    main(sys.argv[1])
