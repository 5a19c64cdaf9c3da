"""Files of the document command tests: a 512 x 512 16-bit CT, a three-file MR series with spacing and
thickness, a two-frame cine with a frame time, and an ultrasound frame with two regions."""
import os
import sys

import numpy as np
from pydicom.dataset import Dataset
from pydicom.sequence import Sequence
from pydicom.uid import generate_uid

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../.."))
from dicom_fixtures import new_instance  # noqa: E402


def write(path, sop_class, modality, pixels, series_uid=None, **elements):
    ds = new_instance(sop_class, path=path)
    ds.PatientName = "DOE^JANE"
    ds.PatientID = "7"
    ds.Modality = modality
    ds.StudyInstanceUID = "1.2.3.4.5"
    ds.SeriesInstanceUID = series_uid or generate_uid()
    frames = pixels if pixels.ndim == 3 else pixels[np.newaxis]
    ds.Rows, ds.Columns = frames.shape[1], frames.shape[2]
    ds.SamplesPerPixel = 1
    ds.PhotometricInterpretation = "MONOCHROME2"
    if pixels.dtype == np.uint8:
        ds.BitsAllocated = ds.BitsStored = 8
        ds.HighBit = 7
    else:
        ds.BitsAllocated = ds.BitsStored = 16
        ds.HighBit = 15
    ds.PixelRepresentation = 0
    if pixels.ndim == 3:
        ds.NumberOfFrames = frames.shape[0]
    for key, value in elements.items():
        setattr(ds, key, value)
    ds.PixelData = frames.tobytes()
    ds.is_little_endian = True
    ds.is_implicit_VR = False
    ds.save_as(path, write_like_original=False)


def region(data_type, delta_x, delta_y):
    r = Dataset()
    r.RegionSpatialFormat = 1
    r.RegionDataType = data_type
    r.RegionFlags = 0
    r.RegionLocationMinX0, r.RegionLocationMinY0 = 0, 0
    r.RegionLocationMaxX1, r.RegionLocationMaxY1 = 31, 31
    r.PhysicalUnitsXDirection = 3
    r.PhysicalUnitsYDirection = 3
    r.PhysicalDeltaX = delta_x
    r.PhysicalDeltaY = delta_y
    return r


def main():
    out = sys.argv[1]
    ramp = (np.arange(512 * 512, dtype=np.uint32).reshape(512, 512) % 4096).astype(np.uint16)
    write(os.path.join(out, "ct512.dcm"), "1.2.840.10008.5.1.4.1.1.2", "CT", ramp,
          PixelSpacing=[0.7, 0.7], WindowCenter=2048, WindowWidth=4096)
    series = generate_uid()
    for k in range(3):
        write(os.path.join(out, "mr%d.dcm" % k), "1.2.840.10008.5.1.4.1.1.4", "MR",
              np.full((8, 8), 100 * (k + 1), dtype=np.uint16), series_uid=series,
              PixelSpacing=[1.0, 1.0], SliceThickness=3, InstanceNumber=k + 1,
              ImagePositionPatient=[0, 0, 3 * k], ImageOrientationPatient=[1, 0, 0, 0, 1, 0])
    write(os.path.join(out, "cine.dcm"), "1.2.840.10008.5.1.4.1.1.7.2", "OT",
          np.zeros((2, 8, 8), dtype=np.uint8), FrameTime=40, FrameIncrementPointer=0x00181063)
    us = Sequence([region(1, 0.05, 0.05), region(2, 0.0125, 0.025)])
    write(os.path.join(out, "us.dcm"), "1.2.840.10008.5.1.4.1.1.6.1", "US",
          np.zeros((32, 32), dtype=np.uint8), SequenceOfUltrasoundRegions=us)


if __name__ == "__main__":
    main()
