#!/usr/bin/env python3
"""Writes quillmoor.ico: a quill's feather over a folder, at 16, 32 and 48 pixels, drawn from
shapes so the icon can be made again (and changed) without an image editor.
Usage: packaging/windows/make_icon.py [OUT]"""
import struct
import sys


def pixel(x, y):
    """The colour (r, g, b, a) at (x, y) in a 1x1 square, y downwards."""
    # The folder: a tab and a body, amber.
    body = 0.12 <= x <= 0.88 and 0.40 <= y <= 0.86
    tab = 0.12 <= x <= 0.45 and 0.30 <= y <= 0.42
    # The feather: a band along the diagonal from lower left to upper right, teal, with a
    # darker shaft in its middle.
    u = (x - y) * 0.7071  # across the diagonal
    v = (x + y) * 0.7071  # along it
    d = abs(u - 0.0)
    along = 0.35 <= v <= 1.30
    width = 0.11 * max(0.0, min(1.0, (v - 0.35) / 0.45)) * max(0.0, min(1.0, (1.30 - v) / 0.15))
    if along and d <= 0.022 and v <= 1.30:
        return (20, 60, 70, 255)
    if along and d <= width:
        return (40, 150, 160, 255)
    if body:
        edge = min(x - 0.12, 0.88 - x, y - 0.40, 0.86 - y) < 0.03
        return (150, 100, 20, 255) if edge else (240, 180, 50, 255)
    if tab:
        return (200, 140, 30, 255)
    return (0, 0, 0, 0)


def image(size):
    """One icon image: a BITMAPINFOHEADER, 32-bit BGRA rows bottom up, and the AND mask."""
    n = 4  # samples per side of a pixel, for smooth edges
    rows = []
    for row in range(size - 1, -1, -1):
        line = b""
        for col in range(size):
            acc = [0, 0, 0, 0]
            for i in range(n):
                for j in range(n):
                    r, g, b, a = pixel((col + (i + 0.5) / n) / size, (row + (j + 0.5) / n) / size)
                    acc = [acc[0] + r * a, acc[1] + g * a, acc[2] + b * a, acc[3] + a]
            a = acc[3] / (n * n)
            r, g, b = ((c / acc[3]) if acc[3] else 0 for c in acc[:3])
            line += struct.pack("BBBB", round(b), round(g), round(r), round(a))
        rows.append(line)
    mask_row = ((size + 31) // 32) * 4
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    return header + b"".join(rows) + b"\0" * (mask_row * size)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "quillmoor.ico"
    sizes = [16, 32, 48]
    images = [image(s) for s in sizes]
    data = struct.pack("<HHH", 0, 1, len(sizes))
    offset = 6 + 16 * len(sizes)
    for s, img in zip(sizes, images):
        data += struct.pack("<BBBBHHII", s, s, 0, 0, 1, 32, len(img), offset)
        offset += len(img)
    data += b"".join(images)
    with open(out, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main()
