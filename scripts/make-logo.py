#!/usr/bin/env python3
"""Draws the Brenmoor Sound monogram (a "BS" inside a ring) as a 256 x 256
RGBA PNG: white artwork on a transparent background, anti-aliased from a
distance field. Standard library only, so the output is reproducible.

Usage: scripts/make-logo.py [output.png]   (default: resources/brenmoorsound-white.png)
"""
import math
import os
import struct
import sys
import zlib

SIZE = 256
STROKE = 14.0


def segment_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)
    t = max(0.0, min(1.0, t))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


def arc_distance(px, py, cx, cy, r, start_deg, end_deg):
    """Distance to a circular arc running clockwise on screen (y down) from
    start_deg to end_deg, 0 degrees pointing right."""
    angle = math.degrees(math.atan2(py - cy, px - cx))
    sweep = end_deg - start_deg
    if (angle - start_deg) % 360.0 <= sweep:
        return abs(math.hypot(px - cx, py - cy) - r)
    ends = [(cx + r * math.cos(math.radians(a)), cy + r * math.sin(math.radians(a)))
            for a in (start_deg, end_deg)]
    return min(math.hypot(px - ex, py - ey) for ex, ey in ends)


def strokes():
    """The monogram as centre lines: ("seg", ax, ay, bx, by) or ("arc", cx, cy, r, a0, a1)."""
    stem_x, top, middle, bottom = 64.0, 74.0, 128.0, 182.0
    return [
        # B: stem and two bowls, the lower one a little wider
        ("seg", stem_x, top, stem_x, bottom),
        ("seg", stem_x, top, 90.0, top),
        ("arc", 90.0, (top + middle) / 2, (middle - top) / 2, -90.0, 90.0),
        ("seg", stem_x, middle, 94.0, middle),
        ("arc", 94.0, (middle + bottom) / 2, (bottom - middle) / 2, -90.0, 90.0),
        ("seg", stem_x, bottom, 94.0, bottom),
        # S: two opposed arcs meeting at the middle line
        ("arc", 172.0, (top + middle) / 2, (middle - top) / 2, 90.0, 335.0),
        ("arc", 172.0, (middle + bottom) / 2, (bottom - middle) / 2, 270.0, 515.0),
    ]


def coverage(px, py, shapes):
    # Ring around the letters.
    d = abs(math.hypot(px - 128.0, py - 128.0) - 117.0) - 5.0
    for shape in shapes:
        if shape[0] == "seg":
            d = min(d, segment_distance(px, py, *shape[1:]) - STROKE / 2)
        else:
            d = min(d, arc_distance(px, py, *shape[1:]) - STROKE / 2)
    return max(0.0, min(1.0, 0.5 - d))


def png_chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xffffffff)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "resources", "brenmoorsound-white.png")
    shapes = strokes()
    rows = bytearray()
    for y in range(SIZE):
        rows.append(0)  # filter type: none
        for x in range(SIZE):
            alpha = int(round(255 * coverage(x + 0.5, y + 0.5, shapes)))
            rows += bytes((255, 255, 255, alpha))
    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)  # 8-bit RGBA
    data = (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", header)
            + png_chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + png_chunk(b"IEND", b""))
    with open(out, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main()
