#!/usr/bin/python3
"""Compares the stored values of written files with those of the files they came from, through pydicom.

usage: written_values_peer.py MANIFEST
  MANIFEST holds one "input<TAB>route<TAB>output<TAB>changed" line per written file; "changed" is a
  comma-separated list of the elements the route was asked to change (keywords or 8-digit hex tags,
  "-" for none). Every other element of the data set and of the file meta information must be as the
  input held it, in value (sequences item by item); this system's own Implementation Class UID and
  Version Name are always allowed. "PixelData" in the list means the pixel coding changed: the decoded
  samples must still be equal (a lossless conversion, photometric interpretation kept but for 4:2:2
  samples widened to YBR_FULL) and the elements
  that describe the coding (syntax, planar configuration, lossy compression notes) may follow it.
prints one "route<TAB>input<TAB>difference" line per element that differs.
"""
import os
import subprocess
import sys
import tempfile
import warnings

import numpy as np
import pydicom
from pydicom.tag import Tag

warnings.simplefilter("ignore")

OURS = {Tag(0x0002, 0x0012), Tag(0x0002, 0x0013), Tag(0x0002, 0x0000)}
# What follows the pixel coding when it changes: the syntax itself and what describes the coded bytes.
CODING = {
    Tag(0x0002, 0x0010),
    Tag(0x0028, 0x0006),
    Tag(0x0028, 0x2110),
    Tag(0x0028, 0x2112),
    Tag(0x0028, 0x2114),
    Tag(0x7FE0, 0x0010),
}


def tag_of(name):
    if len(name) == 8 and all(c in "0123456789abcdefABCDEF" for c in name):
        return Tag(int(name[:4], 16), int(name[4:], 16))
    return Tag(pydicom.datadict.tag_for_keyword(name))


# Word sizes of the binary VRs whose bytes follow the data set's byte order.
WORDS = {"OW": 2, "OF": 4, "OL": 4, "OD": 8, "OV": 8}


def value(elem, big):
    v = elem.value
    if elem.VR == "SQ":
        return [dataset_values(item, big) for item in v]
    if isinstance(v, (bytes, bytearray)):
        v = bytes(v)
        size = WORDS.get(elem.VR, 1)
        if big and size > 1 and len(v) % size == 0:
            v = np.frombuffer(v, dtype=">u%d" % size).astype("<u%d" % size).tobytes()
        return v.rstrip(b"\0 ")
    if isinstance(v, pydicom.multival.MultiValue):
        return [str(x) for x in v]
    return str(v).rstrip("\0 ")


def dataset_values(ds, big=None):
    if big is None:
        big = getattr(ds, "is_little_endian", True) is False
    return {elem.tag: value(elem, big) for elem in ds if elem.tag.element != 0}


def differences(a, b, allowed):
    found = []
    va, vb = dataset_values(a), dataset_values(b)
    for tag in sorted(set(va) | set(vb)):
        if tag in allowed:
            continue
        if tag not in va:
            found.append("%s added" % tag)
        elif tag not in vb:
            found.append("%s removed" % tag)
        elif va[tag] != vb[tag]:
            found.append("%s %r became %r" % (tag, str(va[tag])[:60], str(vb[tag])[:60]))
    return found


def samples(path, ds):
    """The decoded samples; a coding pydicom has no decoder for here is decoded by DCMTK first, and big
    endian is read through DCMTK's little endian copy (pydicom does not swap 8-bit samples held as OW)."""
    big = str(ds.file_meta.get("TransferSyntaxUID", "")) == "1.2.840.10008.1.2.2"
    try:
        if big:
            raise ValueError("big endian")
        return ds.pixel_array
    except Exception:  # noqa: BLE001 - fall back on DCMTK's decoders
        with tempfile.TemporaryDirectory() as tmp:
            plain = os.path.join(tmp, "plain.dcm")
            # The samples as coded: no colour conversion on the way (DCMTK's JPEG-LS decoder makes none
            # and has no option for it).
            for tool in (["dcmconv", "+te"],) if big else (["dcmdjpeg", "+cn"], ["dcmdjpls"], ["dcmdrle"]):
                if subprocess.run(tool + [path, plain], capture_output=True).returncode == 0:
                    return pydicom.dcmread(plain).pixel_array
        raise


for line in open(sys.argv[1]):
    line = line.rstrip("\n")
    if not line:
        continue
    inp, route, out, changed = line.split("\t")[:4]
    allowed = set(OURS)
    names = [n for n in changed.split(",") if n and n != "-"]
    recoded = "PixelData" in names
    allowed |= {tag_of(n) for n in names}
    if recoded:
        allowed |= CODING
    a, b = pydicom.dcmread(inp), pydicom.dcmread(out)
    # 4:2:2 samples widened to one chroma pair a pixel change no value: the samples are compared below.
    if recoded and a.get("PhotometricInterpretation") == "YBR_FULL_422" and b.get("PhotometricInterpretation") == "YBR_FULL":
        allowed.add(Tag(0x0028, 0x0004))
    faults = differences(a.file_meta, b.file_meta, allowed) + differences(a, b, allowed)
    if recoded and "PixelData" in a:
        try:
            same = np.array_equal(samples(inp, a), samples(out, b))
        except Exception as e:  # noqa: BLE001 - any decoder failure is a fault of the output
            same, faults = False, faults + ["pixels not decoded: %s" % e]
        if not same:
            faults.append("decoded samples differ")
    for fault in faults:
        print("%s\t%s\t%s" % (route, inp, fault), flush=True)
