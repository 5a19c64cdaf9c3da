#!/usr/bin/python3
"""Reads a native DICOM file with pydicom, turns its frames into RGB (or grey values) with pydicom's own
colour handling where it has one, and compares them with the expected bytes.

usage: image_data_peer.py FILE EXPECTED
  EXPECTED holds, frame after frame, row after row, RGB triplets for colour data, or little-endian grey
  values of the file's bits allocated for monochrome data.
prints: frames=N maxdiff=D
"""
import sys
import warnings

import numpy as np
import pydicom
from pydicom.pixel_data_handlers.util import apply_color_lut, convert_color_space

warnings.simplefilter("ignore")
ds = pydicom.dcmread(sys.argv[1])
expected = open(sys.argv[2], "rb").read()
pi = ds.PhotometricInterpretation.strip()
frames = int(getattr(ds, "NumberOfFrames", 1) or 1)


def partial_to_rgb(ybr):
    y, cb, cr = (ybr[..., i].astype(np.float64) for i in range(3))
    y = 1.1644 * (y - 16)
    r = y + 1.5960 * (cr - 128)
    g = y - 0.3918 * (cb - 128) - 0.8130 * (cr - 128)
    b = y + 2.0172 * (cb - 128)
    return np.clip(np.rint(np.stack([r, g, b], axis=-1)), 0, 255)


if pi == "YBR_PARTIAL_422":
    # pydicom unpacks 4:2:2 samples for YBR_FULL_422 only; the layout is the same.
    ds.PhotometricInterpretation = "YBR_FULL_422"
    got = partial_to_rgb(ds.pixel_array)
elif pi in ("YBR_FULL", "YBR_FULL_422"):
    got = convert_color_space(ds.pixel_array, pi, "RGB")
elif pi == "YBR_ICT":
    # The irreversible colour transform is the YBR_FULL matrix.
    got = convert_color_space(ds.pixel_array, "YBR_FULL", "RGB")
elif pi == "PALETTE COLOR":
    got = apply_color_lut(ds.pixel_array, ds).astype(np.int64) >> 8
elif pi == "ARGB":
    got = ds.pixel_array[..., 1:4]
elif pi == "RGBA":
    got = ds.pixel_array[..., 0:3]
elif pi == "CMYK":
    cmyk = ds.pixel_array.astype(np.int64)
    white = 255 - cmyk[..., 3:4]
    got = white - cmyk[..., 0:3]
else:
    got = ds.pixel_array

got = np.asarray(got).astype(np.int64)
if pi.startswith("MONOCHROME"):
    want = np.frombuffer(expected, dtype="<u%d" % (ds.BitsAllocated // 8)).astype(np.int64)
else:
    want = np.frombuffer(expected, dtype=np.uint8).astype(np.int64)
got = got.reshape(-1)
if got.size != want.size:
    print(f"frames={frames} size={got.size} expected={want.size} maxdiff=999")
    sys.exit(0)
print(f"frames={frames} maxdiff={int(np.abs(got - want).max())}")
