"""Files of the frames view tests: a 3-frame CT of DOE^JOHN with 4 x 4 frames, SR documents and an MPEG
stream that does not decode."""
import os
import sys

import numpy as np
from pydicom.uid import ExplicitVRLittleEndian, generate_uid

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../.."))
from dicom_fixtures import new_instance  # noqa: E402

CT = "1.2.840.10008.5.1.4.1.1.2"


def write(path, sop_class, modality, syntax=ExplicitVRLittleEndian, pixels=None, frames=1):
    ds = new_instance(sop_class, syntax, path=path)
    ds.PatientName = "DOE^JOHN"
    ds.PatientID = "42"
    ds.Modality = modality
    ds.StudyInstanceUID = "1.2.3.4"
    ds.SeriesInstanceUID = generate_uid()
    if pixels is not None:
        ds.Rows, ds.Columns = 4, 4
        ds.SamplesPerPixel = 1
        ds.PhotometricInterpretation = "MONOCHROME2"
        ds.BitsAllocated = ds.BitsStored = 16
        ds.HighBit = 15
        ds.PixelRepresentation = 0
        ds.WindowCenter, ds.WindowWidth = 1000, 2000
        if frames > 1:
            ds.NumberOfFrames = frames
        ds.PixelData = pixels
    ds.is_little_endian = True
    ds.is_implicit_VR = False
    ds.save_as(path, write_like_original=False)


def main():
    out = sys.argv[1]
    frames = np.stack([np.full((4, 4), 500 * (k + 1), dtype=np.uint16) for k in range(3)])
    write(os.path.join(out, "ct3.dcm"), CT, "CT", pixels=frames.tobytes(), frames=3)
    write(os.path.join(out, "basic_sr.dcm"), "1.2.840.10008.5.1.4.1.1.88.11", "SR")
    write(os.path.join(out, "other_sr.dcm"), "1.2.840.10008.5.1.4.1.1.88.99", "SR")
    write(os.path.join(out, "doc.dcm"), "1.2.840.10008.5.1.4.1.1.104.2", "DOC")


if __name__ == "__main__":
    main()
