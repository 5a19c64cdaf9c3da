#!/usr/bin/python3
"""Draws the programs' desktop icons (hicolor, 48, 128 and 256 px) into resources/desktop/icons.

Pellucor: a tile with a cross-sectional image (a body outline with two organs) and a magnifying lens.
Tarnwick: a disc with the same cross-section in its middle. Drawn at 4x and scaled down for smooth
edges. Run it again after changing a drawing; the PNGs are kept in the repository.

Usage: make_desktop_icons.py [OUTPUT_DIR]
"""
import sys
from pathlib import Path

from PIL import Image, ImageDraw

ROOT = Path(__file__).resolve().parent.parent
SIZES = (48, 128, 256)
BIG = 1024


def cross_section(draw, cx, cy, r):
    """A grey body outline with a spine and two organs, as a CT slice shows them."""
    draw.ellipse((cx - r, cy - r * 0.78, cx + r, cy + r * 0.78), fill=(150, 150, 150, 255))
    draw.ellipse((cx - r * 0.88, cy - r * 0.66, cx + r * 0.88, cy + r * 0.66), fill=(92, 92, 92, 255))
    draw.ellipse((cx - r * 0.62, cy - r * 0.40, cx - r * 0.10, cy + r * 0.30), fill=(40, 40, 40, 255))
    draw.ellipse((cx + r * 0.10, cy - r * 0.40, cx + r * 0.62, cy + r * 0.30), fill=(40, 40, 40, 255))
    draw.ellipse((cx - r * 0.13, cy + r * 0.30, cx + r * 0.13, cy + r * 0.56), fill=(235, 235, 235, 255))


def pellucor():
    img = Image.new('RGBA', (BIG, BIG), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.rounded_rectangle((48, 48, BIG - 48, BIG - 48), radius=160, fill=(20, 60, 110, 255))
    d.rounded_rectangle((112, 112, BIG - 112, BIG - 112), radius=110, fill=(8, 12, 20, 255))
    cross_section(d, BIG * 0.46, BIG * 0.50, BIG * 0.30)
    # The lens over the lower right.
    lx, ly, lr = BIG * 0.66, BIG * 0.64, BIG * 0.16
    d.line((lx + lr * 0.7, ly + lr * 0.7, BIG - 150, BIG - 150), fill=(230, 190, 60, 255), width=70)
    d.ellipse((lx - lr, ly - lr, lx + lr, ly + lr), outline=(230, 190, 60, 255), width=46)
    return img


def tarnwick():
    img = Image.new('RGBA', (BIG, BIG), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    c, r = BIG / 2, BIG / 2 - 40
    d.ellipse((c - r, c - r, c + r, c + r), fill=(196, 204, 214, 255), outline=(90, 100, 115, 255), width=18)
    d.ellipse((c - r * 0.86, c - r * 0.86, c + r * 0.86, c + r * 0.86), outline=(226, 232, 240, 255), width=10)
    d.ellipse((c - r * 0.62, c - r * 0.62, c + r * 0.62, c + r * 0.62), fill=(8, 12, 20, 255))
    cross_section(d, c, c, r * 0.50)
    d.ellipse((c - r * 0.08, c - r * 0.08, c + r * 0.08, c + r * 0.08), fill=(0, 0, 0, 0))
    return img


def main():
    out = Path(sys.argv[1]) if len(sys.argv) > 1 else ROOT / 'resources' / 'desktop' / 'icons'
    for name, draw in (('quillmere-pellucor', pellucor), ('quillmere-tarnwick', tarnwick)):
        big = draw()
        for size in SIZES:
            folder = out / str(size)
            folder.mkdir(parents=True, exist_ok=True)
            big.resize((size, size), Image.LANCZOS).save(folder / f'{name}.png', optimize=True)
    return 0


if __name__ == '__main__':
    sys.exit(main())
