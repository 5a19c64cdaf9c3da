#!/usr/bin/python3
"""Writes the 16-bit CT frames the frame-bitmap benchmark renders: OUTDIR/ct512.dcm and OUTDIR/ct4096.dcm.

usage: make_fill_inputs.py OUTDIR
"""
import os
import sys

import numpy as np

from bench_inputs import grey16, new_dataset, save

out = sys.argv[1]
rng = np.random.default_rng(5)
for side in (512, 4096):
    ds = new_dataset()
    grey16(ds, side, side, signed=True)
    ds.RescaleIntercept, ds.RescaleSlope = "-1024", "1"
    ds.WindowCenter, ds.WindowWidth = "40", "400"
    yy, xx = np.mgrid[0:side, 0:side]
    pixels = ((xx * 4096 // side + yy) % 3000 - 1000 + rng.integers(-20, 20, (side, side))).astype(np.int16)
    ds.PixelData = pixels.tobytes()
    save(ds, os.path.join(out, f"ct{side}.dcm"), in_place=True)
