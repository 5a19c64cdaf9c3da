"""Reference cuts of one image plane by another, worked out with numpy linear algebra.

Reads one case a line on stdin: ten fields separated by '|' (target position, orientation, spacing,
rows, columns, then the same for the reference). Writes "none" or "x1 y1 x2 y2" a line: the segment
where the reference image rectangle (between its corner pixel centres) meets the target plane, in
target pixel coordinates. The rectangle is clipped against the plane as a linear condition on the
reference's (column, row) parameters, and the ends are placed on the target by least squares, so
nothing here follows the corner-walking of the code under test.
"""
import sys

import numpy as np


def floats(text):
    return np.array([float(np.float32(v)) for v in text.split("\\")], dtype=float)


def plane(fields):
    pos, ori, sp, rows, cols = fields
    o = floats(ori)
    s = floats(sp)
    return floats(pos), o[:3], o[3:], s[0], s[1], int(rows), int(cols)


def cut(line):
    f = line.rstrip("\n").split("|")
    T, Rt, Ct, srt, sct, _, _ = plane(f[:5])
    P, R, C, sr, sc, rows, cols = plane(f[5:])
    n = np.cross(Rt, Ct)
    n /= np.linalg.norm(n)
    # Points of the reference: P + u*sc*R + v*sr*C, 0 <= u <= cols-1, 0 <= v <= rows-1.
    # On the target plane: a*u + b*v = c.
    a, b, c = sc * R @ n, sr * C @ n, (T - P) @ n
    U, V = cols - 1.0, rows - 1.0
    ends = []
    eps = 1e-9
    if abs(b) > eps:
        for u in (0.0, U):
            v = (c - a * u) / b
            if -eps <= v <= V + eps:
                ends.append((u, min(max(v, 0.0), V)))
    if abs(a) > eps:
        for v in (0.0, V):
            u = (c - b * v) / a
            if -eps <= u <= U + eps:
                ends.append((min(max(u, 0.0), U), v))
    unique = []
    for e in ends:
        if all(abs(e[0] - q[0]) > 1e-6 or abs(e[1] - q[1]) > 1e-6 for q in unique):
            unique.append(e)
    if len(unique) < 2:
        return "none"
    A = np.column_stack([sct * Rt, srt * Ct])
    out = []
    for u, v in unique[:2]:
        X = P + u * sc * R + v * sr * C
        xy, *_ = np.linalg.lstsq(A, X - T, rcond=None)
        out += [xy[0], xy[1]]
    return " ".join("%.6f" % v for v in out)


if __name__ == "__main__":
    for line in sys.stdin:
        if line.strip():
            print(cut(line))
