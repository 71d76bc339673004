#!/usr/bin/env python3
"""Draws the ruler's markers of text paragraphs: six pictures of 9 x 9 points, each
written as "<name>.png" (9 x 9 pixels) and "<name>@2x.png" (18 x 18) beside this
script.

The markers stand on the ruler's edge next to the text, so every shape points down
onto it; the point of each picture that stands on the marker's location (its image
origin, in points from the left) is where the shape's stem or tip is:

    RulerTabLeft        x 4      a stem with its foot to the right
    RulerTabRight       x w - 4  a stem with its foot to the left
    RulerTabCenter      x w / 2  a stem with a foot on both sides
    RulerTabDecimal     x w / 2  the centre tab with a decimal point beside its stem
    RulerParaMargin     x w / 2  a triangle pointing down (margins and indents)
    RulerFirstParaLine  x w / 2  a bar over the triangle's place (the first line's indent)

Dark grey with a thin light edge, so they show on the ruler's light grey.

Needs rsvg-convert (librsvg2-bin, installed by scripts/install-deps.sh).

    python3 Resources/Rulers/make-ruler-markers.py
"""

import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
W = 9
FILL = 'fill="#333" stroke="#f4f4f4" stroke-width="0.6" stroke-linejoin="round" paint-order="stroke"'


def tab(stem, foot_from, foot_to, dot=False):
    """One outline: a stem 1.2 wide at x = stem from the top down to a foot along the
    bottom from foot_from to foot_to (either side of the stem, or both)."""
    a, b = stem - 0.6, stem + 0.6
    left, right = min(foot_from, a), max(foot_to, b)
    outline = [(a, 1.2), (b, 1.2), (b, 7), (right, 7), (right, 8.4), (left, 8.4), (left, 7), (a, 7)]
    points = " ".join(f"{x:.2f},{y:.2f}" for x, y in outline)
    parts = [f'<polygon points="{points}" {FILL}/>']
    if dot:
        parts.append(f'<circle cx="{stem + 2.4}" cy="4.2" r="0.9" {FILL}/>')
    return "".join(parts)


MARKERS = {
    "RulerTabLeft": tab(4, 3.4, 8.4),
    "RulerTabRight": tab(W - 4, 0.6, W - 3.4),
    "RulerTabCenter": tab(W / 2, 1.2, W - 1.2),
    "RulerTabDecimal": tab(W / 2, 1.2, W - 1.2, dot=True),
    "RulerParaMargin": f'<polygon points="0.8,2.5 8.2,2.5 4.5,8.4" {FILL}/>',
    "RulerFirstParaLine": f'<rect x="0.8" y="4.4" width="7.4" height="3.4" rx="0.6" {FILL}/>',
}


def main():
    with tempfile.TemporaryDirectory() as work:
        for name, body in MARKERS.items():
            svg = os.path.join(work, name + ".svg")
            with open(svg, "w") as f:
                f.write(f'<svg xmlns="http://www.w3.org/2000/svg" width="{W}" height="9" viewBox="0 0 {W} 9">'
                        f'{body}</svg>\n')
            for suffix, scale in (("", 1), ("@2x", 2)):
                out = os.path.join(HERE, f"{name}{suffix}.png")
                subprocess.run(["rsvg-convert", "-w", str(W * scale), "-h", str(9 * scale), "-o", out, svg],
                               check=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
