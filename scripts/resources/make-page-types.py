#!/usr/bin/env python3
"""Writes Resources/PageTypes.plist, the standard page formats the application ships.

Sizes are given in the unit the trade uses (inches or millimetres) and stored in points
(72 per inch); millimetre sizes are rounded to whole points, as print drivers do.
Margins are in points. Run from anywhere; the file is written into the source tree.
"""

import pathlib
import plistlib

INCH = 72.0
MM = 72.0 / 25.4

# name, group, width, height, unit, margin (points, all four sides)
FORMATS = [
    ("US Letter", "Paper", 8.5, 11, INCH, 18),
    ("US Legal", "Paper", 8.5, 14, INCH, 18),
    ("Tabloid", "Paper", 11, 17, INCH, 27),
    ("A4", "Paper", 210, 297, MM, 18),
    ("A3", "Paper", 297, 420, MM, 27),
    ("A5", "Paper", 148, 210, MM, 14),
    ("US Comic Book", "Comics", 6.625, 10.1875, INCH, 27),
    ("Digest", "Comics", 5.5, 8.5, INCH, 22),
    ("European Album", "Comics", 216, 285, MM, 24),
    ("Manga B5", "Manga", 182, 257, MM, 24),
    ("Manga A5", "Manga", 148, 210, MM, 20),
    ("Manga B6", "Manga", 128, 182, MM, 16),
    ("Square Webcomic", "Web", 800, 800, 1.0, 20),
    ("Vertical Webcomic", "Web", 800, 1280, 1.0, 20),
]


def points(value, unit):
    p = value * unit
    return int(round(p)) if unit == MM else (int(p) if p == int(p) else p)


def size_string(w, h):
    def text(v):
        return str(int(v)) if float(v) == int(v) else repr(float(v))
    return "{%s, %s}" % (text(w), text(h))


def main():
    entries = []
    for f in FORMATS:
        name, group, w, h, unit, margin = f
        pw, ph = points(w, unit), points(h, unit)
        entries.append({
            "Name": name,
            "Group": group,
            "Size": size_string(pw, ph),
            "Portrait": pw <= ph,
            "TopMargin": float(margin),
            "LeftMargin": float(margin),
            "RightMargin": float(margin),
            "BottomMargin": float(margin),
        })
    out = pathlib.Path(__file__).resolve().parents[2] / "Resources" / "PageTypes.plist"
    with open(out, "wb") as fh:
        plistlib.dump({"Page Types": entries}, fh, fmt=plistlib.FMT_XML, sort_keys=True)
    print(f"wrote {len(entries)} formats to {out}")


if __name__ == "__main__":
    main()
