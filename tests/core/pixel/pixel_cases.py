#!/usr/bin/python3
"""Writes native DICOM files of every photometric kind with pydicom, and for those and the native files of
pydicom's own corpus the frame values pydicom reads, laid out as the image buffer holds them.

usage: pixel_cases.py OUTDIR   (writes OUTDIR/manifest.txt: name path frames rows cols bytes_per_pixel)
"""
import os
import sys

import numpy as np
import pydicom

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../.."))
from dicom_fixtures import new_study_instance, pydicom_corpus  # noqa: E402

out = sys.argv[1]
rng = np.random.default_rng(7)
manifest = []


def jfif_rgb(ybr):
    y, cb, cr = (ybr[..., i].astype(np.float64) for i in range(3))
    r = y + 1.402 * (cr - 128)
    g = y - 0.34414 * (cb - 128) - 0.71414 * (cr - 128)
    b = y + 1.772 * (cb - 128)
    rgb = np.stack([r, g, b], axis=-1)
    return np.clip(np.trunc(rgb), 0, 255).astype(np.uint8)


def expected_bytes(ds):
    arr = ds.pixel_array
    frames = int(getattr(ds, "NumberOfFrames", 1) or 1)
    spp = int(ds.SamplesPerPixel)
    if frames == 1:
        arr = arr[np.newaxis, ...]
    pi = ds.PhotometricInterpretation.strip()
    if pi.startswith("YBR_FULL"):
        arr = jfif_rgb(arr)
    if spp == 1:
        bpp = arr.dtype.itemsize
        data = arr.astype(arr.dtype.newbyteorder("<")).tobytes()
    else:
        bpp = 3
        data = arr.astype(np.uint8).tobytes()
    return frames, bpp, data


def record(name, path):
    ds = pydicom.dcmread(path)
    frames, bpp, data = expected_bytes(ds)
    with open(os.path.join(out, name + ".raw"), "wb") as f:
        f.write(data)
    manifest.append(f"{name} {path} {frames} {ds.Rows} {ds.Columns} {bpp}")


def make(name, pixels, pi, bits_alloc, bits_stored, signed, planar=None, extra=None):
    """pixels: (frames, rows, cols[, samples]) array of the stored values."""
    ds = new_study_instance("Pixel^Case", "PX1")
    frames, rows, cols = pixels.shape[:3]
    ds.SamplesPerPixel = 1 if pixels.ndim == 3 else pixels.shape[3]
    ds.PhotometricInterpretation = pi
    if ds.SamplesPerPixel > 1:
        ds.PlanarConfiguration = planar or 0
    if frames > 1:
        ds.NumberOfFrames = frames
    ds.Rows, ds.Columns = rows, cols
    ds.BitsAllocated, ds.BitsStored, ds.HighBit = bits_alloc, bits_stored, bits_stored - 1
    ds.PixelRepresentation = 1 if signed else 0
    for k, v in (extra or {}).items():
        setattr(ds, k, v)
    dtype = {8: np.uint8, 16: np.int16 if signed else np.uint16, 32: np.int32 if signed else np.uint32}[bits_alloc]
    data = pixels.astype(dtype)
    if ds.SamplesPerPixel > 1 and planar == 1:
        data = np.moveaxis(data, -1, 1)  # frame, sample, row, col
    if pi == "YBR_FULL_422":
        # Two pixels share their chroma: Y1 Y2 Cb Cr.
        y = data[..., 0].reshape(frames, rows, cols // 2, 2)
        cb = data[..., 1].reshape(frames, rows, cols // 2, 2)[..., 0]
        cr = data[..., 2].reshape(frames, rows, cols // 2, 2)[..., 0]
        data = np.concatenate([y, cb[..., None], cr[..., None]], axis=-1)
    raw = data.astype(data.dtype.newbyteorder("<")).tobytes()
    if len(raw) % 2:
        raw += b"\0"
    ds.PixelData = raw
    ds["PixelData"].VR = "OB" if bits_alloc == 8 else "OW"
    ds.is_little_endian, ds.is_implicit_VR = True, False
    path = os.path.join(out, name + ".dcm")
    ds.save_as(path, write_like_original=False)
    record(name, path)


def lut(entries, seed):
    r = np.random.default_rng(seed)
    return [r.integers(0, 65536, entries, dtype=np.uint16) for _ in range(3)]


def palette_extra(entries, first=0):
    tables = lut(entries, entries)
    extra = {}
    for name, table in zip(("Red", "Green", "Blue"), tables):
        setattr_name = f"{name}PaletteColorLookupTableDescriptor"
        extra[setattr_name] = [entries if entries < 65536 else 0, first, 16]
        extra[f"{name}PaletteColorLookupTableData"] = table.astype("<u2").tobytes()
    return extra


R, C = 5, 6
make("mono2_u8", rng.integers(0, 256, (2, R, C)), "MONOCHROME2", 8, 8, False)
make("mono1_u8", rng.integers(0, 256, (1, R, C)), "MONOCHROME1", 8, 8, False)
make("mono2_u12", rng.integers(0, 4096, (3, R, C)), "MONOCHROME2", 16, 12, False)
make("mono2_u16", rng.integers(0, 65535, (1, R, C)), "MONOCHROME2", 16, 16, False)
make("mono2_s16", rng.integers(-32768, 32768, (2, R, C)), "MONOCHROME2", 16, 16, True)
make("mono1_s12", rng.integers(-2048, 2048, (1, R, C)), "MONOCHROME1", 16, 12, True)
make("mono2_u32", rng.integers(0, 2**32 - 1, (2, R, C), dtype=np.uint64), "MONOCHROME2", 32, 32, False)
make("mono2_s32", rng.integers(-2**31, 2**31 - 1, (1, R, C), dtype=np.int64), "MONOCHROME2", 32, 32, True)
make("rgb_p0", rng.integers(0, 256, (2, R, C, 3)), "RGB", 8, 8, False, planar=0)
make("rgb_p1", rng.integers(0, 256, (2, R, C, 3)), "RGB", 8, 8, False, planar=1)
make("ybr_full_p0", rng.integers(0, 256, (1, R, C, 3)), "YBR_FULL", 8, 8, False, planar=0)
make("ybr_full_p1", rng.integers(0, 256, (2, R, C, 3)), "YBR_FULL", 8, 8, False, planar=1)
ybr = rng.integers(0, 256, (2, R, C, 3))
ybr[..., 1:] = np.repeat(ybr[:, :, ::2, 1:], 2, axis=2)  # chroma shared by pixel pairs
make("ybr_full_422", ybr, "YBR_FULL_422", 8, 8, False, planar=0)
make("palette8", rng.integers(0, 256, (2, R, C)), "PALETTE COLOR", 8, 8, False, extra=palette_extra(256))
make("palette16", rng.integers(0, 1000, (1, R, C)), "PALETTE COLOR", 16, 16, False, extra=palette_extra(1000))
# Rows twice as far apart as columns: the frame doubles its height on display.
make("nonsquare", rng.integers(0, 4096, (1, R, C)), "MONOCHROME2", 16, 12, False, extra={"PixelSpacing": [1.0, 0.5]})

# Frames large enough to be read from the file in more than one band, and in more than the first block
# of the file: 16-bit frames with and without a padding value, frames whose odd width pads the image's
# rows, byte and colour samples, and an element after the pixel data.
make("mono2_s16_bands", rng.integers(-32768, 32768, (2, 384, 362)), "MONOCHROME2", 16, 16, True)
make("mono2_u12_padding", rng.integers(0, 4096, (3, 128, 96)), "MONOCHROME2", 16, 12, False,
     extra={"PixelPaddingValue": 4095})
make("mono2_u16_oddcols", rng.integers(0, 65535, (2, 121, 75)), "MONOCHROME2", 16, 16, False)
make("mono2_u8_big", rng.integers(0, 256, (3, 160, 128)), "MONOCHROME2", 8, 8, False)
make("rgb_big", rng.integers(0, 256, (2, 80, 72, 3)), "RGB", 8, 8, False, planar=0)
make("mono2_u16_trailing", rng.integers(0, 65535, (2, 96, 96)), "MONOCHROME2", 16, 16, False,
     extra={"DataSetTrailingPadding": b"\0" * 16})
# Frames too small for a read of their own, many of them: they come through the read buffer.
make("mono2_u16_small_frames", rng.integers(0, 65535, (40, 32, 48)), "MONOCHROME2", 16, 16, False)

native = {"1.2.840.10008.1.2", "1.2.840.10008.1.2.1", "1.2.840.10008.1.2.2", "1.2.840.10008.1.2.1.99"}
for entry, path in pydicom_corpus():
    try:
        ds = pydicom.dcmread(path)
        syntax = ds.file_meta.TransferSyntaxUID if "TransferSyntaxUID" in ds.get("file_meta", {}) else "1.2.840.10008.1.2"
        if syntax not in native or "PixelData" not in ds:
            continue
        ds.pixel_array
    except Exception:
        continue
    record("corpus_" + entry[:-4], path)

with open(os.path.join(out, "manifest.txt"), "w") as f:
    f.write("\n".join(manifest) + "\n")
