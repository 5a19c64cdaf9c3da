"""A generated disc for the viewer benchmarks: CT series of single-frame square images under DICOM/,
named like a disc's files; the benchmark writes the DICOMDIR with the core.

    make_tarnwick_disc.py FOLDER [IMAGES [SERIES [SIZE]]]   1,000 images of 256 x 256 in one series
                                                            unless told otherwise; several series share
                                                            the images evenly, one study"""
import os
import sys

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../tests"))
from dicom_fixtures import new_instance  # noqa: E402
from pydicom.uid import generate_uid  # noqa: E402

CT = "1.2.840.10008.5.1.4.1.1.2"


def main():
    out = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 1000
    series_count = max(1, int(sys.argv[3])) if len(sys.argv) > 3 else 1
    size = int(sys.argv[4]) if len(sys.argv) > 4 else 256
    per_series = (count + series_count - 1) // series_count
    study, frame_of_reference = generate_uid(), generate_uid()
    series_uids = [generate_uid() for _ in range(series_count)]
    y, x = np.mgrid[0:size, 0:size]
    for n in range(count):
        s, i = n // per_series, n % per_series
        series = series_uids[s]
        folder = os.path.join(out, "DICOM", "S%04d" % (s + 1))
        os.makedirs(folder, exist_ok=True)
        path = os.path.join(folder, "IM%06d" % (i + 1))
        ds = new_instance(CT, path=path)
        ds.PatientName = "BENCH^DISC"
        ds.PatientID = "B1"
        ds.Modality = "CT"
        ds.StudyInstanceUID = study
        ds.SeriesInstanceUID = series
        ds.FrameOfReferenceUID = frame_of_reference
        ds.StudyID = "1"
        ds.SeriesNumber = s + 1
        ds.InstanceNumber = i + 1
        ds.ImagePositionPatient = [0, 0, float(i)]
        ds.ImageOrientationPatient = [1, 0, 0, 0, 1, 0]
        ds.PixelSpacing = [0.5, 0.5]
        ds.SliceThickness = 1
        ds.Rows = ds.Columns = size
        ds.SamplesPerPixel = 1
        ds.PhotometricInterpretation = "MONOCHROME2"
        ds.BitsAllocated = 16
        ds.BitsStored = 12
        ds.HighBit = 11
        ds.PixelRepresentation = 0
        ds.WindowCenter, ds.WindowWidth = 1064, 400
        ds.RescaleIntercept, ds.RescaleSlope = -1024, 1
        pixels = ((x + y + i) % 2048 + 512).astype(np.uint16)
        ds.PixelData = pixels.tobytes()
        ds.is_little_endian = True
        ds.is_implicit_VR = False
        ds.save_as(path, write_like_original=False)


if __name__ == "__main__":
    main()
