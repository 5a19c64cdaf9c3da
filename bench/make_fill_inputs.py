#!/usr/bin/python3
"""Writes the 16-bit CT frames the frame-bitmap benchmark renders: OUTDIR/ct512.dcm and OUTDIR/ct4096.dcm.

usage: make_fill_inputs.py OUTDIR
"""
import os
import sys

import numpy as np

from bench_inputs import ct_ramp, grey16, new_dataset, save, soft_tissue

out = sys.argv[1]
rng = np.random.default_rng(5)
for side in (512, 4096):
    ds = new_dataset()
    grey16(ds, side, side, signed=True)
    soft_tissue(ds)
    ds.PixelData = ct_ramp(side, rng).tobytes()
    save(ds, os.path.join(out, f"ct{side}.dcm"), in_place=True)
