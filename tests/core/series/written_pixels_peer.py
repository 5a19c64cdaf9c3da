#!/usr/bin/python3
"""Compares files written by our write paths with the files they were written from, through pydicom.

usage: written_pixels_peer.py [--edited VALUE] MANIFEST
  MANIFEST holds one "input<TAB>route<TAB>output" line per written file; an output whose name ends in
  ".dataset" is a data set without file meta information, and a fourth column gives its transfer syntax.
  --edited VALUE: frame 0 was painted VALUE all over before the write; it must hold VALUE at the stored
  rows and columns, and every other frame is compared as above.
  A route ending in "@in:N" wrote frame N of the input as the whole output (a one-frame copy); one
  ending in "@out:N" wrote the whole input as frame N of the output (a merge).
prints one "route<TAB>input<TAB>status<TAB>detail" line per manifest line; status is
  OK     the stored pixels (and the attributes that describe them) are as in the input
  FAIL   they are not (detail says how)
  SKIP   pydicom cannot decode the input, so only the coded bytes and attributes were compared
"""
import io
import re
import sys
import warnings
import zlib

import numpy as np
import pydicom
import pydicom.filereader
import pydicom.uid
from pydicom.filebase import DicomBytesIO
from pydicom.encaps import generate_pixel_data_frame, generate_pixel_data_fragment
from pydicom.pixel_data_handlers.util import convert_color_space

warnings.simplefilter("ignore")

NATIVE = {"1.2.840.10008.1.2", "1.2.840.10008.1.2.1", "1.2.840.10008.1.2.2", "1.2.840.10008.1.2.1.99"}
LOSSY = {
    "1.2.840.10008.1.2.4.50",
    "1.2.840.10008.1.2.4.51",
    "1.2.840.10008.1.2.4.81",
    "1.2.840.10008.1.2.4.91",
}
# Attributes of the pixel module and its neighbours a writer must carry as they were when the
# pixels keep their coding.
KEPT = [
    (0x0028, 0x0002), (0x0028, 0x0004), (0x0028, 0x0006), (0x0028, 0x0008), (0x0028, 0x0010),
    (0x0028, 0x0011), (0x0028, 0x0034), (0x0028, 0x0100), (0x0028, 0x0101), (0x0028, 0x0102),
    (0x0028, 0x0103), (0x0028, 0x0106), (0x0028, 0x0107), (0x0028, 0x0108), (0x0028, 0x0109),
    (0x0028, 0x0120), (0x0028, 0x1101), (0x0028, 0x1102), (0x0028, 0x1103), (0x0028, 0x1199),
    (0x0028, 0x1201), (0x0028, 0x1202), (0x0028, 0x1203), (0x0028, 0x1221), (0x0028, 0x1222),
    (0x0028, 0x1223), (0x0028, 0x2110), (0x0028, 0x2112), (0x0028, 0x2114),
]
# Attributes that follow the coding: they may change with the transfer syntax.
CODING = {(0x0028, 0x0004), (0x0028, 0x0006), (0x0028, 0x2110), (0x0028, 0x2112), (0x0028, 0x2114)}


def syntax_of(ds):
    meta = getattr(ds, "file_meta", None)
    if meta is not None and "TransferSyntaxUID" in meta:
        return str(meta.TransferSyntaxUID)
    return "1.2.840.10008.1.2"


def frames_of(ds):
    try:
        return int(getattr(ds, "NumberOfFrames", 1) or 1)
    except ValueError:
        # A count with junk after its digits (badVR's "1A"): the digits count, as our reader takes them.
        match = re.match(rb"\s*(\d+)", raw_value(ds, (0x0028, 0x0008)) or b"")
        return int(match.group(1)) if match else 1


def raw_value(ds, tag):
    item = ds.get_item(tag)
    if item is None:
        return None
    value = item.value
    return value if isinstance(value, bytes) else str(value).encode()


def element(ds, tag):
    """(value, VR) of the element, its raw bytes when pydicom cannot convert them; None when absent."""
    try:
        e = ds.get(tag)
        return None if e is None else (e.value, e.VR)
    except Exception:  # noqa: BLE001
        return raw_value(ds, tag), None


def fragments(ds):
    return list(generate_pixel_data_frame(ds.PixelData, frames_of(ds)))


def frame_code(ds, frame):
    """The coded bytes of one frame; one fragment a frame where there are as many as frames (an offset
    table that points elsewhere, as some files have, does not count then)."""
    fp = DicomBytesIO(ds.PixelData)
    fp.is_little_endian = True
    pieces = list(generate_pixel_data_fragment(fp))
    # The first item is the offset table.
    if len(pieces) - 1 == frames_of(ds):
        return pieces[frame + 1]
    return fragments(ds)[frame]


GREY_FRAMES = ("1.2.840.10008.5.1.4.1.1.7.2", "1.2.840.10008.5.1.4.1.1.7.3")
# The legacy converted enhanced CT, MR and PET classes: 12 or 16 stored bits (PET 16).
LEGACY_ENHANCED = ("1.2.840.10008.5.1.4.1.1.2.2", "1.2.840.10008.5.1.4.1.1.4.4", "1.2.840.10008.5.1.4.1.1.128.1")


def replanned(a, b):
    """Colour samples stored plane by plane in `a`, pixel by pixel in `b`: the same values in another order."""
    return a.get("PlanarConfiguration") == 1 and b.get("PlanarConfiguration") == 0


def attribute_faults(a, b, same_syntax):
    faults = []
    implicit = b.is_implicit_VR
    for tag in KEPT:
        if not same_syntax and tag in CODING:
            continue
        # Packed 12-bit samples are unpacked into 16 bits by any coding, and in an object of several frames
        # (frames of an odd size would start mid-byte).
        if (not same_syntax or frames_of(b) > 1) and tag == (0x0028, 0x0100) and a.get(tag) is not None \
                and a.BitsAllocated == 12:
            continue
        ea, eb = element(a, tag), element(b, tag)
        if ea is None and eb is None:
            continue
        # Those classes name the method of frames coded lossily: the one the frames are still coded in.
        if tag == (0x0028, 0x2114) and ea is None and same_syntax and str(b.get("SOPClassUID", "")) in LEGACY_ENHANCED \
                and str(b.get("LossyImageCompression", "")) == "01":
            continue
        if ea is None or eb is None:
            faults.append("%04X,%04X %s" % (tag[0], tag[1], "added" if ea is None else "dropped"))
            continue
        (va, vra), (vb, vrb) = ea, eb
        # A value read as raw bytes (implicit VR of an unknown element) compares by its bytes.
        if isinstance(va, bytes) != isinstance(vb, bytes):
            continue
        # The multi-frame grey secondary captures hold unsigned samples: signed ones none of which is
        # below 0 are the same values either way (the values themselves are compared apart).
        if tag == (0x0028, 0x0103) and (va, vb) == (1, 0) and str(b.get("SOPClassUID", "")) in GREY_FRAMES:
            continue
        # The legacy enhanced classes say 16 bits for samples of other depths that read the same then (the
        # values themselves are compared apart).
        if tag in ((0x0028, 0x0101), (0x0028, 0x0102)) and str(b.get("SOPClassUID", "")) in LEGACY_ENHANCED \
                and vb == (16 if tag[1] == 0x0101 else 15) and va < vb:
            continue
        if tag == (0x0028, 0x0006) and replanned(a, b):
            continue
        if va != vb:
            faults.append("%04X,%04X %r->%r" % (tag[0], tag[1], va, vb))
        # Implicit VR stores no VR: the reader's choice from the pixel representation is no fault.
        elif vra != vrb and not implicit and not (same_syntax and {vra, vrb} <= {"OB", "OW", "US or SS", "OB or OW"}):
            faults.append("%04X,%04X VR %s->%s" % (tag[0], tag[1], vra, vrb))
    return faults


def as_rgb(arr, pi):
    if pi in ("YBR_FULL", "YBR_FULL_422"):
        return convert_color_space(arr, pi, "RGB").astype(np.int64)
    return arr.astype(np.int64)


EDITED = None


def load(path, syntax):
    if not path.endswith(".dataset"):
        return pydicom.dcmread(path)
    uid = pydicom.uid.UID(syntax)
    with open(path, "rb") as fp:
        raw = fp.read()
    # A deflated data set travels as a raw deflate stream of its explicit VR little endian bytes.
    if uid == "1.2.840.10008.1.2.1.99":
        raw = zlib.decompress(raw, -zlib.MAX_WBITS)
    with io.BytesIO(raw) as fp:
        ds = pydicom.filereader.read_dataset(fp, uid.is_implicit_VR, uid.is_little_endian)
    ds.file_meta = pydicom.dataset.FileMetaDataset()
    ds.file_meta.TransferSyntaxUID = uid
    ds.is_implicit_VR, ds.is_little_endian = uid.is_implicit_VR, uid.is_little_endian
    return ds


def frame_bytes(ds):
    """Bytes of one native frame, or None where frames do not end on a byte."""
    samples = int(getattr(ds, "SamplesPerPixel", 1) or 1)
    # Two colour samples share each pair of pixels' chroma.
    if str(ds.get("PhotometricInterpretation", "")).strip() in ("YBR_FULL_422", "YBR_PARTIAL_422"):
        samples = 2
    bits = int(ds.BitsAllocated) * int(ds.Rows) * int(ds.Columns) * samples
    return bits // 8 if bits % 8 == 0 else None


def unpacked12(ds):
    """The samples of native packed 12-bit pixel data (two in three bytes, low bits first), which pydicom
    does not read."""
    rows, columns, frames = int(ds.Rows), int(ds.Columns), frames_of(ds)
    n = rows * columns * frames
    raw = np.frombuffer(ds.PixelData, dtype=np.uint8).astype(np.uint16)
    raw = np.concatenate([raw, np.zeros(3, dtype=np.uint16)])
    out = np.zeros(n + 1, dtype=np.uint16)
    k = np.arange((n + 1) // 2)
    out[0::2][: len(k)] = raw[3 * k] | ((raw[3 * k + 1] & 0x0F) << 8)
    out[1::2][: len(k)] = (raw[3 * k + 1] >> 4) | (raw[3 * k + 2] << 4)
    out = out[:n]
    return out.reshape((frames, rows, columns) if frames > 1 else (rows, columns))


def pixels(ds):
    if int(ds.get("BitsAllocated", 0) or 0) == 12 and syntax_of(ds) in NATIVE:
        return unpacked12(ds)
    return ds.pixel_array


def pick(arr, ds, frame):
    """Frame `frame` of a pixel array (the array itself for a one-frame data set)."""
    if frame is None:
        return arr
    return arr[frame] if frames_of(ds) > 1 else arr


def compare(inp, out, syntax=None, side=None, frame=None):
    a = pydicom.dcmread(inp)
    b = load(out, syntax)
    sa, sb = syntax_of(a), syntax_of(b)
    same = sa == sb
    faults = attribute_faults(a, b, same)
    # One frame against a whole file: the frame count differs by design.
    if side is not None:
        faults = [f for f in faults if not f.startswith("0028,0008")]
    fa_frame = frame if side == "in" else None
    fb_frame = frame if side == "out" else None
    if "PixelData" not in b:
        return "FAIL", "no pixel data"
    if side == "in" and (frames_of(b) != 1 or frame >= frames_of(a)):
        return "FAIL", "frames %d, frame %d of %d" % (frames_of(b), frame, frames_of(a))
    if side == "out" and (frames_of(a) != 1 or frame >= frames_of(b)):
        return "FAIL", "frames %d, frame %d of %d" % (frames_of(a), frame, frames_of(b))
    if side is None and frames_of(a) != frames_of(b):
        return "FAIL", "frames %d->%d" % (frames_of(a), frames_of(b))
    if same and sa not in NATIVE and side is not None:
        # The copied frame keeps its coded bytes.
        try:
            x, y = frame_code(a, fa_frame or 0), frame_code(b, fb_frame or 0)
            if x.rstrip(b"\0") != y.rstrip(b"\0"):
                faults.append("coded frame changed (%d->%d bytes)" % (len(x), len(y)))
        except Exception as e:  # noqa: BLE001
            faults.append("fragments unreadable: %s" % e)
    if same and sa in NATIVE and side is not None and not replanned(a, b):
        # The copied frame keeps its stored bytes.
        n = frame_bytes(a)
        if n is not None:
            x = a.PixelData[(fa_frame or 0) * n:((fa_frame or 0) + 1) * n]
            y = b.PixelData[(fb_frame or 0) * n:((fb_frame or 0) + 1) * n]
            if x != y:
                faults.append("stored bytes of the frame differ (%d->%d bytes)" % (len(x), len(y)))
    if same and sa not in NATIVE and side is None:
        # Unchanged compressed frames keep their coded bytes.
        try:
            fa, fb = fragments(a), fragments(b)
            changed = [i for i, (x, y) in enumerate(zip(fa, fb)) if x.rstrip(b"\0") != y.rstrip(b"\0")]
            if EDITED is not None:
                changed = [i for i in changed if i != 0]
            if changed:
                faults.append("coded frames changed: %s of %d" % (changed[:5], len(fa)))
        except Exception as e:  # noqa: BLE001
            faults.append("fragments unreadable: %s" % e)
    if same and sa in NATIVE and EDITED is None and side is None and not replanned(a, b):
        # Native data keeps every stored byte, padding after the frames too.
        pa, pb = a.PixelData, b.PixelData
        if len(pa) + (len(pa) & 1) != len(pb) or pb[: len(pa)] != pa:
            diff = next((i for i in range(min(len(pa), len(pb))) if pa[i] != pb[i]), min(len(pa), len(pb)))
            faults.append("stored bytes differ (%d->%d bytes, first at %d)" % (len(pa), len(pb), diff))
    try:
        want = pixels(a)
    except Exception as e:  # noqa: BLE001
        return ("FAIL" if faults else "SKIP"), "; ".join(faults + ["pydicom cannot decode the input: %s" % e])
    try:
        got = pixels(b)
    except Exception as e:  # noqa: BLE001
        return "FAIL", "; ".join(faults + ["pydicom cannot decode the output: %s" % e])
    want, got = pick(want, a, fa_frame), pick(got, b, fb_frame)
    pia = a.PhotometricInterpretation.strip()
    pib = b.PhotometricInterpretation.strip()
    if want.shape != got.shape:
        faults.append("shape %s->%s" % (want.shape, got.shape))
    else:
        w, g = want.astype(np.int64), got.astype(np.int64)
        if EDITED is not None:
            # Frame 0 holds the edit over the stored geometry; the others are compared as stored.
            frame0 = g[0] if frames_of(b) > 1 else g
            if not (frame0 == EDITED).all():
                faults.append("edited frame holds %d values other than %d" % (int((frame0 != EDITED).sum()), EDITED))
            if frames_of(b) > 1:
                w, g = w[1:], g[1:]
            else:
                w, g = w[:0], g[:0]
        tolerance = 0
        if pia != pib:
            w, g = as_rgb(want, pia), as_rgb(got, pib)
            tolerance = 2  # one colour space conversion each way
        elif sa in LOSSY and not same:
            tolerance = 1  # decoders of lossy data may differ by one
        diff = np.abs(w - g)
        if diff.max(initial=0) > tolerance:
            faults.append("%d of %d values differ, up to %d" % (int((diff > tolerance).sum()), diff.size, int(diff.max())))
    return ("FAIL" if faults else "OK"), "; ".join(faults)


args = sys.argv[1:]
if args[0] == "--edited":
    EDITED = int(args[1])
    args = args[2:]
for line in open(args[0]):
    line = line.rstrip("\n")
    if not line:
        continue
    inp, route, out, *syntax = line.split("\t")
    side = frame = None
    if "@" in route:
        side, frame = route.rsplit("@", 1)[1].split(":")
        frame = int(frame)
    try:
        status, detail = compare(inp, out, syntax[0] if syntax else None, side, frame)
    except Exception as e:  # noqa: BLE001
        status, detail = "FAIL", "unreadable output: %s" % e
    print("%s\t%s\t%s\t%s" % (route, inp, status, detail), flush=True)
