"""Files of the frames view tests: a 3-frame CT of DOE^JOHN with 4 x 4 frames, SR documents and an MPEG
stream that does not decode; a 5-frame 64 x 64 CT with 0.5 mm pixels and a rescale; two CTs whose rows and
columns lie at different spacings, with bright landmarks every centimetre and one marked pixel."""
import os
import sys

import numpy as np
from pydicom.dataset import Dataset
from pydicom.uid import ExplicitVRLittleEndian, generate_uid

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../.."))
from dicom_fixtures import grey_image, new_instance  # noqa: E402

CT = "1.2.840.10008.5.1.4.1.1.2"
US = "1.2.840.10008.5.1.4.1.1.6.1"
# Stored (row, column) of the middle of the 3 x 3 block of value 4000 in each file of unequal spacing;
# the block keeps its value in the middle when the viewer stretches the image.
MARK = {"tall.dcm": (37, 83), "wide.dcm": (83, 37)}


def write(path, sop_class, modality, syntax=ExplicitVRLittleEndian, pixels=None, frames=1, size=(4, 4),
          spacing=None, rescale=None, extra=None):
    ds = new_instance(sop_class, syntax, path=path)
    ds.PatientName = "DOE^JOHN"
    ds.PatientID = "42"
    ds.Modality = modality
    ds.StudyInstanceUID = "1.2.3.4"
    ds.SeriesInstanceUID = generate_uid()
    if pixels is not None:
        grey_image(ds, *size, 16)
        ds.WindowCenter, ds.WindowWidth = 1000, 2000
        if frames > 1:
            ds.NumberOfFrames = frames
        ds.PixelData = pixels
        if spacing is not None:
            ds.PixelSpacing = list(spacing)
        if rescale is not None:
            ds.RescaleSlope, ds.RescaleIntercept = rescale
    if extra is not None:
        extra(ds)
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

    ct5 = np.stack([np.full((64, 64), 100 * (k + 1), dtype=np.uint16) for k in range(5)])
    write(os.path.join(out, "ct5.dcm"), CT, "CT", pixels=ct5.tobytes(), frames=5, size=(64, 64),
          spacing=("0.5", "0.5"), rescale=("1", "-1024"))
    # A 128 x 128 CT of 0.5 mm pixels.
    write(os.path.join(out, "square.dcm"), CT, "CT", pixels=np.full((128, 128), 40, np.uint16).tobytes(),
          size=(128, 128), spacing=("0.5", "0.5"))

    # Narrow strips 512 and 256 columns wide: arrowheads grow with the columns.
    for columns in (512, 256):
        write(os.path.join(out, "cols%d.dcm" % columns), CT, "CT",
              pixels=np.full((8, columns), 10, np.uint16).tobytes(), size=(8, columns))

    # A rescale whose values need more than 16 bits.
    write(os.path.join(out, "big_rescale.dcm"), CT, "CT", pixels=np.full((4, 4), 1000, np.uint16).tobytes(),
          rescale=("10", "50000"))

    # Rows 1 mm apart and columns 0.5 mm apart, and the other way round: a centimetre is 10 rows and
    # 20 columns (or 20 rows and 10 columns). Landmarks sit every centimetre; a small block is marked.
    for name, spacing, size, step in (("tall.dcm", ("1", "0.5"), (60, 120), (10, 20)),
                                      ("wide.dcm", ("0.5", "1"), (120, 60), (20, 10))):
        img = np.full(size, 100, dtype=np.uint16)
        img[::step[0], ::step[1]] = 3000
        r, c = MARK[name]
        img[r - 1:r + 2, c - 1:c + 2] = 4000
        write(os.path.join(out, name), CT, "CT", pixels=img.tobytes(), size=size, spacing=spacing)


    # An ultrasound image with a large region and a small one inside it.
    def regions(ds):
        items = []
        for x0, y0, x1, y1 in ((0, 0, 60, 60), (10, 10, 30, 30)):
            r = Dataset()
            r.RegionSpatialFormat = 1
            r.RegionDataType = 1
            r.RegionFlags = 0
            r.RegionLocationMinX0, r.RegionLocationMinY0 = x0, y0
            r.RegionLocationMaxX1, r.RegionLocationMaxY1 = x1, y1
            r.PhysicalUnitsXDirection = r.PhysicalUnitsYDirection = 3
            r.PhysicalDeltaX = r.PhysicalDeltaY = 0.01
            items.append(r)
        ds.SequenceOfUltrasoundRegions = items

    # Mouse tools: a 512 x 512 CT of 12 stored bits with a ramp over 0 to 2047 (widest window 4096), and
    # 300 small frames.
    def bits12(ds):
        ds.BitsStored = 12
        ds.HighBit = 11
    ramp = (np.add.outer(np.arange(512), np.arange(512)) * 2).astype(np.uint16)
    ramp[-1, -1] = 2047
    write(os.path.join(out, "ct512.dcm"), CT, "CT", pixels=ramp.tobytes(), size=(512, 512), extra=bits12)
    many = np.stack([np.full((4, 4), k, dtype=np.uint16) for k in range(300)])
    write(os.path.join(out, "ct300.dcm"), CT, "CT", pixels=many.tobytes(), frames=300)

    # Series view: a 4-frame CT of 40 rows 1 mm apart and 60 columns 0.5 mm apart, 2 mm slices.
    def slices(ds):
        ds.SliceThickness = "2"
    stack = np.stack([np.full((40, 60), 200 * (k + 1), dtype=np.uint16) for k in range(4)])
    write(os.path.join(out, "spacing4.dcm"), CT, "CT", pixels=stack.tobytes(), frames=4, size=(40, 60),
          spacing=("1", "0.5"), extra=slices)

    write(os.path.join(out, "us2.dcm"), US, "US", pixels=np.full((64, 64), 50, np.uint16).tobytes(),
          size=(64, 64), extra=regions)


if __name__ == "__main__":
    main()
