"""Reads and crafts transfer-function files with struct, independently of the program.

Usage: tfunctions.py dump FILE        prints the file as JSON
       tfunctions.py craft FOLDER     writes the crafted files the tests load
"""
import json
import os
import struct
import sys

MAGIC = 0x03DED511


def name_field(text, terminate=True):
    units = text.encode("utf-16-le")
    field = units + (b"\0\0" if terminate else b"")
    return (field + b"\0" * 512)[:512]


def function(name, points, strength=None, smoothness=None, count=None):
    out = name_field(name) + struct.pack("<q", len(points) if count is None else count)
    for r, g, b, a, p in points:
        out += struct.pack("<BBBff", r, g, b, a, p)
    if strength is not None:
        out += struct.pack("<i", strength)
    if smoothness is not None:
        out += struct.pack("<i", smoothness)
    return out


def dump(path):
    data = open(path, "rb").read()
    magic, count = struct.unpack_from("<Iq", data, 0)
    pos, functions = 12, []
    for _ in range(count):
        name = data[pos:pos + 512].decode("utf-16-le").split("\0")[0]
        pos += 512
        (n,) = struct.unpack_from("<q", data, pos)
        pos += 8
        points = [list(struct.unpack_from("<BBBff", data, pos + 11 * k)) for k in range(n)]
        pos += 11 * n
        strength, smoothness = struct.unpack_from("<ii", data, pos) if n else (None, None)
        pos += 8 if n else 0
        functions.append({"name": name, "points": points, "strength": strength, "smoothness": smoothness})
    print(json.dumps({"magic": magic, "count": count, "size": len(data), "end": pos, "functions": functions}))


def craft(folder):
    three = [(0, 0, 0, 0.0, 0.0), (255, 0, 0, 0.5, 0.5), (255, 255, 255, 1.0, 1.0)]
    files = {
        # Smoothness 0, 9, 5 and -1 in four functions.
        "smoothness": struct.pack("<Iq", MAGIC, 4) + function("s0", three, 10, 0) + function("s9", three, 10, 9)
        + function("s5", three, 10, 5) + function("sm", three, 10, -1),
        # A count far beyond the bytes, then one good function.
        "count": struct.pack("<Iq", MAGIC, 2**62) + function("only", three, 12, 2),
        # A point count far beyond the bytes left.
        "points": struct.pack("<Iq", MAGIC, 1) + function("huge", three, 10, 3, count=2**60),
        "negative": struct.pack("<Iq", MAGIC, 1) + function("neg", three, 10, 3, count=-5),
        # A name without terminator, points out of range and out of order, NaN.
        "name": struct.pack("<Iq", MAGIC, 1) + name_field("N" * 300, terminate=False)
        + struct.pack("<q", 4) + struct.pack("<BBBff", 1, 2, 3, 2.0, 1.5)
        + struct.pack("<BBBff", 4, 5, 6, float("nan"), -3.0) + struct.pack("<BBBff", 7, 8, 9, 0.5, float("nan"))
        + struct.pack("<BBBff", 10, 11, 12, -1.0, 0.5) + struct.pack("<ii", 10, 3),
        # Cut inside the second function's points; the first stays.
        "truncated": struct.pack("<Iq", MAGIC, 2) + function("first", three, 10, 3)
        + function("second", three, 7, 2)[:530],
        # The file ends before the last function's two values: they keep their defaults.
        "tail": struct.pack("<Iq", MAGIC, 1) + function("last", three),
        "magic": struct.pack("<Iq", 0x11D5DE03, 1) + function("x", three, 10, 3),
        "empty-names": struct.pack("<Iq", MAGIC, 3) + name_field("") + function("named", three, 10, 3),
    }
    for name, data in files.items():
        with open(os.path.join(folder, name + ".dat"), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    {"dump": dump, "craft": craft}[sys.argv[1]](sys.argv[2])
