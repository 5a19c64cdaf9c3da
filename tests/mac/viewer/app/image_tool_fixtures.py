"""Reference side of the filter, histogram and cine tests: pydicom writes the frames, numpy computes the
histogram bins and threshold masks the panels must reproduce."""
import json
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../.."))

import numpy as np
from dicom_fixtures import grey_image, new_instance
from pydicom.uid import generate_uid


def frames_of(kind, rows, cols, frames, offset=-1100):
    rng = np.random.default_rng(59)
    yy, xx = np.mgrid[0:rows, 0:cols]
    out = []
    for f in range(frames):
        ramp = (xx * 3 + yy * 2 + f * 5) % 97
        img = ramp + rng.integers(0, 9, (rows, cols))
        img[(xx - 10 - f) ** 2 + (yy - 9) ** 2 <= 16] = 120
        # The range is fixed: 0 to 120 steps of 23 above the offset.
        img[-1, -1] = 0
        out.append(img)
    a = np.array(out)
    if kind == "u8":
        return a.astype(np.uint8)
    if kind == "flat":
        return np.full(a.shape, 500, np.int16)
    # Signed 16-bit around zero: -1 and other negative values are ordinary pixels.
    return (a * 23 + offset).astype(np.int16)


def write(path, kind, rows, cols, frames, modality="OT", padding=None, frame_time=None, offset=-1100):
    a = frames_of(kind, rows, cols, frames, offset)
    if padding is not None:
        a = a.copy()
        a[..., :2, :] = padding
    ds = new_instance()
    ds.PatientName = "Image^Tools"
    ds.PatientID = "59"
    ds.Modality = modality
    ds.StudyInstanceUID = generate_uid()
    ds.SeriesInstanceUID = generate_uid()
    ds.Rows, ds.Columns = rows, cols
    if frames > 1:
        ds.NumberOfFrames = frames
    if frame_time is not None:
        ds.FrameTime = frame_time
    grey_image(ds, rows, cols, 8 if kind == "u8" else 16, signed=kind != "u8")
    if padding is not None:
        ds.add_new(0x00280120, "SS", int(padding))
    ds.PixelData = a.tobytes()
    ds.is_little_endian, ds.is_implicit_VR = True, False
    ds.save_as(path, write_like_original=False)


def histogram(path):
    """The 512 bins of the first frame: padding pixels in bin 0, the others spread linearly between the
    smallest and the largest value that is not padding, then no bin above the 21st largest count."""
    import pydicom
    ds = pydicom.dcmread(path)
    a = ds.pixel_array
    a = (a[0] if a.ndim == 3 else a).astype(np.int64)
    pad = ds.get((0x0028, 0x0120))
    values = a if pad is None else a[a != pad.value]
    lo, hi = int(values.min()), int(values.max())
    num = (a - lo) * 511
    bins = np.where(num >= 0, num // (hi - lo), -((-num) // (hi - lo)))
    bins = np.clip(bins, 0, 511)
    if pad is not None:
        bins[a == pad.value] = 0
    counts = np.bincount(bins.ravel(), minlength=512).astype(np.int64)
    cap = np.sort(counts)[491]
    counts = np.minimum(counts, cap)
    print(json.dumps({"min": lo, "max": hi, "bins": counts.tolist()}))


def threshold(path, low, high):
    import pydicom
    a = pydicom.dcmread(path).pixel_array
    a = a[0] if a.ndim == 3 else a
    m = (a >= low) & (a <= high)
    print("".join("1" if v else "0" for v in m.ravel()))


def main():
    cmd, *a = sys.argv[1:]
    if cmd == "write":
        opts = json.loads(a[5]) if len(a) > 5 else {}
        write(a[0], a[1], int(a[2]), int(a[3]), int(a[4]), **opts)
    elif cmd == "histogram":
        histogram(a[0])
    elif cmd == "threshold":
        threshold(a[0], int(a[1]), int(a[2]))


main()
