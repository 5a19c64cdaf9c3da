#!/usr/bin/python3
"""Writes the JPEG 2000 benchmark's input: a 2048 x 2048 12-bit grey picture coded losslessly by opj_compress.

Usage: make_j2k_inputs.py FOLDER
"""
import os
import subprocess
import sys

import numpy as np


def main(folder):
    os.makedirs(folder, exist_ok=True)
    y, x = np.mgrid[0:2048, 0:2048]
    rng = np.random.default_rng(7)
    # A smooth body with noise, like a radiograph, so the coder has real work.
    picture = 2048 + 1500 * np.sin(x / 170.0) * np.cos(y / 230.0) + rng.normal(0, 40, (2048, 2048))
    picture = np.clip(picture, 0, 4095).astype(">u2")
    pgm = os.path.join(folder, "grey12-2048.pgm")
    with open(pgm, "wb") as f:
        f.write(b"P5\n2048 2048\n4095\n")
        f.write(picture.tobytes())
    subprocess.run(["opj_compress", "-i", pgm, "-o", os.path.join(folder, "grey12-2048.j2k")], check=True,
                   stdout=subprocess.DEVNULL)


if __name__ == "__main__":
    main(sys.argv[1])
