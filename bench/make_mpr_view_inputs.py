"""Inputs of the MPR view benchmarks.

  make_mpr_view_inputs.py FOLDER

writes FOLDER/ct/IM%03d.dcm (300 axial CT slices of 512 x 512, 0.7 mm pixels, 0.7 mm apart) and
FOLDER/loc/IM%03d.dcm (500 axial slices of 64 x 64 whose coronal scout is FOLDER/loc/scout/scout.dcm),
all in one frame of reference per set.
"""
import os
import sys

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../tests"))
from dicom_fixtures import new_instance  # noqa: E402
from pydicom.uid import generate_uid  # noqa: E402

CT = "1.2.840.10008.5.1.4.1.1.2"


def slice_file(path, study, series, frame_of_reference, k, position, orientation, spacing, pixels, image_type=None):
    ds = new_instance(CT, path=path)
    ds.PatientName, ds.PatientID, ds.Modality = "Bench^MPR", "B1", "CT"
    ds.StudyInstanceUID, ds.SeriesInstanceUID = study, series
    ds.FrameOfReferenceUID = frame_of_reference
    if image_type:
        ds.ImageType = image_type
    ds.InstanceNumber = k + 1
    ds.ImagePositionPatient = position
    ds.ImageOrientationPatient = orientation
    ds.PixelSpacing = [spacing, spacing]
    ds.SliceThickness = spacing
    ds.SamplesPerPixel, ds.PhotometricInterpretation = 1, "MONOCHROME2"
    ds.Rows, ds.Columns = pixels.shape
    ds.BitsAllocated, ds.BitsStored, ds.HighBit, ds.PixelRepresentation = 16, 16, 15, 1
    ds.RescaleIntercept, ds.RescaleSlope = 0, 1
    ds.WindowCenter, ds.WindowWidth = 40, 400
    ds.PixelData = pixels.astype(np.int16).tobytes()
    ds.is_little_endian, ds.is_implicit_VR = True, False
    ds.save_as(path, write_like_original=False)


def main():
    out = sys.argv[1]
    y, x = np.mgrid[0:512, 0:512]
    base = ((x - 256) ** 2 + (y - 256) ** 2 < 200 ** 2) * 300
    os.makedirs(os.path.join(out, "ct"), exist_ok=True)
    study, series, frame = generate_uid(), generate_uid(), generate_uid()
    for k in range(300):
        pixels = base + ((x + y + 3 * k) % 64)
        slice_file(os.path.join(out, "ct", "IM%03d.dcm" % k), study, series, frame, k,
                   [-179.2, -179.2, 100.0 - 0.7 * k], [1, 0, 0, 0, 1, 0], 0.7, pixels)

    os.makedirs(os.path.join(out, "loc", "scout"), exist_ok=True)
    study, series, frame = generate_uid(), generate_uid(), generate_uid()
    small = np.full((64, 64), 100)
    for k in range(500):
        slice_file(os.path.join(out, "loc", "IM%03d.dcm" % k), study, series, frame, k,
                   [-32.0, -32.0, 100.0 - 0.4 * k], [1, 0, 0, 0, 1, 0], 1.0, small)
    slice_file(os.path.join(out, "loc", "scout", "scout.dcm"), study, generate_uid(), frame, 0,
               [-128.0, 0.0, 120.0], [1, 0, 0, 0, 0, -1], 1.0, np.full((256, 256), 50),
               ["ORIGINAL", "PRIMARY", "LOCALIZER"])


main()
