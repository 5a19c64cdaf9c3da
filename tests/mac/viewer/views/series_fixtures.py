"""Fixtures and the reference of the series and MPR view tests: pydicom writes CT volumes and
sagittal series into a study, and numpy gives where one image's plane cuts another in the target's
stored pixels."""
import os
import sys

import numpy as np
import pydicom
from pydicom.uid import generate_uid

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../.."))
from dicom_fixtures import new_instance  # noqa: E402

CT = "1.2.840.10008.5.1.4.1.1.2"


def base(study, series, number, rows, cols):
    ds = new_instance(CT)
    for key, value in study.items():
        setattr(ds, key, value)
    ds.Modality = "CT"
    ds.SeriesInstanceUID = series
    ds.SeriesNumber = 7
    ds.InstanceNumber = number
    ds.ImageType = ["ORIGINAL", "PRIMARY", "AXIAL"]
    ds.Rows, ds.Columns = rows, cols
    ds.SamplesPerPixel = 1
    ds.PhotometricInterpretation = "MONOCHROME2"
    ds.BitsAllocated, ds.BitsStored, ds.HighBit = 16, 12, 11
    ds.PixelRepresentation = 0
    ds.RescaleIntercept, ds.RescaleSlope = 0, 1
    ds.WindowCenter, ds.WindowWidth = 400, 800
    return ds


def pixels(rows, cols, k):
    yy, xx = np.mgrid[0:rows, 0:cols]
    return (((xx + 2 * yy + 5 * k) % 97) * 20 + 100).astype(np.uint16)


def study_of(path):
    if path == "-":
        return {"PatientName": "DOE^JOHN", "PatientID": "58", "StudyInstanceUID": generate_uid(),
                "StudyDescription": "MPR study", "StudyDate": "20260101", "StudyID": "58",
                "FrameOfReferenceUID": generate_uid()}
    ref = pydicom.dcmread(path)
    keys = ["PatientName", "PatientID", "StudyInstanceUID", "StudyDescription", "StudyDate", "StudyID",
            "FrameOfReferenceUID"]
    return {k: getattr(ref, k) for k in keys if k in ref}


def write(ds, data, path):
    ds.PixelData = data.tobytes()
    ds.is_little_endian, ds.is_implicit_VR = True, False
    ds.save_as(path, write_like_original=False)


def ct(folder, frames, size, shift, name):
    """Axial slices 1 mm apart with 1 mm pixels, size "N" or "ROWSxCOLUMNS"; shift moves each slice's
    origin in x by k mm."""
    rows, cols = (int(v) for v in size.split("x")) if "x" in size else (int(size), int(size))
    study = study_of("-")
    if name:
        study["PatientName"] = name
    series = generate_uid()
    for k in range(frames):
        ds = base(study, series, k + 1, rows, cols)
        ds.ImagePositionPatient = [-cols / 2 + k * shift, -rows / 2, float(k)]
        ds.ImageOrientationPatient = [1, 0, 0, 0, 1, 0]
        ds.PixelSpacing = [1, 1]
        ds.SliceThickness = 1
        ds.SliceLocation = float(k)
        write(ds, pixels(rows, cols, k), f"{folder}/CT{k + 1:04d}.dcm")


def sagittal(folder, reference, slices, rows, cols, spacing):
    """Sagittal slices through the reference file's study, 20 mm apart around x = 0."""
    study = study_of(reference)
    series = generate_uid()
    for k in range(slices):
        ds = base(study, series, k + 1, rows, cols)
        ds.ImageType = ["ORIGINAL", "PRIMARY", "OTHER"]
        x = (k - slices // 2) * 20.0 + 3.3
        ds.ImagePositionPatient = [x, -cols * spacing / 2, rows * spacing / 2 + 10]
        ds.ImageOrientationPatient = [0, 1, 0, 0, 0, -1]
        ds.PixelSpacing = [spacing, spacing]
        ds.SliceThickness = 1
        write(ds, pixels(rows, cols, k), f"{folder}/SAG{k + 1:04d}.dcm")


def plane(path):
    ds = pydicom.dcmread(path, stop_before_pixels=True)
    p = np.array([float(v) for v in ds.ImagePositionPatient])
    o = [float(v) for v in ds.ImageOrientationPatient]
    r, c = np.array(o[:3]), np.array(o[3:])
    sr, sc = (float(v) for v in ds.PixelSpacing)
    return p, r, c, sr, sc, int(ds.Rows), int(ds.Columns)


def line(target, reference):
    """The target pixel ends (column, row) of the reference rectangle's cut, then the target's row and
    column spacing; 'none' when the planes do not cross along a segment."""
    T, Rt, Ct, srt, sct, _, _ = plane(target)
    P, R, C, sr, sc, rows, cols = plane(reference)
    n = np.cross(Rt, Ct)
    n /= np.linalg.norm(n)
    corners = [P, P + (cols - 1) * sc * R, P + (cols - 1) * sc * R + (rows - 1) * sr * C, P + (rows - 1) * sr * C]
    d = [float(np.dot(q - T, n)) for q in corners]
    points = []
    for i in range(4):
        a, b = corners[i], corners[(i + 1) % 4]
        da, db = d[i], d[(i + 1) % 4]
        if abs(da) < 1e-9:
            points.append(a)
        if da * db < 0:
            points.append(a + (b - a) * da / (da - db))
    unique = []
    for q in points:
        if not any(np.allclose(q, u, atol=1e-6) for u in unique):
            unique.append(q)
    if len(unique) < 2:
        print("none")
        return
    ends = [(float(np.dot(q - T, Rt)) / sct, float(np.dot(q - T, Ct)) / srt) for q in unique[:2]]
    print(f"{ends[0][0]} {ends[0][1]} {ends[1][0]} {ends[1][1]} {srt} {sct}")


def main():
    command = sys.argv[1]
    if command == "ct":
        ct(sys.argv[2], int(sys.argv[3]), sys.argv[4], float(sys.argv[5]),
           sys.argv[6] if len(sys.argv) > 6 else "")
    elif command == "sagittal":
        sagittal(sys.argv[2], sys.argv[3], int(sys.argv[4]), int(sys.argv[5]), int(sys.argv[6]),
                 float(sys.argv[7]))
    elif command == "line":
        line(sys.argv[2], sys.argv[3])
    else:
        raise SystemExit("unknown command " + command)


if __name__ == "__main__":
    main()
