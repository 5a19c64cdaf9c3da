#!/usr/bin/python3
"""Writes the 16-bit CT frames the frame-bitmap benchmark renders: OUTDIR/ct512.dcm and OUTDIR/ct4096.dcm.

usage: make_fill_inputs.py OUTDIR
"""
import os
import sys

import numpy as np

from bench_inputs import ct_frame, save

out = sys.argv[1]
rng = np.random.default_rng(5)
for side in (512, 4096):
    ds = ct_frame(side, rng)
    save(ds, os.path.join(out, f"ct{side}.dcm"), in_place=True)
