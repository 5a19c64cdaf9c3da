#!/usr/bin/python3
"""Writes multi-frame files holding a bare H.264 stream (HEVC too when ffmpeg has libx265), or an MPEG-2
one, of six 64 x 48 test-pattern frames, with beside each the frames ffmpeg decodes from the same stream:

  h264/H264.dcm      one fragment, transfer syntax .102
  h264split/S.dcm    the same stream cut into three fragments
  hevc/HEVC.dcm      transfer syntax .107 (only with libx265)
  mpeg2/MPEG2.dcm    an MPEG-2 program stream, transfer syntax .100
  <name>.rgb         ffmpeg's decode of the stream to rgb24, the frames one after another

usage: make_video_files.py OUTDIR
"""
import os
import subprocess
import sys
import tempfile

from pydicom.encaps import encapsulate
from pydicom.uid import generate_uid

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../.."))
from dicom_fixtures import new_instance  # noqa: E402

out = sys.argv[1]
FRAMES, ROWS, COLUMNS = 6, 48, 64


def encode(codec, kind):
    with tempfile.TemporaryDirectory() as tmp:
        stream = os.path.join(tmp, "s." + kind)
        # A keyframe every third frame, so that frames are decoded from others before and after it.
        quiet = ["-x265-params", "log-level=error"] if codec == "libx265" else []
        subprocess.run(["ffmpeg", "-v", "error", "-f", "lavfi", "-i",
                        "testsrc=size=%dx%d:rate=25" % (COLUMNS, ROWS), "-frames:v", str(FRAMES),
                        "-c:v", codec] + quiet + ["-pix_fmt", "yuv420p", "-g", "3", "-f", kind, stream],
                       check=True)
        data = open(stream, "rb").read()
        rgb = subprocess.run(["ffmpeg", "-v", "error", "-f", kind, "-i", stream, "-f", "rawvideo",
                              "-pix_fmt", "rgb24", "-"], check=True, capture_output=True).stdout
    assert len(rgb) == FRAMES * ROWS * COLUMNS * 3
    return data, rgb


def video_file(path, syntax, data, fragments):
    ds = new_instance("1.2.840.10008.5.1.4.1.1.77.1.4.1", syntax, path=path)
    ds.PatientName = "Video^Test"
    ds.PatientID = "V1"
    ds.StudyInstanceUID = generate_uid()
    ds.SeriesInstanceUID = generate_uid()
    ds.Modality = "XC"
    ds.Rows, ds.Columns = ROWS, COLUMNS
    ds.SamplesPerPixel = 3
    ds.PhotometricInterpretation = "YBR_PARTIAL_420"
    ds.PlanarConfiguration = 0
    ds.BitsAllocated, ds.BitsStored, ds.HighBit, ds.PixelRepresentation = 8, 8, 7, 0
    ds.NumberOfFrames = FRAMES
    ds.FrameTime = "40"
    ds.PixelData = encapsulate([data], fragments_per_frame=fragments)
    ds["PixelData"].is_undefined_length = True
    ds.is_little_endian, ds.is_implicit_VR = True, False
    ds.save_as(path, write_like_original=False)


def write(name, filename, syntax, data, rgb, pieces):
    os.makedirs(os.path.join(out, name), exist_ok=True)
    video_file(os.path.join(out, name, filename), syntax, data, pieces)
    with open(os.path.join(out, name + ".rgb"), "wb") as f:
        f.write(rgb)


h264, h264rgb = encode("libx264", "h264")
write("h264", "H264.dcm", "1.2.840.10008.1.2.4.102", h264, h264rgb, 1)
write("h264split", "S.dcm", "1.2.840.10008.1.2.4.102", h264, h264rgb, 3)
mpeg2, mpeg2rgb = encode("mpeg2video", "mpeg")
write("mpeg2", "MPEG2.dcm", "1.2.840.10008.1.2.4.100", mpeg2, mpeg2rgb, 1)
encoders = subprocess.run(["ffmpeg", "-hide_banner", "-encoders"], capture_output=True, text=True).stdout
if "libx265" in encoders:
    hevc, hevcrgb = encode("libx265", "hevc")
    write("hevc", "HEVC.dcm", "1.2.840.10008.1.2.4.107", hevc, hevcrgb, 1)
