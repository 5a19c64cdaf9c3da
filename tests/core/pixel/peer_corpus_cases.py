#!/usr/bin/python3
"""Every file with pixel data of pydicom's test and charset files and GDCM's and dicom3tools' examples
that pydicom decodes (itself, or from DCMTK's decompressed copy where pydicom has no decoder for the
syntax), and palette-colour files made here, with the frames as the image buffer holds them and, for
palette and wide RGB files, the colours a display shows.

Layout of the expected frames: grey and palette values little endian at the image's width (1-bit values
as bytes, 16-bit words of 8 bits stored as bytes); colour as R, G, B bytes, YBR_FULL turned into RGB by
the JFIF equations truncated, RGB of more than 8 bits scaled to 8 by round(v * 255 / (2^bits stored - 1)).
Display colours: apply_color_lut's values (16-bit entries shifted right by 8), or the scaled RGB.

usage: peer_corpus_cases.py OUTDIR   (writes OUTDIR/manifest.txt:
       name path frames rows cols bytes_per_pixel lossy display; display is 1 when OUTDIR/name.rgb holds
       the display colours; files left out are listed on stderr with the reason)
"""
import glob
import os
import subprocess
import sys
import warnings

import numpy as np
import pydicom
from pydicom.pixel_data_handlers.util import apply_color_lut
from pydicom.encaps import encapsulate

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../.."))
from dicom_fixtures import new_study_instance  # noqa: E402

warnings.simplefilter("ignore")
out = sys.argv[1]
manifest = []
DCMTK = {"1.2.840.10008.1.2.4.50": "dcmdjpeg", "1.2.840.10008.1.2.4.51": "dcmdjpeg",
         "1.2.840.10008.1.2.4.57": "dcmdjpeg", "1.2.840.10008.1.2.4.70": "dcmdjpeg",
         "1.2.840.10008.1.2.4.80": "dcmdjpls", "1.2.840.10008.1.2.4.81": "dcmdjpls"}
LOSSY = {"1.2.840.10008.1.2.4.50", "1.2.840.10008.1.2.4.51", "1.2.840.10008.1.2.4.81",
         "1.2.840.10008.1.2.4.91"}


def folders():
    data = os.path.join(os.path.dirname(pydicom.__file__), "data")
    return [os.path.join(data, "test_files"), os.path.join(data, "charset_files"),
            "/usr/share/doc/libgdcm3.0/examples", "/usr/share/doc/dicom3tools/examples"]


def jfif_rgb(ybr):
    y, cb, cr = (ybr[..., i].astype(np.float64) for i in range(3))
    rgb = np.stack([y + 1.402 * (cr - 128), y - 0.34414 * (cb - 128) - 0.71414 * (cr - 128),
                    y + 1.772 * (cb - 128)], axis=-1)
    return np.clip(np.trunc(rgb), 0, 255).astype(np.uint8)


def scaled_rgb(arr, bits_stored, bits_allocated):
    bits = bits_stored if 0 < bits_stored <= bits_allocated else bits_allocated
    top = (1 << bits) - 1
    v = np.minimum(arr.astype(np.uint64), top)
    return ((v * 255 + top // 2) // top).astype(np.uint8)


def image_bytes(ds, arr):
    """ds: the data set the array was decoded from (its description may differ from the file's)."""
    frames = int(getattr(ds, "NumberOfFrames", 1) or 1)
    if frames == 1:
        arr = arr[np.newaxis, ...]
    pi = ds.PhotometricInterpretation.strip()
    if int(ds.SamplesPerPixel) == 1:
        if ds.BitsAllocated == 1 or (ds.BitsAllocated == 16 and ds.BitsStored == 8):
            arr = arr.astype(np.uint8)
        return frames, arr.dtype.itemsize, arr.astype(arr.dtype.newbyteorder("<")).tobytes()
    if pi.startswith("YBR_FULL"):
        arr = jfif_rgb(arr)
    elif ds.BitsAllocated > 8:
        arr = scaled_rgb(arr, ds.BitsStored, ds.BitsAllocated)
    return frames, 3, arr.astype(np.uint8).tobytes()


def display_bytes(ds, arr):
    if ds.PhotometricInterpretation.strip() == "PALETTE COLOR":
        rgb = apply_color_lut(arr, ds)
        if rgb.dtype == np.uint16:
            rgb = rgb >> 8
        return rgb.astype(np.uint8).tobytes()
    return None


def reference(path, ds):
    """The data set and array of the reference decoding; None when no peer decodes the file."""
    syntax = str(ds.file_meta.get("TransferSyntaxUID", "1.2.840.10008.1.2"))
    if syntax in DCMTK:
        plain = os.path.join(out, "plain-%d.dcm" % len(manifest))
        # Where DCMTK refuses a file, pydicom's own decoder is the reference.
        if subprocess.run([DCMTK[syntax], path, plain], capture_output=True).returncode == 0:
            ref = pydicom.dcmread(plain)
            return ref, ref.pixel_array, syntax
    return ds, ds.pixel_array, syntax


def record(name, path):
    try:
        ds = pydicom.dcmread(path)
        if "PixelData" not in ds:
            return
        ref, arr, syntax = reference(path, ds)
        frames, bpp, data = image_bytes(ref, arr)
    except Exception as e:  # no peer decodes it: left out, with the reason
        print("left out", path, type(e).__name__, str(e)[:80], file=sys.stderr)
        return
    with open(os.path.join(out, name + ".raw"), "wb") as f:
        f.write(data)
    shown = display_bytes(ref, arr)
    if int(ref.SamplesPerPixel) == 3 and ref.BitsAllocated > 8:
        shown = data  # wide RGB shows as its scaled samples
    if shown is not None:
        with open(os.path.join(out, name + ".rgb"), "wb") as f:
            f.write(shown)
    lossy = int(syntax in LOSSY)
    manifest.append(f"{name} {path} {frames} {ds.Rows} {ds.Columns} {bpp} {lossy} {int(shown is not None)}")


def palette_file(name, values, bits, signed, entries, first, entry_bits):
    """A palette colour file: values (rows, cols) of `bits` bits; tables of `entries` random entries of
    entry_bits bits (8-bit entries one byte each) from first mapped value `first`."""
    rng = np.random.default_rng(entries + bits)
    ds = new_study_instance("Palette^Case", "PAL1")
    ds.SamplesPerPixel = 1
    ds.PhotometricInterpretation = "PALETTE COLOR"
    ds.Rows, ds.Columns = values.shape
    ds.BitsAllocated, ds.BitsStored, ds.HighBit = bits, bits, bits - 1
    ds.PixelRepresentation = int(signed)
    for colour in ("Red", "Green", "Blue"):
        desc = f"{colour}PaletteColorLookupTableDescriptor"
        setattr(ds, desc, [entries % 65536, first, entry_bits])
        ds[desc].VR = "SS" if signed else "US"
        if entry_bits == 8:
            table = rng.integers(0, 256, entries, dtype=np.uint8).tobytes()
            table += b"\0" * (len(table) % 2)
        else:
            table = rng.integers(0, 65536, entries, dtype=np.uint16).astype("<u2").tobytes()
        setattr(ds, f"{colour}PaletteColorLookupTableData", table)
    dtype = {8: np.uint8, 16: np.int16 if signed else np.uint16}[bits]
    raw = values.astype(dtype).astype(np.dtype(dtype).newbyteorder("<")).tobytes()
    ds.PixelData = raw + b"\0" * (len(raw) % 2)
    ds["PixelData"].VR = "OB" if bits == 8 else "OW"
    ds.is_little_endian, ds.is_implicit_VR = True, False
    path = os.path.join(out, name + ".dcm")
    ds.save_as(path, write_like_original=False)
    record(name, path)


def rgb16_file(name, bits_stored, planar):
    rng = np.random.default_rng(bits_stored + planar)
    ds = new_study_instance("Wide^RGB", "RGB16")
    ds.SamplesPerPixel = 3
    ds.PlanarConfiguration = planar
    ds.PhotometricInterpretation = "RGB"
    ds.Rows, ds.Columns = 6, 7
    ds.BitsAllocated, ds.BitsStored, ds.HighBit = 16, bits_stored, bits_stored - 1
    ds.PixelRepresentation = 0
    pixels = rng.integers(0, 1 << bits_stored, (6, 7, 3)).astype("<u2")
    if planar:
        pixels = np.moveaxis(pixels, -1, 0)
    ds.PixelData = pixels.tobytes()
    ds["PixelData"].VR = "OW"
    ds.is_little_endian, ds.is_implicit_VR = True, False
    path = os.path.join(out, name + ".dcm")
    ds.save_as(path, write_like_original=False)
    record(name, path)


def j2k_rgb16_file(name):
    """16-bit RGB coded losslessly by opj_compress with its colour transform; pillow reads no 16-bit
    colour, so the reference is the coded pixels themselves."""
    pixels = np.random.default_rng(16).integers(0, 65536, (6, 7, 3)).astype("<u2")
    raw = os.path.join(out, name + ".rawl")
    j2k = os.path.join(out, name + ".j2k")
    np.moveaxis(pixels, -1, 0).tofile(raw)
    subprocess.run(["opj_compress", "-i", raw, "-o", j2k, "-F", "7,6,3,16,u@1x1:1x1:1x1", "-mct", "1", "-n", "2"],
                   check=True, capture_output=True)
    ds = new_study_instance("Wide^J2K", "J2K16", syntax="1.2.840.10008.1.2.4.90")
    ds.SamplesPerPixel, ds.PlanarConfiguration, ds.PhotometricInterpretation = 3, 0, "YBR_RCT"
    ds.Rows, ds.Columns = 6, 7
    ds.BitsAllocated, ds.BitsStored, ds.HighBit, ds.PixelRepresentation = 16, 16, 15, 0
    ds.PixelData = encapsulate([open(j2k, "rb").read()])
    ds["PixelData"].VR = "OB"
    ds["PixelData"].is_undefined_length = True
    ds.is_little_endian, ds.is_implicit_VR = True, False
    path = os.path.join(out, name + ".dcm")
    ds.save_as(path, write_like_original=False)
    data = scaled_rgb(pixels, 16, 16).tobytes()
    for suffix in (".raw", ".rgb"):
        with open(os.path.join(out, name + suffix), "wb") as f:
            f.write(data)
    manifest.append(f"{name} {path} 1 6 7 3 0 1")


rng = np.random.default_rng(83)
# Values below the first mapped value and past the last entry, signed values, a full 65536-entry table,
# and 8-bit entries stored a byte each.
palette_file("made_pal16_first", rng.integers(0, 1500, (8, 9)), 16, False, 1000, 200, 16)
palette_file("made_pal16_signed", rng.integers(-500, 500, (8, 9)), 16, True, 600, -300, 16)
palette_file("made_pal16_full", rng.integers(0, 65536, (8, 9)), 16, False, 65536, 0, 16)
palette_file("made_pal8_first", rng.integers(0, 256, (8, 9)), 8, False, 200, 16, 8)
palette_file("made_pal8_words", rng.integers(0, 256, (8, 9)), 8, False, 256, 0, 16)
rgb16_file("made_rgb16_p0", 16, 0)
rgb16_file("made_rgb12_p1", 12, 1)
j2k_rgb16_file("made_j2k_rgb16")

def unsupported_file(name, rows, cols, frames, pi, samples, bits_alloc, raw):
    """A native file of a pixel layout no image is made of."""
    ds = new_study_instance("Odd^Layout", "ODD1")
    ds.SamplesPerPixel = samples
    if samples > 1:
        ds.PlanarConfiguration = 0
    ds.PhotometricInterpretation = pi
    ds.Rows, ds.Columns = rows, cols
    if frames > 1:
        ds.NumberOfFrames = frames
    ds.BitsAllocated, ds.BitsStored, ds.HighBit = bits_alloc, bits_alloc, bits_alloc - 1
    ds.PixelRepresentation = 0
    ds.PixelData = raw + b"\0" * (len(raw) % 2)
    ds["PixelData"].VR = "OB" if bits_alloc <= 8 else "OW"
    ds.is_little_endian, ds.is_implicit_VR = True, False
    path = os.path.join(out, name + ".dcm")
    ds.save_as(path, write_like_original=False)
    unsupported.append(f"{name} {path}")


unsupported = []
# Two one-bit frames of 9 pixels share a byte; YBR of 16 bits a sample; 24 bits allocated.
unsupported_file("odd_onebit_frames", 3, 3, 2, "MONOCHROME2", 1, 1, bytes([0x5A, 0xA5, 0x3C]))
unsupported_file("odd_ybr16", 2, 2, 1, "YBR_FULL", 3, 16, bytes(range(24)))
unsupported_file("odd_bits24", 2, 2, 1, "MONOCHROME2", 1, 24, bytes(range(12)))
with open(os.path.join(out, "unsupported.txt"), "w") as f:
    f.write("\n".join(unsupported) + "\n")

seen = set()
for folder in folders():
    if not os.path.isdir(folder):
        print("absent", folder, file=sys.stderr)
        continue
    for path in sorted(glob.glob(os.path.join(folder, "**", "*"), recursive=True)):
        if not os.path.isfile(path) or path.endswith((".txt", ".json", ".gz", ".dump", ".py")):
            continue
        name = "peer_" + os.path.relpath(path, os.path.dirname(folder)).replace("/", "_").replace(".dcm", "")
        if name in seen:
            continue
        seen.add(name)
        try:
            pydicom.dcmread(path, stop_before_pixels=True)
        except Exception:
            continue
        record(name, path)

with open(os.path.join(out, "manifest.txt"), "w") as f:
    f.write("\n".join(manifest) + "\n")
