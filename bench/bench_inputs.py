"""What the benchmarks' input scripts share: a new data set with its file meta information, the 16-bit
grey pixel module, CT values shown through a soft-tissue window, and writing a file under a temporary
name so a cut-short run leaves no input behind."""
import os

import numpy as np
from pydicom.dataset import Dataset, FileMetaDataset
from pydicom.uid import ExplicitVRLittleEndian, generate_uid

CT_IMAGE = "1.2.840.10008.5.1.4.1.1.2"


def new_dataset(sop_class=CT_IMAGE, modality="CT"):
    """A data set of the class, explicit VR little endian, with a fresh SOP Instance UID."""
    meta = FileMetaDataset()
    meta.MediaStorageSOPClassUID = sop_class
    meta.MediaStorageSOPInstanceUID = generate_uid()
    meta.TransferSyntaxUID = ExplicitVRLittleEndian
    ds = Dataset()
    ds.file_meta = meta
    ds.SOPClassUID, ds.SOPInstanceUID = meta.MediaStorageSOPClassUID, meta.MediaStorageSOPInstanceUID
    ds.Modality = modality
    return ds


def grey16(ds, rows, columns, signed):
    """12 bits stored in 16, monochrome."""
    ds.Rows, ds.Columns = rows, columns
    ds.SamplesPerPixel, ds.PhotometricInterpretation = 1, "MONOCHROME2"
    ds.BitsAllocated, ds.BitsStored, ds.HighBit, ds.PixelRepresentation = 16, 12, 11, 1 if signed else 0


def grey8(ds, rows, columns):
    """8 bits stored in 8, unsigned monochrome."""
    ds.Rows, ds.Columns = rows, columns
    ds.SamplesPerPixel, ds.PhotometricInterpretation = 1, "MONOCHROME2"
    ds.BitsAllocated, ds.BitsStored, ds.HighBit, ds.PixelRepresentation = 8, 8, 7, 0


def soft_tissue(ds):
    """Stored values rescaled to Hounsfield units, shown through a window of 400 around 40."""
    ds.RescaleIntercept, ds.RescaleSlope = "-1024", "1"
    ds.WindowCenter, ds.WindowWidth = "40", "400"


def ct_ramp(side, rng):
    """A signed frame of side x side: columns and rows ramped and wrapped at 3000, with noise from rng."""
    yy, xx = np.mgrid[0:side, 0:side]
    return ((xx * 4096 // side + yy) % 3000 - 1000 + rng.integers(-20, 20, (side, side))).astype(np.int16)


def ct_frame(side, rng):
    """A new single-frame CT of side x side signed pixels, ct_ramp's, shown through soft_tissue."""
    ds = new_dataset()
    grey16(ds, side, side, signed=True)
    soft_tissue(ds)
    ds.PixelData = ct_ramp(side, rng).tobytes()
    return ds


def moving_ramp(ds, side, step, frames):
    """Unsigned 16-bit frames of side x side: a ramp of `step` a pixel along rows and columns, wrapped at
    4096, that moves one column to the right from frame to frame."""
    grey16(ds, side, side, signed=False)
    ds.NumberOfFrames = frames
    ramp = (np.add.outer(np.arange(side), np.arange(side)) * step % 4096).astype(np.uint16)
    pixels = np.empty((frames, side, side), dtype=np.uint16)
    for k in range(frames):
        pixels[k] = np.roll(ramp, k, axis=1)
    ds.PixelData = pixels.tobytes()


def ramp_cine(ds, step_x, step_y, step_frame):
    """1,000 unsigned frames of 256 x 256 with all 16 bits stored: columns, rows and frames ramped by
    the steps and wrapped at 2000, shown through a window of 2000 around 1000."""
    ds.Rows = ds.Columns = 256
    ds.SamplesPerPixel, ds.PhotometricInterpretation = 1, "MONOCHROME2"
    ds.BitsAllocated = ds.BitsStored = 16
    ds.HighBit, ds.PixelRepresentation = 15, 0
    ds.WindowCenter, ds.WindowWidth, ds.NumberOfFrames = 1000, 2000, 1000
    y, x = np.mgrid[0:256, 0:256]
    f = np.arange(1000)[:, None, None]
    ds.PixelData = ((x * step_x + y * step_y + f * step_frame) % 2000).astype(np.uint16).tobytes()


def save(ds, path, in_place=False):
    """Writes the file; through PATH.part and a rename unless in_place."""
    ds.is_little_endian, ds.is_implicit_VR = True, False
    if in_place:
        ds.save_as(path, write_like_original=False)
        return
    ds.save_as(path + ".part", write_like_original=False)
    os.replace(path + ".part", path)
