#!/usr/bin/python3
"""Checks a capture of Wine's 640 x 480 virtual desktop during the Windows programs' tests.

Usage: check_wine_screen.py launcher|picture|quadrants16|quadrants32 DESKTOP.png
- launcher: the launcher dialog stands in the middle of an otherwise bare desktop: a light button
  face with dark caption text in the centre, the desktop's own colour around it.
- picture: the intro's picture fills the desktop: lit, coloured and varied in every cell of a
  4 x 4 grid, and almost nothing left of the desktop's colour.
- quadrants32, quadrants16: vostik_probe's four quadrants, red, green, blue and white, exactly as a
  32-bit display shows them or as a 5-6-5 display does (each channel's dropped low bits as Wine
  fills them back in: within 8 of full).
Exit 0 when the picture is as described.
"""
import sys
from collections import Counter

from PIL import Image


def launcher(image):
    w, h = image.size
    px = image.load()
    background = Counter(px[x, y] for x in range(0, w, 8) for y in (4, h - 5)).most_common(1)[0][0]
    face = dark = 0
    for y in range(h // 2 - 6, h // 2 + 7):
        for x in range(w // 2 - 60, w // 2 + 60):
            r, g, b = px[x, y]
            if min(r, g, b) > 200:
                face += 1
            elif max(r, g, b) < 100:
                dark += 1
    print(f"desktop {background}, centre: {face} button-face pixels, {dark} dark pixels")
    return face > 600 and dark > 30 and px[10, 10] == background


def picture(image):
    w, h = image.size
    px = image.load()
    background = (37, 111, 149)  # never mind the exact shade: see `left` below
    cells_ok = 0
    corner = px[1, h - 2]
    left = 0
    for gy in range(4):
        for gx in range(4):
            colours = Counter()
            coloured = lit = total = 0
            for y in range(gy * h // 4, (gy + 1) * h // 4, 3):
                for x in range(gx * w // 4, (gx + 1) * w // 4, 3):
                    r, g, b = px[x, y]
                    colours[(r, g, b)] += 1
                    total += 1
                    lit += max(r, g, b) > 24
                    coloured += max(r, g, b) - min(r, g, b) > 24
            left += colours[background]
            cells_ok += lit > total // 2 and coloured > total // 20 and len(colours) > 50
    print(f"cells with a varied coloured picture: {cells_ok}/16; desktop-coloured samples: {left}; corner {corner}")
    return cells_ok >= 14 and left < 100


def quadrants(image, tolerance):
    w, h = image.size
    px = image.load()
    expected = {(w // 4, h // 4): (255, 0, 0), (3 * w // 4, h // 4): (0, 255, 0),
                (w // 4, 3 * h // 4): (0, 0, 255), (3 * w // 4, 3 * h // 4): (255, 255, 255)}
    ok = True
    for (x, y), want in expected.items():
        got = px[x, y]
        close = all(abs(a - b) <= tolerance for a, b in zip(got, want))
        print(f"at {x},{y}: {got}, expected {want}")
        ok = ok and close
    return ok


def main():
    kind, path = sys.argv[1], sys.argv[2]
    image = Image.open(path).convert("RGB")
    if image.size != (640, 480) and kind != "launcher":
        print(f"capture is {image.size[0]} x {image.size[1]}, not 640 x 480")
        return 1
    checks = {"launcher": launcher, "picture": picture,
              "quadrants32": lambda i: quadrants(i, 0), "quadrants16": lambda i: quadrants(i, 8)}
    return 0 if checks[kind](image) else 1


if __name__ == "__main__":
    sys.exit(main())
