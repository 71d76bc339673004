#!/usr/bin/env python3
"""Draws the editing cursors: twelve pictures of 16 x 16 points, each written as
"<name>.png" (16 x 16 pixels) and "<name>@2x.png" (32 x 32) beside this script.

Every shape is black with a white outline, so the pointer shows on light and dark
pages alike. The hot spots the code gives them (in points from the top-left corner)
are where the shapes point:

    CursorResizeHorizontal, CursorResizeVertical,
    CursorResizeDiagonalUp, CursorResizeDiagonalDown   (8, 8)  the arrows' middle
    CursorWarp                                         (2, 2)  the arrow's tip
    CursorRotate, CursorRotate90/180/270               (8, 8)  the arc's centre
    Pen, PenAdd, PenClose                              (5, 2)  the nib's tip

The four rotation pictures are the same drawing turned by quarter turns (clockwise on
screen), made here rather than at run time.

Needs rsvg-convert (librsvg2-bin, installed by scripts/install-deps.sh).

    python3 Resources/Cursors/make-cursors.py
"""

import math
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
OUTLINE = 'stroke="white" stroke-width="1.5" stroke-linejoin="round" paint-order="stroke"'


def pts(points):
    return " ".join(f"{x:.3f},{y:.3f}" for x, y in points)


def double_arrow(rotation):
    """A double-headed arrow through (8, 8), horizontal before the rotation."""
    outline = [(1, 8), (5, 4.5), (5, 7), (11, 7), (11, 4.5), (15, 8), (11, 11.5), (11, 9), (5, 9), (5, 11.5)]
    return (f'<polygon points="{pts(outline)}" fill="black" {OUTLINE} '
            f'transform="rotate({rotation} 8 8)"/>')


def warp():
    arrow = [(2, 2), (2, 12.5), (4.7, 9.9), (6.6, 14), (8.4, 13.2), (6.5, 9.2), (10.2, 9.2)]
    wave = "M9.5,13.5 C11,10.5 12.5,16 14.5,12.5"
    return (f'<polygon points="{pts(arrow)}" fill="black" {OUTLINE}/>'
            f'<path d="{wave}" fill="none" stroke="white" stroke-width="3.2" stroke-linecap="round"/>'
            f'<path d="{wave}" fill="none" stroke="black" stroke-width="1.4" stroke-linecap="round"/>'
            f'<rect x="13.2" y="11.2" width="2.6" height="2.6" fill="black" stroke="white" stroke-width="0.8"/>')


def rotate(turn):
    """An arc over the top of a circle about (8, 8) with arrowheads at both ends."""
    r = 5.2
    a0, a1 = math.radians(160), math.radians(20)
    p0 = (8 + r * math.cos(a0), 8 + r * math.sin(a0))
    p1 = (8 + r * math.cos(a1), 8 + r * math.sin(a1))

    def head(end, angle, sign):
        # Tangent pointing away from the arc at its end (y down: angles run clockwise).
        d = (sign * -math.sin(angle), sign * math.cos(angle))
        n = (-d[1], d[0])
        tip = (end[0] + 3.0 * d[0], end[1] + 3.0 * d[1])
        return [tip, (end[0] + 2.6 * n[0], end[1] + 2.6 * n[1]), (end[0] - 2.6 * n[0], end[1] - 2.6 * n[1])]

    arc = f"M{p0[0]:.3f},{p0[1]:.3f} A{r},{r} 0 1 1 {p1[0]:.3f},{p1[1]:.3f}"
    left, right = head(p0, a0, -1), head(p1, a1, +1)
    body = (f'<path d="{arc}" fill="none" stroke="white" stroke-width="4"/>'
            f'<polygon points="{pts(left)}" fill="black" {OUTLINE}/>'
            f'<polygon points="{pts(right)}" fill="black" {OUTLINE}/>'
            f'<path d="{arc}" fill="none" stroke="black" stroke-width="1.8"/>'
            f'<circle cx="8" cy="8" r="1.1" fill="black" stroke="white" stroke-width="0.8"/>')
    return f'<g transform="rotate({turn} 8 8)">{body}</g>'


def pen(badge=None):
    """A nib whose tip is at (5, 2), its holder running down to the right."""
    angle = math.radians(62)
    u = (math.cos(angle), math.sin(angle))
    v = (-u[1], u[0])

    def at(a, b):
        return (5 + a * u[0] + b * v[0], 2 + a * u[1] + b * v[1])

    nib = [at(0, 0), at(5.2, 2.1), at(6.2, 2.1), at(6.2, -2.1), at(5.2, -2.1)]
    holder = [at(6.8, 2.3), at(13.6, 2.3), at(13.6, -2.3), at(6.8, -2.3)]
    slit = (at(0.9, 0), at(3.6, 0))
    hole = at(3.9, 0)
    parts = [f'<polygon points="{pts(nib)}" fill="black" {OUTLINE}/>',
             f'<polygon points="{pts(holder)}" fill="black" {OUTLINE}/>',
             f'<line x1="{slit[0][0]:.3f}" y1="{slit[0][1]:.3f}" x2="{slit[1][0]:.3f}" y2="{slit[1][1]:.3f}" '
             f'stroke="white" stroke-width="0.7"/>',
             f'<circle cx="{hole[0]:.3f}" cy="{hole[1]:.3f}" r="0.7" fill="white"/>']
    if badge == "add":
        plus = "M1.5,12.5 H6.5 M4,10 V15"
        parts.append(f'<path d="{plus}" stroke="white" stroke-width="3.2" stroke-linecap="square"/>')
        parts.append(f'<path d="{plus}" stroke="black" stroke-width="1.3" stroke-linecap="square"/>')
    elif badge == "close":
        parts.append('<circle cx="3.8" cy="12.4" r="2.2" fill="none" stroke="white" stroke-width="3"/>')
        parts.append('<circle cx="3.8" cy="12.4" r="2.2" fill="none" stroke="black" stroke-width="1.3"/>')
    return "".join(parts)


CURSORS = {
    "CursorResizeHorizontal": double_arrow(0),
    "CursorResizeVertical": double_arrow(90),
    "CursorResizeDiagonalUp": double_arrow(-45),
    "CursorResizeDiagonalDown": double_arrow(45),
    "CursorWarp": warp(),
    "CursorRotate": rotate(0),
    "CursorRotate90": rotate(90),
    "CursorRotate180": rotate(180),
    "CursorRotate270": rotate(270),
    "Pen": pen(),
    "PenAdd": pen("add"),
    "PenClose": pen("close"),
}


def main():
    with tempfile.TemporaryDirectory() as work:
        for name, body in CURSORS.items():
            svg = os.path.join(work, name + ".svg")
            with open(svg, "w") as f:
                f.write('<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" viewBox="0 0 16 16">'
                        f'{body}</svg>\n')
            for suffix, pixels in (("", 16), ("@2x", 32)):
                out = os.path.join(HERE, f"{name}{suffix}.png")
                subprocess.run(["rsvg-convert", "-w", str(pixels), "-h", str(pixels), "-o", out, svg], check=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
