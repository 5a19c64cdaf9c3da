#!/usr/bin/python3
"""Compressed files for the file-object decoding tests, with the frames an
independent decoder gets from each, laid out as the image buffer holds them.

Sources: pydicom's compressed corpus; files compressed here by DCMTK (dcmcjpeg,
dcmcjpls, dcmcrle); JPEG 2000 codestreams from opj_compress wrapped by pydicom.
References: DCMTK's decompressors (dcmdjpeg, dcmdjpls, dcmdrle) read back with
pydicom; for JPEG 2000 the original pixels (lossless) or pydicom's reading.

usage: codec_cases.py OUTDIR   (writes OUTDIR/manifest.txt:
       name path frames rows cols bytes_per_pixel lossy)
"""
import os
import subprocess
import sys

import numpy as np
import pydicom
from pydicom.encaps import encapsulate

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../.."))
from dicom_fixtures import new_study_instance, pydicom_corpus  # noqa: E402

out = sys.argv[1]
rng = np.random.default_rng(11)
manifest = []
DECODER = {"1.2.840.10008.1.2.4.50": "dcmdjpeg", "1.2.840.10008.1.2.4.51": "dcmdjpeg",
           "1.2.840.10008.1.2.4.57": "dcmdjpeg", "1.2.840.10008.1.2.4.70": "dcmdjpeg",
           "1.2.840.10008.1.2.4.80": "dcmdjpls", "1.2.840.10008.1.2.4.81": "dcmdjpls",
           "1.2.840.10008.1.2.5": "dcmdrle"}
LOSSY = {"1.2.840.10008.1.2.4.50", "1.2.840.10008.1.2.4.51", "1.2.840.10008.1.2.4.81",
         "1.2.840.10008.1.2.4.91"}


def jfif_rgb(ybr):
    y, cb, cr = (ybr[..., i].astype(np.float64) for i in range(3))
    rgb = np.stack([y + 1.402 * (cr - 128), y - 0.34414 * (cb - 128) - 0.71414 * (cr - 128),
                    y + 1.772 * (cb - 128)], axis=-1)
    return np.clip(np.trunc(rgb), 0, 255).astype(np.uint8)


def image_bytes(ds, arr):
    frames = int(getattr(ds, "NumberOfFrames", 1) or 1)
    if frames == 1:
        arr = arr[np.newaxis, ...]
    if int(ds.SamplesPerPixel) == 1:
        return frames, arr.dtype.itemsize, arr.astype(arr.dtype.newbyteorder("<")).tobytes()
    if ds.PhotometricInterpretation.strip().startswith("YBR_FULL"):
        arr = jfif_rgb(arr)
    return frames, 3, arr.astype(np.uint8).tobytes()


def record(name, path, reference=None):
    ds = pydicom.dcmread(path)
    syntax = str(ds.file_meta.TransferSyntaxUID)
    if reference is None:
        tool = DECODER[syntax]
        plain = os.path.join(out, name + "-plain.dcm")
        subprocess.run([tool, path, plain], check=True, capture_output=True)
        ref = pydicom.dcmread(plain)
        frames, bpp, data = image_bytes(ref, ref.pixel_array)
    else:
        frames, bpp, data = reference
    with open(os.path.join(out, name + ".raw"), "wb") as f:
        f.write(data)
    manifest.append(f"{name} {path} {frames} {ds.Rows} {ds.Columns} {bpp} {int(syntax in LOSSY)}")


def native(name, pixels, pi, bits_alloc, bits_stored, signed=False, padding=None):
    """pixels: (frames, rows, cols[, 3]); an uncompressed file to hand to the compressors, with a Pixel
    Padding Value when padding is given."""
    ds = new_study_instance("Codec^Case", "CC1")
    frames, rows, cols = pixels.shape[:3]
    ds.SamplesPerPixel = 1 if pixels.ndim == 3 else 3
    ds.PhotometricInterpretation = pi
    if ds.SamplesPerPixel == 3:
        ds.PlanarConfiguration = 0
    ds.NumberOfFrames = frames
    ds.Rows, ds.Columns = rows, cols
    ds.BitsAllocated, ds.BitsStored, ds.HighBit = bits_alloc, bits_stored, bits_stored - 1
    ds.PixelRepresentation = int(signed)
    if padding is not None:
        ds.PixelPaddingValue = padding
        ds["PixelPaddingValue"].VR = "SS" if signed else "US"
    data = pixels.astype(np.uint8 if bits_alloc == 8 else "<i2" if signed else "<u2")
    ds.PixelData = data.tobytes()
    ds["PixelData"].VR = "OB" if bits_alloc == 8 else "OW"
    ds.is_little_endian, ds.is_implicit_VR = True, False
    path = os.path.join(out, name + "-native.dcm")
    ds.save_as(path, write_like_original=False)
    return path, data


def smooth(frames, rows, cols, peak, samples=0):
    y, x = np.mgrid[0:rows, 0:cols]
    planes = []
    for f in range(frames):
        base = (x * peak // (cols + 1) + y * peak // (4 * rows) + 37 * f) % (peak + 1)
        if samples:
            base = np.stack([(base + 60 * s) % (peak + 1) for s in range(samples)], axis=-1)
        planes.append(base + rng.integers(0, 3, base.shape))
    return np.clip(np.array(planes), 0, peak)


grey8 = smooth(3, 40, 48, 255)
grey12 = smooth(2, 40, 48, 4095)
grey16 = smooth(2, 40, 48, 65535)
rgb8 = smooth(2, 40, 48, 255, samples=3)
made = [
    ("dcmtk_baseline_grey8", grey8, "MONOCHROME2", 8, 8, ["dcmcjpeg", "+eb"]),
    ("dcmtk_baseline_rgb", rgb8, "RGB", 8, 8, ["dcmcjpeg", "+eb"]),
    ("dcmtk_extended_grey12", grey12, "MONOCHROME2", 16, 12, ["dcmcjpeg", "+ee"]),
    ("dcmtk_sv1_grey8", grey8, "MONOCHROME2", 8, 8, ["dcmcjpeg", "+e1"]),
    ("dcmtk_sv1_grey12", grey12, "MONOCHROME2", 16, 12, ["dcmcjpeg", "+e1"]),
    ("dcmtk_sv1_grey16", grey16, "MONOCHROME2", 16, 16, ["dcmcjpeg", "+e1"]),
    ("dcmtk_sv1_rgb", rgb8, "RGB", 8, 8, ["dcmcjpeg", "+e1"]),
    ("dcmtk_jls_grey8", grey8, "MONOCHROME2", 8, 8, ["dcmcjpls", "+el"]),
    ("dcmtk_jls_grey16", grey16, "MONOCHROME2", 16, 16, ["dcmcjpls", "+el"]),
    ("dcmtk_jls_rgb", rgb8, "RGB", 8, 8, ["dcmcjpls", "+el"]),
    ("dcmtk_jls_near_grey12", grey12, "MONOCHROME2", 16, 12, ["dcmcjpls", "+en"]),
    ("dcmtk_rle_grey8", grey8, "MONOCHROME2", 8, 8, ["dcmcrle"]),
    ("dcmtk_rle_grey16", grey16, "MONOCHROME2", 16, 16, ["dcmcrle"]),
    ("dcmtk_rle_rgb", rgb8, "RGB", 8, 8, ["dcmcrle"]),
    # Heights and widths that are no multiple of the 8-row blocks, and a lossless stream with a
    # point transform: the last block row and the scaling of the samples.
    ("dcmtk_baseline_grey8_45rows", smooth(2, 45, 48, 255), "MONOCHROME2", 8, 8, ["dcmcjpeg", "+eb"]),
    ("dcmtk_baseline_grey8_45x51", smooth(2, 45, 51, 255), "MONOCHROME2", 8, 8, ["dcmcjpeg", "+eb"]),
    ("dcmtk_sv1_grey8_45x51", smooth(2, 45, 51, 255), "MONOCHROME2", 8, 8, ["dcmcjpeg", "+e1"]),
    ("dcmtk_sv7_pt2_grey12", grey12, "MONOCHROME2", 16, 12,
     ["dcmcjpeg", "+el", "+sv", "7", "+pt", "2"]),
]
for name, pixels, pi, ba, bs, tool in made:
    src, _ = native(name, pixels, pi, ba, bs)
    path = os.path.join(out, name + ".dcm")
    subprocess.run(tool + [src, path], check=True, capture_output=True)
    record(name, path)

# Signed 16-bit frames with a Pixel Padding Value below every other sample in a corner of each frame:
# a value range that counted the padding would start at it.
PADDING = -2000
signed16 = smooth(3, 40, 48, 4000) - 1000
signed16[:, :5, :7] = PADDING
for name, tool in (("dcmtk_sv1_signed16_padded", ["dcmcjpeg", "+e1"]),
                   ("dcmtk_jls_signed16_padded", ["dcmcjpls", "+el"]),
                   ("dcmtk_rle_signed16_padded", ["dcmcrle"])):
    src, _ = native(name, signed16, "MONOCHROME2", 16, 16, signed=True, padding=PADDING)
    path = os.path.join(out, name + ".dcm")
    subprocess.run(tool + [src, path], check=True, capture_output=True)
    record(name, path)

# JPEG 2000: opj_compress codestreams (lossless and a lossy rate) wrapped by pydicom.
for name, pixels, pi, ba, bs, lossy in (("opj_grey8", grey8, "MONOCHROME2", 8, 8, False),
                                         ("opj_grey16", grey16, "MONOCHROME2", 16, 16, False),
                                         ("opj_rgb", rgb8, "RGB", 8, 8, False),
                                         ("opj_lossy_grey12", grey12, "MONOCHROME2", 16, 12, True)):
    src, data = native(name, pixels, pi, ba, bs)
    frags = []
    for f in range(pixels.shape[0]):
        comps = 1 if pixels.ndim == 3 else 3
        # OpenJPEG's raw input is one component after the other; .rawl is little endian.
        raw = os.path.join(out, f"{name}{f}.rawl")
        j2k = os.path.join(out, f"{name}{f}.j2k")
        (np.moveaxis(data[f], -1, 0) if comps == 3 else data[f]).tofile(raw)
        fmt = f"{pixels.shape[2]},{pixels.shape[1]},{comps},{bs},u@1x1" + ":1x1" * (comps - 1)
        args = ["opj_compress", "-i", raw, "-o", j2k, "-F", fmt]
        if lossy:
            args += ["-r", "8", "-I"]
        subprocess.run(args, check=True, capture_output=True)
        frags.append(open(j2k, "rb").read())
    ds = pydicom.dcmread(src)
    ds.file_meta.TransferSyntaxUID = "1.2.840.10008.1.2.4.91" if lossy else "1.2.840.10008.1.2.4.90"
    if pixels.ndim == 4:
        ds.PhotometricInterpretation = "YBR_RCT"
    ds.PixelData = encapsulate(frags)
    ds["PixelData"].VR = "OB"
    ds["PixelData"].is_undefined_length = True
    path = os.path.join(out, name + ".dcm")
    ds.save_as(path, write_like_original=False)
    arr = pixels.astype(np.uint8 if ba == 8 else "<u2")
    bpp = 3 if pixels.ndim == 4 else arr.dtype.itemsize
    record(name, path, (pixels.shape[0], bpp, arr.tobytes()))

for entry, path in pydicom_corpus():
    try:
        ds = pydicom.dcmread(path)
        syntax = str(ds.file_meta.TransferSyntaxUID)
        if "PixelData" not in ds:
            continue
        if syntax in DECODER:
            record("corpus_" + entry[:-4], path)
        elif syntax in ("1.2.840.10008.1.2.4.90", "1.2.840.10008.1.2.4.91"):
            record("corpus_" + entry[:-4], path, image_bytes(ds, ds.pixel_array))
    except Exception as e:  # files no reference decoder reads are left out
        print("skipped", entry, e, file=sys.stderr)

with open(os.path.join(out, "manifest.txt"), "w") as f:
    f.write("\n".join(manifest) + "\n")
