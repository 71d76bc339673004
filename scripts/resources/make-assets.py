#!/usr/bin/env python3
"""Makes the pictures the asset palettes offer, into the application's resources:

  Textures/<collection>/<name>.png   paper and cloth grain, 512 x 512 grey, tileable;
                                     light, for drawing over elements in multiply
  Fills/<collection>/<name>.png      screen tones and patterns, 128 x 128, tileable
                                     (every period divides the tile)
  Stamps/Bundled/Stamps_NN.png       stars, hearts, sound-effect bursts, arrows:
                                     512 x 512 with transparency, drawn as SVG and
                                     rendered with rsvg-convert (librsvg2-bin)
  DefaultImage.jpg                   the sample photo of the filter thumbnails, from the
                                     shared photos (NASA astronaut portrait, public domain)

The noise is seeded, so a run makes the same files again. Pure Python besides
rsvg-convert and ImageMagick's convert (both installed by scripts/install-deps.sh).

    python3 scripts/resources/make-assets.py [folder of the shared photos]
"""

import math
import os
import random
import struct
import subprocess
import sys
import tempfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
RESOURCES = os.path.normpath(os.path.join(HERE, "..", "..", "Resources"))


# ---- PNG files

def write_png(path, width, height, rows, channels):
    """rows: a list of bytes objects, one per row, `channels` bytes a pixel (1 grey,
    4 RGBA)."""
    colour_type = {1: 0, 4: 6}[channels]
    raw = b"".join(b"\x00" + bytes(row) for row in rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0)))
        out.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        out.write(chunk(b"IEND", b""))


def grey_rows(size, shade):
    """shade(x, y) -> 0..1 (1 white), rounded to 8 bits."""
    return [bytes(max(0, min(255, int(shade(x, y) * 255 + 0.5))) for x in range(size)) for y in range(size)]


# ---- Tileable noise

class Noise:
    """Value noise that wraps around a tile: octaves of random lattices whose cell counts
    divide the tile, interpolated with a smooth step."""

    def __init__(self, size, seed, cells=(4, 8, 16, 32, 64, 128), weights=None):
        rng = random.Random(seed)
        self.size = size
        self.octaves = []
        weights = weights or [0.5 ** i for i in range(len(cells))]
        total = sum(weights)
        for n, w in zip(cells, weights):
            lattice = [[rng.random() for _ in range(n)] for _ in range(n)]
            self.octaves.append((n, w / total, lattice))

    def field(self):
        """The whole tile, rows of values 0..1."""
        size = self.size
        out = [[0.0] * size for _ in range(size)]
        for n, w, lattice in self.octaves:
            step = n / size
            xs = []
            for x in range(size):
                u = x * step
                i = int(u)
                t = u - i
                xs.append((i % n, (i + 1) % n, t * t * (3 - 2 * t)))
            for y in range(size):
                v = y * step
                j = int(v)
                s = v - j
                s = s * s * (3 - 2 * s)
                row0, row1 = lattice[j % n], lattice[(j + 1) % n]
                line = out[y]
                for x, (i0, i1, t) in enumerate(xs):
                    a = row0[i0] + (row0[i1] - row0[i0]) * t
                    b = row1[i0] + (row1[i1] - row1[i0]) * t
                    line[x] += w * (a + (b - a) * s)
        return out


def texture(path, size, shade):
    write_png(path, size, size, grey_rows(size, shade), 1)


def make_textures():
    size = 512
    folder = os.path.join(RESOURCES, "Textures")

    # Newsprint: fine, even grain with a few darker flecks.
    fine = Noise(size, 11, cells=(32, 64, 128, 256), weights=[0.2, 0.3, 0.3, 0.2]).field()
    flecks = Noise(size, 12, cells=(128, 256)).field()
    texture(os.path.join(folder, "Paper", "Newsprint.png"), size,
            lambda x, y: 0.93 + 0.07 * fine[y][x] - (0.12 if flecks[y][x] > 0.82 else 0.0))

    # Rough paper: cloudy fibres over the grain.
    cloud = Noise(size, 21, cells=(4, 8, 16, 32)).field()
    grain = Noise(size, 22, cells=(64, 128, 256)).field()
    texture(os.path.join(folder, "Paper", "Rough Paper.png"), size,
            lambda x, y: 0.84 + 0.1 * cloud[y][x] + 0.06 * grain[y][x])

    # Watercolour paper: soft dimples (cold-pressed).
    dimples = Noise(size, 31, cells=(16, 32, 64)).field()
    texture(os.path.join(folder, "Paper", "Watercolour.png"), size,
            lambda x, y: 0.86 + 0.14 * (dimples[y][x] ** 0.6))

    # Canvas: a plain weave, threads over and under, with uneven yarn.
    yarn = Noise(size, 41, cells=(32, 64, 128)).field()
    period = 8   # pixels a thread; 512 / 8 threads

    def canvas(x, y):
        cx, cy = (x % period) / period, (y % period) / period
        over = ((x // period) + (y // period)) % 2 == 0
        across = math.sin(math.pi * cy) ** 0.7   # the thread running across, bright mid
        down = math.sin(math.pi * cx) ** 0.7
        thread = across if over else down
        return 0.74 + 0.2 * thread + 0.06 * yarn[y][x]

    texture(os.path.join(folder, "Cloth", "Canvas.png"), size, canvas)

    # Linen: fine threads of uneven thickness, slubs along them.
    slubs_x = Noise(size, 51, cells=(16, 64, 256)).field()
    slubs_y = Noise(size, 52, cells=(16, 64, 256)).field()

    def linen(x, y):
        across = 0.5 + 0.5 * math.cos(2 * math.pi * y / 4)
        down = 0.5 + 0.5 * math.cos(2 * math.pi * x / 4)
        return 0.8 + 0.1 * across * slubs_x[y][x] + 0.1 * down * slubs_y[y][x]

    texture(os.path.join(folder, "Cloth", "Linen.png"), size, linen)


# ---- Screen tones and patterns

def supersampled(size, ink, samples=4):
    """ink(x, y) -> 0..1 at a point; each pixel the mean of samples x samples points,
    black ink on white."""
    offsets = [(i + 0.5) / samples for i in range(samples)]
    n = samples * samples
    return lambda x, y: 1 - sum(ink(x + a, y + b) for a in offsets for b in offsets) / n


def dot_screen(coverage, half_period):
    """Round dots on a 45-degree screen, lattice vectors (p, p) and (p, -p)."""
    p = half_period
    radius = math.sqrt(coverage * 2 * p * p / math.pi)

    def ink(x, y):
        u, v = (x + y) / (2 * p), (x - y) / (2 * p)
        du, dv = u - round(u), v - round(v)
        dx, dy = (du + dv) * p, (du - dv) * p
        return 1.0 if dx * dx + dy * dy <= radius * radius else 0.0

    return ink


def make_fills():
    size = 128
    folder = os.path.join(RESOURCES, "Fills")
    tones = os.path.join(folder, "Screen Tones")
    for percent in (10, 30, 50):
        texture(os.path.join(tones, "Dots %d%%.png" % percent), size, supersampled(size, dot_screen(percent / 100, 8)))
    texture(os.path.join(tones, "Fine Dots.png"), size, supersampled(size, dot_screen(0.2, 4)))
    texture(os.path.join(tones, "Lines.png"), size,
            supersampled(size, lambda x, y: 1.0 if (x + y) % 8 < 2 else 0.0))
    texture(os.path.join(tones, "Crosshatch.png"), size,
            supersampled(size, lambda x, y: 1.0 if (x + y) % 8 < 1.5 or (x - y) % 8 < 1.5 else 0.0))

    patterns = os.path.join(folder, "Patterns")
    texture(os.path.join(patterns, "Stripes.png"), size,
            lambda x, y: 0.72 if (x + y) % 32 < 12 else 1.0)
    texture(os.path.join(patterns, "Gingham.png"), size,
            lambda x, y: {0: 1.0, 1: 0.8, 2: 0.6}[(x % 32 < 16) + (y % 32 < 16)])

    def polka(x, y):
        dx, dy = x % 32 - 16 + 0.5, y % 32 - 16 + 0.5
        return 0.0 if dx * dx + dy * dy <= 36 else 1.0   # 1 inside dots, softened below

    offsets = [(i + 0.5) / 4 for i in range(4)]
    texture(os.path.join(patterns, "Polka Dots.png"), size,
            lambda x, y: 0.45 + 0.55 * sum(polka(x + a - 0.5, y + b - 0.5) for a in offsets for b in offsets) / 16)


# ---- Stamps

OUTLINE = 'stroke="#111" stroke-width="14" stroke-linejoin="round" paint-order="stroke"'


def star_points(cx, cy, outer, inner, count, rotation=-90):
    points = []
    for i in range(count * 2):
        r = outer if i % 2 == 0 else inner
        a = math.radians(rotation + i * 180 / count)
        points.append("%.1f,%.1f" % (cx + r * math.cos(a), cy + r * math.sin(a)))
    return " ".join(points)


def burst_points(cx, cy, count, seed):
    rng = random.Random(seed)
    points = []
    for i in range(count * 2):
        r = (200 + rng.uniform(-20, 40)) if i % 2 == 0 else (130 + rng.uniform(-15, 15))
        a = 2 * math.pi * i / (count * 2)
        points.append("%.1f,%.1f" % (cx + r * math.cos(a), cy + r * 0.82 * math.sin(a)))
    return " ".join(points)


def word(text, size, fill, rotation):
    return ('<text x="256" y="%d" text-anchor="middle" font-family="DejaVu Sans" font-weight="bold" '
            'font-size="%d" fill="%s" %s transform="rotate(%d 256 256)">%s</text>'
            % (256 + size * 0.36, size, fill, OUTLINE.replace('14', '10'), rotation, text))


STAMPS = [
    # a gold star
    '<polygon points="%s" fill="#ffd21f" %s/>' % (star_points(256, 270, 230, 95, 5), OUTLINE),
    # a red heart
    '<path d="M256 452 C 120 350 40 270 40 170 C 40 95 100 45 170 45 C 210 45 240 70 256 100 '
    'C 272 70 302 45 342 45 C 412 45 472 95 472 170 C 472 270 392 350 256 452 Z" fill="#e8263a" %s/>' % OUTLINE,
    # POW!
    '<polygon points="%s" fill="#ffe030" %s/>%s'
    % (burst_points(256, 256, 14, 3), OUTLINE, word("POW!", 120, "#e3261b", -8)),
    # BAM!
    '<polygon points="%s" fill="#ff7a1a" %s/>%s'
    % (burst_points(256, 256, 11, 7), OUTLINE, word("BAM!", 118, "#fff4c0", 6)),
    # an arrow to the right
    '<polygon points="40,200 300,200 300,110 472,256 300,402 300,312 40,312" fill="#2a7fe0" %s/>' % OUTLINE,
    # a lightning bolt
    '<polygon points="300,30 110,290 235,290 180,482 410,200 280,200 350,30" fill="#ffd21f" %s/>' % OUTLINE,
    # a starburst of surprise, "!?"
    '<polygon points="%s" fill="#ffffff" %s/>%s'
    % (star_points(256, 256, 235, 150, 16), OUTLINE, word("!?", 170, "#111111", 0)),
    # an arrow pointing down, for "look here"
    '<polygon points="200,40 312,40 312,300 402,300 256,472 110,300 200,300" fill="#22b35a" %s/>' % OUTLINE,
]


def make_stamps():
    folder = os.path.join(RESOURCES, "Stamps", "Bundled")
    os.makedirs(folder, exist_ok=True)
    with tempfile.TemporaryDirectory() as scratch:
        for number, body in enumerate(STAMPS, 1):
            svg = os.path.join(scratch, "stamp.svg")
            with open(svg, "w") as out:
                out.write('<svg xmlns="http://www.w3.org/2000/svg" width="512" height="512" viewBox="0 0 512 512">%s</svg>'
                          % body)
            subprocess.run(["rsvg-convert", "-w", "512", "-h", "512", "-o",
                            os.path.join(folder, "Stamps_%02d.png" % number), svg], check=True)


def make_sample(photos):
    source = os.path.join(photos, "astronaut.png")
    subprocess.run(["convert", source, "-strip", "-quality", "90", os.path.join(RESOURCES, "DefaultImage.jpg")],
                   check=True)


def main():
    photos = sys.argv[1] if len(sys.argv) > 1 else os.path.join(RESOURCES, "..", "..", "shared", "photos")
    make_textures()
    make_fills()
    make_stamps()
    make_sample(photos)


if __name__ == "__main__":
    main()
