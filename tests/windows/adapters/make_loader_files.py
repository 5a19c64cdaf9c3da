#!/usr/bin/python3
"""Makes the image-loader test files with OpenJPEG's, libtiff's and ImageMagick's own tools.

Usage: make_loader_files.py FOLDER
"""
import os
import shutil
import struct
import subprocess
import sys


def run(*args):
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def compress(source, target, *options):
    # Three resolution levels: the default six need images of at least 32 pixels a side.
    run("opj_compress", "-i", source, "-o", target, "-n", "3", *options)


def write_pnm(path, magic, width, height, maxval, samples):
    """A binary PGM (P5) or PPM (P6); samples above 255 are big-endian words."""
    with open(path, "wb") as f:
        f.write(b"%s\n%d %d\n%d\n" % (magic, width, height, maxval))
        if maxval > 255:
            f.write(struct.pack(">%dH" % len(samples), *samples))
        else:
            f.write(bytes(samples))


def patch_siz(data, patch):
    """Returns a code stream with its SIZ marker's component records changed by patch(records)."""
    at = data.index(b"\xff\x51")
    count = struct.unpack(">H", data[at + 38:at + 40])[0]
    start = at + 40
    records = bytearray(data[start:start + 3 * count])
    patch(records)
    return data[:start] + bytes(records) + data[start + 3 * count:]


def main(folder):
    os.makedirs(folder, exist_ok=True)
    p = lambda name: os.path.join(folder, name)

    # 12-bit grey, 37 x 23 (odd sizes), values over the whole 12-bit range.
    w, h = 37, 23
    grey12 = [(x * 97 + y * 131) % 4096 for y in range(h) for x in range(w)]
    write_pnm(p("grey12.pgm"), b"P5", w, h, 4095, grey12)
    compress(p("grey12.pgm"), p("grey12.j2k"))
    run("opj_decompress", "-i", p("grey12.j2k"), "-o", p("grey12-decoded.pgm"))
    shutil.copy(p("grey12.j2k"), p("codestream.jp2"))
    shutil.copy(p("grey12.j2k"), p("IMAGE.J2K"))
    shutil.copy(p("grey12.j2k"), p("image.jpf"))
    # Lossy as well, so the samples the decoder produces are not simply the input.
    compress(p("grey12.pgm"), p("lossy12.j2k"), "-r", "20")
    run("opj_decompress", "-i", p("lossy12.j2k"), "-o", p("lossy12-decoded.pgm"))

    # 8-bit colour in a JP2 file, and 8-bit grey.
    rgb = [(x * 7 + c * 50 + y) % 256 for y in range(h) for x in range(w) for c in range(3)]
    write_pnm(p("rgb.ppm"), b"P6", w, h, 255, rgb)
    compress(p("rgb.ppm"), p("rgb.jp2"))
    run("opj_decompress", "-i", p("rgb.jp2"), "-o", p("rgb-decoded.ppm"))
    write_pnm(p("grey8.pgm"), b"P5", w, h, 255, [v % 256 for v in grey12])
    compress(p("grey8.pgm"), p("grey8.j2k"))

    # Two components from raw samples, and three whose records disagree in precision or size.
    with open(p("two.raw"), "wb") as f:
        f.write(bytes((i * 3) % 256 for i in range(16 * 16 * 2)))
    compress(p("two.raw"), p("two.j2k"), "-F", "16,16,2,8,u")
    compress(p("rgb.ppm"), p("rgb.j2k"))
    stream = open(p("rgb.j2k"), "rb").read()

    def precision(r):
        r[3] = 11  # the second component claims 12 bits

    def subsampled(r):
        r[7] = 2  # the third component every second column
        r[8] = 2

    open(p("unequal-precision.jp2"), "wb").write(patch_siz(stream, precision))
    open(p("unequal-size.jp2"), "wb").write(patch_siz(stream, subsampled))

    # 16-bit grey TIFF of the values 100 to 1099 written by ImageMagick, then rewritten by tiffcp.
    tw, th = 40, 25
    values = [100 + i for i in range(tw * th)]
    write_pnm(p("grey16.pgm"), b"P5", tw, th, 65535, values)
    run("convert", p("grey16.pgm"), "-depth", "16", "-compress", "none", "-endian", "LSB", p("grey16.tif"))
    run("tiffcp", "-r", "3", p("grey16.tif"), p("strips.tif"))
    run("tiffcp", "-B", p("grey16.tif"), p("big-endian.tif"))
    run("tiffcp", "-c", "lzw", p("grey16.tif"), p("lzw.tif"))
    run("convert", p("grey16.pgm"), "-depth", "8", "-compress", "none", p("grey8.tif"))

    # A TIFF without BitsPerSample: the loader takes 16 bits.
    entries = [(256, 3, 1, 4), (257, 3, 1, 3), (259, 3, 1, 1), (262, 3, 1, 1), (273, 4, 1, 0)]
    ifd_at = 8
    pixels_at = ifd_at + 2 + 12 * len(entries) + 4
    entries[-1] = (273, 4, 1, pixels_at)
    out = b"II" + struct.pack("<HI", 42, ifd_at) + struct.pack("<H", len(entries))
    for tag, typ, count, value in entries:
        out += struct.pack("<HHII", tag, typ, count, value)
    out += struct.pack("<I", 0) + struct.pack("<12H", *range(1000, 1012))
    open(p("no-bits.tif"), "wb").write(out)


if __name__ == "__main__":
    main(sys.argv[1])
