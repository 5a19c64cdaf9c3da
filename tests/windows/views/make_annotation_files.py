"""Files of the annotation tool and entry tests: a 10-frame 64 x 64 CT, and one-frame CTs whose names are
in Latin-1 ("ISO_IR 100") and in UTF-8 ("ISO_IR 192")."""
import os
import sys

import numpy as np
from pydicom.uid import ExplicitVRLittleEndian, generate_uid

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../.."))
from dicom_fixtures import grey_pixels, new_instance  # noqa: E402

CT = "1.2.840.10008.5.1.4.1.1.2"


def write(path, frames, charset, name):
    ds = new_instance(CT, ExplicitVRLittleEndian, path=path)
    if charset:
        ds.SpecificCharacterSet = charset
    ds.PatientName = name
    ds.PatientID = "42"
    ds.Modality = "CT"
    ds.StudyInstanceUID = generate_uid()
    ds.SeriesInstanceUID = generate_uid()
    ds.WindowCenter, ds.WindowWidth = 500, 1000
    if frames > 1:
        ds.NumberOfFrames = frames
    grey_pixels(ds, 64, 64, 16,
                np.stack([np.full((64, 64), 50 * (k + 1), np.uint16) for k in range(frames)]).tobytes())
    ds.is_little_endian = True
    ds.is_implicit_VR = False
    ds.save_as(path, write_like_original=False)


def main():
    out = sys.argv[1]
    write(os.path.join(out, "ct10.dcm"), 10, None, "DOE^JOHN")
    write(os.path.join(out, "latin1.dcm"), 1, "ISO_IR 100", "M\u00fcller^Hans")
    write(os.path.join(out, "utf8.dcm"), 1, "ISO_IR 192", "\u0393\u03b9\u03ac\u03bd\u03bd\u03b7\u03c2^Nikos")


if __name__ == "__main__":
    main()
