#!/usr/bin/python3
"""Draws tessora's two embedded images and writes them as 8-bit run-length PCX files.

Used by developers (not by the build) to regenerate assets/picture.pcx and assets/font_strip.pcx.
Run with Debian's /usr/bin/python3, which has PIL; the glyphs come from fonts-dejavu-core.

    /usr/bin/python3 tools/images/make_images.py [--out DIR] [--check]

The output is deterministic for a given PIL/FreeType: a fixed-seed random generator draws the
picture, and the font strip is rasterised from DejaVu Sans and thresholded to ink 0 on 255.
--check regenerates both files in memory and compares them with the ones in DIR.

Both files have the exact lengths the program passes (139367 and 4021 bytes). The run-length
encoder reaches an exact length by choosing, for values below 0xC0, between literals, runs of one
and split runs: all choices decode to the same pixels. No run has count 0, none crosses a line end,
and none is longer than 63.
"""

import argparse
import math
import os
import random
import struct
import sys

from PIL import Image, ImageDraw, ImageFont, ImageMath

PICTURE_SIZE = (640, 480)
PICTURE_FILE_BYTES = 139367
STRIP_SIZE = (600, 19)
STRIP_FILE_BYTES = 4021

ALPHABET = "abcdefghijklmnopqrstuvwxyz -,.?"
# Marker columns (start, end) of each glyph in the strip; the program's font reads them from row 0.
GLYPH_COLUMNS = [
    (2, 20), (22, 38), (43, 58), (60, 78), (79, 95), (98, 111), (117, 135), (139, 154),
    (155, 164), (171, 180), (184, 202), (204, 213), (222, 241), (242, 260), (262, 279),
    (281, 297), (302, 318), (319, 333), (336, 349), (356, 368), (376, 389), (397, 410),
    (414, 434), (435, 449), (451, 464), (472, 487), (489, 501), (534, 545), (552, 559),
    (569, 576), (584, 597),
]
FONT_PATH = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
FONT_PIXELS = 18      # em size; ascender top to descender bottom spans rows 1..18
BASELINE_ROW = 15     # strip row of the baseline
INK_THRESHOLD = 128   # rasterised coverage at or above this becomes ink

HEADER_BYTES = 128
PALETTE_BYTES = 769   # marker 0x0C + 256 RGB triples
RUN_FLAG = 0xC0
MAX_RUN = 63


# ----------------------------------------------------------------------------------------------
# PCX writing

def pcx_header(width, height, dots_per_inch):
    header = struct.pack("<BBBBHHHHHH", 10, 5, 1, 8, 0, 0, width - 1, height - 1,
                         dots_per_inch, dots_per_inch)
    header += bytes(c for i in range(16) for c in (15 - i,) * 3)  # reversed 16-colour palette
    header += struct.pack("<BBHHHH", 0, 1, width, 2, 0, 0)
    header += bytes(54)
    assert len(header) == HEADER_BYTES
    return header


def grey_palette():
    return bytes([0x0C]) + bytes(c for i in range(256) for c in (i, i, i))


def line_segments(pixels, width, height):
    """Maximal stretches of one value inside each line: (value, length), line by line."""
    segments = []
    for y in range(height):
        row = pixels[y * width:(y + 1) * width]
        x = 0
        while x < width:
            end = x
            while end < width and row[end] == row[x]:
                end += 1
            segments.append((row[x], end - x))
            x = end
    return segments


def min_cost(value, length):
    if value < RUN_FLAG and length == 1:
        return 1
    return 2 * math.ceil(length / MAX_RUN)


def max_cost(length):
    return 2 * length  # every pixel a run of one


def split_greedily(total, parts):
    """Run lengths 1..63 adding up to total: the longest runs first, as a plain encoder writes them."""
    lengths = []
    for i in range(parts):
        length = min(MAX_RUN, total - (parts - i - 1))
        lengths.append(length)
        total -= length
    assert total == 0
    return lengths


def encode_segment(value, length, cost):
    """Bytes for `length` pixels of `value` taking exactly `cost` bytes."""
    if value >= RUN_FLAG:
        assert cost % 2 == 0
        runs = cost // 2
        literals = 0
    else:
        # k runs and m literals: 2k + m = cost, m + (pixels in runs) = length, runs of 1..63.
        runs = 0
        while True:
            literals = cost - 2 * runs
            in_runs = length - literals
            if literals >= 0 and ((runs == 0 and in_runs == 0) or (runs > 0 and runs <= in_runs <= MAX_RUN * runs)):
                break
            runs += 1
    in_runs = length - literals
    out = bytearray()
    for count in (split_greedily(in_runs, runs) if runs else []):
        assert 1 <= count <= MAX_RUN
        out += bytes([RUN_FLAG | count, value])
    out += bytes([value]) * literals
    assert len(out) == cost
    return bytes(out)


def encode_pixels(pixels, width, height, data_bytes):
    """Run-length pixel data of exactly `data_bytes` bytes."""
    segments = line_segments(pixels, width, height)
    costs = [min_cost(v, n) for v, n in segments]
    deficit = data_bytes - sum(costs)
    if deficit < 0:
        raise ValueError(f"image needs at least {sum(costs)} bytes of pixel data, {data_bytes} allowed")
    # Spread the extra bytes over the segments of values below 0xC0 (any cost step of one byte is
    # possible there), in proportion to their slack, with the rounding error carried along.
    flexible = [i for i, (v, n) in enumerate(segments) if v < RUN_FLAG]
    slack = sum(max_cost(segments[i][1]) - costs[i] for i in flexible)
    if deficit > slack:
        raise ValueError(f"cannot stretch pixel data by {deficit} bytes (slack {slack})")
    carried = 0.0
    remaining = deficit
    for i in flexible:
        room = max_cost(segments[i][1]) - costs[i]
        carried += deficit * room / slack
        take = min(room, remaining, int(carried))
        carried -= take
        costs[i] += take
        remaining -= take
    for i in reversed(flexible):  # whatever rounding left over
        take = min(max_cost(segments[i][1]) - costs[i], remaining)
        costs[i] += take
        remaining -= take
    assert remaining == 0
    data = b"".join(encode_segment(v, n, c) for (v, n), c in zip(segments, costs))
    assert len(data) == data_bytes
    return data


def write_pcx(pixels, width, height, dots_per_inch, file_bytes):
    data_bytes = file_bytes - HEADER_BYTES - PALETTE_BYTES
    body = pcx_header(width, height, dots_per_inch) + encode_pixels(pixels, width, height, data_bytes)
    body += grey_palette()
    assert len(body) == file_bytes
    assert decode_pcx(body, width, height) == list(pixels)
    return body


def decode_pcx(body, width, height):
    """Reference decoding, for the self-check."""
    out = []
    i = HEADER_BYTES
    while len(out) < width * height:
        byte = body[i]
        if byte >= RUN_FLAG:
            out += [body[i + 1]] * (byte - RUN_FLAG)
            i += 2
        else:
            out.append(byte)
            i += 1
    return out[:width * height]


# ----------------------------------------------------------------------------------------------
# Font strip

def glyph_ink(font, character):
    """Thresholded ink of one character: (columns, rows) set of (x, y) relative to the pen, baseline y = 0."""
    canvas = Image.new("L", (48, 40), 0)
    ImageDraw.Draw(canvas).text((12, 28), character, font=font, fill=255, anchor="ls")
    ink = set()
    for y in range(canvas.height):
        for x in range(canvas.width):
            if canvas.getpixel((x, y)) >= INK_THRESHOLD:
                ink.add((x - 12, y - 28))
    return ink


def make_font_strip():
    width, height = STRIP_SIZE
    strip = [255] * (width * height)
    markers = [c for pair in GLYPH_COLUMNS for c in pair]
    for column in markers:
        strip[column] = 0
    font = ImageFont.truetype(FONT_PATH, FONT_PIXELS)
    for character, (start, end) in zip(ALPHABET, GLYPH_COLUMNS):
        if character == " ":
            continue  # the space has no ink below the marker row
        ink = glyph_ink(font, character)
        left = min(x for x, _ in ink)
        right = max(x for x, _ in ink) + 1
        offset = start + (end - start - (right - left)) // 2 - left  # centre the ink in its columns
        for x, y in ink:
            column, row = x + offset, y + BASELINE_ROW
            if not (start <= column < end and 1 <= row < height):
                raise ValueError(f"glyph {character!r} does not fit its cell")
            strip[row * width + column] = 0
    return strip


# ----------------------------------------------------------------------------------------------
# Picture: light-pen strokes on black

SUPERSAMPLE = 3       # strokes are drawn at 3x and box-filtered down: area coverage anti-aliasing
STAMP_SPACING = 0.35  # brush stamps per pixel of path, at most this far apart (pixels)


class Smooth:
    """Smooth deterministic 1-D noise in about -1..1: a sum of a few sinusoids with random phases."""

    def __init__(self, rng, octaves, base_frequency):
        self.terms = [(rng.uniform(0.5, 1.0) / (k + 1), base_frequency * (1.9 ** k) * rng.uniform(0.8, 1.25),
                       rng.uniform(0, 2 * math.pi)) for k in range(octaves)]
        self.norm = sum(a for a, _, _ in self.terms)

    def __call__(self, t):
        return sum(a * math.sin(f * t + p) for a, f, p in self.terms) / self.norm


class FlowField:
    """The drift of the whole drawing: a smooth direction field rising from lower left to upper right."""

    def __init__(self, rng):
        self.waves = [(rng.uniform(0.004, 0.011), rng.uniform(-0.008, 0.008), rng.uniform(0, 2 * math.pi),
                       rng.uniform(0.15, 0.32)) for _ in range(3)]

    def angle(self, x, y):
        swirl = sum(a * math.sin(fx * x + fy * y + p) for fx, fy, p, a in self.waves)
        return -0.36 + swirl


def strand_path(rng, field, start, length, wobble):
    """A path that follows the flow field, with a hand's own slow wobble; 1-pixel steps."""
    x, y = start
    drift = Smooth(rng, 3, rng.uniform(0.01, 0.03))
    points = []
    for i in range(length):
        points.append((x, y))
        angle = field.angle(x, y) + wobble * drift(i)
        x += math.cos(angle)
        y += math.sin(angle)
    return points


def flourish_path(rng, field, start, length, loop_radius, loop_period):
    """A looping cursive flourish: a circling pen carried along the flow (a prolate cycloid)."""
    base = strand_path(rng, field, start, length, wobble=0.4)
    radius = Smooth(rng, 2, rng.uniform(0.01, 0.02))
    speed = Smooth(rng, 2, rng.uniform(0.008, 0.02))
    direction = rng.choice((-1, 1))
    phase = rng.uniform(0, 2 * math.pi)
    points = []
    for i, (x, y) in enumerate(base):
        r = loop_radius * (0.75 + 0.35 * radius(i))
        phase += direction * 2 * math.pi / loop_period * (0.8 + 0.3 * speed(i))
        points.append((x + r * math.cos(phase), y + r * math.sin(phase)))
    return points


def spiral_path(rng, centre, turns, outer_radius):
    """An inward spiral, slightly squashed and tilted, as a pen closing a swirl."""
    cx, cy = centre
    tilt = rng.uniform(0, math.pi)
    squash = rng.uniform(0.65, 0.9)
    wander = Smooth(rng, 2, 0.01)
    points = []
    steps = int(turns * outer_radius * 4)
    for i in range(steps):
        t = i / steps
        angle = 2 * math.pi * turns * t
        r = outer_radius * (1 - t) ** 0.8 * (1 + 0.08 * wander(i))
        u, v = r * math.cos(angle), squash * r * math.sin(angle)
        points.append((cx + u * math.cos(tilt) - v * math.sin(tilt), cy + u * math.sin(tilt) + v * math.cos(tilt)))
    return points


def pressure(rng, steps):
    """Pen pressure along a stroke, 0..1: soft attack and release, wavering in between."""
    waver = Smooth(rng, 3, rng.uniform(0.008, 0.03))
    attack = rng.uniform(0.04, 0.2)
    release = rng.uniform(0.15, 0.45)
    values = []
    for i in range(steps):
        t = i / max(1, steps - 1)
        envelope = min(1.0, t / attack) * min(1.0, (1 - t) / release)
        envelope = math.sin(envelope * math.pi / 2) ** 1.5
        values.append(envelope * (0.58 + 0.42 * waver(i)))
    return values


def resample(points, pressures, spacing):
    """Inserts stamps so that neighbours are at most `spacing` pixels apart."""
    out_points, out_pressures = [points[0]], [pressures[0]]
    for (x0, y0), (x1, y1), p0, p1 in zip(points, points[1:], pressures, pressures[1:]):
        pieces = max(1, math.ceil(math.hypot(x1 - x0, y1 - y0) / spacing))
        for k in range(1, pieces + 1):
            f = k / pieces
            out_points.append((x0 + (x1 - x0) * f, y0 + (y1 - y0) * f))
            out_pressures.append(p0 + (p1 - p0) * f)
    return out_points, out_pressures


def draw_stroke(canvas, points, pressures, width, brightness):
    """Adds one stroke to the float canvas: a soft round brush stamped along the path.

    The brush is drawn as rings from the rim (dim) to the core (bright), each ring along the whole
    path before the next, so an inner ring always covers an outer one of the same stroke; strokes
    then add up like light where they cross."""
    s = SUPERSAMPLE
    rings = max(6, min(24, int(width)))  # about one ring per pixel of width: no visible steps
    points, pressures = resample(points, pressures, STAMP_SPACING)
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    margin = width + 2
    left = int((min(xs) - margin) * s)
    top = int((min(ys) - margin) * s)
    right = int((max(xs) + margin) * s) + 1
    bottom = int((max(ys) + margin) * s) + 1
    box = (max(0, left), max(0, top), min(canvas.width, right), min(canvas.height, bottom))
    if box[0] >= box[2] or box[1] >= box[3]:
        return
    layer = Image.new("F", (right - left, bottom - top), 0.0)
    draw = ImageDraw.Draw(layer)
    for ring in range(rings):
        fraction = 1 - ring / rings  # radius as a fraction of the brush, 1 at the rim
        level = (1 - 0.92 * fraction ** 2) ** 1.6
        for (x, y), p in zip(points, pressures):
            radius = 0.5 * width * (0.2 + 0.8 * p) * fraction * s
            if radius < 0.5:
                continue
            value = brightness * level * (0.3 + 0.7 * p)
            cx, cy = x * s - left, y * s - top
            draw.ellipse((cx - radius, cy - radius, cx + radius, cy + radius), fill=value)
    region = canvas.crop(box)
    piece = layer.crop((box[0] - left, box[1] - top, box[2] - left, box[3] - top))
    canvas.paste(ImageMath.eval("a + b", a=region, b=piece), box)


def band_point(rng, spread):
    """A point near the drawing's spine, a gentle S from lower left to upper right."""
    t = rng.random()
    x = 20 + 600 * t
    y = 370 - 230 * t + 45 * math.sin(2 * math.pi * t)
    return x + rng.gauss(0, spread), y + rng.gauss(0, spread)


def make_strokes(rng):
    """The composition: a dense flowing band across the frame, looping flourishes and swirls in it,
    quick hairlines around it, and the top-left and bottom-right corners left empty."""
    field = FlowField(rng)
    strokes = []
    # Strands: long flowing lines, started upstream so they run through the band.
    for _ in range(70):
        x, y = band_point(rng, 55)
        back = rng.randint(60, 260)
        start = (x - back * math.cos(-0.36), y - back * math.sin(-0.36))
        length = rng.randint(180, 620)
        points = strand_path(rng, field, start, length, wobble=rng.uniform(0.15, 0.6))
        strokes.append((points, rng.uniform(1.5, 8.0), rng.uniform(0.45, 1.0)))
    # Glows: a few broad, faint sweeps that the strands ride on.
    for _ in range(7):
        x, y = band_point(rng, 40)
        start = (x - 200 * math.cos(-0.36), y - 200 * math.sin(-0.36))
        points = strand_path(rng, field, start, rng.randint(300, 600), wobble=rng.uniform(0.2, 0.5))
        strokes.append((points, rng.uniform(14, 26), rng.uniform(0.12, 0.24)))
    # Flourishes: cursive loops carried along the flow.
    for _ in range(9):
        start = band_point(rng, 45)
        radius = rng.uniform(10, 26)
        points = flourish_path(rng, field, start, rng.randint(160, 380), loop_radius=radius,
                               loop_period=radius * 2 * math.pi / rng.uniform(1.6, 2.6))
        strokes.append((points, rng.uniform(1.5, 4.5), rng.uniform(0.6, 1.0)))
    # Swirls: a few spirals closing in the densest stretch.
    for _ in range(4):
        centre = band_point(rng, 25)
        points = spiral_path(rng, centre, turns=rng.uniform(2.0, 3.5), outer_radius=rng.uniform(22, 48))
        strokes.append((points, rng.uniform(1.5, 4.0), rng.uniform(0.6, 0.95)))
    # Hairlines: short light flicks scattered around the band.
    for _ in range(40):
        start = band_point(rng, 70)
        points = strand_path(rng, field, start, rng.randint(30, 120), wobble=rng.uniform(0.5, 1.2))
        strokes.append((points, rng.uniform(0.8, 1.4), rng.uniform(0.5, 0.9)))
    return [(points, pressure(rng, len(points)), width, brightness) for points, width, brightness in strokes]


def tone_map(raw, zero_fraction, bright_fraction, saturated):
    """Maps raw light to grey levels: the darkest zero_fraction of pixels to 0, a film-like curve
    above, chosen so that bright_fraction of all pixels reach 112 and `saturated` pixels reach 255."""
    exposed = [1 - math.exp(-1.6 * r) for r in raw]  # where strokes pile up, light saturates gently
    ordered = sorted(exposed)
    count = len(ordered)
    floor = ordered[int(count * zero_fraction)]
    ceiling = ordered[count - saturated]
    span = ceiling - floor
    target = ordered[int(count * (1 - bright_fraction))]  # this level should land on 112
    gamma = math.log(112 / 255) / math.log((target - floor) / span)  # 255 x^gamma = 112

    def level(e):
        if e <= floor:
            return 0
        if e >= ceiling:
            return 255
        return max(1, min(254, int(255 * ((e - floor) / span) ** gamma)))
    return [level(e) for e in exposed], gamma


def make_picture():
    rng = random.Random(20240613)
    width, height = PICTURE_SIZE
    canvas = Image.new("F", (width * SUPERSAMPLE, height * SUPERSAMPLE), 0.0)
    for points, pressures, stroke_width, brightness in make_strokes(rng):
        draw_stroke(canvas, points, pressures, stroke_width, brightness)
    small = canvas.resize((width, height), Image.BOX)
    pixels, gamma = tone_map(list(small.getdata()), zero_fraction=0.70, bright_fraction=0.15, saturated=24)
    return pixels, gamma
# ----------------------------------------------------------------------------------------------

def statistics(pixels):
    n = len(pixels)
    histogram = [0] * 256
    for v in pixels:
        histogram[v] += 1
    return {
        "zero": histogram[0] / n,
        "bright (>= 112)": sum(histogram[112:]) / n,
        "levels present": sum(1 for h in histogram if h),
        "at 255": histogram[255],
    }


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=os.path.join(here, "..", "..", "assets"), help="directory of the .pcx files")
    parser.add_argument("--check", action="store_true", help="compare with the files in --out instead of writing")
    args = parser.parse_args()

    strip = make_font_strip()
    strip_file = write_pcx(strip, *STRIP_SIZE, 72, STRIP_FILE_BYTES)
    picture, gamma = make_picture()
    picture_file = write_pcx(picture, *PICTURE_SIZE, 183, PICTURE_FILE_BYTES)
    print(f"picture: {statistics(picture)} (tone curve gamma {gamma:.3f})")
    print(f"font strip: {statistics(strip)}")

    outputs = {"picture.pcx": picture_file, "font_strip.pcx": strip_file}
    failed = False
    for name, body in outputs.items():
        path = os.path.join(args.out, name)
        if args.check:
            with open(path, "rb") as f:
                same = f.read() == body
            print(f"{path}: {'identical' if same else 'DIFFERS'}")
            failed |= not same
        else:
            with open(path, "wb") as f:
                f.write(body)
            print(f"wrote {path} ({len(body)} bytes)")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
