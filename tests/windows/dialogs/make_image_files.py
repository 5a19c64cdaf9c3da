"""Files of the image dialog tests: grey images of the sizes the radius limit depends on, an 8-bit image
with a full header range, a 3-frame CT for the frame range, an ultrasound file whose frames run in
single-image mode, and palette-colour images.

Usage: make_image_files.py OUTPUT_FOLDER
"""
import os
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "core", "series"))

import make_series_fixtures as fx  # noqa: E402

US_MULTIFRAME = "1.2.840.10008.5.1.4.1.1.3.1"
SECONDARY = "1.2.840.10008.5.1.4.1.1.7"


def grey16(path, rows, cols, frames=None, seed=1):
    ds = fx.base(path, fx.CT, "CT", rows, cols, frames)
    ds.SamplesPerPixel = 1
    ds.PhotometricInterpretation = "MONOCHROME2"
    ds.BitsAllocated, ds.BitsStored, ds.HighBit, ds.PixelRepresentation = 16, 12, 11, 0
    ds.WindowCenter, ds.WindowWidth = 2000, 4000
    rng = np.random.default_rng(seed)
    ds.PixelData = rng.integers(0, 4000, size=(frames or 1, rows, cols), dtype=np.uint16).tobytes()
    ds.save_as(path, write_like_original=False)


def grey8(path, modality, sop, rows, cols, frames=None, seed=2):
    ds = fx.base(path, sop, modality, rows, cols, frames)
    ds.SamplesPerPixel = 1
    ds.PhotometricInterpretation = "MONOCHROME2"
    ds.BitsAllocated, ds.BitsStored, ds.HighBit, ds.PixelRepresentation = 8, 8, 7, 0
    rng = np.random.default_rng(seed)
    pixels = rng.integers(0, 256, size=(frames or 1, rows, cols), dtype=np.uint8)
    pixels[:, 0, 0], pixels[:, 0, 1] = 0, 255
    ds.PixelData = pixels.tobytes()
    ds.save_as(path, write_like_original=False)


def palette(path, entries, bits):
    """A palette-colour image whose table has the given number of entries, entry k = (k, 2k, 255 - k)."""
    ds = fx.base(path, SECONDARY, "OT", 8, 8)
    ds.SamplesPerPixel = 1
    ds.PhotometricInterpretation = "PALETTE COLOR"
    ds.BitsAllocated, ds.BitsStored, ds.HighBit, ds.PixelRepresentation = bits, bits, bits - 1, 0
    k = np.arange(entries, dtype=np.uint32)
    tables = [(k % 256) * 257, ((2 * k) % 256) * 257, ((255 - k) % 256) * 257]
    for name, table in zip(("Red", "Green", "Blue"), tables):
        setattr(ds, name + "PaletteColorLookupTableDescriptor", [entries if entries < 65536 else 0, 0, 16])
        setattr(ds, name + "PaletteColorLookupTableData", table.astype("<u2").tobytes())
    dtype = np.uint8 if bits == 8 else np.uint16
    ds.PixelData = (np.arange(64) % entries).astype(dtype).tobytes()
    ds.save_as(path, write_like_original=False)


def main():
    out = sys.argv[1]
    grey16(os.path.join(out, "tall.dcm"), 300, 20)
    grey16(os.path.join(out, "tiny.dcm"), 5, 5)
    grey16(os.path.join(out, "large.dcm"), 512, 512)
    grey16(os.path.join(out, "three.dcm"), 48, 40, frames=3, seed=3)
    grey8(os.path.join(out, "grey8.dcm"), "OT", SECONDARY, 32, 32)
    grey8(os.path.join(out, "us.dcm"), "US", US_MULTIFRAME, 24, 32, frames=2, seed=4)
    palette(os.path.join(out, "palette16.dcm"), 16, 16)
    palette(os.path.join(out, "palette8.dcm"), 16, 8)
    palette(os.path.join(out, "palette300.dcm"), 300, 16)


if __name__ == "__main__":
    main()
