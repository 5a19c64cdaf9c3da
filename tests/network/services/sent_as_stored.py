#!/usr/bin/python3
"""Compares objects a storage peer received with the files they were sent from, through pydicom.

usage: sent_as_stored.py MANIFEST
  MANIFEST holds one "source<TAB>received[<TAB>reference]" line per object; the reference is the source
  decoded by another tool, whose samples stand for the source's where pydicom cannot decode it.
prints one "source-name<TAB>status<TAB>received-syntax<TAB>detail" line per manifest line; status is
  AS-STORED  the received data set is the source's: every element, the pixel data's bytes too
  EXACT      the syntax changed and every stored sample, the photometric interpretation and every other
             element are kept
  DECODED    a lossy source decoded into another syntax: its samples within one of the source's as
             decoders differ (both compared as RGB), every other element kept
  FAIL       anything else (detail says what changed)
"""
import os
import sys
import warnings

import numpy as np
import pydicom
from pydicom.encaps import generate_pixel_data_fragment
from pydicom.filebase import DicomBytesIO
from pydicom.pixel_data_handlers.util import convert_color_space

warnings.simplefilter("ignore")

LOSSY = {"1.2.840.10008.1.2.4.50", "1.2.840.10008.1.2.4.51", "1.2.840.10008.1.2.4.81", "1.2.840.10008.1.2.4.91"}
NATIVE = {"1.2.840.10008.1.2", "1.2.840.10008.1.2.1", "1.2.840.10008.1.2.2"}
WORDS = {"OW", "US", "SS", "OF", "OL", "OD", "FL", "FD", "UL", "SL", "AT", "OV", "SV", "UV"}


def syntax_of(ds):
    return str(ds.file_meta.TransferSyntaxUID) if "TransferSyntaxUID" in ds.file_meta else "1.2.840.10008.1.2"


def word_size(vr):
    return {"OW": 2, "US": 2, "SS": 2, "AT": 2, "OF": 4, "OL": 4, "FL": 4, "UL": 4, "SL": 4}.get(vr, 8)


def same_bytes(x, y, vr, swap):
    if x == y:
        return True
    if swap and vr in WORDS:
        n = word_size(vr)
        a = np.frombuffer(x[: len(x) - len(x) % n], dtype=np.uint8).reshape(-1, n)[:, ::-1].tobytes()
        return a == y[: len(a)]
    return False


def raw_bytes(ds, tag):
    raw = ds.get_item(tag)
    return raw.value if isinstance(raw.value, bytes) else None


def compare_sets(a, b, swap, path, faults, skip_pixels):
    tags = sorted(set(a.keys()) | set(b.keys()))
    for tag in tags:
        if skip_pixels and tag == 0x7FE00010:
            continue
        name = "%s(%04X,%04X)" % (path, tag >> 16, tag & 0xFFFF)
        # A group length follows its group: a writer may state one for every group of a data set that
        # had some (it is retired, and says nothing of the values).
        if tag & 0xFFFF == 0 and tag >> 16 != 0x0002 and (tag not in a or tag not in b):
            continue
        if tag not in a or tag not in b:
            faults.append(name + (" added" if tag not in a else " dropped"))
            continue
        # Implicit VR names no VR: an element the dictionary does not know is compared by its bytes.
        ra, rb = raw_bytes(a, tag), raw_bytes(b, tag)
        ea, eb = a[tag], b[tag]
        if (a.is_implicit_VR != b.is_implicit_VR) and ea.VR != eb.VR and ra is not None and rb is not None:
            vr = ea.VR if not a.is_implicit_VR else eb.VR
            if not same_bytes(ra, rb, vr, swap):
                faults.append(name + " bytes differ")
            continue
        va, vb = ea.value, eb.value
        if ea.VR == "SQ" or eb.VR == "SQ":
            if len(va or []) != len(vb or []):
                faults.append(name + " items %d->%d" % (len(va or []), len(vb or [])))
                continue
            for i, (x, y) in enumerate(zip(va or [], vb or [])):
                compare_sets(x, y, swap, name + "[%d]" % i, faults, False)
            continue
        if isinstance(va, bytes) and isinstance(vb, bytes):
            vr = ea.VR if ea.VR in WORDS else eb.VR
            if not same_bytes(va, vb, vr, swap):
                faults.append(name + " bytes differ")
            continue
        if isinstance(va, bytes) != isinstance(vb, bytes):
            continue  # an element implicit VR leaves unread: its bytes are compared where both read them
        if va != vb:
            faults.append(name + " %r->%r" % (va, vb))


def fragments(value):
    fp = DicomBytesIO(value)
    fp.is_little_endian = True
    return list(generate_pixel_data_fragment(fp))


def as_rgb(arr, pi):
    if pi in ("YBR_FULL", "YBR_FULL_422"):
        return convert_color_space(arr, pi, "RGB").astype(np.int64)
    return arr.astype(np.int64)


def compare(source, received, reference):
    a = pydicom.dcmread(source)
    b = pydicom.dcmread(received)
    sa, sb = syntax_of(a), syntax_of(b)
    lossy = sa in LOSSY and sa != sb
    faults = []
    swap = a.is_little_endian != b.is_little_endian
    compare_sets(a, b, swap, "", faults, True)
    if lossy:
        # Decoding a lossy coding may give RGB samples in place of the coded YBR ones.
        faults = [f for f in faults if not f.startswith("(0028,0004)")]
    if ("PixelData" in a) != ("PixelData" in b):
        faults.append("pixel data added or dropped")
    elif "PixelData" in a:
        pa, pb = a.PixelData, b.PixelData
        if sa == sb and sa not in NATIVE:
            # Coded frames keep their bytes; an odd fragment gets the pad byte DICOM asks of it.
            fa, fb = fragments(pa), fragments(pb)
            if len(fa) != len(fb) or any(x.rstrip(b"\0") != y.rstrip(b"\0") for x, y in zip(fa, fb)):
                faults.append("coded fragments differ (%d->%d)" % (len(fa), len(fb)))
        elif sa == sb and not (pb == pa or pb.rstrip(b"\0") == pa.rstrip(b"\0")):
            faults.append("pixel data bytes differ (%d->%d)" % (len(pa), len(pb)))
        if sa != sb:
            try:
                r = pydicom.dcmread(reference) if reference else a
                x, y = r.pixel_array.astype(np.int64), b.pixel_array.astype(np.int64)
                tolerance = 0
                if lossy:
                    x, y = as_rgb(r.pixel_array, r.PhotometricInterpretation), as_rgb(y, b.PhotometricInterpretation)
                    tolerance = 2
                if x.shape != y.shape:
                    faults.append("shape %s->%s" % (x.shape, y.shape))
                elif (np.abs(x - y) > tolerance).any():
                    faults.append("%d of %d samples differ" % (int((np.abs(x - y) > tolerance).sum()), x.size))
            except Exception as e:  # noqa: BLE001
                faults.append("pixels unreadable: %s" % e)
    status = "FAIL" if faults else ("AS-STORED" if sa == sb else "DECODED" if lossy else "EXACT")
    return status, sb, "; ".join(faults[:6])


for line in open(sys.argv[1]):
    line = line.rstrip("\n")
    if not line:
        continue
    source, received, *reference = line.split("\t")
    name = os.path.basename(source)
    if not received:
        print("%s\tMISSING\t-\tnot received" % name, flush=True)
        continue
    try:
        status, syntax, detail = compare(source, received, reference[0] if reference else None)
    except Exception as e:  # noqa: BLE001
        status, syntax, detail = "FAIL", "-", "unreadable: %s" % e
    print("%s\t%s\t%s\t%s" % (name, status, syntax, detail), flush=True)
