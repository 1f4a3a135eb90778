#!/usr/bin/python3
"""Writes the launcher's dialog template and the program icon into resources/.

Run with Debian's /usr/bin/python3 (standard library only). Deterministic: the
same bytes every run. The outputs are committed; rerun after changing a field.
"""
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.normpath(os.path.join(HERE, "..", "..", "resources"))

# Window and dialog styles used by the launcher.
WS_POPUP = 0x80000000
WS_CHILD = 0x40000000
WS_VISIBLE = 0x10000000
WS_CAPTION = 0x00C00000
DS_ABSALIGN = 0x01
DS_MODALFRAME = 0x80
DS_SETFONT = 0x40
DS_3DLOOK = 0x04
DS_CENTER = 0x0800
BS_PUSHBUTTON = 0x0
WS_EX_STATICEDGE = 0x00020000
IDOK = 1
BUTTON_ATOM = 0x0080


def utf16z(text):
    return text.encode("utf-16-le") + b"\0\0"


def align4(blob):
    return blob + b"\0" * (-len(blob) % 4)


def dialog_template():
    style = (WS_POPUP | WS_CAPTION | DS_CENTER | DS_MODALFRAME | DS_SETFONT
             | DS_3DLOOK | DS_ABSALIGN)
    assert style == 0x80C008C5
    head = struct.pack("<HHIIIHhhhh", 1, 0xFFFF, 0, 0, style, 1, 0, 0, 140, 16)
    head += b"\0\0"            # no menu
    head += b"\0\0"            # default dialog class
    head += utf16z("")         # empty title
    head += struct.pack("<HHBB", 7, 0, 0, 1) + utf16z("Small Fonts")
    item_style = WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON
    assert item_style == 0x50000000
    item = struct.pack("<IIIhhhhI", 0, WS_EX_STATICEDGE, item_style, 0, 0, 140, 15, IDOK)
    item += struct.pack("<HH", 0xFFFF, BUTTON_ATOM)
    item += utf16z("tessora")
    item += struct.pack("<H", 0)   # no creation data
    return align4(head) + item


def icon():
    """One 32 x 32 image, 4 bits per pixel, 16-colour palette: a small swarm of strokes."""
    palette = [(0, 0, 0)] + [(16 * i + 15, 16 * i + 15, 16 * i + 15) for i in range(14)] + [(0, 0, 255)]
    pixels = [[0] * 32 for _ in range(32)]
    state = 1
    def draw():
        nonlocal state
        state = (state * 214013 + 2531011) & 0xFFFFFFFF
        return (state >> 16) & 0x7FFF
    for n in range(40):
        x0, y0 = draw() % 30 + 1, draw() % 30 + 1
        x1, y1 = x0 + draw() % 9 - 4, y0 + draw() % 9 - 4
        level = 1 + n % 14
        steps = max(abs(x1 - x0), abs(y1 - y0), 1)
        for s in range(steps + 1):
            x = x0 + (x1 - x0) * s // steps
            y = y0 + (y1 - y0) * s // steps
            if 0 <= x < 32 and 0 <= y < 32:
                pixels[y][x] = level
    # Four red dots: the title's letters.
    for x in (10, 14, 18, 22):
        pixels[16][x] = 15
    header = struct.pack("<IiiHHIIiiII", 40, 32, 64, 1, 4, 0, 32 * 16 + 32 * 4, 0, 0, 16, 0)
    pal = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in palette)
    xor = b""
    for row in reversed(pixels):          # bottom-up rows
        xor += bytes((row[2 * i] << 4) | row[2 * i + 1] for i in range(16))
    and_mask = b"\0" * (32 * 4)            # fully opaque
    image = header + pal + xor + and_mask
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", 32, 32, 16, 0, 1, 4, len(image), 6 + 16)
    return directory + entry + image


def main():
    os.makedirs(OUT, exist_ok=True)
    with open(os.path.join(OUT, "launcher.dlg"), "wb") as f:
        f.write(dialog_template())
    with open(os.path.join(OUT, "tessora.ico"), "wb") as f:
        f.write(icon())
    return 0


if __name__ == "__main__":
    sys.exit(main())
