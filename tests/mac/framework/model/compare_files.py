#!/usr/bin/python3
"""pydicom's side of the two-file comparison.

usage: compare_files.py edit IN OUT      writes a copy of IN in its own transfer syntax with one value
                                         changed, one element removed, one added and, when IN has a
                                         sequence, one value inside its first item changed
       compare_files.py rows A B         prints the sorted union of the top-level elements of A and B
                                         (file meta included), one "GGGGEEEE R" line each: R is 3 when
                                         only A has it, 2 when only B has it, else 1 when pydicom writes
                                         the two elements to the same bytes and 0 when not
       compare_files.py endian IN BE LE      writes IN with two multi-valued numeric elements added
                                         (US 4 values, FD 3 values) as explicit VR big endian to BE and
                                         as explicit VR little endian to LE
       compare_files.py utf8 IN OUT      writes IN re-encoded in ISO_IR 192 and prints its Patient's
                                         Name as pydicom decodes it, in UTF-8
"""
import sys

import pydicom
from pydicom.filebase import DicomBytesIO
from pydicom.filewriter import write_data_element


def element_bytes(elem, little, implicit):
    fp = DicomBytesIO()
    fp.is_little_endian = little
    fp.is_implicit_VR = implicit
    write_data_element(fp, elem)
    return fp.getvalue()


def elements(path):
    ds = pydicom.dcmread(path, force=True)
    little = ds.is_little_endian if ds.is_little_endian is not None else True
    implicit = bool(ds.is_implicit_VR)
    out = {}
    for elem in ds.file_meta or []:
        out[elem.tag] = element_bytes(elem, True, False)
    for elem in ds:
        out[elem.tag] = element_bytes(elem, little, implicit)
    return out


def rows(a, b):
    first, second = elements(a), elements(b)
    for tag in sorted(set(first) | set(second)):
        if tag not in second:
            result = 3
        elif tag not in first:
            result = 2
        else:
            result = 1 if first[tag] == second[tag] else 0
        print("%08X %d" % (tag, result))


def edit(src, dst):
    ds = pydicom.dcmread(src)
    ds.PatientName = "Changed^Name"
    for keyword in ("StudyTime", "InstitutionName", "SeriesDescription", "Modality"):
        if keyword in ds:
            delattr(ds, keyword)
            break
    ds.add_new(0x00204000, "LT", "added after the first reading")
    for elem in ds:
        if elem.VR == "SQ" and len(elem.value) and len(elem.value[0]):
            item = elem.value[0]
            for inner in item:
                if inner.VR in ("LO", "SH", "CS", "DS", "IS"):
                    inner.value = "9"
                    break
            break
    ds.save_as(dst, write_like_original=True)


def endian(src, big, little):
    from pydicom.uid import ExplicitVRBigEndian, ExplicitVRLittleEndian
    for path, syntax, is_little in ((big, ExplicitVRBigEndian, False), (little, ExplicitVRLittleEndian, True)):
        ds = pydicom.dcmread(src)
        ds.add_new(0x00181310, "US", [0, 256, 300, 65535])
        ds.add_new(0x00189089, "FD", [0.5, -1.25, 1e-7])
        ds.file_meta.TransferSyntaxUID = syntax
        ds.is_little_endian = is_little
        ds.is_implicit_VR = False
        ds.save_as(path, write_like_original=False)


def utf8(src, dst):
    ds = pydicom.dcmread(src)
    ds.decode()
    name = str(ds.PatientName)
    ds.SpecificCharacterSet = "ISO_IR 192"
    ds.save_as(dst, write_like_original=True)
    sys.stdout.buffer.write(name.encode("utf-8"))


if __name__ == "__main__":
    if sys.argv[1] == "edit":
        edit(sys.argv[2], sys.argv[3])
    elif sys.argv[1] == "endian":
        endian(sys.argv[2], sys.argv[3], sys.argv[4])
    elif sys.argv[1] == "utf8":
        utf8(sys.argv[2], sys.argv[3])
    elif sys.argv[1] == "rows":
        rows(sys.argv[2], sys.argv[3])
    else:
        sys.exit(2)
