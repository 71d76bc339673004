#!/usr/bin/env python3
"""Writes the panel layouts the application ships into Resources/Layouts.

Each layout is drawn on the usable area of an A4 page with the shipped margins
(595 x 842 points less 18 on every side: 559 x 806) with a gutter in points, and stored
as a panel-layout dictionary: "Cells" (one rectangular panel template per panel, its
frame relative to the usable area and scaled to 1000 x 1000), "Normalized To",
"Normalized From" (the A4 usable size) and "Style". Laid on an A4 page the gutters come
out at exactly the stated width; on other formats they scale with the usable area.

Layouts.plist lists them in palette order: "Name", "File" and "Gutter" (points on A4).
Run from anywhere; the files are written into the source tree.
"""

import pathlib
import plistlib

USABLE_W, USABLE_H = 595 - 36, 842 - 36


def text(v):
    return str(int(v)) if float(v) == int(v) else repr(float(v))


def rect_string(x, y, w, h):
    return "{{%s, %s}, {%s, %s}}" % (text(x), text(y), text(w), text(h))


def split(total, weights, gutter):
    """Offsets and lengths of cells of the given weights along a side, gutters between."""
    room = total - gutter * (len(weights) - 1)
    unit = room / sum(weights)
    cells, at = [], 0.0
    for i, w in enumerate(weights):
        length = w * unit
        if i == len(weights) - 1:
            length = total - at  # the last cell ends on the edge exactly
        cells.append((at, length))
        at += length + gutter
    return cells


def tiers(rows, gutter):
    """Rows of panels: rows is a list of (row weight, [column weights])."""
    rects = []
    for (y, h), (_, columns) in zip(split(USABLE_H, [r[0] for r in rows], gutter), rows):
        for x, w in split(USABLE_W, columns, gutter):
            rects.append((x, y, w, h))
    return rects


def tall_side(gutter, stacked):
    """A tall panel down the left third beside a stack of panels on the right."""
    (lx, lw), (rx, rw) = split(USABLE_W, [1, 2], gutter)
    rects = [(lx, 0.0, lw, float(USABLE_H))]
    for y, h in split(USABLE_H, [1] * stacked, gutter):
        rects.append((rx, y, rw, h))
    return rects


# name, file, gutter, panels (points on the A4 usable area)
LAYOUTS = [
    ("Splash", "Splash", 0, lambda g: [(0.0, 0.0, float(USABLE_W), float(USABLE_H))]),
    ("Two Tiers", "TwoTiers", 12, lambda g: tiers([(1, [1]), (1, [1])], g)),
    ("Three Tiers", "ThreeTiers", 12, lambda g: tiers([(1, [1])] * 3, g)),
    ("Four-Panel Grid", "FourPanelGrid", 12, lambda g: tiers([(1, [1, 1])] * 2, g)),
    ("Six-Panel Grid", "SixPanelGrid", 12, lambda g: tiers([(1, [1, 1])] * 3, g)),
    ("Nine-Panel Grid", "NinePanelGrid", 9, lambda g: tiers([(1, [1, 1, 1])] * 3, g)),
    ("Establishing Shot over Three", "EstablishingOverThree", 12,
     lambda g: tiers([(3, [1]), (2, [1, 1, 1])], g)),
    ("Establishing Shot over Four", "EstablishingOverFour", 12,
     lambda g: tiers([(4, [1]), (3, [1, 1]), (3, [1, 1])], g)),
    ("Establishing Shot and Close-ups", "EstablishingCloseUps", 10,
     lambda g: tiers([(2, [1]), (1, [1, 1, 1]), (2, [2, 1])], g)),
    ("Staggered Tiers", "StaggeredTiers", 12,
     lambda g: tiers([(1, [1, 2]), (1, [2, 1]), (1, [1, 1])], g)),
    ("Tall Side Panel", "TallSidePanel", 12, lambda g: tall_side(g, 3)),
    ("Wide Closer", "WideCloser", 12, lambda g: tiers([(1, [1, 1]), (1, [1, 1]), (1.5, [1])], g)),
]


def layout_dictionary(rects):
    sx, sy = 1000.0 / USABLE_W, 1000.0 / USABLE_H
    cells = [{
        "Irregular": False,
        "Frame": rect_string(x * sx, y * sy, w * sx, h * sy),
        "Style": "default",
        "Angle": 0.0,
    } for x, y, w, h in rects]
    return {
        "Cells": cells,
        "Normalized To": "{1000, 1000}",
        "Normalized From": "{%d, %d}" % (USABLE_W, USABLE_H),
        "Style": "default",
    }


def main():
    folder = pathlib.Path(__file__).resolve().parents[2] / "Resources" / "Layouts"
    folder.mkdir(parents=True, exist_ok=True)
    catalogue = []
    for name, file, gutter, make in LAYOUTS:
        with open(folder / (file + ".tflayout"), "wb") as fh:
            plistlib.dump(layout_dictionary(make(float(gutter))), fh, fmt=plistlib.FMT_XML, sort_keys=True)
        catalogue.append({"Name": name, "File": file + ".tflayout", "Gutter": float(gutter)})
    with open(folder / "Layouts.plist", "wb") as fh:
        plistlib.dump({"Layouts": catalogue}, fh, fmt=plistlib.FMT_XML, sort_keys=True)
    print(f"wrote {len(catalogue)} layouts to {folder}")


if __name__ == "__main__":
    main()
