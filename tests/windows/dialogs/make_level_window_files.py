"""Files of the level/window dialog tests, written with pydicom: CT slices (intercept -1024) of one
series carrying three, two or no VOI LUTs, and an RGB picture.

Usage: make_level_window_files.py OUTPUT_FOLDER
"""
import os
import struct
import sys

import numpy as np
from pydicom.dataset import Dataset
from pydicom.sequence import Sequence

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../.."))
from dicom_fixtures import grey_image, new_instance, set_values  # noqa: E402

CT = "1.2.840.10008.5.1.4.1.1.2"
SC = "1.2.840.10008.5.1.4.1.1.7"


def base(path, sop_class, modality, number):
    ds = new_instance(sop_class, path=path)
    set_values(ds, StudyInstanceUID="1.2.826.0.1.3680043.8.498.10",
               SeriesInstanceUID="1.2.826.0.1.3680043.8.498.11", PatientName="Window^Test", PatientID="W1",
               Modality=modality, InstanceNumber=number)
    ds.Rows, ds.Columns = 8, 8
    ds.is_little_endian, ds.is_implicit_VR = True, False
    return ds


def ct(path, number, luts):
    """An 8 x 8 slice of stored values 0 to 4032 in steps of 64 (HU -1024 to 3008); VOI LUT k maps the
    values to levels of its own, so each LUT shows a different picture."""
    ds = base(path, CT, "CT", number)
    grey_image(ds, 8, 8, 16, 12)
    set_values(ds, ImagePositionPatient=[0, 0, 2.5 * number], ImageOrientationPatient=[1, 0, 0, 0, 1, 0],
               PixelSpacing=[0.5, 0.5], RescaleIntercept=-1024, RescaleSlope=1, WindowCenter=40,
               WindowWidth=400)
    if luts:
        items = []
        for k in range(luts):
            item = Dataset()
            item.LUTDescriptor = [2, 1000, 16]
            item.LUTData = struct.pack("<2H", 500 * k, 4095 - 1500 * k)
            items.append(item)
        ds.VOILUTSequence = Sequence(items)
    ds.PixelData = (64 * np.arange(64, dtype=np.uint16)).tobytes()
    ds.save_as(path, write_like_original=False)


def rgb(path):
    ds = base(path, SC, "OT", 1)
    ds.SamplesPerPixel = 3
    ds.PhotometricInterpretation = "RGB"
    ds.PlanarConfiguration = 0
    ds.BitsAllocated, ds.BitsStored, ds.HighBit, ds.PixelRepresentation = 8, 8, 7, 0
    ds.PixelData = np.tile(np.array([200, 30, 10], dtype=np.uint8), 64).tobytes()
    ds.save_as(path, write_like_original=False)


def main():
    out = sys.argv[1]
    for name, number, luts in (("lut3a", 1, 3), ("lut3b", 2, 3), ("lut2", 3, 2), ("lut0", 4, 0)):
        ct(os.path.join(out, name + ".dcm"), number, luts)
    rgb(os.path.join(out, "rgb.dcm"))


if __name__ == "__main__":
    main()
