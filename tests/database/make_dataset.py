#!/usr/bin/python3
"""Writes one small DICOM file for the database tests.

usage: make_dataset.py OUT key=value ... [-- OUT key=value ...]...
keys: name, id, study, series, sop (UIDs; "none" leaves the element out), modality, rows, columns,
bits (8 or 16), frames (Number of Frames when given), samples (1 or 3), syntax (implicit, explicit,
big), number (Instance Number), charset, institution (text, may hold \\xNN escapes), date (Study
Date, 20240102 when not given), accession, birth, sex, seriesnumber, description (Study Description), seriesdescription, physician (Referring Physician's Name),
time (Study Time), seriestime, acquisitiontime, contenttime.
"""
import sys

import numpy as np
import pydicom
from pydicom.dataset import Dataset, FileMetaDataset
from pydicom.uid import ExplicitVRLittleEndian, ImplicitVRLittleEndian, ExplicitVRBigEndian



def make(out, opts):
    syntax = {"implicit": ImplicitVRLittleEndian, "explicit": ExplicitVRLittleEndian,
              "big": ExplicitVRBigEndian}[opts.get("syntax", "explicit")]
    sop_class = {"US": "1.2.840.10008.5.1.4.1.1.3.1", "CT": "1.2.840.10008.5.1.4.1.1.2",
                 "MR": "1.2.840.10008.5.1.4.1.1.4", "CR": "1.2.840.10008.5.1.4.1.1.1"}.get(opts.get("modality", "CT"), "1.2.840.10008.5.1.4.1.1.7")

    ds = Dataset()
    enc = opts.get("charset", "")
    if enc:
        ds.SpecificCharacterSet = enc
    ds.SOPClassUID = sop_class
    for key, keyword in (("sop", "SOPInstanceUID"), ("study", "StudyInstanceUID"), ("series", "SeriesInstanceUID")):
        value = opts.get(key, pydicom.uid.generate_uid())
        if value != "none":
            ds.add_new(pydicom.datadict.tag_for_keyword(keyword), "UI", value)
    ds.Modality = opts.get("modality", "CT")
    if "name" in opts:
        ds.PatientName = opts["name"]
    if "id" in opts:
        ds.PatientID = opts["id"]
    if "institution" in opts:
        raw = opts["institution"].encode("latin-1").decode("unicode_escape").encode("latin-1")
        ds.add_new(0x00080080, "LO", raw)
    ds.InstanceNumber = opts.get("number", "1")
    ds.StudyDate = opts.get("date", "20240102")
    for key, keyword in (("accession", "AccessionNumber"), ("birth", "PatientBirthDate"), ("sex", "PatientSex"),
                         ("seriesnumber", "SeriesNumber"), ("description", "StudyDescription"),
                         ("seriesdescription", "SeriesDescription"),
                         ("physician", "ReferringPhysicianName"), ("time", "StudyTime"),
                         ("seriestime", "SeriesTime"), ("acquisitiontime", "AcquisitionTime"),
                         ("contenttime", "ContentTime")):
        if key in opts:
            setattr(ds, keyword, opts[key])
    rows, cols = int(opts.get("rows", "16")), int(opts.get("columns", "16"))
    bits = int(opts.get("bits", "16"))
    samples = int(opts.get("samples", "1"))
    frames = int(opts.get("frames", "1"))
    ds.Rows, ds.Columns = rows, cols
    ds.SamplesPerPixel = samples
    ds.PhotometricInterpretation = "RGB" if samples == 3 else "MONOCHROME2"
    if samples == 3:
        ds.PlanarConfiguration = 0
    ds.BitsAllocated = bits
    ds.BitsStored = bits if bits == 8 else 12
    ds.HighBit = ds.BitsStored - 1
    ds.PixelRepresentation = 0
    if "frames" in opts:
        ds.NumberOfFrames = frames
    shape = (frames, rows, cols, samples)
    rng = np.random.default_rng(7)
    top = 255 if bits == 8 else 4095
    # Smooth content so that lossy coding stays close to it.
    base = np.add.outer(np.arange(rows), np.arange(cols)) * (top // max(rows + cols, 1))
    pixels = np.broadcast_to(base[None, :, :, None], shape) + rng.integers(0, 3, size=shape)
    pixels = pixels.astype(np.uint8 if bits == 8 else np.uint16)
    ds.PixelData = pixels.tobytes()

    meta = FileMetaDataset()
    meta.MediaStorageSOPClassUID = sop_class
    meta.MediaStorageSOPInstanceUID = ds.get("SOPInstanceUID", "1.2.3")
    meta.TransferSyntaxUID = syntax
    ds.file_meta = meta
    ds.is_little_endian = syntax != ExplicitVRBigEndian
    ds.is_implicit_VR = syntax == ImplicitVRLittleEndian
    ds.save_as(out, write_like_original=False)


specs, current = [], []
for arg in sys.argv[1:] + ["--"]:
    if arg == "--":
        if current:
            specs.append(current)
        current = []
    else:
        current.append(arg)
for spec in specs:
    make(spec[0], dict(a.split("=", 1) for a in spec[1:]))
