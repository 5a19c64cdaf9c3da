#!/usr/bin/python3
"""The errors dciodvfy reports of written files that it does not report of the files they came from.

usage: dciodvfy_new_errors.py MANIFEST
  MANIFEST holds one "input<TAB>route<TAB>output" line per written file (the written pixels peer's).
prints one "route<TAB>input<TAB>error" line per error of an output its input does not have (an input in a
syntax dciodvfy cannot read is verified as DCMTK's explicit little endian copy of it, one whose native
32-bit samples stop dciodvfy as DCMTK's run-length copy of it).
"""
import os
import re
import subprocess
import sys
import tempfile

cache = {}
# dciodvfy counts three samples a pixel for YBR_FULL_422 native data: the error it then reports scales
# with the number of frames, so it is compared by what it expects against what it got.
LENGTH = re.compile(r"PixelData has incorrect value length - expected (\d+) dec - got (\d+) dec")


def normalised(line):
    match = LENGTH.search(line)
    if match and int(match.group(2)):
        return LENGTH.sub("PixelData has incorrect value length - expected %.6g times what it got"
                          % (int(match.group(1)) / int(match.group(2))), line)
    return line


def verify(path):
    run = subprocess.run(["dciodvfy", path], capture_output=True, text=True, errors="replace")
    # Native samples of 32 bits stop it in an assertion, before any check: a run-length copy has them.
    if run.returncode != 0 and "Assertion" in run.stderr:
        with tempfile.TemporaryDirectory() as tmp:
            copy = os.path.join(tmp, "rle.dcm")
            if subprocess.run(["dcmcrle", path, copy], capture_output=True).returncode == 0:
                run = subprocess.run(["dciodvfy", copy], capture_output=True, text=True, errors="replace")
    return {normalised(line.strip()) for line in (run.stdout + run.stderr).splitlines() if line.startswith("Error")}


def errors(path):
    if path not in cache:
        found = verify(path)
        # A syntax dciodvfy does not read (deflate): DCMTK's explicit little endian copy stands in.
        if "Error - Dicom dataset read failed" in found:
            with tempfile.TemporaryDirectory() as tmp:
                copy = os.path.join(tmp, "explicit.dcm")
                if subprocess.run(["dcmconv", "+te", path, copy], capture_output=True).returncode == 0:
                    found = verify(copy)
        cache[path] = found
    return cache[path]


for line in open(sys.argv[1]):
    line = line.rstrip("\n")
    if not line:
        continue
    inp, route, out = line.split("\t")[:3]
    for error in sorted(errors(out) - errors(inp)):
        print("%s\t%s\t%s" % (route, inp, error), flush=True)
