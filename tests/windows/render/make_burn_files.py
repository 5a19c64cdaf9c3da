#!/usr/bin/python3
"""Writes the grey DICOM files the burning and composition tests read, and burn_expected.json with the
lengths numpy measures on the shown (shape-corrected) image of the file with unequal spacings.

usage: make_burn_files.py OUTDIR
"""
import json
import os
import sys

import numpy as np
from pydicom.uid import generate_uid

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../.."))
from dicom_fixtures import SECONDARY_CAPTURE, grey_image, new_instance  # noqa: E402

out = sys.argv[1]


def write(name, rows, columns, spacing=None, frames=1, modality="CT", windows=None, overlay=None):
    ds = new_instance(SECONDARY_CAPTURE)
    ds.StudyInstanceUID = generate_uid()
    ds.SeriesInstanceUID = generate_uid()
    ds.Modality = modality
    ds.PatientName = "Burn^Test"
    grey_image(ds, rows, columns, 16, 12)
    if spacing:
        ds.PixelSpacing = spacing
    yy, xx = np.mgrid[0:rows, 0:columns]
    pixels = ((xx * 7 + yy * 3) % 4096).astype(np.uint16)
    if frames > 1:
        ds.NumberOfFrames = frames
        pixels = np.stack([(pixels + 100 * k) % 4096 for k in range(frames)])
        # One window per frame, so each frame's corner texts can tell their own.
        ds.WindowCenter = [str(c) for c, _ in windows]
        ds.WindowWidth = [str(w) for _, w in windows]
    else:
        ds.WindowCenter, ds.WindowWidth = "2048", "4096"
    if overlay is not None:
        # A graphic overlay plane of the image's size: its set bits packed from the lowest bit up.
        ds.add_new(0x60000010, "US", rows)
        ds.add_new(0x60000011, "US", columns)
        ds.add_new(0x60000040, "CS", "G")
        ds.add_new(0x60000050, "SS", [1, 1])
        ds.add_new(0x60000100, "US", 1)
        ds.add_new(0x60000102, "US", 0)
        packed = np.packbits(overlay.astype(np.uint8).ravel(), bitorder="little").tobytes()
        ds.add_new(0x60003000, "OW", packed + b"\0" * (len(packed) % 2))
    ds.PixelData = pixels.astype(np.uint16).tobytes()
    ds.is_little_endian, ds.is_implicit_VR = True, False
    ds.save_as(os.path.join(out, name + ".dcm"), write_like_original=False)


write("ct512", 512, 512, ["0.5", "0.5"])
write("ct256", 256, 256, ["1", "1"])
write("small64", 64, 64, ["2", "2"])
write("nospacing", 64, 64)
write("plain256", 256, 256)
# Rows 1 mm apart, columns 0.5 mm: shown twice as high, in pixels of 0.5 mm.
write("ratio2", 256, 512, ["1", "0.5"])
write("odd", 301, 513, ["1", "1"])
write("usframes", 48, 64, frames=3, modality="US", windows=[(2048, 4096)] * 3)
plane = np.zeros((64, 96), dtype=bool)
plane[10:20, 20:40] = True
write("overlay", 64, 96, ["1", "1"], overlay=plane)
write("frames", 64, 96, ["1", "1"], frames=4, windows=[(100, 200), (300, 400), (500, 600), (700, 800)])

# numpy's measure of the shown image: rows repeated by the spacing ratio, then the number of its pixels
# that 100 mm take along each axis, from the physical extent of the stored image.
rows, columns, row_mm, col_mm = 256, 512, 1.0, 0.5
shown = np.repeat(np.zeros((rows, columns)), int(round(row_mm / col_mm)), axis=0)
height_mm, width_mm = rows * row_mm, columns * col_mm
expected = {
    "ratio2": {
        "shownWidth": shown.shape[1],
        "shownHeight": shown.shape[0],
        "pixels100mmX": int(100 / (width_mm / shown.shape[1])),
        "pixels100mmY": int(100 / (height_mm / shown.shape[0])),
    }
}
# pydicom's reading of the overlay plane as written: how many pixels it sets and its bounding box.
from pydicom import dcmread  # noqa: E402

bits = dcmread(os.path.join(out, "overlay.dcm")).overlay_array(0x6000)
ys, xs = np.nonzero(bits)
expected["overlay"] = {"count": int(bits.sum()), "left": int(xs.min()), "top": int(ys.min()),
                       "right": int(xs.max()), "bottom": int(ys.max())}
with open(os.path.join(out, "burn_expected.json"), "w") as f:
    json.dump(expected, f)
