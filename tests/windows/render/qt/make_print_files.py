"""Files of the printing tests, all of patient DOE^JOHN (M), born 19650412, in one study: a 5-frame and a
7-frame 64 x 64 CT, a 256 x 256 and a 512 x 256 one-frame image, and a one-frame image with 131 top-level
elements by pydicom's count (meta group included), 130 in the viewer's list of the data set."""
import os
import sys

import numpy as np
import pydicom
from pydicom.uid import ExplicitVRLittleEndian, generate_uid

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../.."))
from dicom_fixtures import grey_image, new_instance, set_values  # noqa: E402

CT = "1.2.840.10008.5.1.4.1.1.2"
STUDY = generate_uid()


def write(path, frames, rows, columns, fill=None, pad_to=None, pad=0):
    ds = new_instance(CT, ExplicitVRLittleEndian, path=path)
    set_values(ds, PatientName="DOE^JOHN", PatientID="42", PatientSex="M", PatientBirthDate="19650412",
               StudyDate="20240102", StudyID="7", StudyDescription="PRINT", Modality="CT",
               StudyInstanceUID=STUDY, SeriesInstanceUID=generate_uid())
    grey_image(ds, rows, columns, 16)
    ds.WindowCenter, ds.WindowWidth = 1000, 2000
    if frames > 1:
        ds.NumberOfFrames = frames
    if fill is None:
        pixels = np.stack([np.full((rows, columns), 300 * (k + 1), dtype=np.uint16) for k in range(frames)])
    else:
        pixels = np.full((frames, rows, columns), fill, dtype=np.uint16)
    if pad:
        block = ds.private_block(0x0009, "PRINT TEST", create=True)
        for i in range(pad):
            block.add_new(i, "LO", "VALUE %d" % i)
    ds.PixelData = pixels.tobytes()
    ds.save_as(path, write_like_original=False)
    if pad_to is not None:
        # Private text elements fill the data set up to the count, as read back (meta group included).
        written = pydicom.dcmread(path)
        missing = pad_to - (len(written.file_meta) + len(written))
        if missing:
            write(path, frames, rows, columns, fill, pad_to, pad + missing - (0 if pad else 1))


def main():
    out = sys.argv[1]
    write(os.path.join(out, "ct5.dcm"), 5, 64, 64)
    write(os.path.join(out, "ct7.dcm"), 7, 64, 64)
    write(os.path.join(out, "square.dcm"), 1, 256, 256, fill=1000)
    write(os.path.join(out, "wide.dcm"), 1, 256, 512, fill=1000)
    write(os.path.join(out, "elements130.dcm"), 1, 16, 16, pad_to=131)


if __name__ == "__main__":
    main()
