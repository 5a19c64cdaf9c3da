#!/usr/bin/python3
"""Writes small data sets with the newer value representations (OV, SV, UV) inside nested sequences, in
every transfer syntax without compressed pixels; the explicit ones also carry an element whose VR code
("ZZ") no reader knows, which must be read with a reserved field and a 4-byte length. Beside them, a
signed CT in explicit and in implicit VR, whose "US or SS" elements hold negative values.

usage: vr_cases.py OUTDIR   (writes OUTDIR/manifest.txt: the VR cases, one file name a line;
                             and signed_ct_explicit.dcm, signed_ct_implicit.dcm)
"""
import os
import struct
import sys
import zlib

import pydicom
from pydicom.dataset import Dataset
from pydicom.uid import (DeflatedExplicitVRLittleEndian, ExplicitVRBigEndian, ExplicitVRLittleEndian,
                         ImplicitVRLittleEndian, generate_uid)

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../.."))
from dicom_fixtures import attach_meta, grey_image  # noqa: E402

out = sys.argv[1]
names = []

# Stored as UN and renamed to ZZ in the written bytes: pydicom refuses to write a VR it does not know.
MARKER_TAG = (0x0019, 0x1001)


def dataset():
    ds = Dataset()
    ds.SOPClassUID = "1.2.840.10008.5.1.4.38.1"
    ds.SOPInstanceUID = generate_uid()
    ds.PatientName = "Vr^Cases"
    ds.PatientID = "VR-1"
    ds.Modality = "OT"
    selector = Dataset()
    selector.SelectorAttribute = 0x00180050
    selector.SelectorValueNumber = 1
    selector.add_new(0x00720081, "OV", struct.pack("<2Q", 1, 2 ** 63 + 5))
    selector.add_new(0x00720082, "SV", [-(2 ** 40), 7])
    selector.add_new(0x00720083, "UV", [2 ** 62, 3])
    inner = Dataset()
    inner.ImageSetSelectorSequence = [selector]
    inner.ImageSetSelectorUsageFlag = "MATCH"
    ds.ImageSetsSequence = [inner]
    ds.add_new(0x00190010, "LO", "QM VR TEST")
    return ds


def write(name, syntax, marker):
    ds = dataset()
    if marker:
        ds.add_new(MARKER_TAG, "UN", b"ZZVALUE!")
    attach_meta(ds, syntax)
    ds.is_little_endian = syntax != ExplicitVRBigEndian
    ds.is_implicit_VR = syntax == ImplicitVRLittleEndian
    path = os.path.join(out, name)
    ds.save_as(path, write_like_original=False)
    if marker:
        rename_marker(path, syntax)
    names.append(name)


def rename_marker(path, syntax):
    data = open(path, "rb").read()
    meta_length = struct.unpack("<I", data[140:144])[0]
    body_start = 144 + meta_length
    head, body = data[:body_start], data[body_start:]
    if syntax == DeflatedExplicitVRLittleEndian:
        body = zlib.decompress(body, -15)
    order = ">" if syntax == ExplicitVRBigEndian else "<"
    tag = struct.pack(order + "HH", *MARKER_TAG)
    at = body.find(tag + b"UN")
    assert at >= 0
    body = body[:at + 4] + b"ZZ" + body[at + 6:]
    if syntax == DeflatedExplicitVRLittleEndian:
        packer = zlib.compressobj(9, zlib.DEFLATED, -15)
        body = packer.compress(body) + packer.flush()
    open(path, "wb").write(head + body)


write("explicit_little.dcm", ExplicitVRLittleEndian, True)
write("explicit_big.dcm", ExplicitVRBigEndian, True)
write("deflated.dcm", DeflatedExplicitVRLittleEndian, True)
write("implicit.dcm", ImplicitVRLittleEndian, False)

def signed_ct(name, syntax):
    ds = Dataset()
    ds.SOPClassUID = "1.2.840.10008.5.1.4.1.1.2"
    ds.SOPInstanceUID = "1.2.826.0.1.3680043.10.1011.15.1"
    ds.PatientName = "Signed^Ct"
    ds.Modality = "CT"
    ds.add_new(0x00290010, "LO", "QM SIGNED")
    ds.add_new(0x00291010, "LO", "private value")
    grey_image(ds, 2, 2, 16, signed=True)
    ds.add_new(0x00280106, "SS", -1024)
    ds.add_new(0x00280107, "SS", 3071)
    ds.add_new(0x00280120, "SS", -2000)
    lut = Dataset()
    lut.add_new(0x00283002, "SS", [4, -2, 16])
    lut.add_new(0x00283006, "US", [0, 1, 2, 3])
    ds.ModalityLUTSequence = [lut]
    ds.PixelData = struct.pack("<4h", -2000, -1024, 0, 3071)
    attach_meta(ds, syntax)
    ds.is_little_endian = True
    ds.is_implicit_VR = syntax == ImplicitVRLittleEndian
    ds.save_as(os.path.join(out, name), write_like_original=False)


signed_ct("signed_ct_explicit.dcm", ExplicitVRLittleEndian)
signed_ct("signed_ct_implicit.dcm", ImplicitVRLittleEndian)

with open(os.path.join(out, "manifest.txt"), "w") as manifest:
    manifest.write("\n".join(names) + "\n")
