#pragma once

// A font: one installed face at a point size. A value: copies are cheap and equal
// fonts (same PostScript name, same size) compare equal. A null font stands for "no
// such font" (the platform's nil).
//
// One point is one unit of the drawing space. rawFont() is the Qt raw font of the same
// file at pixel size = point size; qfont() is the Qt font of the same face at the point
// size, which measures in points when laid out against pointPaintDevice().
// Wrapped in a Value (toValue) a font is the text attribute NSFontAttributeName.

#include <Platform/Core/Geometry.h>
#include <Platform/Core/Value.h>
#include <Platform/Text/FontDatabase.h>
#include <Platform/Text/FontTraits.h>

#include <QFont>
#include <QPaintDevice>
#include <QRawFont>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace platform {

class Font final : public CustomValue {
public:
    // The point size used when a font is asked for with a size of 0 or less.
    static constexpr double DefaultPointSize = 12.0;

    Font() = default;

    // The installed font with that PostScript name (or full name) and size; null when
    // not installed.
    static Font fontWithName(const QString& name, double size);
    // The user's default font for documents at that size.
    static Font userFontOfSize(double size);
    // The desktop's interface font (the sans-serif face) at that size; labels use it too.
    static Font systemFontOfSize(double size);
    static Font labelFontOfSize(double size);
    // The interface font's size for a control size (0 regular 13, 1 small 11, 2 mini 9).
    static double systemFontSizeForControlSize(int controlSize);
    // A font of an installed face.
    static Font fontWithFace(FontFaceRef face, double size);

    bool isNull() const { return !m_face; }
    explicit operator bool() const { return !isNull(); }

    QString fontName() const;      // PostScript name
    QString familyName() const;
    QString faceName() const;      // the face (style) name of its descriptor
    QString displayName() const;   // full name
    double pointSize() const { return m_size; }
    int weight() const;            // 0 to 15, 5 normal, 9 bold
    FontTraitMask traits() const;  // italic, bold, expanded, condensed
    std::uint32_t symbolicTraits() const { return traits(); }
    const FontFaceRef& face() const { return m_face; }

    Font withSize(double size) const;

    QRawFont rawFont() const;
    QFont qfont() const;
    // A paint device of 72 dots per inch: Qt layouts and metrics made against it count
    // one unit per point.
    static QPaintDevice* pointPaintDevice();

    // The advance of a glyph (by glyph index in the face), y up; zero for a null font
    // or a glyph the face lacks.
    Size advancementForGlyph(std::uint32_t glyph) const;

    Value toValue() const;
    // The font held by a value; a null font when it holds none.
    static Font fromValue(const Value& value);

    QString typeName() const override { return QStringLiteral("NSFont"); }
    bool isEqual(const CustomValue& other) const override;
    std::size_t hash() const override;
    QString description() const override;   // "DejaVuSans-Bold 12pt", for logs

    friend bool operator==(const Font& a, const Font& b);
    friend bool operator!=(const Font& a, const Font& b) { return !(a == b); }

private:
    Font(FontFaceRef face, double size) : m_face(std::move(face)), m_size(size) {}

    FontFaceRef m_face;
    double m_size = 0;
};

std::size_t qHash(const Font& font, std::size_t seed = 0);

}  // namespace platform
