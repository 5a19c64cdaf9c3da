#!/usr/bin/env python3
"""Writes a quick start guide: a one-page PDF of plain text lines (PDF 1.4, Helvetica).

Usage: make_quick_start_guide.py OUTPUT [ostrane]   (Pellucor's guide, or the disc viewer's)
"""
import sys

LINES = [
    (18, "Pellucor Quick Start Guide"),
    (11, ""),
    (13, "Opening images"),
    (11, "File > Open File, Open Folder or Open DICOMDIR opens images as series; each series gets a"),
    (11, "thumbnail in the strip on the left. A disc or a DICOMDIR may ask for its password."),
    (11, ""),
    (13, "Looking at them"),
    (11, "The switch above the images shows the series view (several series side by side), the"),
    (11, "frames view (the frames of the active series) or the MPR view (coronal and sagittal planes)."),
    (11, "The slider below the images goes through the frames; Image > Level-Window holds the presets,"),
    (11, "Control+1 to Control+9 choose the first nine."),
    (11, ""),
    (13, "Database and network"),
    (11, "The second window holds the local study database and the network. The listener answers"),
    (11, "as KELMOMAC1 on port 11112 until Network > Network Setup changes them; what other nodes"),
    (11, "send is filed into the database."),
    (11, ""),
    (13, "Options"),
    (11, "The Options menu sets the tile layout, the level/window presets, the mouse buttons, the"),
    (11, "annotation fonts and colours and the data dictionary (Kelmo Data/Dictionaries in Documents)."),
    (11, ""),
    (9, "This program is not to be used for clinical purposes."),
]

OSTRANE_LINES = [
    (18, "Ostrane Quick Start Guide"),
    (11, ""),
    (13, "Starting"),
    (11, "Ostrane lies on the disc beside the DICOMDIR of the study it shows. Started from the disc, it"),
    (11, "opens every series of that DICOMDIR; a protected disc asks for its password first."),
    (11, "Copied elsewhere without its DICOMDIR, it starts empty: File > Open opens files and folders."),
    (11, ""),
    (13, "Looking at the images"),
    (11, "The switch above the images shows the series view (several series side by side), the"),
    (11, "frames view (the frames of the active series) or the MPR view (coronal and sagittal planes)."),
    (11, "The slider below the images goes through the frames; Image > Level-Window holds the presets."),
    (11, "The Image, Filter and Movie menus change and play the images shown; nothing on the disc changes."),
    (11, ""),
    (13, "Keeping what you see"),
    (11, "File > Export writes frames as pictures, HTML or movies; File > Print prints them on paper."),
    (11, ""),
    (9, "This program is not to be used for clinical purposes."),
]


def escape(text):
    return text.replace("\\", "\\\\").replace("(", "\\(").replace(")", "\\)")


def content(lines):
    out = ["BT", "/F1 11 Tf", "56 790 Td"]
    for size, text in lines:
        out.append(f"/F1 {size} Tf")
        out.append(f"0 -{size + 7} Td")
        out.append(f"({escape(text)}) Tj")
    out.append("ET")
    return "\n".join(out).encode("latin-1")


def pdf(lines):
    stream = content(lines)
    objects = [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 4 0 R >> >> "
        b"/Contents 5 0 R >>",
        b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
        b"<< /Length " + str(len(stream)).encode() + b" >>\nstream\n" + stream + b"\nendstream",
    ]
    data = bytearray(b"%PDF-1.4\n")
    offsets = []
    for number, body in enumerate(objects, start=1):
        offsets.append(len(data))
        data += f"{number} 0 obj\n".encode() + body + b"\nendobj\n"
    xref = len(data)
    data += f"xref\n0 {len(objects) + 1}\n".encode()
    data += b"0000000000 65535 f \n"
    for offset in offsets:
        data += f"{offset:010d} 00000 n \n".encode()
    data += f"trailer\n<< /Size {len(objects) + 1} /Root 1 0 R >>\nstartxref\n{xref}\n%%EOF\n".encode()
    return bytes(data)


if __name__ == "__main__":
    chosen = OSTRANE_LINES if len(sys.argv) > 2 and sys.argv[2] == "ostrane" else LINES
    with open(sys.argv[1], "wb") as f:
        f.write(pdf(chosen))
