"""Reference results for the selection tests, computed with scipy.ndimage.

Input (argv[1]): cases of six little-endian int32 (width, height, op, n, seed x, seed y) followed by
width * height bytes (non-zero selected). Output (argv[2]): width * height bytes 0/1 per case.
op 0: the 8-connected component holding the seed; 1: holes filled; 2: n dilations by the 3 x 3 square
then holes filled; 3: n erosions by the cross (outside the image counts as unselected) then holes filled;
4: holes filled. Ops 2-4 rebuild from the outline, which yields nothing for four border pixels or fewer.
"""
import sys

import numpy as np
from scipy import ndimage


def border(m):
    p = np.pad(m, 1, constant_values=False)
    inner = p[:-2, 1:-1] & p[2:, 1:-1] & p[1:-1, :-2] & p[1:-1, 2:]
    return m & ~inner


def rebuild(m):
    if border(m).sum() <= 4:
        return np.zeros_like(m)
    return ndimage.binary_fill_holes(m)


def main():
    data = open(sys.argv[1], "rb").read()
    out = bytearray()
    pos = 0
    while pos < len(data):
        w, h, op, n, sx, sy = (int(v) for v in np.frombuffer(data, "<i4", 6, pos))
        pos += 24
        m = np.frombuffer(data, np.uint8, w * h, pos).reshape(h, w) != 0
        pos += w * h
        if op == 0:
            lab, _ = ndimage.label(m, structure=np.ones((3, 3), bool))
            r = (lab == lab[sy, sx]) if m[sy, sx] else np.zeros_like(m)
        elif op == 1:
            r = ndimage.binary_fill_holes(m)
        elif op == 2:
            r = rebuild(ndimage.binary_dilation(m, structure=np.ones((3, 3), bool), iterations=n) if n else m)
        elif op == 3:
            r = rebuild(ndimage.binary_erosion(m, iterations=n, border_value=0) if n else m)
        else:
            r = rebuild(m)
        out += r.astype(np.uint8).tobytes()
    open(sys.argv[2], "wb").write(out)


main()
