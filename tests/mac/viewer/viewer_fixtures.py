"""Fixtures of the viewer's tests, written with pydicom.

    image PATH key=value...   a grey image (rows, cols, bits, frames, name, id, sex, birth, sdate, stdate,
                              modality, imagetype, charset, sop, class, study, series, spacing
                              "row\\column" in mm, landmark
                              "row,col": a black image with one bright pixel there; slope, intercept,
                              center, width for CT-like rescale and window; voilut=N
                              items of VOI LUT Sequence; rgb=1: 8-bit RGB pixels; seq=1: an empty
                              Referenced Image Sequence of undefined length; comments: Image Comments with "|" for a line feed)
    palette16 PATH ENTRIES    a 16-bit PALETTE COLOR image with an ENTRIES-long 16-bit colour table;
                              prints the table pydicom applies, as 8-bit [r, g, b] rows (JSON)
    brightest PATH            "row col" of the first brightest stored pixel, read back by pydicom
    distance PATH X0 Y0 X1 Y1 the length in mm between two stored pixels (x column, y row) at the file's
                              Pixel Spacing read by pydicom, "%.2f"
    landmarks PATH ROWSP COLSP ROWS COLS
                              a black CT image with bright lines every centimetre of its pixel spacing;
                              prints the bright rows and columns pydicom reads back, as JSON
    elements PATH N           an object of N top-level elements without meta group
    counts DICOMDIR           per series of the file set, in record order: [files, frames] as JSON
    imported DB DICOMDIR      the database's rows beside the file set's instances, and copies that differ
    refer DICOMDIR OLD NEW    the record referring to file ID OLD (components joined by "/") refers to NEW
    folder FOLDER N           N small images of one series, IM00001 to IMnnnnn, each its own SOP Instance UID
    filed DB IMAGES SOURCE    the database's check and rows beside the files under IMAGES, and the copies
                              that differ from the file of their UID in the SOURCE folder (JSON)
    differing COPIES SOURCE   each file under COPIES whose data set (pixel data included) or transfer
                              syntax differs from the file of its SOP Instance UID under SOURCE, with the
                              tags that differ, and how many copies were compared (JSON)
"""
import json
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../.."))

import numpy as np
import pydicom
from dicom_fixtures import new_instance
from pydicom.dataset import Dataset
from pydicom.uid import ImplicitVRLittleEndian


def image(path, args):
    o = dict(a.split("=", 1) for a in args)
    rows, cols = int(o.get("rows", 8)), int(o.get("cols", 8))
    bits, frames = int(o.get("bits", 16)), int(o.get("frames", 1))
    ds = new_instance(sop_class=o.get("class", "1.2.840.10008.5.1.4.1.1.7"), path=path)
    if "sop" in o:
        ds.SOPInstanceUID = o["sop"]
        ds.file_meta.MediaStorageSOPInstanceUID = o["sop"]
    if "charset" in o:
        ds.SpecificCharacterSet = o["charset"]
    ds.PatientName = o.get("name", "")
    ds.PatientID = o.get("id", "")
    if "sex" in o:
        ds.PatientSex = o["sex"]
    if "birth" in o:
        ds.PatientBirthDate = o["birth"]
    if "sdate" in o:
        ds.SeriesDate = o["sdate"]
    if "stdate" in o:
        ds.StudyDate = o["stdate"]
    if "imagetype" in o:
        ds.ImageType = o["imagetype"].split("\\")
    ds.Modality = o.get("modality", "OT")
    ds.StudyInstanceUID = o.get("study", "1.2.3.4")
    ds.SeriesInstanceUID = o.get("series", "1.2.3.4.5")
    ds.Rows, ds.Columns = rows, cols
    if "spacing" in o:
        ds.PixelSpacing = o["spacing"].split("\\")
    ds.SamplesPerPixel = 1
    ds.PhotometricInterpretation = "MONOCHROME2"
    ds.BitsAllocated = bits
    ds.BitsStored = bits
    ds.HighBit = bits - 1
    ds.PixelRepresentation = 0
    if frames > 1:
        ds.NumberOfFrames = frames
    dtype = np.uint16 if bits == 16 else np.uint8
    ramp = (np.arange(rows * cols * frames) % (4000 if bits == 16 else 250)).astype(dtype)
    if "landmark" in o:
        r, c = (int(v) for v in o["landmark"].split(","))
        ramp = np.zeros((frames, rows, cols), dtype)
        ramp[:, r, c] = 4000 if bits == 16 else 250
        ds.WindowCenter, ds.WindowWidth = (2000, 4000) if bits == 16 else (125, 250)
    if "slope" in o or "intercept" in o:
        ds.RescaleSlope = o.get("slope", "1")
        ds.RescaleIntercept = o.get("intercept", "0")
    if "center" in o:
        ds.WindowCenter, ds.WindowWidth = o["center"], o.get("width", "400")
    if "voilut" in o:
        ds.VOILUTSequence = []
        for n in range(int(o["voilut"])):
            item = Dataset()
            item.LUTDescriptor = [4096, 0, 16]
            item.add_new(0x00283006, "US", [min(65535, v * (16 + n)) for v in range(4096)])
            ds.VOILUTSequence.append(item)
    if o.get("rgb") == "1":
        # Colour by pixel: every sample of the ramp three times, 8 bits each.
        ds.SamplesPerPixel, ds.PhotometricInterpretation, ds.PlanarConfiguration = 3, "RGB", 0
        ds.BitsAllocated = ds.BitsStored = 8
        ds.HighBit = 7
        ramp = np.repeat((ramp % 250).astype(np.uint8), 3)
    ds.PixelData = ramp.tobytes()
    if "seq" in o:
        ds.ReferencedImageSequence = [Dataset()]
        ds["ReferencedImageSequence"].is_undefined_length = True
    if "comments" in o:
        ds.ImageComments = o["comments"].replace("|", "\n")
    ds.is_little_endian, ds.is_implicit_VR = True, False
    ds.save_as(path, write_like_original=False)


def palette16(path, entries):
    from pydicom.pixel_data_handlers.util import apply_color_lut

    ds = new_instance(sop_class="1.2.840.10008.5.1.4.1.1.7", path=path)
    ds.Modality = "OT"
    ds.PatientName, ds.PatientID = "Palette^Sixteen", "P16"
    ds.StudyInstanceUID, ds.SeriesInstanceUID = "1.2.3.4", "1.2.3.4.16"
    ds.Rows, ds.Columns = 16, 16
    ds.SamplesPerPixel = 1
    ds.PhotometricInterpretation = "PALETTE COLOR"
    ds.BitsAllocated = ds.BitsStored = 16
    ds.HighBit = 15
    ds.PixelRepresentation = 0
    k = np.arange(entries)
    tables = [(k * 65535 // (entries - 1)), ((entries - 1 - k) * 65535 // (entries - 1)), (k * 7919) % 65536]
    for name, table in zip(("Red", "Green", "Blue"), tables):
        setattr(ds, name + "PaletteColorLookupTableDescriptor", [entries, 0, 16])
        setattr(ds, name + "PaletteColorLookupTableData", table.astype("<u2").tobytes())
    ds.PixelData = (np.arange(256) * (entries - 1) // 255).astype("<u2").tobytes()
    ds.is_little_endian, ds.is_implicit_VR = True, False
    ds.save_as(path, write_like_original=False)
    ds = pydicom.dcmread(path)
    lut = apply_color_lut(np.arange(entries, dtype=np.uint16), ds)
    print(json.dumps((lut >> 8).astype(int).tolist()))


def landmarks(path, row_spacing, col_spacing, rows, cols):
    image(path, ["rows=%d" % rows, "cols=%d" % cols, "modality=CT", "name=Landmark^Lena",
                 "spacing=%s\\%s" % (row_spacing, col_spacing)])
    ds = pydicom.dcmread(path)
    pixels = np.zeros((rows, cols), dtype=np.uint16)
    for r in range(rows):
        if round(r * row_spacing, 6) % 10 == 0:
            pixels[r, :] = 4000
    for c in range(cols):
        if round(c * col_spacing, 6) % 10 == 0:
            pixels[:, c] = 4000
    ds.PixelData = pixels.tobytes()
    ds.WindowCenter, ds.WindowWidth = 2000, 4000
    ds.save_as(path, write_like_original=False)
    back = pydicom.dcmread(path).pixel_array
    bright_rows = [int(r) for r in np.where((back == 4000).all(axis=1))[0]]
    bright_cols = [int(c) for c in np.where((back == 4000).all(axis=0))[0]]
    print(json.dumps({"rows": bright_rows, "cols": bright_cols}))


def brightest(path):
    pixels = pydicom.dcmread(path).pixel_array
    r, c = np.unravel_index(int(np.argmax(pixels)), pixels.shape)
    print(r, c)


def distance(path, x0, y0, x1, y1):
    row, col = (float(v) for v in pydicom.dcmread(path).PixelSpacing)
    print("%.2f" % float(np.hypot((x1 - x0) * col, (y1 - y0) * row)))


def elements(path, n):
    ds = Dataset()
    tags = [(0x0008, 0x0016, "1.2.840.10008.5.1.4.1.1.7"), (0x0008, 0x0018, "1.2.3.9.9"),
            (0x0008, 0x0060, "OT"), (0x0010, 0x0010, "SEVEN^ELEMENTS"), (0x0010, 0x0020, "7"),
            (0x0020, 0x000D, "1.2.3.9"), (0x0020, 0x000E, "1.2.3.9.1"), (0x0020, 0x0013, "1"),
            (0x0020, 0x0011, "1")]
    for g, e, v in tags[:n]:
        ds.add_new((g, e), {0x0016: "UI", 0x0018: "UI", 0x0060: "CS", 0x0010: "PN", 0x0020: "LO",
                            0x000D: "UI", 0x000E: "UI", 0x0013: "IS", 0x0011: "IS"}[e], v)
    ds.is_little_endian, ds.is_implicit_VR = True, True
    ds.save_as(path, write_like_original=True)


def counts(dicomdir):
    from pydicom.fileset import FileSet
    fs = FileSet(dicomdir)
    series, order = {}, []
    for inst in fs:
        node = inst.node.parent
        key = id(node)
        if key not in series:
            series[key] = [0, 0]
            order.append(key)
        ds = inst.load()
        series[key][0] += 1
        series[key][1] += int(ds.get("NumberOfFrames", 1) or 1)
    print(json.dumps([series[k] for k in order]))


def imported(db, dicomdir):
    import filecmp
    import sqlite3
    from pydicom.fileset import FileSet
    fs = FileSet(dicomdir)
    sources, frames, series = {}, 0, set()
    for inst in fs:
        ds = inst.load()
        sources[ds.SOPInstanceUID] = inst.path
        frames += int(ds.get("NumberOfFrames", 1) or 1)
        series.add(ds.SeriesInstanceUID)
    con = sqlite3.connect(db)
    rows = con.execute("SELECT SOP_INSTANCE_UID, IMAGE_PATH_NAME FROM IMAGE").fetchall()
    differing = [uid for uid, path in rows if uid not in sources or not filecmp.cmp(sources[uid], path, shallow=False)]
    print(json.dumps({
        "images": len(rows), "instances": len(sources),
        "series": con.execute("SELECT COUNT(*) FROM SERIES").fetchone()[0], "fileSetSeries": len(series),
        "frames": con.execute("SELECT SUM(FRAMES_IN_SERIES) FROM SERIES").fetchone()[0], "fileSetFrames": frames,
        "studyFrames": con.execute("SELECT SUM(FRAMES_IN_STUDY) FROM STUDY").fetchone()[0],
        "differing": differing}))


def refer(dicomdir, old, new):
    import pydicom
    ds = pydicom.dcmread(dicomdir)
    changed = 0
    for record in ds.DirectoryRecordSequence:
        value = record.get("ReferencedFileID")
        parts = [value] if isinstance(value, str) else list(value or [])
        if "/".join(parts) == old:
            record.ReferencedFileID = new.split("/")
            changed += 1
    ds.save_as(dicomdir, write_like_original=True)
    print(changed)


def folder(target, n):
    os.makedirs(target, exist_ok=True)
    for i in range(1, n + 1):
        image(os.path.join(target, "IM%05d" % i), ["sop=1.2.826.0.1.3680043.2.1125.9.%d" % i,
                                                   "name=MANY^FILES", "id=M1", "modality=CT"])


def filed(db, images, source):
    import filecmp
    import sqlite3
    by_uid = {}
    for name in os.listdir(source):
        by_uid[pydicom.dcmread(os.path.join(source, name), stop_before_pixels=True).SOPInstanceUID] = \
            os.path.join(source, name)
    con = sqlite3.connect(db)
    rows = con.execute("SELECT SOP_INSTANCE_UID, IMAGE_PATH_NAME FROM IMAGE").fetchall()
    stored = set()
    for top, _, names in os.walk(images):
        stored.update(os.path.realpath(os.path.join(top, n)) for n in names if n != "DICOMDIR")
    paths = set(os.path.realpath(path) for _, path in rows)
    print(json.dumps({
        "integrity": con.execute("PRAGMA integrity_check").fetchone()[0],
        "rows": len(rows), "files": len(stored),
        "rowsWithoutFile": len(paths - stored), "filesWithoutRow": len(stored - paths),
        "seriesImages": con.execute("SELECT COALESCE(SUM(FILES_IN_SERIES), 0) FROM SERIES").fetchone()[0],
        "differing": [uid for uid, path in rows if uid not in by_uid or
                      not filecmp.cmp(by_uid[uid], path, shallow=False)]}))


def differing(copies, source):
    def walk(top):
        for root, _, names in os.walk(top):
            for name in names:
                yield os.path.join(root, name)
    by_uid = {}
    for path in walk(source):
        try:
            by_uid[str(pydicom.dcmread(path, stop_before_pixels=True).SOPInstanceUID)] = path
        except Exception:
            pass
    out, compared = {}, 0
    for path in sorted(walk(copies)):
        copy = pydicom.dcmread(path)
        original = pydicom.dcmread(by_uid[str(copy.SOPInstanceUID)])
        compared += 1
        tags = [str(e.tag) for e in original if e.tag not in copy or copy[e.tag].value != e.value]
        tags += ["added " + str(e.tag) for e in copy if e.tag not in original]
        if original.file_meta.TransferSyntaxUID != copy.file_meta.TransferSyntaxUID:
            tags.append("syntax")
        if tags:
            out[os.path.basename(path)] = tags
    print(json.dumps({"compared": compared, "differing": out}))


if __name__ == "__main__":
    command, target = sys.argv[1], sys.argv[2]
    if command == "image":
        image(target, sys.argv[3:])
    elif command == "palette16":
        palette16(target, int(sys.argv[3]))
    elif command == "landmarks":
        landmarks(target, float(sys.argv[3]), float(sys.argv[4]), int(sys.argv[5]), int(sys.argv[6]))
    elif command == "brightest":
        brightest(target)
    elif command == "distance":
        distance(target, *(int(v) for v in sys.argv[3:7]))
    elif command == "elements":
        elements(target, int(sys.argv[3]))
    elif command == "counts":
        counts(target)
    elif command == "imported":
        imported(target, sys.argv[3])
    elif command == "refer":
        refer(target, sys.argv[3], sys.argv[4])
    elif command == "folder":
        folder(target, int(sys.argv[3]))
    elif command == "filed":
        filed(target, sys.argv[3], sys.argv[4])
    elif command == "differing":
        differing(target, sys.argv[3])
