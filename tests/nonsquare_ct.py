#!/usr/bin/python3
"""A CT image of non-square pixels, and what numpy measures of its stored values under selection masks.

    nonsquare_ct.py make OUT KIND SEED
        a 64 x 48 CT of 12 stored bits: a ramp under noise drawn from SEED; KIND native or rle has rows
        twice as far apart as columns (spacing 1\\0.5, slope 1, intercept -1024; rle run-length coded),
        aspect has columns 1.5 times as wide as rows (aspect ratio 2\\3, slope 2, intercept -1000)
    nonsquare_ct.py measure FILE MASKS WIDTH HEIGHT SX SY
        MASKS a comma-separated list of mask files of WIDTH x HEIGHT bytes (0 outside); a stored pixel
        counts when the mask holds it at the centre of its block of SX x SY shown pixels. One line a mask:
        the shown pixels it selects, then the minimum, maximum, mean and standard deviation of the
        rescaled stored values it picks; and MASK.listing beside each mask, the picked stored pixels as
        the selection pixel listing writes them (a header line, then x, y and the stored value, tab-
        separated, CR LF ended)
"""
import os
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from dicom_fixtures import new_instance  # noqa: E402


def make(out, kind, seed):
    from pydicom.uid import RLELossless
    ds = new_instance("1.2.840.10008.5.1.4.1.1.2")
    ds.Modality = "CT"
    ds.Rows, ds.Columns = 48, 64
    ds.SamplesPerPixel, ds.PhotometricInterpretation = 1, "MONOCHROME2"
    ds.BitsAllocated, ds.BitsStored, ds.HighBit, ds.PixelRepresentation = 16, 12, 11, 0
    rng = np.random.default_rng(seed)
    # A smooth ramp under sharp noise, so that blending shows in both the mean and the spread.
    y, x = np.mgrid[0:48, 0:64]
    values = (x * 30 + y * 11 + rng.integers(0, 900, (48, 64))).astype("<u2")
    if kind == "aspect":
        ds.PixelAspectRatio = ["2", "3"]
        ds.RescaleSlope, ds.RescaleIntercept = "2", "-1000"
    else:
        ds.PixelSpacing = ["1", "0.5"]
        ds.RescaleSlope, ds.RescaleIntercept = "1", "-1024"
    ds.PixelData = values.tobytes()
    ds.is_little_endian, ds.is_implicit_VR = True, False
    if kind == "rle":
        ds.compress(RLELossless)
    ds.save_as(out, write_like_original=False)


def measure(path, masks, width, height, sx, sy):
    import pydicom
    from pydicom.pixel_data_handlers.util import apply_modality_lut
    ds = pydicom.dcmread(path)
    values = apply_modality_lut(ds.pixel_array, ds).astype(np.float64)
    ys = np.floor((np.arange(values.shape[0]) + 0.5) * sy).astype(int)
    xs = np.floor((np.arange(values.shape[1]) + 0.5) * sx).astype(int)
    assert ys.max() < height and xs.max() < width
    for mask in masks.split(","):
        shown = np.fromfile(mask, dtype=np.uint8).reshape(height, width) != 0
        picked = shown[ys][:, xs]
        v = values[picked]
        print(int(shown.sum()), v.min(), v.max(), v.mean(), v.std())
        listing = "XPos\tYPos\tLuminance\r\n"
        for y, x in zip(*np.nonzero(picked)):
            listing += "%d\t%d\t%d\r\n" % (x, y, ds.pixel_array[y, x])
        open(mask + ".listing", "w", newline="").write(listing)


if __name__ == "__main__":
    if sys.argv[1] == "make":
        make(sys.argv[2], sys.argv[3], int(sys.argv[4]))
    elif sys.argv[1] == "measure":
        measure(sys.argv[2], sys.argv[3], int(sys.argv[4]), int(sys.argv[5]), float(sys.argv[6]),
                float(sys.argv[7]))
    else:
        sys.exit("unknown command " + sys.argv[1])
