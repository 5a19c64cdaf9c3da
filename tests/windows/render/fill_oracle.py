#!/usr/bin/python3
"""The frame-to-bitmap formulas written out again with numpy, as the test's independent oracle.

usage: fill_oracle.py DIR   DIR holds, per case NAME: NAME.json (header fields and switches), NAME.pix
(the image rows), NAME.pal (image palette, 4 bytes an entry, when it has one) and NAME.out (the bitmap
rows to check, 3 bytes a pixel, blue green red). Padding values and VOI LUTs are read with pydicom from
the case's file. Prints one line per case; exits 1 when any case differs.
"""
import glob
import json
import os
import sys

import numpy as np
import pydicom


def trunc_div(a, b):
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b > 0) else -q


def piecewise(points):
    out = np.zeros(256, np.int64)
    for (i, a), (j, b) in zip(points, points[1:]):
        for k in range(i, j + 1):
            out[k] = a + trunc_div((b - a) * (k - i), j - i)
    return out


# Display colour maps the cases use, from their breakpoints.
MAPS = {
    0: np.stack([np.arange(256)] * 3, axis=1),
    8: np.stack([piecewise([(0, 0), (128, 255), (255, 255)]),
                 piecewise([(0, 0), (128, 0), (255, 255)]),
                 piecewise([(0, 0), (191, 0), (255, 255)])], axis=1),
}


def bounds(c, w, m, M):
    half = trunc_div(w, 2)
    a, b = c - half, c + half
    lo = min(a, b) + 1
    lo = min(lo, M - 1)
    hi = max(a, b) + 1
    if hi == lo:
        hi += 1
    hi = max(hi, m + 1)
    if lo == 0 and hi == 0:
        lo, hi = m, M
    return lo, hi


def scale(v, lo, hi):
    v = np.asarray(v, np.int64)
    if hi == lo:
        return np.clip(v, 0, 255)
    q = (v - lo).astype(np.float32) / np.float32(hi - lo)
    d = q.astype(np.float64) * 255.0 + 0.5
    return np.clip(np.trunc(d), 0, 255).astype(np.int64)


def voi_lut(ds):
    item = ds.VOILUTSequence[0]
    desc = [int(x) for x in item.LUTDescriptor]
    data = item.LUTData
    if isinstance(data, bytes):
        data = np.frombuffer(data, np.uint16)
    elif not isinstance(data, (list, tuple, pydicom.multival.MultiValue)):
        data = [data]
    return np.asarray(data, np.int64), desc[1]


def expected(case, pix, pal):
    W, H, bits = case["width"], case["height"], case["bits"]
    c, w, m, M = case["c"], case["w"], case["m"], case["M"]
    invert, signed, mode = case["invert"], case["signed"], case["mode"]
    cmap = MAPS.get(case["palette"], MAPS[0])
    ds = pydicom.dcmread(case["file"]) if case["file"] else None
    lo, hi = bounds(c, w, m, M)
    chan = scale(np.arange(256), lo, hi)

    def grey_out(levels):
        return cmap[levels][:, [2, 1, 0]]

    if bits == 8:
        v = np.frombuffer(pix, np.uint8).astype(np.int64)
        p = np.frombuffer(pal, np.uint8).reshape(-1, 4).astype(np.int64)
        if np.any((p[:, 0] != p[:, 1]) | (p[:, 1] != p[:, 2])):
            e = p[v]
            return np.stack([chan[e[:, 2]], chan[e[:, 1]], chan[e[:, 0]]], axis=1)
        t = chan.copy()
        if invert:
            t = 255 - t
        return grey_out(t[v])

    use_voi = case["voi"] and ds is not None and "VOILUTSequence" in ds and bits in (16, 32)
    if bits == 16:
        v = np.frombuffer(pix, np.int16 if signed else np.uint16).astype(np.int64)
    elif bits == 32:
        v = np.frombuffer(pix, np.int32 if signed else np.uint32).astype(np.int64)
    grey32 = bits == 32 and (mode == 6 or (ds is not None and ds.PhotometricInterpretation == "MONOCHROME2"))
    if use_voi and (bits == 16 or grey32):
        L, F = voi_lut(ds)
        lmin, lmax = int(L.min()), int(L.max())
        u = np.clip(v - F, 0, len(L) - 1)
        d = np.clip(L[u], lmin, lmax)
        s = scale(d, lmin, lmax)
        if invert:
            s = 255 - s
        return grey_out(s)
    if bits == 16 and mode in (1, 3):
        p = np.frombuffer(pal, np.uint8).reshape(-1, 4).astype(np.int64)
        k = np.frombuffer(pix, np.uint16).astype(np.int64)
        if len(p) == 0:
            return np.zeros((len(k), 3), np.int64)
        e = p[np.minimum(k, len(p) - 1)]
        return np.stack([chan[e[:, 2]], chan[e[:, 1]], chan[e[:, 0]]], axis=1)
    if bits == 16 or grey32:
        vc = np.clip(v, m, M)
        s = scale(vc, lo, hi)
        if invert:
            s = 255 - s
        if ds is not None and "PixelPaddingValue" in ds:
            s = np.where(vc == int(ds.PixelPaddingValue), 0, s)
        return grey_out(s)
    step = bits // 8
    b = np.frombuffer(pix, np.uint8).reshape(-1, step).astype(np.int64)
    t = chan.copy()
    if invert:
        t = 255 - t
    return np.stack([t[b[:, 2]], t[b[:, 1]], t[b[:, 0]]], axis=1)


failed = False
for path in sorted(glob.glob(os.path.join(sys.argv[1], "*.json"))):
    name = path[:-5]
    with open(path) as f:
        case = json.load(f)
    read = lambda ext: open(name + ext, "rb").read() if os.path.exists(name + ext) else b""
    want = expected(case, read(".pix"), read(".pal")).astype(np.uint8).reshape(-1)
    got = np.frombuffer(read(".out"), np.uint8)
    label = os.path.basename(name)
    if want.shape != got.shape or not np.array_equal(want, got):
        failed = True
        if want.shape != got.shape:
            print(f"FAIL {label}: {got.size} bytes, expected {want.size}")
        else:
            i = int(np.argmax(want != got))
            print(f"FAIL {label}: byte {i} (pixel {i // 3}) is {got[i]}, expected {want[i]}")
    else:
        print(f"ok {label}")
sys.exit(1 if failed else 0)
