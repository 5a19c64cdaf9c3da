#!/usr/bin/python3
"""Writes the 3D view's test series into the given folder.

sphere/: a ball of radius 10 mm in a CT volume of 64 columns 0.5 mm apart by 32 rows 1 mm apart by
32 slices 1 mm apart (Pixel Spacing 1\\0.5), so it is round only when the physical box is honoured.
"""
import os
import sys

import numpy as np
import pydicom
from pydicom.uid import generate_uid

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../.."))
from dicom_fixtures import grey_image, new_instance, set_values  # noqa: E402

CT = "1.2.840.10008.5.1.4.1.1.2"


def write_slice(path, pixels, k, study, series, frame_of_reference, spacing):
    ds = new_instance(CT, path=path)
    set_values(ds, Modality="CT", PatientName="SPHERE^TEST", PatientID="3D1", StudyInstanceUID=study,
               SeriesInstanceUID=series, FrameOfReferenceUID=frame_of_reference, StudyID="1", SeriesNumber=1,
               InstanceNumber=k + 1, ImagePositionPatient=[0, 0, float(k)],
               ImageOrientationPatient=[1, 0, 0, 0, 1, 0], SliceThickness=1, PixelSpacing=spacing)
    grey_image(ds, *pixels.shape, 16)
    set_values(ds, RescaleIntercept=0, RescaleSlope=1, WindowCenter=500, WindowWidth=1000)
    ds.PixelData = pixels.astype("<u2").tobytes()
    ds.is_little_endian = True
    ds.is_implicit_VR = False
    ds.save_as(path, write_like_original=False)


def main(out):
    folder = os.path.join(out, "sphere")
    os.makedirs(folder, exist_ok=True)
    rows, columns, slices = 32, 64, 32
    row_mm, column_mm = 1.0, 0.5
    study, series, frame_of_reference = generate_uid(), generate_uid(), generate_uid()
    y, x = np.mgrid[0:rows, 0:columns]
    for k in range(slices):
        # Distances between voxel centres in millimetres, the ball centred in the box.
        d2 = ((x + 0.5) * column_mm - 16) ** 2 + ((y + 0.5) * row_mm - 16) ** 2 + ((k + 0.5) - 16) ** 2
        pixels = np.where(d2 <= 100.0, 1000, 0)
        write_slice(os.path.join(folder, "IM%04d.dcm" % (k + 1)), pixels, k, study, series,
                    frame_of_reference, [row_mm, column_mm])


if __name__ == "__main__":
    main(sys.argv[1])
