#!/usr/bin/python3
"""Draws the viewers' toolbar pictures (32 x 32 PNG files with alpha) into a folder, and the 16 x 16
buttons of the image views' header strip (tile layout and close, each also pressed).

Each picture is a few flat shapes on a 32 x 32 grid, sampled 4 x 4 times per pixel for smooth edges; the
switches also get an "-on" picture, the same glyph on a highlighted square. Only the standard library is
used, so the build needs nothing more than Python.

    make_toolbar_images.py OUTPUT_FOLDER
"""
import math
import os
import struct
import sys
import zlib

SIZE = 32
SAMPLES = 4
INK = (48, 48, 48)
BLUE = (40, 96, 200)
RED = (200, 48, 40)
GREEN = (40, 150, 60)
PAPER = (250, 250, 250)
HIGHLIGHT = (150, 200, 255)


def line(x0, y0, x1, y1, width=2.0, colour=INK):
    dx, dy = x1 - x0, y1 - y0
    length2 = dx * dx + dy * dy or 1e-9
    half = width / 2

    def inside(x, y):
        t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / length2))
        px, py = x0 + t * dx - x, y0 + t * dy - y
        return px * px + py * py <= half * half

    return inside, colour


def rect(x0, y0, x1, y1, colour=INK, width=None):
    def inside(x, y):
        if not (x0 <= x <= x1 and y0 <= y <= y1):
            return False
        return width is None or min(x - x0, x1 - x, y - y0, y1 - y) <= width

    return inside, colour


def circle(cx, cy, r, colour=INK, width=None):
    def inside(x, y):
        d = math.hypot(x - cx, y - cy)
        return d <= r and (width is None or d >= r - width)

    return inside, colour


def polygon(points, colour=INK):
    def inside(x, y):
        result = False
        j = len(points) - 1
        for i, (xi, yi) in enumerate(points):
            xj, yj = points[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                result = not result
            j = i
        return result

    return inside, colour


def polyline(points, width=2.0, colour=INK):
    return [line(*points[i], *points[i + 1], width=width, colour=colour) for i in range(len(points) - 1)]


def arrow(x0, y0, x1, y1, colour=INK):
    angle = math.atan2(y1 - y0, x1 - x0)
    head = [(x1, y1),
            (x1 - 7 * math.cos(angle - 0.45), y1 - 7 * math.sin(angle - 0.45)),
            (x1 - 7 * math.cos(angle + 0.45), y1 - 7 * math.sin(angle + 0.45))]
    return [line(x0, y0, x1 - 4 * math.cos(angle), y1 - 4 * math.sin(angle), colour=colour), polygon(head, colour)]


def frame(colour=INK):
    """An image tile."""
    return [rect(5, 7, 27, 25, PAPER), rect(5, 7, 27, 25, colour, width=1.5)]


def folder(colour=BLUE):
    return [polygon([(3, 9), (12, 9), (14, 12), (29, 12), (29, 26), (3, 26)], colour)]


def disc(colour=INK):
    return [circle(16, 16, 12, (200, 200, 210)), circle(16, 16, 12, colour, width=1.5), circle(16, 16, 3, PAPER),
            circle(16, 16, 3.5, colour, width=1.2)]


def magnifier(plus=None):
    shapes = [circle(13, 13, 8, PAPER), circle(13, 13, 8, INK, width=2), line(19, 19, 27, 27, width=3.5)]
    if plus is not None:
        shapes.append(line(9, 13, 17, 13))
        if plus:
            shapes.append(line(13, 9, 13, 17))
    return shapes


GLYPHS = {
    "open-file": [polygon([(8, 4), (20, 4), (25, 9), (25, 28), (8, 28)], PAPER),
                  *polyline([(8, 4), (20, 4), (25, 9), (25, 28), (8, 28), (8, 4)], width=1.5),
                  *polyline([(20, 4), (20, 9), (25, 9)], width=1.2)],
    "open-folder": folder(),
    "open-dicomdir": [*folder(), rect(10, 16, 22, 18, PAPER), rect(10, 21, 22, 23, PAPER)],
    "open-disc": disc(),
    "close-series": [*frame(), line(11, 11, 21, 21, width=2.5, colour=RED), line(21, 11, 11, 21, width=2.5, colour=RED)],
    "database": [rect(7, 8, 25, 24, (200, 200, 210)), circle(16, 8, 9, (200, 200, 210)), circle(16, 24, 9, BLUE, width=2),
                 rect(7, 8, 25, 24, INK, width=1.5), circle(16, 8, 9, INK, width=1.5)],
    "pan-hand": [*arrow(16, 16, 16, 3), *arrow(16, 16, 16, 29), *arrow(16, 16, 3, 16), *arrow(16, 16, 29, 16)],
    "level-window": [circle(16, 16, 11, INK), polygon([(16, 5), (16, 27), (5, 16)], PAPER), circle(16, 16, 11, INK, width=1.5)],
    "frame-browser": [rect(4, 9, 18, 23, INK, width=1.5), rect(9, 6, 23, 20, INK, width=1.5), rect(14, 3, 28, 17, PAPER),
                      rect(14, 3, 28, 17, INK, width=1.5), *arrow(6, 28, 26, 28, BLUE)],
    "zoom-in-out": magnifier(True),
    "zoom-window": [rect(4, 4, 20, 20, BLUE, width=1.2), *magnifier(True)],
    "dynamic-zoom": [*magnifier(None), circle(13, 13, 4, BLUE)],
    "color-probe": [line(8, 24, 22, 10, width=3), circle(24, 8, 4, RED), circle(6, 26, 2.5, BLUE)],
    "crop": [*polyline([(9, 3), (9, 23), (29, 23)], width=2.5), *polyline([(3, 9), (23, 9), (23, 29)], width=2.5)],
    "distance": [*arrow(16, 16, 4, 16), *arrow(16, 16, 28, 16), line(4, 8, 4, 24, width=1.5), line(28, 8, 28, 24, width=1.5)],
    "roi": [circle(16, 16, 11, BLUE, width=2), circle(16, 16, 2, INK)],
    "rect-roi": [rect(5, 8, 27, 24, BLUE, width=2), circle(16, 16, 2, INK)],
    "polyline": [*polyline([(4, 26), (11, 8), (19, 20), (28, 6)], colour=BLUE), circle(4, 26, 2.5), circle(11, 8, 2.5),
                 circle(19, 20, 2.5), circle(28, 6, 2.5)],
    "text": [line(7, 6, 25, 6, width=3), line(16, 6, 16, 27, width=3), line(12, 27, 20, 27, width=2)],
    "arrow": arrow(6, 26, 26, 6, RED),
    "move-annotation": [*arrow(16, 16, 16, 4, BLUE), *arrow(16, 16, 16, 28, BLUE), *arrow(16, 16, 4, 16, BLUE),
                        *arrow(16, 16, 28, 16, BLUE), circle(16, 16, 3)],
    "eraser": [polygon([(4, 20), (16, 8), (27, 19), (15, 31)], (240, 170, 170)),
               *polyline([(4, 20), (16, 8), (27, 19), (15, 31), (4, 20)], width=1.5), line(10, 14, 21, 25, width=1.5)],
    "frames-sync": [rect(3, 9, 14, 23, INK, width=1.5), rect(18, 9, 29, 23, INK, width=1.5), *arrow(10, 16, 23, 16, BLUE)],
    "level-window-sync": [circle(9, 16, 6, INK), polygon([(9, 10), (9, 22), (3, 16)], PAPER), circle(23, 16, 6, INK),
                          polygon([(23, 10), (23, 22), (17, 16)], PAPER), line(14, 16, 18, 16, colour=BLUE)],
    "localizer": [*frame(), line(5, 12, 27, 12, width=1.5, colour=GREEN), line(5, 16, 27, 16, width=1.5, colour=GREEN),
                  line(5, 20, 27, 20, width=1.5, colour=GREEN)],
    "scout-lines": [*frame(), line(5, 16, 27, 16, width=2, colour=GREEN), line(16, 7, 16, 25, width=2, colour=GREEN)],
    "rotate-left": [circle(16, 17, 10, INK, width=2.5), rect(17, 5, 30, 17, (0, 0, 0, 0)),
                    polygon([(16, 2), (16, 12), (9, 7)], INK)],
    "rotate-right": [circle(16, 17, 10, INK, width=2.5), rect(2, 5, 15, 17, (0, 0, 0, 0)),
                     polygon([(16, 2), (16, 12), (23, 7)], INK)],
    "flip-horizontal": [polygon([(14, 6), (14, 26), (3, 26)], INK), polygon([(18, 6), (18, 26), (29, 26)], BLUE),
                        line(16, 3, 16, 29, width=1)],
    "flip-vertical": [polygon([(6, 14), (26, 14), (26, 3)], INK), polygon([(6, 18), (26, 18), (26, 29)], BLUE),
                      line(3, 16, 29, 16, width=1)],
    "zoom-fit": [rect(4, 4, 28, 28, INK, width=1.5), *arrow(16, 16, 7, 7, BLUE), *arrow(16, 16, 25, 25, BLUE)],
    "zoom-actual": [rect(4, 4, 28, 28, INK, width=1.5), line(10, 10, 10, 22, width=2.5), line(22, 10, 22, 22, width=2.5),
                    circle(16, 13, 1.5), circle(16, 19, 1.5)],
    "play": [polygon([(9, 5), (9, 27), (26, 16)], GREEN)],
    "rewind": [rect(5, 6, 8, 26), polygon([(26, 5), (26, 27), (9, 16)], INK)],
    "tiles-layout": [rect(4, 4, 15, 15, INK, width=1.5), rect(17, 4, 28, 15, INK, width=1.5),
                     rect(4, 17, 15, 28, INK, width=1.5), rect(17, 17, 28, 28, INK, width=1.5)],
    # The angle tools: the point clicked as the vertex is the blue dot.
    "angle-vertex-first": [circle(5, 26, 12, RED, width=1.5), rect(-1, 27, 33, 33, (0, 0, 0, 0)),
                           rect(-1, -1, 5, 33, (0, 0, 0, 0)), *polyline([(27, 26), (5, 26), (22, 5)]),
                           circle(5, 26, 3.5, BLUE)],
    "angle-vertex-second": [*polyline([(4, 6), (16, 27), (28, 6)]), circle(4, 6, 2.5), circle(28, 6, 2.5),
                            circle(16, 27, 3.5, BLUE)],
    "cobb-angle": [line(3, 7, 29, 13, colour=BLUE), line(3, 25, 29, 19, colour=BLUE),
                   line(9, 9, 8, 14, width=1.5), line(8, 18, 9, 23, width=1.5)],
    "first-frame": [rect(6, 6, 9, 26), polygon([(26, 6), (26, 26), (10, 16)])],
    "previous-frame": [polygon([(22, 6), (22, 26), (8, 16)])],
    "next-frame": [polygon([(10, 6), (10, 26), (24, 16)])],
    "last-frame": [polygon([(6, 6), (6, 26), (22, 16)]), rect(23, 6, 26, 26)],
}
SWITCHES = ("frames-sync", "level-window-sync", "localizer", "scout-lines")
WHITE = (255, 255, 255)
# The header strip's buttons, drawn white on its blue; pressed, on a lighter square.
HEADER_BUTTONS = {
    "tiles_off": [rect(3, 3, 14, 14, WHITE, width=2.5), rect(18, 3, 29, 14, WHITE, width=2.5),
                  rect(3, 18, 14, 29, WHITE, width=2.5), rect(18, 18, 29, 29, WHITE, width=2.5)],
    "close1": [circle(16, 16, 13, WHITE, width=2.5), line(10, 10, 22, 22, width=3, colour=WHITE),
               line(22, 10, 10, 22, width=3, colour=WHITE)],
}
HEADER_BUTTONS["tiles_on"] = [rect(0, 0, 32, 32, HIGHLIGHT), *HEADER_BUTTONS["tiles_off"]]
HEADER_BUTTONS["close2"] = [circle(16, 16, 14, HIGHLIGHT), *HEADER_BUTTONS["close1"]]


def flatten(shapes):
    for shape in shapes:
        if isinstance(shape, list):
            yield from flatten(shape)
        else:
            yield shape


def render(shapes, size=SIZE):
    shapes = list(flatten(shapes))
    rows = []
    scale = SIZE / size  # the shapes are laid out on the 32 x 32 grid
    step = 1.0 / SAMPLES
    for py in range(size):
        row = bytearray([0])  # no filter
        for px in range(size):
            r = g = b = a = 0.0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x, y = (px + (sx + 0.5) * step) * scale, (py + (sy + 0.5) * step) * scale
                    colour = None
                    for inside, c in shapes:  # the last shape that covers the sample wins
                        if inside(x, y):
                            colour = c
                    # A transparent shape (four components, alpha 0) cuts the ones beneath.
                    if colour is not None and (len(colour) == 3 or colour[3] > 0):
                        r, g, b, a = r + colour[0], g + colour[1], b + colour[2], a + 1
            n = SAMPLES * SAMPLES
            if a:
                row += bytes((round(r / a), round(g / a), round(b / a), round(255 * a / n)))
            else:
                row += b"\0\0\0\0"
        rows.append(bytes(row))
    return b"".join(rows)


def png(pixels, size=SIZE):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(pixels, 9)) + chunk(b"IEND", b"")


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    pictures = dict(GLYPHS)
    for name in SWITCHES:
        pictures[name + "-on"] = [rect(0, 0, 32, 32, HIGHLIGHT), *GLYPHS[name]]
    sized = [(name, shapes, SIZE) for name, shapes in pictures.items()]
    sized += [(name, shapes, 16) for name, shapes in HEADER_BUTTONS.items()]
    for name, shapes, size in sorted(sized):
        path = os.path.join(out, name + ".png")
        with open(path + ".tmp", "wb") as f:
            f.write(png(render(shapes, size), size))
        os.replace(path + ".tmp", path)


if __name__ == "__main__":
    main()
