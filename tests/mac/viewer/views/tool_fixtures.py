"""Reference side of the selection and region tool tests: pydicom writes the images, numpy and scipy
compute the masks, statistics and export files the tools must reproduce."""
import json
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../.."))

import numpy as np
from dicom_fixtures import grey_image, new_instance
import pydicom
from pydicom.uid import generate_uid
from scipy import ndimage


def pixels(kind, rows, cols, frames):
    rng = np.random.default_rng(57)
    yy, xx = np.mgrid[0:rows, 0:cols]
    out = []
    for f in range(frames):
        # Blobs with holes and a diagonal contact on a noisy ramp; each frame shifted by its index.
        base = (xx * 2 + yy + f * 3) % 60 + rng.integers(0, 6, (rows, cols))
        blob = ((xx - 12 - f) ** 2 + (yy - 10) ** 2 <= 36) & ~((xx - 12 - f) ** 2 + (yy - 10) ** 2 <= 2)
        blob |= (xx >= 19) & (xx <= 24) & (yy >= 17) & (yy <= 22)
        img = np.where(blob, 200 + rng.integers(0, 8, (rows, cols)), base)
        out.append(img)
    a = np.array(out)
    if kind == "u8":
        return a.astype(np.uint8)
    if kind == "s16":
        return (a * 37 - 3000).astype(np.int16)
    rgb = np.stack([a, (a * 3) % 256, 255 - a], axis=-1)
    return rgb.astype(np.uint8)


def write(path, kind, rows, cols, frames, spacing=None):
    a = pixels(kind, rows, cols, frames)
    ds = new_instance()
    ds.PatientName = "Tools^Test"
    ds.PatientID = "57"
    ds.Modality = "OT"
    ds.StudyInstanceUID = generate_uid()
    ds.SeriesInstanceUID = generate_uid()
    ds.Rows, ds.Columns = rows, cols
    if spacing:
        ds.PixelSpacing = spacing.split("\\")
    if frames > 1:
        ds.NumberOfFrames = frames
    if kind == "rgb":
        ds.SamplesPerPixel = 3
        ds.PhotometricInterpretation = "RGB"
        ds.PlanarConfiguration = 0
        ds.BitsAllocated = ds.BitsStored = 8
        ds.HighBit = 7
        ds.PixelRepresentation = 0
    else:
        grey_image(ds, rows, cols, 8 if kind == "u8" else 16, signed=kind == "s16")
    ds.PixelData = a.tobytes()
    ds.is_little_endian, ds.is_implicit_VR = True, False
    ds.save_as(path, write_like_original=False)


def frame_of(path, frame):
    ds = pydicom.dcmread(path)
    a = ds.pixel_array
    return a[frame] if int(getattr(ds, "NumberOfFrames", 1)) > 1 else a


def rect_mask(shape, l, t, r, b):
    m = np.zeros(shape, bool)
    m[t:b + 1, l:r + 1] = True
    return m


def disc_mask(shape, cx, cy, r):
    """The pixels whose rounded distance from the centre is below r - 1, and those at r - 1 that touch
    one of them along a row or a column (the disc's rim)."""
    yy, xx = np.mgrid[0:shape[0], 0:shape[1]]
    d = np.floor(np.hypot(xx - cx, yy - cy) + 0.5)
    inside = d < r - 1
    cross = ndimage.generate_binary_structure(2, 1)
    return inside | ((d == r - 1) & ndimage.binary_dilation(inside, structure=cross))


def wand_mask(img, x, y, tol):
    v = int(img[y, x])
    cand = np.abs(img.astype(np.int64) - v) <= tol
    labels, _ = ndimage.label(cand, structure=np.ones((3, 3)))
    return labels == labels[y, x]


def shape_mask(path, frame, spec):
    """spec: list of [mode, kind, args...], mode new/add/sub/intersect, kind rect/disc/wand."""
    img = frame_of(path, frame)
    grey = img if img.ndim == 2 else None
    m = np.zeros(img.shape[:2], bool)
    for mode, kind, *args in spec:
        if kind == "rect":
            s = rect_mask(m.shape, *args)
        elif kind == "disc":
            s = disc_mask(m.shape, *args)
        else:
            s = wand_mask(grey, *args)
        m = {"new": s, "add": m | s, "sub": m & ~s, "intersect": m & s}[mode]
    return m


def export(path, frame, spec, out):
    ds = pydicom.dcmread(path)
    img = frame_of(path, frame)
    m = shape_mask(path, frame, spec)
    lines = []
    if img.ndim == 3:
        lines.append("XPos\tYPos\tRed\tGreen\tBlue\tLuminance")
        for y, x in zip(*np.nonzero(m)):
            r, g, b = (int(v) for v in img[y, x])
            lum = min(int(0.299 * r + 0.587 * g + 0.114 * b + 0.5), 255)
            lines.append("%d\t%d\t%d\t%d\t%d\t%d" % (x, y, r, g, b, lum))
    else:
        lines.append("XPos\tYPos\tLuminance")
        for y, x in zip(*np.nonzero(m)):
            lines.append("%d\t%d\t%d" % (x, y, int(img[y, x])))
    with open(out, "wb") as f:
        f.write(("\r\n".join(lines) + "\r\n").encode("ascii"))


def roi_stats(path, frame, kind, *args):
    img = frame_of(path, frame).astype(np.float64)
    if kind == "rect":
        l, t, w, h = args
        m = rect_mask(img.shape, l, t, l + w, t + h)
    else:
        # The pixels strictly inside the ellipse, and those of its thin rim (within 2 % outside) that
        # touch one of them along a row or a column.
        cx, cy, rx, ry = args
        yy, xx = np.mgrid[0:img.shape[0], 0:img.shape[1]]
        q = ((xx - cx) / rx) ** 2 + ((yy - cy) / ry) ** 2
        inside = q < 1
        cross = ndimage.generate_binary_structure(2, 1)
        m = inside | ((q >= 1) & (q < 1.02) & ndimage.binary_dilation(inside, structure=cross))
    v = img[m]
    print(json.dumps({"count": int(v.size), "min": float(v.min()), "max": float(v.max()),
                      "mean": float(v.mean()), "sd": float(v.std(ddof=0)), "sd1": float(v.std(ddof=1))}))


def main():
    cmd, *a = sys.argv[1:]
    if cmd == "write":
        write(a[0], a[1], int(a[2]), int(a[3]), int(a[4]), a[5] if len(a) > 5 else None)
    elif cmd == "mask":
        m = shape_mask(a[0], int(a[1]), json.loads(a[2]))
        print("".join("1" if v else "0" for v in m.ravel()))
    elif cmd == "export":
        export(a[0], int(a[1]), json.loads(a[2]), a[3])
    elif cmd == "roi":
        roi_stats(a[0], int(a[1]), a[2], *(int(v) for v in a[3:]))


main()
