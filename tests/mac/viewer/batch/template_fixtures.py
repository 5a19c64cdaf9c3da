"""Fixtures and read-backs of the header-template batch tests, with pydicom and DCMTK.

    kdt PATH GGGG,EEEE=VR:VALUE...   a header template: the elements in explicit VR little endian (US and UL
                                     values as numbers), no
                                     preamble (any group, the meta group too), as the template reader takes it
    ct PATH key=value...             a 16-bit grey image, 6 x 5 pixels of a fixed ramp (name, sop, instance,
                                     nema=1: no preamble and no meta group, implicit VR little endian)
    dump PATH GGGG,EEEE...           JSON: "preamble" (bool), "meta" (the meta group's tags), and each asked
                                     element's value as pydicom reads it (null when absent)
    pixels PATH                      JSON list of the stored pixels, decoded by dcmdjpeg first when the
                                     transfer syntax is compressed
"""
import json
import os
import struct
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../.."))

import numpy as np
import pydicom
from dicom_fixtures import new_instance
from pydicom.uid import ImplicitVRLittleEndian

LONG_VRS = {"OB", "OW", "OF", "SQ", "UT", "UN", "UC", "UR", "OD", "OL", "OV"}


def tag_of(text):
    group, element = text.split(",")
    return int(group, 16), int(element, 16)


def kdt(path, specs):
    out = b""
    for spec in sorted(specs, key=lambda s: tag_of(s.split("=", 1)[0])):
        tag, rest = spec.split("=", 1)
        vr, value = rest.split(":", 1)
        if vr in ("US", "UL"):
            data = struct.pack("<H" if vr == "US" else "<I", int(value))
        else:
            data = value.encode("latin-1")
        if len(data) % 2:
            data += b"\0" if vr == "UI" else b" "
        group, element = tag_of(tag)
        out += struct.pack("<HH", group, element) + vr.encode()
        if vr in LONG_VRS:
            out += b"\0\0" + struct.pack("<I", len(data))
        else:
            out += struct.pack("<H", len(data))
        out += data
    with open(path, "wb") as f:
        f.write(out)


def ct(path, args):
    o = dict(a.split("=", 1) for a in args)
    ds = new_instance(sop_class="1.2.840.10008.5.1.4.1.1.2", path=path)
    if "sop" in o:
        ds.SOPInstanceUID = o["sop"]
        ds.file_meta.MediaStorageSOPInstanceUID = o["sop"]
    ds.PatientName = o.get("name", "DOE^JANE")
    ds.PatientID = "ID1"
    ds.Modality = "CT"
    ds.StudyInstanceUID = "1.2.3.4"
    ds.SeriesInstanceUID = "1.2.3.4.5"
    if "instance" in o:
        ds.InstanceNumber = o["instance"]
    ds.Rows, ds.Columns = 5, 6
    ds.SamplesPerPixel = 1
    ds.PhotometricInterpretation = "MONOCHROME2"
    ds.BitsAllocated, ds.BitsStored, ds.HighBit, ds.PixelRepresentation = 16, 12, 11, 0
    ds.PixelData = (np.arange(30, dtype=np.uint16) * 131).tobytes()
    if o.get("nema") == "1":
        del ds.file_meta
        ds.is_little_endian, ds.is_implicit_VR = True, True
        ds.preamble = None
        pydicom.dcmwrite(path, ds, write_like_original=True)
    else:
        ds.is_little_endian, ds.is_implicit_VR = True, False
        ds.save_as(path, write_like_original=False)


def dump(path, tags):
    with open(path, "rb") as f:
        head = f.read(132)
    ds = pydicom.dcmread(path, force=True)
    meta = getattr(ds, "file_meta", None)
    result = {
        "preamble": len(head) == 132 and head[128:132] == b"DICM",
        "meta": sorted("%04X,%04X" % (e.tag.group, e.tag.element) for e in meta) if meta else [],
    }
    for text in tags:
        group, element = tag_of(text)
        source = meta if group == 2 and meta is not None else ds
        e = source.get((group, element)) if source is not None else None
        result[text] = None if e is None else str(e.value)
    print(json.dumps(result))


def pixels(path):
    ds = pydicom.dcmread(path, force=True)
    syntax = getattr(getattr(ds, "file_meta", None), "TransferSyntaxUID", ImplicitVRLittleEndian)
    if syntax.is_compressed:
        with tempfile.TemporaryDirectory() as folder:
            plain = os.path.join(folder, "plain.dcm")
            subprocess.run(["dcmdjpeg", path, plain], check=True)
            ds = pydicom.dcmread(plain)
    elif not hasattr(ds, "file_meta") or "TransferSyntaxUID" not in ds.file_meta:
        ds.is_little_endian, ds.is_implicit_VR = True, True
        ds.file_meta = pydicom.dataset.FileMetaDataset()
        ds.file_meta.TransferSyntaxUID = ImplicitVRLittleEndian
    print(json.dumps(ds.pixel_array.astype(int).ravel().tolist()))


if __name__ == "__main__":
    command, target, rest = sys.argv[1], sys.argv[2], sys.argv[3:]
    {"kdt": kdt, "ct": ct, "dump": dump}[command](target, rest) if command != "pixels" else pixels(target)
