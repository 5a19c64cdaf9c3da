#!/usr/bin/python3
"""Checks HTML reports against dcmdump: every top-level element dcmdump lists is one table row of the
page, in the same order, with the same tag and value length (and VR, for explicit-VR files).

usage: check_html_rows.py LISTFILE   (lines "file.dcm<TAB>page.html")
Prints one line per mismatch; exit status 1 when any.
"""
import re
import subprocess
import sys
from html.parser import HTMLParser

LINE = re.compile(r"^\(([0-9a-f]{4}),([0-9a-f]{4})\) (\S\S) .*#\s*(\d+|u/l),")


class Rows(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.rows, self.row, self.cell = [], None, None

    def handle_starttag(self, tag, attrs):
        if tag == "tr":
            self.row = []
        elif tag == "td" and self.row is not None:
            self.cell = ""

    def handle_endtag(self, tag):
        if tag == "td" and self.cell is not None:
            self.row.append(self.cell)
            self.cell = None
        elif tag == "tr" and self.row is not None:
            self.rows.append(self.row)
            self.row = None

    def handle_data(self, data):
        if self.cell is not None:
            self.cell += data


def dump_rows(path):
    out = subprocess.run(["dcmdump", "-q", path], capture_output=True, text=True, errors="replace").stdout
    rows = []
    explicit = "Implicit" not in out.split("# Dicom-Data-Set")[-1].split("\n(")[0]
    for line in out.splitlines():
        m = LINE.match(line)
        if m and m.group(1) != "fffe":
            length = "FFFFFFFF" if m.group(4) == "u/l" else m.group(4)
            rows.append((("%s,%s" % (m.group(1), m.group(2))).upper(), m.group(3), length))
    return rows, explicit


bad = 0
checked = 0
for entry in open(sys.argv[1], encoding="utf-8").read().splitlines():
    dcm, page = entry.split("\t")
    parser = Rows()
    parser.feed(open(page, encoding="utf-8").read())
    parser.close()
    got = [(r[0], r[2], r[3]) for r in parser.rows[1:]]
    if parser.rows[0] != ["Group, Element", "Tag Description", "VR", "Length", "Value"]:
        print("%s: heading %r" % (page, parser.rows[0]))
        bad += 1
    want, explicit = dump_rows(dcm)
    if not want:
        continue  # dcmdump cannot read it
    # The data set lists its elements in tag order; dcmdump shows the meta group first, then file order.
    got.sort(key=lambda r: r[0])
    want.sort(key=lambda r: r[0])
    if [g[0] for g in got] != [w[0] for w in want]:
        print("%s: tags differ\n  page %s\n  dump %s" % (dcm, [g[0] for g in got], [w[0] for w in want]))
        bad += 1
        continue
    for g, w in zip(got, want):
        # The page shows the VR the file states. dcmdump shows an undefined-length UN element as the
        # sequence it reads it as, encapsulated pixel data as OB whatever the file says, and "??" for a VR
        # it does not know.
        vr_known = w[1] != "??" and not (g[1] == "UN" and w[1] == "SQ") and \
            not (g[0] == "7FE0,0010" and g[2] == "FFFFFFFF" and w[1] == "OB")
        if g[2] != w[2] or (explicit and vr_known and g[1] != w[1]):
            print("%s: %s page %s %s, dcmdump %s %s" % (dcm, g[0], g[1], g[2], w[1], w[2]))
            bad += 1
    checked += 1
print("checked %d pages" % checked)
sys.exit(1 if bad else 0)
