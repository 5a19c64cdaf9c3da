"""Reference side of the reformatting tests, with pydicom, numpy and scipy.

  mpr_reference.py volume FOLDER FRAMES [ROWS COLS [SPACING DISTANCE THICKNESS]]
      writes FRAMES axial CT slices (signed random values, pixels SPACING mm, default 0.5, slices
      DISTANCE mm apart, default 1, Slice Thickness THICKNESS, default 1, the first one highest) as
      FOLDER/IM%03d.dcm and the stacked volume as FOLDER/volume.npy
  mpr_reference.py usvolume PATH
      writes an 8-bit enhanced ultrasound volume of two volumes of 6 frames, 8 x 6 pixels, whose
      pixel (row y, column x) of frame f holds 40 * (f % 6) + 8 * y + x + (f // 6)
  mpr_reference.py cuts FOLDER
      checks the raw cuts listed in FOLDER/cuts/manifest.txt against slices of FOLDER/volume.npy
  mpr_reference.py mpr SOURCE_FOLDER DERIVED_FOLDER
      checks the coronal (xz) and sagittal (yz) files written under DERIVED_FOLDER against a reslice
      of the source series and its geometry

Exit status 0 when everything matches; the mismatches go to standard error.
"""
import glob
import os
import sys

import numpy as np
import pydicom
from pydicom.uid import generate_uid
from scipy import ndimage

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../.."))
from dicom_fixtures import new_instance  # noqa: E402

CT = "1.2.840.10008.5.1.4.1.1.2"
errors = []


def fail(text):
    errors.append(text)


def write_volume(folder, frames, rows=64, cols=64, spacing=0.5, distance=1.0, thickness=1.0):
    os.makedirs(folder, exist_ok=True)
    rng = np.random.default_rng(23)
    volume = rng.integers(-1000, 3000, size=(frames, rows, cols), dtype=np.int16)
    study, series = generate_uid(), generate_uid()
    for k in range(frames):
        path = os.path.join(folder, "IM%03d.dcm" % (k + 1))
        ds = new_instance(CT, path=path)
        ds.StudyInstanceUID, ds.SeriesInstanceUID = study, series
        ds.PatientName, ds.PatientID, ds.Modality = "Volume^Test", "V1", "CT"
        ds.InstanceNumber = k + 1
        ds.ImagePositionPatient = [-16.0, -16.0, round(50.0 - k * distance, 6)]
        ds.ImageOrientationPatient = [1, 0, 0, 0, 1, 0]
        ds.PixelSpacing = [spacing, spacing]
        ds.SliceThickness = thickness
        ds.SamplesPerPixel = 1
        ds.PhotometricInterpretation = "MONOCHROME2"
        ds.Rows, ds.Columns = rows, cols
        ds.BitsAllocated, ds.BitsStored, ds.HighBit, ds.PixelRepresentation = 16, 16, 15, 1
        ds.RescaleIntercept, ds.RescaleSlope = 0, 1
        ds.WindowCenter, ds.WindowWidth = 40, 400
        ds.PixelData = volume[k].tobytes()
        ds.is_little_endian, ds.is_implicit_VR = True, False
        ds.save_as(path, write_like_original=False)
    np.save(os.path.join(folder, "volume.npy"), volume)


def write_us_volume(path):
    from pydicom.dataset import Dataset
    from pydicom.sequence import Sequence
    us_volume = "1.2.840.10008.5.1.4.1.1.6.2"
    ds = new_instance(us_volume, path=path)
    ds.StudyInstanceUID, ds.SeriesInstanceUID = generate_uid(), generate_uid()
    ds.PatientName, ds.PatientID, ds.Modality = "Volume^Us", "U1", "US"
    ds.Rows, ds.Columns, ds.NumberOfFrames = 6, 8, 12
    ds.SamplesPerPixel = 1
    ds.PhotometricInterpretation = "MONOCHROME2"
    ds.BitsAllocated, ds.BitsStored, ds.HighBit, ds.PixelRepresentation = 8, 8, 7, 0
    ds.ImageOrientationPatient = [1, 0, 0, 0, 1, 0]
    ds.PixelSpacing = [0.5, 0.5]
    ds.SliceThickness = 1.0
    frames, pixels = [], []
    for f in range(12):
        item, content = Dataset(), Dataset()
        content.DimensionIndexValues = [f // 6 + 1, f % 6 + 1, 1]
        item.FrameContentSequence = Sequence([content])
        volume = Dataset()
        volume.ImagePositionVolume = [0, 0, float(f % 6)]
        item.PlanePositionVolumeSequence = Sequence([volume])
        frames.append(item)
        y, x = np.mgrid[0:6, 0:8]
        pixels.append((40 * (f % 6) + 8 * y + x + f // 6).astype(np.uint8))
    ds.PerFrameFunctionalGroupsSequence = Sequence(frames)
    ds.PixelData = np.stack(pixels).tobytes()
    ds.is_little_endian, ds.is_implicit_VR = True, False
    ds.save_as(path, write_like_original=False)


def spaced(plane, step, count):
    """The plane (slices along axis 0, top first) sampled every `step` slices, linearly between the
    two slices around each sample; samples past the last slice repeat it."""
    n = plane.shape[0]
    out = np.empty((count,) + plane.shape[1:], dtype=np.float64)
    for k in range(count):
        t = min(k * step, n - 1)
        j = int(np.floor(t))
        f = t - j
        if j >= n - 1:
            j, f = n - 1, 0.0
        a = plane[j].astype(np.float64)
        b = plane[min(j + 1, n - 1)].astype(np.float64)
        out[k] = a + (b - a) * f
    return out


def stretched(plane, axis, target):
    """The plane stretched along one axis to target samples, corner to corner, linearly."""
    factors = [1.0, 1.0]
    factors[axis] = target / plane.shape[axis]
    out = ndimage.zoom(plane.astype(np.float64), factors, order=1, grid_mode=False)
    assert out.shape[axis] == target, out.shape
    return out


def compare(name, ours, expected, exact):
    if ours.shape != expected.shape:
        fail("%s: shape %s, expected %s" % (name, ours.shape, expected.shape))
        return
    diff = np.abs(ours.astype(np.float64) - expected)
    if exact and diff.max() != 0:
        y, x = np.unravel_index(np.argmax(diff), diff.shape)
        fail("%s: differs at row %d column %d: %s against %s" % (name, y, x, ours[y, x], expected[y, x]))
    if not exact and diff.max() > 1.0:
        fail("%s: off by %.3f" % (name, diff.max()))


def check_cuts(folder):
    volume = np.load(os.path.join(folder, "volume.npy"))
    n = volume.shape[0]
    with open(os.path.join(folder, "cuts", "manifest.txt")) as manifest:
        lines = [line.split() for line in manifest if line.strip()]
    if not lines:
        fail("no cuts listed")
    for name, kind, index, reverse, scale, width, height in lines:
        index, reverse, scale = int(index), reverse == "1", float(scale)
        width, height = int(width), int(height)
        raw = np.fromfile(os.path.join(folder, "cuts", name + ".raw"), dtype="<i2")
        if raw.size != width * height:
            fail("%s: %d samples for %d x %d" % (name, raw.size, width, height))
            continue
        ours = raw.reshape(height, width)
        target = int(n * scale + 0.5)
        if kind == "xz":
            plane = volume[::-1, index, :] if reverse else volume[:, index, :]
            expected = plane.astype(np.float64) if target == n else stretched(plane, 0, target)
        else:
            # Column j holds frame n - 1 - j, or frame j when reversed.
            plane = volume[:, :, index].T if reverse else volume[::-1, :, index].T
            expected = plane.astype(np.float64) if target == n else stretched(plane, 1, target)
        compare(name, ours, expected, target == n)


def read_series(folder):
    files = [pydicom.dcmread(p) for p in glob.glob(os.path.join(folder, "**", "*"), recursive=True)
             if os.path.isfile(p) and not p.endswith((".npy", ".txt", ".raw"))]
    files = [f for f in files if "PixelData" in f]
    files.sort(key=lambda f: int(f.InstanceNumber))
    return files


def check_mpr(source_folder, derived_folder):
    source = read_series(source_folder)
    volume = np.stack([f.pixel_array for f in source]).astype(np.int32)
    n, rows, cols = volume.shape
    first = source[0]
    r = np.array([float(v) for v in first.ImageOrientationPatient[:3]])
    c = np.array([float(v) for v in first.ImageOrientationPatient[3:]])
    row_spacing, col_spacing = (float(v) for v in first.PixelSpacing)
    positions = [np.array([float(v) for v in f.ImagePositionPatient]) for f in source]
    normal = np.cross(r, c)
    # The slices' own distance along their normal, whatever Slice Thickness says.
    distance = abs(np.dot(positions[-1] - positions[0], normal)) / (n - 1)
    source_uids = {f.SOPInstanceUID for f in source}

    for kind, count, plane_name in (("xz", rows, "CORONAL"), ("yz", cols, "SAGITTAL")):
        derived = read_series(os.path.join(derived_folder, kind))
        if len(derived) != count:
            fail("%s: %d files, expected %d" % (kind, len(derived), count))
            continue
        if len({f.SeriesInstanceUID for f in derived}) != 1:
            fail("%s: more than one Series Instance UID" % kind)
        if derived[0].SeriesInstanceUID == first.SeriesInstanceUID:
            fail("%s: the source's Series Instance UID" % kind)
        sops = {f.SOPInstanceUID for f in derived}
        if len(sops) != count or sops & source_uids:
            fail("%s: SOP Instance UIDs not new and distinct" % kind)
        # Every image samples the stack at its own in-plane spacing: square pixels, rows at true depths.
        across = col_spacing if kind == "xz" else row_spacing
        between = row_spacing if kind == "xz" else col_spacing
        step = across / distance
        count_along = int(np.floor((n - 1) / step + 0.5)) + 1
        for i, f in enumerate(derived):
            where = "%s file %d" % (kind, i)
            spacing = [float(v) for v in f.PixelSpacing]
            if not np.allclose(spacing, [across, across], rtol=0, atol=1e-6):
                fail("%s: Pixel Spacing %s, expected %s twice" % (where, spacing, across))
            if int(f.InstanceNumber) != i:
                fail("%s: Instance Number %s" % (where, f.InstanceNumber))
            if list(f.ImageType) != ["DERIVED", "SECONDARY", plane_name, "VOLUME"]:
                fail("%s: Image Type %s" % (where, list(f.ImageType)))
            if f.Manufacturer != "QUILLMERE MPR":
                fail("%s: Manufacturer %s" % (where, f.Manufacturer))
            if f.StudyInstanceUID != first.StudyInstanceUID or f.file_meta.MediaStorageSOPInstanceUID != f.SOPInstanceUID:
                fail("%s: study or media storage UID" % where)
            for keyword in ("ManufacturerModelName", "ReferencedImageSequence", "SliceLocation"):
                if keyword in f:
                    fail("%s: %s present" % (where, keyword))
            if int(f.get("NumberOfFrames", 0)) != 1:
                fail("%s: Number of Frames %s" % (where, f.get("NumberOfFrames")))
            # Orientation as the reconstruction gives it for an axial stack.
            want = [r[0], r[1], r[2], c[0], c[2], -c[1]] if kind == "xz" else [r[1], r[0], r[2], c[0], c[2], -c[1]]
            got = [float(v) for v in f.ImageOrientationPatient]
            if not np.allclose(got, want, atol=1e-5):
                fail("%s: orientation %s, expected %s" % (where, got, want))

            ours = f.pixel_array.astype(np.int32)
            # Which end of the stack is on top: the reslice decides, then the top-left pixel's place
            # in the patient follows from that frame's position and the direction cosines.
            if kind == "xz":
                planes = {0: volume[:, i, :], n - 1: volume[::-1, i, :]}
            else:
                planes = {0: volume[:, :, i], n - 1: volume[::-1, :, i]}
            # Samples that fall on slices are exact; the blends between them round to the nearest value.
            exact = abs(step - round(step)) < 1e-9
            tolerance = 0 if exact else 1.0
            tops = []
            for top, plane in planes.items():
                expected = spaced(plane, step, count_along)
                if expected.shape == ours.shape and np.abs(ours - expected).max() <= tolerance:
                    tops.append(top)
            if not tops:
                fail("%s: pixels do not match the reslice" % where)
                continue
            got = np.array([float(v) for v in f.ImagePositionPatient])
            corners = [positions[top] + i * between * (c if kind == "xz" else r) for top in tops]
            if not any(np.allclose(got, corner, atol=1e-4) for corner in corners):
                fail("%s: Image Position %s, top-left pixel at %s" % (where, got, corners))
                continue
            # The last row, placed by the file's own geometry, lies on the far end of the stack to
            # within half a row, so a ruler down the image measures the stack's depth.
            down = np.array([float(v) for v in f.ImageOrientationPatient[3:]])
            last = got + (int(f.Rows) - 1) * spacing[0] * down
            bottoms = [positions[n - 1 - top] + i * between * (c if kind == "xz" else r) for top in tops]
            miss = min(np.linalg.norm(last - bottom) for bottom in bottoms)
            if miss > across / 2 + 1e-6:
                fail("%s: last row at %s, %.4f mm from the last slice %s" % (where, last, miss, bottoms))


def main():
    mode = sys.argv[1]
    if mode == "volume":
        extra = [int(v) for v in sys.argv[4:6]] + [float(v) for v in sys.argv[6:9]]
        write_volume(sys.argv[2], int(sys.argv[3]), *extra)
    elif mode == "usvolume":
        write_us_volume(sys.argv[2])
    elif mode == "cuts":
        check_cuts(sys.argv[2])
    elif mode == "mpr":
        check_mpr(sys.argv[2], sys.argv[3])
    else:
        fail("unknown mode " + mode)
    for e in errors[:40]:
        print(e, file=sys.stderr)
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
