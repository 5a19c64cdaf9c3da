#!/usr/bin/python3
"""Frame pictures checked against numpy.

usage: frame_files.py make OUTDIR   writes the fixtures: MONOCHROME1, PALETTE COLOR and VOI LUT frames, and
                                    overlay files (groups 6000 and 6004 with nothing in 6002, an overlay on
                                    frame 3 of 3, a 256 x 256 overlay on a 512 x 512 frame, a short
                                    Overlay Data value).
       frame_files.py check DIR     DIR holds per case NAME.json (file, frame, the image's window and range,
                                    switches) and NAME.tiff (the picture to check). The expected pixels are
                                    the transfer written again with numpy over pydicom's pixel_array and
                                    overlay_array. Prints one line per differing case; exits 1 when any
                                    differs.
"""
import glob
import json
import os
import sys

import numpy as np
import pydicom
from pydicom.dataset import Dataset
from pydicom.sequence import Sequence
from pydicom.uid import generate_uid

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../.."))
from dicom_fixtures import SECONDARY_CAPTURE, new_instance  # noqa: E402


def write(out, name, pixels, photometric="MONOCHROME2", signed=False, stored=16, bits=16, extra=None):
    ds = new_instance(SECONDARY_CAPTURE)
    ds.StudyInstanceUID = generate_uid()
    ds.SeriesInstanceUID = generate_uid()
    ds.Modality = "OT"
    frames = pixels.shape[0] if pixels.ndim == 3 else 1
    if frames > 1:
        ds.NumberOfFrames = frames
    ds.Rows, ds.Columns = pixels.shape[-2:]
    ds.SamplesPerPixel = 1
    ds.PhotometricInterpretation = photometric
    ds.BitsAllocated = bits
    ds.BitsStored = stored
    ds.HighBit = stored - 1
    ds.PixelRepresentation = 1 if signed else 0
    for key, value in (extra or {}).items():
        setattr(ds, key, value)
    dtype = {8: np.uint8, 16: np.int16 if signed else np.uint16}[bits]
    ds.PixelData = pixels.astype(dtype).tobytes()
    ds.is_little_endian, ds.is_implicit_VR = True, False
    ds.save_as(os.path.join(out, name + ".dcm"), write_like_original=False)
    return ds


def overlay(ds, group, rows, cols, bits, origin=None, truncate=None, kind="G "):
    ds.add_new((group << 16) | 0x0010, "US", rows)
    ds.add_new((group << 16) | 0x0011, "US", cols)
    ds.add_new((group << 16) | 0x0040, "CS", kind)
    ds.add_new((group << 16) | 0x0050, "SS", [1, 1])
    ds.add_new((group << 16) | 0x0100, "US", 1)
    ds.add_new((group << 16) | 0x0102, "US", 0)
    if origin is not None:
        ds.add_new((group << 16) | 0x0051, "US", origin)
    packed = np.packbits(bits.astype(np.uint8).ravel(), bitorder="little").tobytes()
    if truncate is not None:
        packed = packed[:truncate]
    if len(packed) % 2:
        packed += b"\0"
    ds.add_new((group << 16) | 0x3000, "OW", packed)


def make(out):
    rng = np.random.default_rng(46)
    yy, xx = np.mgrid[0:64, 0:80]
    ramp = (xx * 40 + yy * 7).astype(np.int64)
    write(out, "mono1", np.clip(ramp + rng.integers(0, 60, ramp.shape), 0, 4095), "MONOCHROME1", stored=12,
          extra={"WindowCenter": "1800", "WindowWidth": "2500"})
    voi = Dataset()
    voi.LUTDescriptor = [512, 300, 16]
    voi.add_new(0x00283006, "US", [int(3000 * (k / 511) ** 0.6) + 200 for k in range(512)])
    write(out, "voilut", np.clip(ramp // 3, 0, 2047), stored=12, extra={"VOILUTSequence": Sequence([voi])})
    # Palette colour: 8-bit indices through 256-entry tables of 16-bit entries.
    k = np.arange(256)
    write(out, "palette", (ramp // 13) % 256, "PALETTE COLOR", stored=8, bits=8,
          extra={"RedPaletteColorLookupTableDescriptor": [256, 0, 16],
                 "GreenPaletteColorLookupTableDescriptor": [256, 0, 16],
                 "BluePaletteColorLookupTableDescriptor": [256, 0, 16],
                 "RedPaletteColorLookupTableData": (k * 257).astype("<u2").tobytes(),
                 "GreenPaletteColorLookupTableData": ((255 - k) * 257).astype("<u2").tobytes(),
                 "BluePaletteColorLookupTableData": (((k * 7) % 256) * 257).astype("<u2").tobytes()})

    # Overlays on grey frames.
    base = np.clip(ramp * 2, 0, 4095)
    shape = np.zeros((64, 80), bool)
    shape[10:30, 5:70] = True
    shape[::7, :] = True
    ds = write(out, "ov_gap", base, stored=12)
    overlay(ds, 0x6000, 64, 80, shape)
    overlay(ds, 0x6004, 64, 80, ~shape)
    ds.save_as(os.path.join(out, "ov_gap.dcm"), write_like_original=False)

    # Types: "R " is skipped, "g " is drawn after upper-casing, "ROI" is skipped.
    ds = write(out, "ov_types", base, stored=12)
    overlay(ds, 0x6000, 64, 80, shape, kind="R ")
    overlay(ds, 0x6002, 64, 80, shape[::-1], kind="g ")
    overlay(ds, 0x6004, 64, 80, ~shape, kind="ROI")
    ds.save_as(os.path.join(out, "ov_types.dcm"), write_like_original=False)

    ds = write(out, "ov_frames", np.stack([base, base // 2, base // 3]), stored=12)
    overlay(ds, 0x6000, 64, 80, shape, origin=3)
    ds.save_as(os.path.join(out, "ov_frames.dcm"), write_like_original=False)

    big = np.clip(np.mgrid[0:512, 0:512][1] * 8, 0, 4095)
    half = np.zeros((256, 256), bool)
    half[40:200, 60:61] = True
    half[100:102, :] = True
    half[rng.random((256, 256)) < 0.05] = True
    ds = write(out, "ov_scale", big, stored=12)
    overlay(ds, 0x6000, 256, 256, half)
    ds.save_as(os.path.join(out, "ov_scale.dcm"), write_like_original=False)

    # Overlay Data of 100 bytes for 64 x 80 bits (640 bytes): the rest reads as clear.
    ds = write(out, "ov_short", base, stored=12)
    overlay(ds, 0x6000, 64, 80, shape, truncate=100)
    ds.save_as(os.path.join(out, "ov_short.dcm"), write_like_original=False)


def trunc_div(a, b):
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b > 0) else -q


def bounds(c, w, m, M):
    half = trunc_div(w, 2)
    lo, hi = (c - half + 1, c + half + 1) if c - half < c + half else (c + half + 1, c - half + 1)
    if lo >= M:
        lo = M - 1
    if hi == lo:
        hi += 1
    if hi < m + 1:
        hi = m + 1
    if lo == 0 and hi == 0:
        lo, hi = m, M
    return lo, hi


def transfer(v, lo, hi):
    v = np.asarray(v, np.int64)
    if hi == lo:
        return np.clip(v, 0, 255)
    q = (v - lo).astype(np.float32) / np.float32(hi - lo)
    return np.clip(np.trunc(q.astype(np.float64) * 255.0 + 0.5), 0, 255).astype(np.int64)


def lut_data(ds, name):
    return np.frombuffer(getattr(ds, name), "<u2").astype(np.int64)


def expected(case):
    ds = pydicom.dcmread(case["file"])
    frame = case["frame"]
    px = ds.pixel_array
    if getattr(ds, "NumberOfFrames", 1) > 1:
        px = px[frame]
    px = px.astype(np.int64)
    lo, hi = bounds(case["c"], case["w"], case["m"], case["M"])
    grey = lambda levels: np.stack([levels] * 3, axis=-1)  # noqa: E731
    if case["empty"]:
        out = np.zeros(px.shape + (3,), np.int64)
    elif ds.PhotometricInterpretation == "PALETTE COLOR":
        # Palette entries show as stored under the full window colour images open with.
        full = case["w"] == 256 and case["c"] in (127, 128)
        t = np.arange(256) if full else transfer(np.arange(256), lo, hi)
        rgb = [lut_data(ds, c + "PaletteColorLookupTableData") >> 8 for c in ("Red", "Green", "Blue")]
        out = np.stack([t[rgb[0][px]], t[rgb[1][px]], t[rgb[2][px]]], axis=-1)
    elif case["voi"] and "VOILUTSequence" in ds:
        item = ds.VOILUTSequence[0]
        lut = np.asarray(item.LUTData, np.int64)
        first = int(item.LUTDescriptor[1])
        L, M = int(lut.min()), int(lut.max())
        u = transfer(np.arange(M - L + 1) + L, L, M)
        if case["fileMono1"]:
            u = 255 - u
        d = np.clip(px - first, 0, len(lut) - 1)
        out = grey(u[np.clip(lut[d], L, M) - L])
    else:
        m, M = case["m"], case["M"]
        g = transfer(np.clip(px, m, M), lo, hi)
        if case["imageMono1"]:
            g = 255 - g
        out = grey(g)
    if case["overlays"]:
        colour = case["colour"]
        rgb = np.array([colour & 255, (colour >> 8) & 255, (colour >> 16) & 255])
        h, w = px.shape
        for group in range(0x6000, 0x6098, 2):
            if (group, 0x0040) not in ds:
                break
            if ds[group, 0x0040].value.strip().upper() != "G":
                continue
            rows, cols = ds[group, 0x0010].value, ds[group, 0x0011].value
            if cols > w or rows > h:
                continue
            if (group, 0x0051) in ds and ds[group, 0x0051].value != frame + 1:
                continue
            data = ds[group, 0x3000].value
            bits = np.unpackbits(np.frombuffer(data, np.uint8), bitorder="little").astype(bool)
            full = np.zeros(rows * cols, bool)
            full[:min(len(bits), rows * cols)] = bits[:rows * cols]
            if len(data) * 8 >= rows * cols:
                # pydicom's own unpacking where the value is whole.
                full = ds.overlay_array(group).astype(bool).ravel()
            full = full.reshape(rows, cols)
            oy = np.trunc(np.arange(h) / (h / rows) + 0.5).astype(np.int64)
            ox = np.trunc(np.arange(w) / (w / cols) + 0.5).astype(np.int64)
            inside = (oy[:, None] < rows) & (ox[None, :] < cols)
            hit = full[np.minimum(oy, rows - 1)[:, None], np.minimum(ox, cols - 1)[None, :]] & inside
            out[hit] = rgb
    return out


def check(folder):
    bad = 0
    for path in sorted(glob.glob(os.path.join(folder, "*.json"))):
        case = json.load(open(path))
        name = os.path.basename(path)[:-5]
        data = open(os.path.join(folder, name + ".tiff"), "rb").read()
        want = expected(case)
        h, w = want.shape[:2]
        got = np.frombuffer(data[146:], np.uint8).astype(np.int64)
        if len(data) != 146 + w * h * 3:
            print(name, "size", len(data), "for", w, h)
            bad += 1
            continue
        got = got.reshape(h, w, 3)
        diff = np.argwhere(np.any(got != want, axis=-1))
        if len(diff):
            y, x = diff[0]
            print(name, len(diff), "pixels differ; first at", x, y, "got", got[y, x], "want", want[y, x])
            bad += 1
    sys.exit(1 if bad else 0)


if __name__ == "__main__":
    {"make": make, "check": check}[sys.argv[1]](sys.argv[2])
