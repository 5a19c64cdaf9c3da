#!/usr/bin/python3
"""Writes the seed inputs of fuzz_dimse and fuzz_print: data sets and command
sets in the three encodings (first byte: 0 implicit, 1 explicit little, 2
explicit big endian) and P-DATA-TF responses. Run from the repository root."""
import struct
from pydicom.dataset import Dataset
from pydicom.filebase import DicomBytesIO
from pydicom.filewriter import write_dataset
from pydicom.sequence import Sequence


def encode(ds, implicit, little):
    out = DicomBytesIO()
    out.is_implicit_VR = implicit
    out.is_little_endian = little
    write_dataset(out, ds)
    return out.getvalue()


def pdv(context, header, data):
    return b"\x04\x00" + struct.pack(">I", len(data) + 6) + struct.pack(">I", len(data) + 2) + bytes([context, header]) + data


worklist = Dataset()
worklist.PatientName = "Doe^Jane"
item = Dataset()
item.Modality = "CT"
item.ScheduledStationAETitle = "STATION"
code = Dataset()
code.CodeValue = "X"
code.CodeMeaning = "Y"
item.ScheduledProtocolCodeSequence = Sequence([code])
worklist.ScheduledProcedureStepSequence = Sequence([item])
worklist.add_new(0x00091010, "UN", b"\x01\x02")
for i, (implicit, little) in enumerate([(True, True), (False, True), (False, False)]):
    with open("fuzz/seeds/fuzz_dimse/worklist%d" % i, "wb") as f:
        f.write(bytes([i]) + encode(worklist, implicit, little))

command = Dataset()
command.add_new(0x00000002, "UI", "1.2.840.10008.5.1.1.16")
command.add_new(0x00000100, "US", 0x8110)
command.add_new(0x00000120, "US", 7)
command.add_new(0x00000800, "US", 0)
command.add_new(0x00000900, "US", 0)
cmd = encode(command, True, True)
printer = Dataset()
printer.PrinterStatus = "NORMAL"
printer.PrinterName = "P"
with open("fuzz/seeds/fuzz_dimse/command", "wb") as f:
    f.write(b"\x00" + cmd)
with open("fuzz/seeds/fuzz_print/nget_rsp", "wb") as f:
    f.write(b"\x00" + pdv(1, 3, cmd) + pdv(1, 2, encode(printer, True, True)))
box = Dataset()
box.ImageDisplayFormat = "STANDARD\\2,2"
ref = Dataset()
ref.ReferencedSOPClassUID = "1.2.840.10008.5.1.1.1"
ref.ReferencedSOPInstanceUID = "1.2.3"
box.ReferencedFilmSessionSequence = Sequence([ref])
create = Dataset()
create.add_new(0x00000002, "UI", "1.2.840.10008.5.1.1.2")
create.add_new(0x00000100, "US", 0x0140)
create.add_new(0x00000110, "US", 3)
create.add_new(0x00000800, "US", 0x0102)
with open("fuzz/seeds/fuzz_print/ncreate_rq", "wb") as f:
    f.write(b"\x01" + pdv(1, 3, encode(create, True, True)) + pdv(1, 2, encode(box, False, True)))
