#!/usr/bin/python3
"""Wraps raw frames as DICOM and unwraps them again, so the codec tests can
hand pixel data to DCMTK's compressors and decompressors.

  make  <out.dcm> <rows> <cols> <samples> <bits_alloc> <bits_stored> <signed> <photometric> <frames> <raw>
  wrap  <out.dcm> <ts_uid> <rows> <cols> <samples> <bits_alloc> <bits_stored> <signed> <photometric> <planar> <frag>...
  frames <in.dcm> <out_prefix>     writes <out_prefix><i>.bin per frame (fragments of a frame joined)
  pixels <in.dcm> <out.raw>        writes the decoded pixels, pixel-interleaved, little endian
  verify <ours.dcm> <native.dcm> <decoder|->  decodes ours (with the DCMTK decoder, or pydicom for -)
                                   and prints: exact=<0|1> psnr=<dB> table=<0|1> even=<0|1> pi=<text>
"""
import math
import os
import struct
import subprocess
import tempfile
import sys

import numpy as np
import pydicom
from pydicom.dataset import Dataset, FileMetaDataset
from pydicom.encaps import encapsulate, generate_pixel_data_frame
from pydicom.uid import ExplicitVRLittleEndian, generate_uid

SECONDARY_CAPTURE = "1.2.840.10008.5.1.4.1.1.7"


def base(rows, cols, samples, bits_alloc, bits_stored, signed, photometric, frames):
    meta = FileMetaDataset()
    meta.MediaStorageSOPClassUID = SECONDARY_CAPTURE
    meta.MediaStorageSOPInstanceUID = generate_uid()
    ds = Dataset()
    ds.file_meta = meta
    ds.SOPClassUID = SECONDARY_CAPTURE
    ds.SOPInstanceUID = meta.MediaStorageSOPInstanceUID
    ds.StudyInstanceUID = generate_uid()
    ds.SeriesInstanceUID = generate_uid()
    ds.Modality = "OT"
    ds.PatientName = "Codec^Test"
    ds.PatientID = "CODEC"
    ds.Rows = rows
    ds.Columns = cols
    ds.SamplesPerPixel = samples
    ds.BitsAllocated = bits_alloc
    ds.BitsStored = bits_stored
    ds.HighBit = bits_stored - 1
    ds.PixelRepresentation = signed
    ds.PhotometricInterpretation = photometric
    if samples > 1:
        ds.PlanarConfiguration = 0
    if frames > 1:
        ds.NumberOfFrames = frames
    ds.is_little_endian = True
    ds.is_implicit_VR = False
    return ds


def main(argv):
    cmd = argv[1]
    if cmd == "make":
        out, rows, cols, samples, ba, bs, sg, pi, frames, raw = argv[2:12]
        ds = base(int(rows), int(cols), int(samples), int(ba), int(bs), int(sg), pi, int(frames))
        ds.file_meta.TransferSyntaxUID = ExplicitVRLittleEndian
        ds.PixelData = open(raw, "rb").read()
        ds["PixelData"].VR = "OW" if int(ba) > 8 else "OB"
        ds.save_as(out, write_like_original=False)
    elif cmd == "wrap":
        out, ts, rows, cols, samples, ba, bs, sg, pi, planar = argv[2:12]
        frags = [open(f, "rb").read() for f in argv[12:]]
        ds = base(int(rows), int(cols), int(samples), int(ba), int(bs), int(sg), pi, len(frags))
        if int(samples) > 1:
            ds.PlanarConfiguration = int(planar)
        ds.file_meta.TransferSyntaxUID = ts
        ds.PixelData = encapsulate(frags)
        ds["PixelData"].VR = "OB"
        ds["PixelData"].is_undefined_length = True
        ds.save_as(out, write_like_original=False)
    elif cmd == "frames":
        ds = pydicom.dcmread(argv[2])
        count = int(getattr(ds, "NumberOfFrames", 1))
        for i, frame in enumerate(generate_pixel_data_frame(ds.PixelData, count)):
            open(f"{argv[3]}{i}.bin", "wb").write(frame)
    elif cmd == "pixels":
        ds = pydicom.dcmread(argv[2])
        arr = ds.pixel_array
        dtype = arr.dtype.newbyteorder("<")
        open(argv[3], "wb").write(np.ascontiguousarray(arr).astype(dtype).tobytes())
    elif cmd == "verify":
        ours, native, tool = argv[2:5]
        ds = pydicom.dcmread(ours)
        raw = ds.PixelData
        items, at = [], 0
        while at + 8 <= len(raw):
            group, elem, length = struct.unpack_from("<HHI", raw, at)
            if (group, elem) != (0xFFFE, 0xE000):
                break
            items.append((at, length))
            at += 8 + length
        table = raw[8:8 + items[0][1]] if items else b""
        offsets = list(struct.unpack("<%dI" % (len(table) // 4), table))
        starts = [a - items[1][0] for a, _ in items[1:]] if len(items) > 1 else []
        table_ok = int(not offsets or offsets == starts)
        even = int(all(n % 2 == 0 for _, n in items))
        if tool == "-":
            got = ds.pixel_array
        else:
            with tempfile.TemporaryDirectory() as tmp:
                plain = os.path.join(tmp, "plain.dcm")
                subprocess.run([tool, ours, plain], check=True, capture_output=True)
                got = pydicom.dcmread(plain).pixel_array
        want = pydicom.dcmread(native).pixel_array
        exact = int(got.shape == want.shape and (got == want).all())
        if got.shape == want.shape:
            mse = float(((got.astype(float) - want.astype(float)) ** 2).mean())
            psnr = 1000.0 if mse == 0 else 10 * math.log10(float(want.max()) ** 2 / mse)
        else:
            psnr = 0.0
        print(f"exact={exact} psnr={psnr:.1f} table={table_ok} even={even} pi={ds.PhotometricInterpretation}")
    else:
        sys.exit("unknown command " + cmd)


if __name__ == "__main__":
    main(sys.argv)
