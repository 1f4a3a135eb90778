#!/usr/bin/python3
"""Checks a screenshot of the running intro: the letterboxed picture shows coloured swarm everywhere.

Usage: check_intro_screen.py SCREEN.png
The picture area is the largest 4:3 rectangle centred on the screen. It is cut into a 4 x 4 grid;
each cell must hold lit pixels, and most cells coloured (not grey) ones.
"""
import sys

from PIL import Image


def main():
    image = Image.open(sys.argv[1]).convert("RGB")
    width, height = image.size
    area_w = min(width, height * 4 // 3)
    area_h = area_w * 3 // 4
    left = (width - area_w) // 2
    top = (height - area_h) // 2
    pixels = image.load()
    lit_cells = coloured_cells = 0
    for gy in range(4):
        for gx in range(4):
            lit = coloured = total = 0
            for y in range(top + gy * area_h // 4, top + (gy + 1) * area_h // 4, 3):
                for x in range(left + gx * area_w // 4, left + (gx + 1) * area_w // 4, 3):
                    r, g, b = pixels[x, y]
                    total += 1
                    if max(r, g, b) > 24:
                        lit += 1
                        if max(r, g, b) - min(r, g, b) > 24:
                            coloured += 1
            lit_cells += lit > total // 50
            coloured_cells += coloured > total // 200
    print(f"cells lit: {lit_cells}/16, cells with colour: {coloured_cells}/16")
    return 0 if lit_cells >= 14 and coloured_cells >= 10 else 1


if __name__ == "__main__":
    sys.exit(main())
