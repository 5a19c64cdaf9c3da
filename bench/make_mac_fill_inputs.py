#!/usr/bin/python3
"""Writes the 16-bit CT frames with a graphic overlay that the frame-picture benchmark renders:
OUTDIR/ov512.dcm and OUTDIR/ov4096.dcm, each with an overlay in group 6000 the size of its frame.

usage: make_mac_fill_inputs.py OUTDIR
"""
import os
import sys

import numpy as np

from bench_inputs import ct_frame, save

out = sys.argv[1]
rng = np.random.default_rng(46)
for side in (512, 4096):
    ds = ct_frame(side, rng)
    yy, xx = np.mgrid[0:side, 0:side]
    # A grid and a frame as the overlay.
    bits = ((xx % 64) < 2) | ((yy % 64) < 2)
    ds.add_new(0x60000010, "US", side)
    ds.add_new(0x60000011, "US", side)
    ds.add_new(0x60000040, "CS", "G")
    ds.add_new(0x60000050, "SS", [1, 1])
    ds.add_new(0x60000100, "US", 1)
    ds.add_new(0x60000102, "US", 0)
    ds.add_new(0x60003000, "OW", np.packbits(bits.astype(np.uint8).ravel(), bitorder="little").tobytes())
    save(ds, os.path.join(out, f"ov{side}.dcm"), in_place=True)
