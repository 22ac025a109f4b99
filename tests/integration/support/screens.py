"""Screenshots of the virtual X display the Wine tests draw on: xwd takes
the root window, and this module turns its XWD dump into a PNG with the
standard library alone. Run as a script it saves one screenshot:

    python3 screens.py OUTPUT.png
    python3 screens.py --splash OUTPUT.png WIDTH HEIGHT R G B   (an image)
"""
import os
import pathlib
import struct
import subprocess
import sys
import zlib

XWD_HEADER = struct.Struct(">25I")


class Screen:
    """The pixels of one screenshot as rows of (red, green, blue) bytes."""

    def __init__(self, width, height, rows):
        self.width = width
        self.height = height
        self.rows = rows

    def colours(self, limit=16):
        """The distinct colours, counted up to limit."""
        seen = set()
        for row in self.rows:
            for at in range(0, len(row), 3):
                seen.add(row[at:at + 3])
                if len(seen) >= limit:
                    return seen
        return seen

    def png(self):
        def chunk(kind, body):
            return (struct.pack(">I", len(body)) + kind + body +
                    struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0)
        raw = b"".join(b"\0" + bytes(row) for row in self.rows)
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b""))


def solid_png(width, height, colour, frame=(20, 20, 60)):
    """A PNG of one colour inside a four-pixel frame of another: a splash
    that a screenshot shows plainly."""
    rows = []
    for y in range(height):
        row = bytearray(b"\0")
        for x in range(width):
            edge = x < 4 or y < 4 or x >= width - 4 or y >= height - 4
            row += bytes(frame if edge else colour)
        rows.append(bytes(row))
    return Screen(width, height, [bytes(r[1:]) for r in rows]).png()


def _shift(mask):
    shift = 0
    while mask and not (mask >> shift) & 1:
        shift += 1
    return shift, (mask >> shift) or 1


def parse_xwd(data):
    """A Screen from an XWD dump of a TrueColor window (ZPixmap, 24 or 32
    bits a pixel), as xwd writes one of an Xvfb screen."""
    fields = XWD_HEADER.unpack_from(data, 0)
    (header_size, version, pixmap_format, _depth, width, height, _x, byte_order, _unit,
     _bit_order, _pad, bits_per_pixel, bytes_per_line, _visual, red_mask, green_mask,
     blue_mask, _bits_per_rgb, _entries, colours) = fields[:20]
    if version != 7 or pixmap_format != 2 or bits_per_pixel not in (24, 32):
        raise ValueError("an XWD dump of a kind this reader does not know")
    at = header_size + colours * 12
    step = bits_per_pixel // 8
    order = "<" if byte_order == 0 else ">"
    masks = [_shift(m) for m in (red_mask, green_mask, blue_mask)]
    rows = []
    plain = (step == 4 and order == "<" and
             (red_mask, green_mask, blue_mask) == (0xFF0000, 0xFF00, 0xFF))
    for y in range(height):
        line = data[at + y * bytes_per_line: at + y * bytes_per_line + width * step]
        if plain:
            # Blue, green, red, unused: the bytes rearranged at once.
            row = bytearray(width * 3)
            row[0::3], row[1::3], row[2::3] = line[2::4], line[1::4], line[0::4]
            rows.append(bytes(row))
            continue
        if step == 4:
            pixels = struct.unpack(f"{order}{width}I", line)
        else:
            pixels = [int.from_bytes(line[i:i + 3], "little" if order == "<" else "big")
                      for i in range(0, len(line), 3)]
        row = bytearray()
        for pixel in pixels:
            for shift, top in masks:
                row.append(((pixel >> shift) & top) * 255 // top)
        rows.append(bytes(row))
    return Screen(width, height, rows)


def take(display=None):
    """The whole screen of the display (DISPLAY by default) now."""
    env = dict(os.environ)
    if display:
        env["DISPLAY"] = display
    if not env.get("DISPLAY"):
        raise RuntimeError("no X display: the Wine tests need the virtual display of wine_up")
    completed = subprocess.run(["xwd", "-root", "-silent"], stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, env=env, timeout=30, check=True)
    return parse_xwd(completed.stdout)


def save(path, display=None):
    """Takes a screenshot and saves it as a PNG at path; returns the Screen."""
    screen = take(display)
    path = pathlib.Path(path)
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_bytes(screen.png())
    return screen


if __name__ == "__main__":
    if len(sys.argv) == 8 and sys.argv[1] == "--splash":
        numbers = [int(a) for a in sys.argv[3:]]
        pathlib.Path(sys.argv[2]).write_bytes(solid_png(numbers[0], numbers[1], tuple(numbers[2:])))
    elif len(sys.argv) == 2:
        save(sys.argv[1])
    else:
        sys.exit("usage: screens.py OUTPUT.png | --splash OUTPUT.png WIDTH HEIGHT R G B")
