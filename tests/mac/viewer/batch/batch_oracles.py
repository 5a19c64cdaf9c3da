"""Independent readings of the batch windows' outputs.

    same-pixels A B        "equal" when both files' frames decode to the same samples, else what differs;
                           JPEG-family files are decoded by DCMTK's dcmdjpeg, the rest by pydicom (JPEG
                           2000 through Pillow)
    syntax PATH            the transfer syntax UID pydicom reads, or "none" without file meta information
    pairs A1 B1 A2 B2 ...  one line per pair: A's syntax, B's syntax and what same-pixels says
"""
import os
import subprocess
import sys
import tempfile

import numpy as np
import pydicom

JPEG_FAMILY = {"1.2.840.10008.1.2.4.50", "1.2.840.10008.1.2.4.51", "1.2.840.10008.1.2.4.57",
               "1.2.840.10008.1.2.4.70"}


def syntax(ds):
    meta = getattr(ds, "file_meta", None)
    return str(meta.TransferSyntaxUID) if meta is not None and "TransferSyntaxUID" in meta else "none"


def samples(path):
    ds = pydicom.dcmread(path, force=True)
    if syntax(ds) in JPEG_FAMILY:
        with tempfile.TemporaryDirectory() as tmp:
            out = os.path.join(tmp, "d.dcm")
            subprocess.run(["dcmdjpeg", path, out], check=True)
            return pydicom.dcmread(out).pixel_array
    if syntax(ds) == "none":
        ds.file_meta = pydicom.dataset.FileMetaDataset()
        ds.file_meta.TransferSyntaxUID = pydicom.uid.ImplicitVRLittleEndian
    return ds.pixel_array


def compare(a_path, b_path):
    a, b = samples(a_path), samples(b_path)
    if a.shape != b.shape:
        return "shapes %s %s" % (a.shape, b.shape)
    if not np.array_equal(a, b):
        return "differ at %d" % int(np.argmax(a.ravel() != b.ravel()))
    return "equal"


def main():
    command = sys.argv[1]
    if command == "same-pixels":
        print(compare(sys.argv[2], sys.argv[3]))
    elif command == "pairs":
        args = sys.argv[2:]
        for a, b in zip(args[0::2], args[1::2]):
            print(syntax(pydicom.dcmread(a, force=True)), syntax(pydicom.dcmread(b, force=True)), compare(a, b))
    elif command == "syntax":
        print(syntax(pydicom.dcmread(sys.argv[2], force=True)))


if __name__ == "__main__":
    main()
