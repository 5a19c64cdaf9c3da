#!/usr/bin/python3
"""Checks that every data set and item of written files holds its elements in ascending tag order, as
the bytes lie in the file (pydicom and DCMTK sort what they read, so they cannot show it).

usage: tag_order_check.py MANIFEST
  MANIFEST holds one "input<TAB>route<TAB>output..." line per written file.
prints one "route<TAB>output<TAB>where" line per element that does not follow the one before it.
"""
import struct
import sys
import zlib

from pydicom.datadict import dictionary_VR

UNDEFINED = 0xFFFFFFFF
LONG_VRS = {b"OB", b"OD", b"OF", b"OL", b"OV", b"OW", b"SQ", b"SV", b"UC", b"UN", b"UR", b"UT", b"UV"}


class Walker:
    def __init__(self, data, explicit, little):
        self.data, self.explicit, self.little = data, explicit, little
        self.problems = []

    def u16(self, at):
        return struct.unpack_from("<H" if self.little else ">H", self.data, at)[0]

    def u32(self, at):
        return struct.unpack_from("<I" if self.little else ">I", self.data, at)[0]

    def header(self, at, explicit):
        group, element = self.u16(at), self.u16(at + 2)
        tag = (group << 16) | element
        if group == 0xFFFE:
            return tag, None, self.u32(at + 4), at + 8
        if explicit:
            vr = self.data[at + 4:at + 6]
            if vr in LONG_VRS:
                return tag, vr, self.u32(at + 8), at + 12
            return tag, vr, self.u16(at + 6), at + 8
        vr = None
        try:
            vr = dictionary_VR(tag).encode()
        except KeyError:
            pass
        return tag, vr, self.u32(at + 4), at + 8

    def dataset(self, at, end, where, explicit):
        """Walks elements from `at` to `end` (None: to an item delimiter); returns the offset after."""
        last = -1
        while at + 8 <= len(self.data) and (end is None or at < end):
            tag, vr, length, value = self.header(at, explicit)
            if tag == 0xFFFEE00D:
                return value
            if tag <= last:
                self.problems.append("%s (%04X,%04X) after (%04X,%04X)" % (
                    where or "top level", tag >> 16, tag & 0xFFFF, last >> 16, last & 0xFFFF))
            last = tag
            name = "(%04X,%04X)" % (tag >> 16, tag & 0xFFFF)
            is_sequence = vr == b"SQ" or (length == UNDEFINED and tag != 0x7FE00010)
            if is_sequence:
                # An undefined-length UN holds implicit little endian items.
                inner = explicit and vr != b"UN"
                at = self.sequence(value, length, where + name, inner)
            elif length == UNDEFINED:
                at = self.fragments(value)
            else:
                at = value + length
        return at

    def sequence(self, at, length, where, explicit):
        end = None if length == UNDEFINED else at + length
        n = 0
        while at + 8 <= len(self.data) and (end is None or at < end):
            tag, _, item_length, value = self.header(at, explicit)
            if tag == 0xFFFEE0DD:
                return value
            if tag != 0xFFFEE000:
                self.problems.append("%s holds (%04X,%04X) where an item belongs" % (where, tag >> 16, tag & 0xFFFF))
                return end if end is not None else len(self.data)
            item_end = None if item_length == UNDEFINED else value + item_length
            after = self.dataset(value, item_end, "%s[%d]" % (where, n), explicit)
            at = item_end if item_end is not None else after
            n += 1
        return at

    def fragments(self, at):
        while at + 8 <= len(self.data):
            tag, _, length, value = self.header(at, False)
            if tag == 0xFFFEE0DD:
                return value
            at = value + length
        return at


def problems(path):
    data = open(path, "rb").read()
    if data[128:132] != b"DICM":
        # No preamble: a bare data set, explicit where its first element names a VR.
        explicit = data[4:6].isalpha() and data[4:6].isupper()
        w = Walker(data, explicit, True)
        w.dataset(0, len(data), "", explicit)
        return w.problems
    meta = Walker(data, True, True)
    at, syntax, last = 132, "", -1
    while at + 8 <= len(data) and meta.u16(at) == 0x0002:
        tag, _, length, value = meta.header(at, True)
        if tag <= last:
            meta.problems.append("meta (0002,%04X)" % (tag & 0xFFFF))
        last = tag
        if tag == 0x00020010:
            syntax = data[value:value + length].decode("ascii", "replace").strip("\0 ")
        at = value + length
    body = data[at:]
    if syntax == "1.2.840.10008.1.2.1.99":
        body = zlib.decompress(body, -15)
    explicit, little = syntax != "1.2.840.10008.1.2", syntax != "1.2.840.10008.1.2.2"
    w = Walker(body, explicit, little)
    w.dataset(0, len(body), "", explicit)
    return meta.problems + w.problems


for line in open(sys.argv[1]):
    fields = line.rstrip("\n").split("\t")
    if len(fields) < 3:
        continue
    route, out = fields[1], fields[2]
    for p in problems(out):
        print("%s\t%s\t%s" % (route, out, p), flush=True)
