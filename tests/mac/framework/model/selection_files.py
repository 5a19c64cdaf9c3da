#!/usr/bin/python3
"""Fixtures and the numpy check of the selection statistics.

make OUT
    OUT/wide: three 12-bit CT files, Pixel Spacing 1.0\\0.5 (rows twice as far apart as columns), slice
    thickness 2.5, rescale intercept -1024; every column holds one value, so the rows the viewer adds
    to show square pixels repeat the stored ones exactly.
    OUT/tall: three signed 16-bit MR files, Pixel Spacing 0.5\\1.0, no slice thickness, rescale slope 2
    and intercept 10; every row holds one value.
    OUT/us.dcm: an 8-bit ultrasound picture with one 2D region in cm, deltas 0.01 and 0.01.
    OUT/us3.dcm: the same picture with three regions: 2D in cm without a delta X, M-mode in sec and
    cm/sec, and 2D in cm with deltas 0.02 and 0.02 (the only one the panels may choose by themselves).

check FOLDER SPEC TABLE FILE_LIST FILE_KEPT FILE_PIXELS
    Recomputes every value from pydicom's pixels with numpy and compares the table cells (a tab file
    whose header holds the column identifiers) and the three text files with it. SPEC is JSON:
    {"current": {"frame": [l, t, r, b]}, "kept": [[l, t, r, b], ...], "active": frame, "listed": kept}
    with inclusive rectangles on the shown image.
"""
import csv
import glob
import io
import json
import os
import sys

import numpy as np
import pydicom
from pydicom.dataset import Dataset, FileMetaDataset
from pydicom.uid import ExplicitVRLittleEndian, generate_uid


def save(ds, path, sop_class):
    meta = FileMetaDataset()
    meta.MediaStorageSOPClassUID = sop_class
    meta.MediaStorageSOPInstanceUID = ds.SOPInstanceUID
    meta.TransferSyntaxUID = ExplicitVRLittleEndian
    ds.file_meta = meta
    ds.is_little_endian, ds.is_implicit_VR = True, False
    ds.preamble = b"\0" * 128
    ds.save_as(path, write_like_original=False)


def base(modality, sop_class, series_uid, instance):
    ds = Dataset()
    ds.SOPClassUID, ds.SOPInstanceUID = sop_class, generate_uid()
    ds.Modality = modality
    ds.PatientName, ds.PatientID = "Stat^Pat", "S1"
    ds.StudyInstanceUID, ds.SeriesInstanceUID = "1.2.826.0.1.3680043.10.1", series_uid
    ds.StudyDate, ds.StudyTime = "20240102", "101500"
    ds.SeriesNumber, ds.InstanceNumber = 1, instance
    ds.SamplesPerPixel, ds.PhotometricInterpretation = 1, "MONOCHROME2"
    return ds


def make(out):
    ct, mr, us = "1.2.840.10008.5.1.4.1.1.2", "1.2.840.10008.5.1.4.1.1.4", "1.2.840.10008.5.1.4.1.1.6.1"
    os.makedirs(os.path.join(out, "wide"), exist_ok=True)
    os.makedirs(os.path.join(out, "tall"), exist_ok=True)
    for f in range(3):
        ds = base("CT", ct, "1.2.826.0.1.3680043.10.1.1", f + 1)
        ds.Rows, ds.Columns = 6, 8
        ds.BitsAllocated, ds.BitsStored, ds.HighBit, ds.PixelRepresentation = 16, 12, 11, 0
        ds.PixelSpacing, ds.SliceThickness = ["1.0", "0.5"], "2.5"
        ds.RescaleSlope, ds.RescaleIntercept = "1", "-1024"
        ds.ImagePositionPatient = [0, 0, 2.5 * f]
        ds.ImageOrientationPatient = [1, 0, 0, 0, 1, 0]
        row = (np.arange(8) * 523 + f * 97 + 4000 * (np.arange(8) == 3)) % 4096
        ds.PixelData = np.tile(row, (6, 1)).astype(np.uint16).tobytes()
        save(ds, os.path.join(out, "wide", "IM%d" % (f + 1)), ct)
    for f in range(3):
        ds = base("MR", mr, "1.2.826.0.1.3680043.10.1.2", f + 1)
        ds.Rows, ds.Columns = 8, 6
        ds.BitsAllocated, ds.BitsStored, ds.HighBit, ds.PixelRepresentation = 16, 16, 15, 1
        ds.PixelSpacing = ["0.5", "1.0"]
        ds.RescaleSlope, ds.RescaleIntercept = "2", "10"
        ds.ImagePositionPatient = [0, 0, 3.0 * f]
        ds.ImageOrientationPatient = [1, 0, 0, 0, 1, 0]
        column = np.arange(8) * 4099 - 20000 + f * 31
        ds.PixelData = np.tile(column[:, None], (1, 6)).astype(np.int16).tobytes()
        save(ds, os.path.join(out, "tall", "IM%d" % (f + 1)), mr)
    ds = base("US", us, "1.2.826.0.1.3680043.10.1.3", 1)
    ds.Rows, ds.Columns = 64, 64
    ds.BitsAllocated, ds.BitsStored, ds.HighBit, ds.PixelRepresentation = 8, 8, 7, 0
    region = Dataset()
    region.RegionSpatialFormat, region.RegionDataType, region.RegionFlags = 1, 1, 0
    region.RegionLocationMinX0, region.RegionLocationMinY0 = 0, 0
    region.RegionLocationMaxX1, region.RegionLocationMaxY1 = 63, 63
    region.PhysicalUnitsXDirection, region.PhysicalUnitsYDirection = 3, 3
    region.PhysicalDeltaX, region.PhysicalDeltaY = 0.01, 0.01
    ds.SequenceOfUltrasoundRegions = [region]
    ds.PixelData = (np.arange(64 * 64) % 251).astype(np.uint8).tobytes()
    save(ds, os.path.join(out, "us.dcm"), us)

    def us_region(spatial, data_type, units, deltas, top):
        r = Dataset()
        r.RegionSpatialFormat, r.RegionDataType, r.RegionFlags = spatial, data_type, 0
        r.RegionLocationMinX0, r.RegionLocationMinY0 = 0, top
        r.RegionLocationMaxX1, r.RegionLocationMaxY1 = 63, top + 20
        r.PhysicalUnitsXDirection, r.PhysicalUnitsYDirection = units
        r.PhysicalDeltaX, r.PhysicalDeltaY = deltas
        return r

    ds.SOPInstanceUID = generate_uid()
    ds.SequenceOfUltrasoundRegions = [us_region(1, 1, (3, 3), (0.0, 0.01), 0),
                                      us_region(2, 2, (4, 7), (0.01, 0.5), 21),
                                      us_region(1, 1, (3, 3), (0.02, 0.02), 42)]
    save(ds, os.path.join(out, "us3.dcm"), us)


class Series:
    def __init__(self, folder):
        files = [pydicom.dcmread(p) for p in glob.glob(os.path.join(folder, "*"))]
        files.sort(key=lambda d: int(d.InstanceNumber))
        self.files = files
        row, column = (float(v) for v in files[0].PixelSpacing)
        self.side = min(row, column)
        self.spacing = (row, column)
        self.thickness = float(files[0].get("SliceThickness", 0.5) or 0.5)
        self.shown, self.stored = [], []
        # How many shown pixels a stored one stretches to, down and across.
        self.scale = (int(round(row / column)), 1) if row > column else (1, int(round(column / row)))
        for d in files:
            a = d.pixel_array.astype(np.int64)
            self.stored.append(a)
            # Only one axis varies, so the viewer's stretch along the other copies stored values.
            if row > column:
                assert (a == a[0:1, :]).all()
            elif column > row:
                assert (a == a[:, 0:1]).all()
            self.shown.append(np.repeat(np.repeat(a, self.scale[0], axis=0), self.scale[1], axis=1))

    def stats(self, frame, rect):
        l, t, r, b = rect
        v = self.shown[frame][t:b + 1, l:r + 1].astype(np.float64)
        d = self.files[frame]
        slope, intercept = float(d.get("RescaleSlope", 1)), float(d.get("RescaleIntercept", 0))
        n = v.size
        # The area is that of the stored pixels whose stretched block has its centre in the selection,
        # each of the file's own spacing.
        sy, sx = self.scale
        rows, columns = self.stored[frame].shape
        ys = [y for y in range(rows) if t <= int((y + 0.5) * sy) <= b]
        xs = [x for x in range(columns) if l <= int((x + 0.5) * sx) <= r]
        area = len(ys) * len(xs) * self.spacing[0] * self.spacing[1] / 100.0
        return {"n": n, "min": int(v.min() * slope + intercept), "max": int(v.max() * slope + intercept),
                "mean": v.mean() * slope + intercept, "std": v.std() * slope, "area": area,
                "volume": area * self.thickness / 10.0}


def near(a, b, tol, what):
    if abs(float(a) - float(b)) > tol:
        sys.exit("%s: %r differs from numpy's %r" % (what, a, b))


def same(a, b, what):
    if str(a) != str(b):
        sys.exit("%s: %r differs from numpy's %r" % (what, a, b))


def check_stats(got, want, what, integers_as_text):
    same(int(got["n"]), want["n"], what + " count")
    if integers_as_text:
        same(got["min"], str(want["min"]), what + " min")
        same(got["max"], str(want["max"]), what + " max")
    else:
        same(got["min"], "%.2f" % want["min"], what + " min")
        same(got["max"], "%.2f" % want["max"], what + " max")
    near(got["mean"], want["mean"], 0.0051, what + " mean")
    near(got["std"], want["std"], 0.0051, what + " std")
    near(got["area"], want["area"], 0.0000501, what + " area")
    near(got["volume"], want["volume"], 0.0000501, what + " volume")


def read_tab(path, encoding="utf-8"):
    with open(path, "rb") as f:
        raw = f.read()
    text = raw.decode(encoding)
    lines = text.split("\r\n")
    if lines[-1] != "":
        sys.exit("%s does not end with CR LF" % path)
    return list(csv.DictReader(io.StringIO("\n".join(lines[:-1])), delimiter="\t"))


def check(folder, spec_path, table, listing, kept_file, pixels):
    s = Series(folder)
    spec = json.load(open(spec_path))
    current = sorted((int(k), v) for k, v in spec["current"].items())
    active = spec["active"]
    # Cells: current rows first, then kept rows, each under the column identifiers.
    rows = read_tab(table)
    wanted = [("%04d" % f, s.stats(f, r)) for f, r in current] + \
             [("%04d" % k, s.stats(active, r)) for k, r in enumerate(spec["kept"])]
    same(len(rows), len(wanted), "table rows")
    for row, (index, want) in zip(rows, wanted):
        same(row["Frame"], index, "cell index")
        check_stats({"n": row["Voxels"], "min": row["Min Value"], "max": row["Max Value"],
                     "mean": row["Mean Value"], "std": row["Std Deviation"], "area": row["Area"],
                     "volume": row["Volume"]}, want, "cell " + index, False)
    for path, first, expected in ((listing, "Frame", wanted[:len(current)]),
                                  (kept_file, "ROI", wanted[len(current):])):
        rows = read_tab(path)
        same(list(rows[0].keys()) if rows else None,
             [first, "Voxels", "Min", "Max", "Mean", "StdDev", "Area(cm\u00b2)", "Volume(cm\u00b3)"], "header")
        same(len(rows), len(expected), path + " lines")
        for row, (index, want) in zip(rows, expected):
            same(row[first], index, "file index")
            check_stats({"n": row["Voxels"], "min": row["Min"], "max": row["Max"], "mean": row["Mean"],
                         "std": row["StdDev"], "area": row["Area(cm\u00b2)"], "volume": row["Volume(cm\u00b3)"]},
                        want, path + " " + index, True)
            if None in row:
                sys.exit("%s: a line has more fields than the header" % path)
    # The pixel listing: exactly the stored pixels whose block's centre the kept rectangle holds, at
    # their stored positions, with their stored values.
    l, t, r, b = spec["kept"][spec["listed"]]
    rows = read_tab(pixels)
    got = {(int(p["XPos"]), int(p["YPos"])): int(p["Luminance"]) for p in rows}
    stored = s.stored[active]
    sy, sx = s.scale
    want = {(x, y): int(stored[y, x]) for y in range(stored.shape[0]) for x in range(stored.shape[1])
            if t <= int((y + 0.5) * sy) <= b and l <= int((x + 0.5) * sx) <= r}
    same(len(rows), len(want), "listed pixels")
    if got != want:
        sys.exit("pixel listing differs from the stored values")
    print("ok")


if __name__ == "__main__":
    if sys.argv[1] == "make":
        make(sys.argv[2])
    else:
        check(*sys.argv[2:8])
