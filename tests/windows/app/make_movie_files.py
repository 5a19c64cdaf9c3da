#!/usr/bin/python3
"""Writes the series of the movie tests, one folder each:

  grey/    one file of 20 flat frames, 81 x 61, frame i of grey 20 + 10 i, Frame Time 66.7 ms
  one/     one file of a single frame
  wide/    two frames of 8200 x 2, wider than any movie the writer makes
  mpeg/    an MPEG-2 program stream (made by ffmpeg) stored as the pixel data of one file, split into
           three fragments; mpeg.joined beside the folders holds the fragments pydicom reads, joined

usage: make_movie_files.py OUTDIR
"""
import os
import subprocess
import sys
import tempfile

import numpy as np
from pydicom.encaps import encapsulate, generate_pixel_data_fragment, get_frame_offsets
from pydicom.filebase import DicomBytesIO
from pydicom.uid import generate_uid

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../.."))
from dicom_fixtures import grey_image, new_instance, set_values  # noqa: E402

out = sys.argv[1]


def grey_file(path, frames, rows, columns):
    ds = new_instance()
    set_values(ds, PatientName="Movie^Test", PatientID="M1", StudyInstanceUID=generate_uid(),
               SeriesInstanceUID=generate_uid(), Modality="OT", SeriesNumber=1, InstanceNumber=1)
    grey_image(ds, rows, columns, 8)
    # Stored values shown as they are.
    ds.WindowCenter = "127.5"
    ds.WindowWidth = "256"
    pixels = np.zeros((frames, rows, columns), dtype=np.uint8)
    for f in range(frames):
        pixels[f] = 20 + 10 * f
    if frames > 1:
        ds.NumberOfFrames = frames
        ds.FrameTime = "66.7"
        ds.FrameIncrementPointer = 0x00181063
    ds.PixelData = pixels.tobytes()
    ds.is_little_endian, ds.is_implicit_VR = True, False
    ds.save_as(path, write_like_original=False)


def mpeg_file(path, joined):
    with tempfile.TemporaryDirectory() as tmp:
        stream = os.path.join(tmp, "s.mpg")
        subprocess.run(["ffmpeg", "-v", "error", "-f", "lavfi", "-i", "testsrc=size=64x48:rate=25",
                        "-frames:v", "10", "-c:v", "mpeg2video", "-f", "mpeg", stream], check=True)
        data = open(stream, "rb").read()
    ds = new_instance("1.2.840.10008.5.1.4.1.1.77.1.4.1", "1.2.840.10008.1.2.4.100", path=path)
    set_values(ds, PatientName="Movie^Mpeg", PatientID="M2", StudyInstanceUID=generate_uid(),
               SeriesInstanceUID=generate_uid(), Modality="XC")
    set_values(ds, Rows=48, Columns=64, SamplesPerPixel=3, PhotometricInterpretation="YBR_PARTIAL_420",
               PlanarConfiguration=0, BitsAllocated=8, BitsStored=8, HighBit=7, PixelRepresentation=0,
               NumberOfFrames=10, FrameTime="40")
    ds.PixelData = encapsulate([data], fragments_per_frame=3)
    ds["PixelData"].is_undefined_length = True
    ds.is_little_endian, ds.is_implicit_VR = True, False
    ds.save_as(path, write_like_original=False)
    # What pydicom reads back: the fragments after the offset table, joined.
    fp = DicomBytesIO(ds.PixelData)
    fp.is_little_endian = True
    get_frame_offsets(fp)
    fragments = list(generate_pixel_data_fragment(fp))
    assert len(fragments) == 3
    with open(joined, "wb") as f:
        f.write(b"".join(fragments))


for name in ("grey", "one", "mpeg", "wide"):
    os.makedirs(os.path.join(out, name), exist_ok=True)
grey_file(os.path.join(out, "grey", "GREY.dcm"), 20, 61, 81)
grey_file(os.path.join(out, "one", "ONE.dcm"), 1, 40, 40)
grey_file(os.path.join(out, "wide", "WIDE.dcm"), 2, 2, 8200)
mpeg_file(os.path.join(out, "mpeg", "MPEG.dcm"), os.path.join(out, "mpeg.joined"))
