#!/usr/bin/python3
"""Draws the placeholder pictures the viewers load from their bundles by name, at 1x (name.png) and 2x
(name@2x.png), into a folder (resources/mac/images by default).

    make_bundle_pictures.py [OUTPUT_FOLDER]

Each picture is laid out on a unit square and drawn four times larger than asked, then reduced, so edges
are smooth. The middle of every tile placeholder is one flat colour, so that a picture drawn at any scale
shows that colour in its centre. The PNG files are kept in the repository; the build only copies them,
so it needs neither this script nor PIL.
"""
import os
import sys

from PIL import Image, ImageDraw, ImageFont

OVERSAMPLE = 4
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"

BACKDROP = (32, 32, 36, 255)
PAPER = (248, 248, 244, 255)
LINE = (150, 150, 160, 255)
EDGE = (200, 200, 206, 255)
BLUE = (40, 96, 200, 255)
RED = (200, 40, 36, 255)
GOLD = (214, 168, 44, 255)
STEEL = (96, 96, 104, 255)
CLEAR = (0, 0, 0, 0)


class Pen:
    """Draws on a unit square scaled to the picture's pixels."""

    def __init__(self, image):
        self.image = image
        self.draw = ImageDraw.Draw(image)
        self.size = image.size[0]

    def box(self, x0, y0, x1, y1):
        s = self.size
        return [x0 * s, y0 * s, x1 * s - 1, y1 * s - 1]

    def rect(self, x0, y0, x1, y1, fill=None, outline=None, width=0.0, radius=0.0):
        self.draw.rounded_rectangle(self.box(x0, y0, x1, y1), radius=radius * self.size, fill=fill,
                                    outline=outline, width=max(1, round(width * self.size)) if outline else 0)

    def ellipse(self, x0, y0, x1, y1, fill=None, outline=None, width=0.0):
        self.draw.ellipse(self.box(x0, y0, x1, y1), fill=fill, outline=outline,
                          width=max(1, round(width * self.size)) if outline else 0)

    def arc(self, x0, y0, x1, y1, start, end, colour, width):
        self.draw.arc(self.box(x0, y0, x1, y1), start, end, fill=colour, width=max(1, round(width * self.size)))

    def polygon(self, points, fill):
        self.draw.polygon([(x * self.size, y * self.size) for x, y in points], fill=fill)

    def line(self, points, colour, width):
        self.draw.line([(x * self.size, y * self.size) for x, y in points], fill=colour,
                       width=max(1, round(width * self.size)))

    def text(self, cx, cy, words, height, colour):
        font = ImageFont.truetype(FONT, max(1, round(height * self.size)))
        self.draw.text((cx * self.size, cy * self.size), words, font=font, fill=colour, anchor="mm")


def page(pen, badge):
    """A sheet with a folded corner and lines of text, a flat badge across its middle."""
    pen.polygon([(0.24, 0.10), (0.64, 0.10), (0.76, 0.22), (0.76, 0.90), (0.24, 0.90)], PAPER)
    pen.polygon([(0.64, 0.10), (0.64, 0.22), (0.76, 0.22)], EDGE)
    for y in (0.20, 0.26, 0.32, 0.38):
        pen.rect(0.30, y, 0.62 if y == 0.20 else 0.70, y + 0.025, fill=LINE)
    pen.rect(0.30, 0.43, 0.70, 0.57, fill=badge, radius=0.02)


def sr_image(pen):
    pen.rect(0, 0, 1, 1, fill=BACKDROP)
    page(pen, BLUE)
    pen.text(0.5, 0.73, "SR", 0.14, BLUE)


def pdf_image(pen):
    pen.rect(0, 0, 1, 1, fill=BACKDROP)
    page(pen, RED)
    pen.text(0.5, 0.73, "PDF", 0.12, RED)


def stop_image(pen):
    # A landscape picture in its frame, the sky across the middle, and what it says beneath.
    pen.rect(0, 0, 1, 1, fill=BACKDROP)
    pen.rect(0.18, 0.18, 0.82, 0.70, fill=(70, 92, 124, 255), outline=EDGE, width=0.02)
    pen.polygon([(0.20, 0.68), (0.36, 0.55), (0.52, 0.68)], (88, 120, 84, 255))
    pen.polygon([(0.44, 0.68), (0.63, 0.57), (0.80, 0.68)], (70, 100, 70, 255))
    pen.ellipse(0.66, 0.24, 0.76, 0.34, fill=(230, 200, 90, 255))
    pen.text(0.5, 0.81, "No image", 0.09, EDGE)


def no_image(pen):
    # An empty frame: this tile's series has nothing to show.
    pen.rect(0, 0, 1, 1, fill=BACKDROP)
    pen.rect(0.18, 0.18, 0.82, 0.70, fill=(56, 56, 64, 255), outline=EDGE, width=0.02)
    pen.line([(0.22, 0.22), (0.34, 0.34)], LINE, 0.015)
    pen.line([(0.78, 0.66), (0.66, 0.54)], LINE, 0.015)
    pen.text(0.5, 0.81, "No image", 0.09, EDGE)


def text_icon(pen):
    # A sheet of text on a clear ground, for thumbnails of objects without pictures.
    pen.polygon([(0.22, 0.06), (0.64, 0.06), (0.78, 0.20), (0.78, 0.94), (0.22, 0.94)], PAPER)
    pen.line([(0.22, 0.06), (0.64, 0.06), (0.78, 0.20), (0.78, 0.94), (0.22, 0.94), (0.22, 0.06)], STEEL, 0.015)
    pen.polygon([(0.64, 0.06), (0.64, 0.20), (0.78, 0.20)], EDGE)
    for y in (0.18, 0.26, 0.34, 0.62, 0.70, 0.78):
        pen.rect(0.30, y, 0.56 if y == 0.18 else 0.70, y + 0.035, fill=LINE)
    pen.rect(0.30, 0.44, 0.70, 0.54, fill=BLUE, radius=0.02)


def pdf_icon(pen):
    # The same sheet with a flat red badge across its middle and its name beneath: PDF documents.
    pen.polygon([(0.22, 0.06), (0.64, 0.06), (0.78, 0.20), (0.78, 0.94), (0.22, 0.94)], PAPER)
    pen.line([(0.22, 0.06), (0.64, 0.06), (0.78, 0.20), (0.78, 0.94), (0.22, 0.94), (0.22, 0.06)], STEEL, 0.015)
    pen.polygon([(0.64, 0.06), (0.64, 0.20), (0.78, 0.20)], EDGE)
    for y in (0.18, 0.26, 0.34):
        pen.rect(0.30, y, 0.56 if y == 0.18 else 0.70, y + 0.035, fill=LINE)
    pen.rect(0.30, 0.44, 0.70, 0.56, fill=RED, radius=0.02)
    pen.text(0.5, 0.72, "PDF", 0.16, RED)
    pen.rect(0.30, 0.84, 0.70, 0.875, fill=LINE)


def lock(pen):
    # A padlock on a clear ground: the shackle above, the body across the middle.
    pen.arc(0.26, 0.06, 0.74, 0.60, 180, 360, STEEL, 0.11)
    pen.rect(0.26, 0.30, 0.37, 0.44, fill=STEEL)
    pen.rect(0.63, 0.30, 0.74, 0.44, fill=STEEL)
    pen.rect(0.14, 0.40, 0.86, 0.94, fill=GOLD, radius=0.08)
    pen.ellipse(0.44, 0.62, 0.56, 0.74, fill=(90, 64, 16, 255))
    pen.rect(0.47, 0.70, 0.53, 0.84, fill=(90, 64, 16, 255))


def stop(pen):
    # A no-entry sign: there is nothing to preview.
    pen.rect(0, 0, 1, 1, fill=(236, 236, 236, 255))
    pen.ellipse(0.16, 0.16, 0.84, 0.84, fill=RED)
    pen.rect(0.28, 0.44, 0.72, 0.56, fill=(255, 255, 255, 255), radius=0.02)


def denied(pen):
    # An eye struck through: previews are switched off.
    pen.rect(0, 0, 1, 1, fill=(236, 236, 236, 255))
    pen.ellipse(0.12, 0.30, 0.88, 0.70, fill=(255, 255, 255, 255), outline=STEEL, width=0.05)
    pen.ellipse(0.38, 0.38, 0.62, 0.62, fill=STEEL)
    pen.line([(0.18, 0.84), (0.82, 0.16)], RED, 0.08)


# name: (width and height at 1x, drawing)
PICTURES = {
    "stop_image": (256, stop_image),
    "no_image": (256, no_image),
    "sr_image": (256, sr_image),
    "pdf_image": (256, pdf_image),
    "text_icon": (160, text_icon),
    "pdf_icon": (160, pdf_icon),
    "lock": (24, lock),
    "stop": (128, stop),
    "denied": (128, denied),
}


def render(size, drawing):
    big = Image.new("RGBA", (size * OVERSAMPLE, size * OVERSAMPLE), CLEAR)
    drawing(Pen(big))
    return big.resize((size, size), Image.LANCZOS)


def main():
    if len(sys.argv) > 2:
        sys.exit(__doc__)
    out = sys.argv[1] if len(sys.argv) == 2 else os.path.join(os.path.dirname(__file__), "..", "resources", "mac",
                                                               "images")
    os.makedirs(out, exist_ok=True)
    for name, (size, drawing) in sorted(PICTURES.items()):
        for scale, suffix in ((1, ""), (2, "@2x")):
            path = os.path.join(out, name + suffix + ".png")
            render(size * scale, drawing).save(path + ".tmp", "PNG", optimize=True)
            os.replace(path + ".tmp", path)


if __name__ == "__main__":
    main()
