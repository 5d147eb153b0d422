#!/usr/bin/env python3
"""Draws the uninstaller's icon (a storage box with a red removal mark) and
writes it as a Windows .ico with 32x32 and 16x16 images, 32 bits per pixel."""
import struct
import sys


def pixel(x, y, size):
    s = size / 32.0
    # Red disc with a white bar in the lower right: "remove".
    cx, cy, r = 23 * s, 23 * s, 7.5 * s
    if (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= r * r:
        if abs(y + 0.5 - cy) <= 1.5 * s and abs(x + 0.5 - cx) <= 4.5 * s:
            return (255, 255, 255, 255)
        return (200, 30, 30, 255)
    # Box body with a darker lid and a slot.
    if 2 * s <= x < 24 * s and 4 * s <= y < 24 * s:
        if y < 8 * s:
            return (40, 70, 140, 255)
        if 7 * s <= x < 19 * s and 12 * s <= y < 14 * s:
            return (20, 30, 60, 255)
        return (70, 110, 190, 255)
    return (0, 0, 0, 0)


def image(size):
    rows = []
    for y in reversed(range(size)):  # bottom-up rows
        row = b"".join(
            struct.pack("BBBB", b, g, r, a)
            for (r, g, b, a) in (pixel(x, y, size) for x in range(size)))
        rows.append(row)
    xor = b"".join(rows)
    mask_row = ((size + 31) // 32) * 4
    and_mask = b"\0" * (mask_row * size)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0,
                         len(xor) + len(and_mask), 0, 0, 0, 0)
    return header + xor + and_mask


def main(path):
    images = [image(32), image(16)]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in zip((32, 16), images):
        out += struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(data),
                           offset)
        offset += len(data)
    out += b"".join(images)
    with open(path, "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "uninstall.ico")
