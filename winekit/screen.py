"""Screenshots of a test's X display, kept as PNG and read as pixels."""

import os
import subprocess


class Image:
    """An RGB picture read from a binary PPM."""

    def __init__(self, ppm):
        fields, offset = [], 0
        while len(fields) < 4:
            while ppm[offset:offset + 1].isspace():
                offset += 1
            if ppm[offset:offset + 1] == b"#":
                offset = ppm.index(b"\n", offset)
                continue
            end = offset
            while not ppm[end:end + 1].isspace():
                end += 1
            fields.append(ppm[offset:end])
            offset = end
        if fields[0] != b"P6" or fields[3] != b"255":
            raise ValueError("not an 8-bit binary PPM")
        self.width, self.height = int(fields[1]), int(fields[2])
        self._pixels = ppm[offset + 1:]

    def pixel(self, x, y):
        at = 3 * (y * self.width + x)
        return tuple(self._pixels[at:at + 3])

    def count(self, rect, matches):
        """How many pixels of the screen rectangle (left, top, right,
        bottom) satisfy matches((r, g, b))."""
        left, top, right, bottom = rect
        return sum(1 for y in range(max(top, 0), min(bottom, self.height))
                   for x in range(max(left, 0), min(right, self.width))
                   if matches(self.pixel(x, y)))


def capture(display, png_path):
    """Saves the whole screen as a PNG and returns it as an Image."""
    return save(grab(display), png_path)


def grab(display):
    """The whole screen as X window dump bytes, read when this returns."""
    return subprocess.run(["xwd", "-root", "-silent", "-display", display],
                          capture_output=True, check=True).stdout


def save(xwd, png_path):
    """Saves a grabbed screen as a PNG and returns it as an Image."""
    os.makedirs(os.path.dirname(png_path), exist_ok=True)
    subprocess.run(["convert", "xwd:-", png_path], input=xwd, check=True)
    ppm = subprocess.run(["convert", "xwd:-", "ppm:-"], input=xwd,
                         capture_output=True, check=True).stdout
    return Image(ppm)


def area(rect):
    left, top, right, bottom = rect
    return max(right - left, 0) * max(bottom - top, 0)
