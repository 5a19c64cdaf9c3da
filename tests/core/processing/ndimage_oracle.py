#!/usr/bin/python3
"""Expected filter results from scipy.ndimage, for the processor's tests.

usage: ndimage_oracle.py MANIFEST
Each line of MANIFEST holds one case: OP DTYPE HEIGHT WIDTH PARAM LEFT TOP RIGHT BOTTOM LO HI SRC MASK OUT

OP is min, max, median, blur (PARAM the radius), sobel, prewitt, or correlate (PARAM nine comma-separated
kernel cells, row by row). The filter runs on the inclusive rectangle as an image of its own; the result
is written back into a copy of the source at the pixels MASK selects (a byte file, 255 selected; "-" for
all). Values other than ranks are clamped to LO..HI. The whole image goes to OUT as raw little-endian DTYPE.
"""
import sys

import numpy as np
from scipy import ndimage


def round_half_away(v):
    return np.sign(v) * np.floor(np.abs(v) + 0.5)


def run_case(fields):
    op, dtype, h, w, param, left, top, right, bottom, lo, hi, src, mask, out = fields
    h, w = int(h), int(w)
    left, top, right, bottom = int(left), int(top), int(right), int(bottom)
    lo, hi = float(lo), float(hi)
    image = np.fromfile(src, dtype=np.dtype(dtype).newbyteorder("<")).reshape(h, w)
    sub = image[top:bottom + 1, left:right + 1].astype(np.float64)
    result = sub.copy()

    if op in ("min", "max", "median", "blur"):
        size = 2 * int(param) + 1
        if op == "min":
            result = ndimage.minimum_filter(sub, size=size, mode="nearest")
        elif op == "max":
            result = ndimage.maximum_filter(sub, size=size, mode="nearest")
        else:
            # The window clipped to the rectangle: pad with NaN and drop it again.
            def upper_median(values):
                v = np.sort(values[~np.isnan(values)])
                return v[len(v) // 2]

            def mean(values):
                v = values[~np.isnan(values)]
                return np.sum(v) / len(v)

            fn = upper_median if op == "median" else mean
            result = ndimage.generic_filter(sub, fn, size=size, mode="constant", cval=np.nan)
            result = round_half_away(result)
    elif op in ("sobel", "prewitt", "correlate"):
        if op == "correlate":
            kernel = np.array([float(c) for c in param.split(",")]).reshape(3, 3)
            inner = ndimage.correlate(sub, kernel, mode="nearest")
        else:
            f = ndimage.sobel if op == "sobel" else ndimage.prewitt
            inner = np.trunc(np.hypot(f(sub, axis=0), f(sub, axis=1)))
        # Only the interior is compared; the border ring keeps its values.
        result[1:-1, 1:-1] = inner[1:-1, 1:-1]
    else:
        raise SystemExit("unknown op " + op)

    if op not in ("min", "max", "median"):
        result = np.clip(result, lo, hi)
    expected = image.copy()
    region = expected[top:bottom + 1, left:right + 1]
    filtered = result.astype(image.dtype)
    if mask != "-":
        selected = np.fromfile(mask, dtype=np.uint8).reshape(h, w)[top:bottom + 1, left:right + 1] == 255
        region[selected] = filtered[selected]
    else:
        region[...] = filtered
    expected.astype(np.dtype(dtype).newbyteorder("<")).tofile(out)


if __name__ == "__main__":
    with open(sys.argv[1]) as manifest:
        for line in manifest:
            if line.strip():
                run_case(line.split())
