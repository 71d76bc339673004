#!/usr/bin/env python3
"""Writes the gradient presets of the gradient palettes: 120 ".gradient" files beside
this script, one per cell of the 12 x 10 preset grid, named "NNN Name.gradient" so that
the folder lists them in grid order (row by row, left to right).

Each file is an XML property list with the keys "GradientType" (0 linear, 1 radial),
"GradientAngle" (degrees), "GradientOffset" ("{x, y}", the radial centre in units of
half the size) and "GradientColorStops" (dictionaries of "ColorStopOffset" and
"ColorStopColor", four numbers red, green, blue, alpha in calibrated RGB with six
decimals).

The rows, top to bottom: greys and metals; skies; fire and warm light; water and ice;
nature and ground; skin shading; radial glows and spots; pop-art pairs; pastels;
fades to clear (for shading over art).

    python3 Resources/gradients/make-gradients.py
"""

import colorsys
import os
import plistlib

HERE = os.path.dirname(os.path.abspath(__file__))
LINEAR, RADIAL = 0, 1


def rgb(hex_text, alpha=1.0):
    v = int(hex_text, 16)
    return ((v >> 16) / 255.0, ((v >> 8) & 0xFF) / 255.0, (v & 0xFF) / 255.0, alpha)


def hsb(h, s, b, alpha=1.0):
    r, g, bl = colorsys.hsv_to_rgb(h % 1.0, s, b)
    return (r, g, bl, alpha)


def linear(name, angle, *stops):
    return (name, LINEAR, angle, (0.0, 0.0), stops)


def radial(name, centre, *stops):
    return (name, RADIAL, 0.0, centre, stops)


def even(colors):
    n = len(colors)
    return tuple((i / (n - 1), c) for i, c in enumerate(colors))


ROWS = [
    # Greys and metals.
    [
        linear("White to Black", 0, *even([rgb("FFFFFF"), rgb("000000")])),
        linear("Light Greys", 90, *even([rgb("F3F3F3"), rgb("CBCBCB")])),
        linear("Mid Greys", 90, *even([rgb("B0B0B0"), rgb("6E6E6E")])),
        linear("Dark Greys", 90, *even([rgb("4A4A4A"), rgb("141414")])),
        linear("Chrome", 90, (0.0, rgb("5C5F66")), (0.45, rgb("F4F6F8")), (0.55, rgb("8E939B")), (1.0, rgb("E6E9ED"))),
        linear("Silver", 90, (0.0, rgb("8C8C8C")), (0.5, rgb("F0F0F0")), (1.0, rgb("A6A6A6"))),
        linear("Gold", 90, (0.0, rgb("8A6212")), (0.45, rgb("F7E08A")), (0.6, rgb("D4A42C")), (1.0, rgb("FFF1B8"))),
        linear("Bronze", 90, (0.0, rgb("5B3312")), (0.5, rgb("D08B4E")), (1.0, rgb("7A4A22"))),
        linear("Copper", 90, (0.0, rgb("6E2C10")), (0.5, rgb("F0A070")), (1.0, rgb("9A4A25"))),
        linear("Steel Blue", 90, (0.0, rgb("2F3E4E")), (0.5, rgb("C9D6E3")), (1.0, rgb("56687A"))),
        linear("Gunmetal", 90, (0.0, rgb("1E2124")), (0.5, rgb("6B7178")), (1.0, rgb("2C3035"))),
        linear("Pearl", 45, (0.0, rgb("FFFFFF")), (0.4, rgb("F1E7F5")), (0.7, rgb("E2F1F4")), (1.0, rgb("FFF6E8"))),
    ],
    # Skies.
    [
        linear("Day Sky", 90, *even([rgb("CFEFFF"), rgb("3E8EDE")])),
        linear("Clear Noon", 90, *even([rgb("E8F7FF"), rgb("75C2F6"), rgb("1C6FC9")])),
        linear("Dawn", 90, *even([rgb("FFD9A8"), rgb("F7A8B8"), rgb("7D8FD6")])),
        linear("Sunrise", 90, *even([rgb("FFE27A"), rgb("FF9A5A"), rgb("6C79C9")])),
        linear("Sunset", 90, *even([rgb("FFC25C"), rgb("F2644B"), rgb("6A2C70")])),
        linear("Dusk", 90, *even([rgb("F6A56B"), rgb("8E5AA8"), rgb("252A5E")])),
        linear("Twilight", 90, *even([rgb("5B6FB5"), rgb("2A2D6B"), rgb("0C0D2A")])),
        linear("Night", 90, *even([rgb("1B2A4A"), rgb("05070F")])),
        linear("Storm", 90, *even([rgb("9AA4AD"), rgb("4B545C"), rgb("22272B")])),
        linear("Overcast", 90, *even([rgb("E4E7EA"), rgb("A9B0B6")])),
        linear("Aurora", 90, *even([rgb("0B1A33"), rgb("1FB58F"), rgb("8AE3A6"), rgb("0B1A33")])),
        linear("Alien Sky", 90, *even([rgb("D7F27A"), rgb("4AB58F"), rgb("3A2B6B")])),
    ],
    # Fire and warm light.
    [
        linear("Fire", 90, *even([rgb("FFF4A3"), rgb("FFB22E"), rgb("E8430F"), rgb("6B0F05")])),
        linear("Flame", 90, *even([rgb("FFE066"), rgb("FF5A1F")])),
        linear("Lava", 90, *even([rgb("FFB000"), rgb("D1240C"), rgb("2B0A05")])),
        linear("Embers", 90, *even([rgb("FF7A1A"), rgb("8A1A0A"), rgb("1A0A08")])),
        linear("Candle", 90, *even([rgb("FFFBE0"), rgb("FFD36B"), rgb("C26A12")])),
        linear("Lamplight", 0, *even([rgb("FFE9B3"), rgb("E3A857")])),
        linear("Orange Pop", 0, *even([rgb("FFD000"), rgb("FF6A00")])),
        linear("Red Alert", 0, *even([rgb("FF4D4D"), rgb("9E0000")])),
        linear("Cherry", 0, *even([rgb("FF6F91"), rgb("B0003A")])),
        linear("Desert Heat", 90, *even([rgb("FCE3B0"), rgb("E8A25A"), rgb("B5562B")])),
        linear("Autumn", 0, *even([rgb("F6C744"), rgb("E0692B"), rgb("8A2E1C")])),
        linear("Molten Gold", 90, *even([rgb("FFF7C2"), rgb("FFC93C"), rgb("B86B00")])),
    ],
    # Water and ice.
    [
        linear("Sea", 90, *even([rgb("7FE0E6"), rgb("1F8FB5"), rgb("0B3B66")])),
        linear("Deep Sea", 90, *even([rgb("1A6E9A"), rgb("06203F"), rgb("020812")])),
        linear("Lagoon", 90, *even([rgb("C9FFF4"), rgb("3ED1C2"), rgb("10808C")])),
        linear("Shallows", 90, *even([rgb("F3E5C0"), rgb("8FE3D6"), rgb("2AA7C4")])),
        linear("Ice", 90, *even([rgb("FFFFFF"), rgb("D6F3FF"), rgb("8FC8E8")])),
        linear("Glacier", 45, *even([rgb("E9FBFF"), rgb("9ED9EE"), rgb("4C93C7")])),
        linear("Frost", 0, *even([rgb("F4FBFF"), rgb("B9D7EA")])),
        linear("Rain", 90, *even([rgb("A7B9C9"), rgb("4F6478")])),
        linear("Blue Pop", 0, *even([rgb("5FD4FF"), rgb("0047D6")])),
        linear("Indigo", 0, *even([rgb("6C7BFF"), rgb("22146E")])),
        linear("Aqua", 0, *even([rgb("B2FFF0"), rgb("00B3A6")])),
        linear("Waterfall", 90, *even([rgb("FFFFFF"), rgb("9BE7FF"), rgb("2F8FD1"), rgb("FFFFFF")])),
    ],
    # Nature and ground.
    [
        linear("Grass", 90, *even([rgb("B8E986"), rgb("4C9A2A"), rgb("1F4D12")])),
        linear("Meadow", 90, *even([rgb("E7F7A5"), rgb("7CC242")])),
        linear("Forest", 90, *even([rgb("5E8C3A"), rgb("1E3B1A"), rgb("0B1A0C")])),
        linear("Jungle", 45, *even([rgb("9BE15D"), rgb("00A86B"), rgb("0A4D2E")])),
        linear("Moss", 0, *even([rgb("A5B85A"), rgb("4D5E22")])),
        linear("Sand", 90, *even([rgb("FFF1CC"), rgb("E6C88A"), rgb("B8955A")])),
        linear("Earth", 90, *even([rgb("A67B52"), rgb("5A3A22"), rgb("2B1A0E")])),
        linear("Clay", 0, *even([rgb("E39A6B"), rgb("9A4B2A")])),
        linear("Stone", 90, *even([rgb("C9C2B8"), rgb("8A8278"), rgb("4E4943")])),
        linear("Wood", 0, (0.0, rgb("8A5A2B")), (0.3, rgb("B07C45")), (0.55, rgb("7A4B22")), (0.8, rgb("A8733E")), (1.0, rgb("6B4220"))),
        linear("Mountain Haze", 90, *even([rgb("E2E6F0"), rgb("9AA6C4"), rgb("5A6788")])),
        linear("Rose Petal", 0, *even([rgb("FFE3EC"), rgb("F06292")])),
    ],
    # Skin shading, light to dark tones.
    [
        linear("Skin Porcelain", 0, *even([rgb("FFF1E8"), rgb("F2CDB8")])),
        linear("Skin Light", 0, *even([rgb("FCE0CC"), rgb("E8B593")])),
        linear("Skin Fair", 0, *even([rgb("F7D2B6"), rgb("DDA27E")])),
        linear("Skin Warm", 0, *even([rgb("F1C09A"), rgb("CF8D63")])),
        linear("Skin Olive", 0, *even([rgb("E0B68C"), rgb("B3845A")])),
        linear("Skin Tan", 0, *even([rgb("D9A172"), rgb("A66C42")])),
        linear("Skin Bronze", 0, *even([rgb("C3885A"), rgb("8E5733")])),
        linear("Skin Brown", 0, *even([rgb("A56B43"), rgb("6E4023")])),
        linear("Skin Deep", 0, *even([rgb("7E4E30"), rgb("4A2A18")])),
        linear("Skin Ebony", 0, *even([rgb("5E3A24"), rgb("2E1A0F")])),
        linear("Blush", 0, *even([rgb("FFD6D6"), rgb("F49A9A")])),
        linear("Zombie", 0, *even([rgb("C9D9A5"), rgb("7D9462")])),
    ],
    # Radial glows and spots.
    [
        radial("Spotlight", (0.0, 0.0), *even([rgb("FFFFFF"), rgb("000000")])),
        radial("Sun", (0.0, 0.0), *even([rgb("FFFFE0"), rgb("FFD84A"), rgb("FF8A00")])),
        radial("Moon", (-0.2, -0.2), *even([rgb("FFFFFF"), rgb("D9DDE8"), rgb("8A93A8")])),
        radial("Light Bulb", (0.0, 0.0), *even([rgb("FFFFFF"), rgb("FFF3B0"), rgb("2B2410")])),
        radial("Explosion", (0.0, 0.0), *even([rgb("FFFFFF"), rgb("FFE14D"), rgb("FF5A1F"), rgb("5A0A00")])),
        radial("Magic", (0.0, 0.0), *even([rgb("FFFFFF"), rgb("C77DFF"), rgb("3A0CA3")])),
        radial("Energy", (0.0, 0.0), *even([rgb("FFFFFF"), rgb("7DF9FF"), rgb("0047AB")])),
        radial("Toxic", (0.0, 0.0), *even([rgb("F4FF9E"), rgb("7CFF00"), rgb("1E4D00")])),
        radial("Sphere", (-0.4, -0.4), *even([rgb("FFFFFF"), rgb("6FA8FF"), rgb("0A2A6B")])),
        radial("Red Ball", (-0.4, -0.4), *even([rgb("FFD6D6"), rgb("E52B2B"), rgb("5A0000")])),
        radial("Vignette", (0.0, 0.0), (0.0, rgb("FFFFFF")), (0.6, rgb("E6E6E6")), (1.0, rgb("3A3A3A"))),
        radial("Halo", (0.0, 0.0), (0.0, rgb("FFFDE8")), (0.7, rgb("FFE680")), (1.0, rgb("FFFFFF"))),
    ],
    # Pop-art pairs.
    [
        linear("Pop Pink", 0, *even([rgb("FF5FA2"), rgb("FFD23F")])),
        linear("Pop Cyan", 0, *even([rgb("00E5FF"), rgb("FF00D4")])),
        linear("Pop Lime", 0, *even([rgb("C6FF00"), rgb("00B8D4")])),
        linear("Pop Purple", 0, *even([rgb("7C4DFF"), rgb("FF4081")])),
        linear("Pop Yellow", 0, *even([rgb("FFEA00"), rgb("FF3D00")])),
        linear("Pop Blue", 0, *even([rgb("2979FF"), rgb("00E676")])),
        linear("Retro", 90, *even([rgb("FFB347"), rgb("FF6F61"), rgb("6B5B95")])),
        linear("Synthwave", 90, *even([rgb("FF2E97"), rgb("7A1FA2"), rgb("1B1464")])),
        linear("Rainbow", 0, *even([hsb(h / 6.0, 1, 1) for h in range(7)])),
        linear("Spectrum", 90, *even([hsb(0.75 - h / 8.0, 0.8, 1) for h in range(7)])),
        linear("Comic Red", 90, *even([rgb("FF3B30"), rgb("B3001B")])),
        linear("Comic Blue", 90, *even([rgb("3B82F6"), rgb("1E3A8A")])),
    ],
    # Pastels.
    [linear(name, 0, *even([hsb(h, 0.18, 1), hsb(h + 0.08, 0.35, 0.97)]))
     for name, h in [("Pastel Cyan", 0.5), ("Pastel Sky", 0.58), ("Pastel Lavender", 0.7),
                     ("Pastel Lilac", 0.8), ("Pastel Pink", 0.9), ("Pastel Rose", 0.96),
                     ("Pastel Peach", 0.04), ("Pastel Apricot", 0.08), ("Pastel Lemon", 0.14),
                     ("Pastel Lime", 0.22), ("Pastel Mint", 0.36), ("Pastel Sea", 0.44)]],
    # Fades to clear, for shading and light over the art.
    [
        linear("Shadow Down", 90, (0.0, rgb("000000", 0.6)), (1.0, rgb("000000", 0.0))),
        linear("Shadow Up", -90, (0.0, rgb("000000", 0.6)), (1.0, rgb("000000", 0.0))),
        linear("Shadow Left", 180, (0.0, rgb("000000", 0.6)), (1.0, rgb("000000", 0.0))),
        linear("Shadow Right", 0, (0.0, rgb("000000", 0.6)), (1.0, rgb("000000", 0.0))),
        linear("Light Down", 90, (0.0, rgb("FFFFFF", 0.8)), (1.0, rgb("FFFFFF", 0.0))),
        linear("Light Up", -90, (0.0, rgb("FFFFFF", 0.8)), (1.0, rgb("FFFFFF", 0.0))),
        radial("Shadow Spot", (0.0, 0.0), (0.0, rgb("000000", 0.7)), (1.0, rgb("000000", 0.0))),
        radial("Light Spot", (0.0, 0.0), (0.0, rgb("FFFFFF", 0.9)), (1.0, rgb("FFFFFF", 0.0))),
        radial("Dark Vignette", (0.0, 0.0), (0.0, rgb("000000", 0.0)), (0.6, rgb("000000", 0.0)), (1.0, rgb("000000", 0.7))),
        linear("Warm Glow", 90, (0.0, rgb("FF9A3C", 0.7)), (1.0, rgb("FF9A3C", 0.0))),
        linear("Cool Glow", 90, (0.0, rgb("3CA0FF", 0.7)), (1.0, rgb("3CA0FF", 0.0))),
        linear("Blood", 90, (0.0, rgb("8A0000", 0.9)), (1.0, rgb("8A0000", 0.0))),
    ],
]


def preset(type_, angle, centre, stops):
    return {
        "GradientType": type_,
        "GradientAngle": float(angle),
        "GradientOffset": "{%s, %s}" % (format_number(centre[0]), format_number(centre[1])),
        "GradientColorStops": [
            {"ColorStopOffset": float(offset), "ColorStopColor": "%.6f %.6f %.6f %.6f" % color}
            for offset, color in stops
        ],
    }


def format_number(x):
    # The platform's point text: 17 significant digits, as the gradient panel's
    # export writes it.
    return "%.17g" % float(x)


def main():
    assert len(ROWS) == 10 and all(len(row) == 12 for row in ROWS), [len(r) for r in ROWS]
    for name in os.listdir(HERE):
        if name.endswith(".gradient"):
            os.remove(os.path.join(HERE, name))
    index = 0
    for row in ROWS:
        for name, type_, angle, centre, stops in row:
            index += 1
            path = os.path.join(HERE, "%03d %s.gradient" % (index, name))
            with open(path, "wb") as out:
                plistlib.dump(preset(type_, angle, centre, stops), out, fmt=plistlib.FMT_XML, sort_keys=True)


if __name__ == "__main__":
    main()
