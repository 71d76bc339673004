/*
 * Converts colours to and from text, hexadecimal numbers, drawing components and a contrast
 * colour. Most conversions first bring the colour to calibrated RGB, which can fail, and each has
 * its own fallback so that callers get a usable result without checking. The functions keep no
 * state and can be called in any order.
 */
#include <ZVGraphicsKit/Colour/NSColor+ZVAdditions.h>

#include <Platform/Core/NumberText.h>
#include <ZVFoundation/Logging/ZVLog.h>

#include <QStringList>

#include <algorithm>
#include <cmath>

using platform::Color;

namespace {

std::optional<Color> calibratedRGB(const Color& color)
{
    return color.colorUsingColorSpaceName(platform::NSCalibratedRGBColorSpace);
}

}  // namespace

QString NSStringFromColor(const Color& color)
{
    const std::optional<Color> rgb = calibratedRGB(color);
    if (!rgb) {
        ZV_WARN(QStringLiteral("unable to convert %1 to RGB").arg(color.description()));
        // The conversion gave nothing to read, so black stands in, with the alpha taken from the
        // original colour.
        return QStringLiteral("0.000000 0.000000 0.000000 %1").arg(platform::numbertext::fixedString(color.alphaComponent()));
    }
    QStringList parts;
    for (double v : rgb->components())
        parts << platform::numbertext::fixedString(v);
    return parts.join(u' ');
}

Color NSColorFromString(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    float values[4] = {0, 0, 0, 1};
    int read = 0;
    qsizetype position = 0;
    while (read < 4) {
        qsizetype consumed = 0;
        const double v = platform::numbertext::scanDouble(QByteArrayView(bytes).sliced(position), &consumed);
        // Nothing consumed means the end of the text or something that is no number. What was read
        // stays: "1 0" leaves values at 1, 0, 0, 1 with read at 2.
        if (consumed == 0)
            break;
        values[read++] = float(v);
        position += consumed;
    }
    if (read < 4)
        ZV_WARN(QStringLiteral("colour text \"%1\" has %2 of 4 numbers").arg(text).arg(read));
    return Color::colorWithCalibratedRed(values[0], values[1], values[2], values[3]);
}

platform::RGBAColor ZVColorToCGColor(const Color& color)
{
    const std::optional<platform::RGBAColor> rgba = color.rgbaColor();
    return rgba ? *rgba : platform::RGBAColor(0, 0, 0, color.alphaComponent());
}

namespace ZVAdditions {

Color colorWithCalibratedHexRGB(std::uint32_t value, float alpha)
{
    // 0xFF8000 gives 255 / 255 = 1 for red, 128 / 255 = about 0.502 for green and 0 for blue.
    const float red = float((value >> 16) & 0xff) / 255.0f;
    const float green = float((value >> 8) & 0xff) / 255.0f;
    const float blue = float(value & 0xff) / 255.0f;
    return Color::colorWithCalibratedRed(red, green, blue, alpha);
}

QString webString(const Color& color)
{
    std::optional<Color> rgb = calibratedRGB(color);
    if (!rgb) {
        ZV_WARN(QStringLiteral("unable to convert %1 to RGB").arg(color.description()));
        rgb = Color::colorWithCalibratedRed(1, 1, 1, 1);
    }
    QString text;
    for (int i = 0; i < 3; ++i) {
        // The conversion to int truncates: 0.5 gives 127.5, then 127, then "7f". NaN is tested
        // apart because clamping would let it through and its conversion to int is undefined.
        const double scaled = rgb->components()[std::size_t(i)] * 255;
        // Limited so that the text always has two digits a component.
        const int byte = std::isnan(scaled) ? 0 : int(std::clamp(scaled, 0.0, 255.0));
        text += QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0'));
    }
    return text;
}

Color monoContrastColor(const Color& color)
{
    const std::optional<Color> rgb = calibratedRGB(color);
    // Strictly above: a brightness that narrows to exactly 0.5 gets white.
    if (rgb && float(rgb->brightnessComponent()) > 0.5f)
        return Color::blackColor();
    return Color::whiteColor();
}

}  // namespace ZVAdditions
