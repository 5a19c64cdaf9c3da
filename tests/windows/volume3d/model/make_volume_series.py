"""Writes small CT series for the volume builder's tests and, beside each, the builder's expected
result computed with numpy: voxels as float32 and the 8192-bin histogram as uint32.

Usage: make_volume_series.py OUTPUT_FOLDER

Each series lands in OUTPUT_FOLDER/<name>/ as slice files plus expected.f32, expected.hist and
order.txt (the file names in the volume's slice order, the first slice first).
"""
import os
import sys

import numpy as np
from pydicom.uid import generate_uid

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../.."))
from dicom_fixtures import grey_image, new_instance, set_values  # noqa: E402

CT = "1.2.840.10008.5.1.4.1.1.2"
BINS = 8192


def write_slice(path, number, z, pixels, padding, series_uid):
    ds = new_instance(CT, path=path)
    set_values(ds, StudyInstanceUID="1.2.826.0.1.3680043.8.498.71", SeriesInstanceUID=series_uid,
               PatientName="Volume^Test", PatientID="V1", Modality="CT")
    grey_image(ds, *pixels.shape, 16, signed=True)
    set_values(ds, InstanceNumber=number, ImagePositionPatient=[0, 0, z],
               ImageOrientationPatient=[1, 0, 0, 0, 1, 0], PixelSpacing=[0.5, 0.5], SliceThickness=2.0,
               SliceLocation=z)
    ds.RescaleIntercept, ds.RescaleSlope = 0, 1
    ds.WindowCenter, ds.WindowWidth = 500, 2000
    if padding is not None:
        ds.add_new(0x00280120, "SS", padding)
    ds.PixelData = pixels.astype("<i2").tobytes()
    ds.is_little_endian, ds.is_implicit_VR = True, False
    ds.save_as(path, write_like_original=False)


def reference(slices, padding, width, height):
    """The builder's rules in numpy: min from the non-padding samples, padding and outliers clamped,
    (v - min) / range in float32, bin = (v - min) * 8191 // (max - min); frames read where they overlap."""
    values = np.concatenate([s[s != padding] if padding is not None else s.ravel() for s in slices]).astype(np.int64)
    lo, hi = int(values.min()), int(values.max())
    vol = np.zeros((len(slices), height, width), np.float32)
    hist = np.zeros(BINS, np.uint64)
    for k, s in enumerate(slices):
        h, w = min(s.shape[0], height), min(s.shape[1], width)
        v = s[:h, :w].astype(np.int64)
        if padding is not None:
            v = np.where(v == padding, lo, v)
        v = np.clip(v, lo, hi)
        if hi == lo:
            vol[k, :h, :w] = 0
            hist[0] += v.size
            continue
        vol[k, :h, :w] = np.float32(v - lo) / np.float32(hi - lo)
        hist += np.bincount(((v - lo) * (BINS - 1) // (hi - lo)).ravel(), minlength=BINS).astype(np.uint64)
    return vol, hist.astype(np.uint32)


def make(folder, name, slices, padding, zs):
    out = os.path.join(folder, name)
    os.makedirs(out)
    uid = generate_uid()
    names = []
    # Written in a shuffled order; the series lists them by instance number, which rises with the
    # position, so it runs against the slice direction and the builder takes the last frame first.
    rising = sorted(range(len(slices)), key=lambda k: zs[k])
    for k in [k for k in [2, 0, 3, 1, 4, 5, 6, 7] if k < len(slices)]:
        fname = "s%02d.dcm" % k
        write_slice(os.path.join(out, fname), rising.index(k) + 1, zs[k], slices[k], padding, uid)
        names.append(fname)
    order = rising[::-1]
    height, width = slices[order[0]].shape
    vol, hist = reference([slices[k] for k in order], padding, width, height)
    vol.tofile(os.path.join(out, "expected.f32"))
    hist.tofile(os.path.join(out, "expected.hist"))
    with open(os.path.join(out, "order.txt"), "w") as f:
        f.write("\n".join("s%02d.dcm" % k for k in order) + "\n")


def main():
    folder = sys.argv[1]
    rng = np.random.default_rng(43)
    h, w = 20, 24
    # A CT-like volume with air padding around a cylinder of tissue and bone.
    yy, xx = np.mgrid[0:h, 0:w]
    body = (yy - h / 2) ** 2 / 64 + (xx - w / 2) ** 2 / 100 < 1
    main_slices = []
    for k in range(6):
        s = rng.integers(-1000, 3071, size=(h, w)).astype(np.int16)
        s[~body] = -3000
        main_slices.append(s)
    make(folder, "padded", main_slices, -3000, [10.0 - 2.5 * k for k in range(6)])

    # The second slice is smaller than the first: read where it overlaps.
    smaller = [rng.integers(0, 4000, size=(h, w)).astype(np.int16) for _ in range(3)]
    smaller[1] = rng.integers(0, 4000, size=(12, 16)).astype(np.int16)
    make(folder, "smaller", smaller, None, [0.0, 2.0, 4.0])

    # Every sample the same value: minimum equals maximum.
    make(folder, "flat", [np.full((h, w), 100, np.int16) for _ in range(3)], None, [0.0, 2.0, 4.0])

    # One slice only.
    make(folder, "single", [rng.integers(0, 1000, size=(h, w)).astype(np.int16)], None, [0.0])


if __name__ == "__main__":
    main()
