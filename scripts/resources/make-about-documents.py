#!/usr/bin/env python3
"""Writes the two documents of the about window, Resources/Acknowledgements.pdf and
Resources/LicenseAgreement.pdf: an A4 page of text each, laid out as SVG and turned into
PDF by rsvg-convert."""

import pathlib
import subprocess
import tempfile
from xml.sax.saxutils import escape

RESOURCES = pathlib.Path(__file__).resolve().parents[2] / "Resources"

ACKNOWLEDGEMENTS = ("Acknowledgements", [
    "Toonfold is built on the work of many people. Thank you.",
    "",
    "Qt 6 (LGPL 3) - windows, widgets and the event loop",
    "cairo (LGPL 2.1 / MPL 1.1) - drawing",
    "poppler-glib (GPL 2) - reading PDF documents",
    "Little CMS 2 (MIT) - colour management",
    "libplist (LGPL 2.1) - property lists",
    "TinyXML-2 (zlib) - XML",
    "libarchive (BSD 2-clause) - archives",
    "",
    "The sample photo of the style and filter thumbnails is the NASA",
    "astronaut portrait, in the public domain.",
])

LICENSE = ("License Agreement", [
    "Please read this agreement before you use Toonfold.",
    "",
    "1. Zorvane grants you the right to install and use this copy of",
    "   Toonfold on the computers you own or control.",
    "2. The comics, pictures and documents you make with Toonfold are yours.",
    "3. You may not sell, rent or lend Toonfold itself, nor remove its",
    "   copyright notices.",
    "4. Toonfold is provided as it is, without warranty of any kind. Zorvane",
    "   is not liable for any damage or loss of data arising from its use.",
    "5. The libraries named in the acknowledgements keep their own licences.",
    "",
    "By clicking Accept you agree to these terms.",
])


def svg(title, lines):
    width, height = 595, 842
    out = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}pt" height="{height}pt" '
           f'viewBox="0 0 {width} {height}">',
           f'<rect width="{width}" height="{height}" fill="white"/>',
           f'<text x="60" y="100" font-family="DejaVu Sans" font-size="22" font-weight="bold">{escape(title)}</text>']
    y = 140
    for line in lines:
        if line:
            out.append(f'<text x="60" y="{y}" font-family="DejaVu Sans" font-size="11" '
                       f'xml:space="preserve">{escape(line)}</text>')
        y += 18
    out.append("</svg>")
    return "\n".join(out)


def main():
    for name, (title, lines) in (("Acknowledgements", ACKNOWLEDGEMENTS), ("LicenseAgreement", LICENSE)):
        with tempfile.NamedTemporaryFile("w", suffix=".svg", delete=False) as f:
            f.write(svg(title, lines))
        subprocess.run(["rsvg-convert", "-f", "pdf", "-o", str(RESOURCES / f"{name}.pdf"), f.name], check=True)
        pathlib.Path(f.name).unlink()


if __name__ == "__main__":
    main()
