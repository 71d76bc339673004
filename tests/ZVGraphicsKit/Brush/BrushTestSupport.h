#pragma once

// Helpers of the brush and extrusion tests: a bitmap that is the current context while
// it lives, read back pixel by pixel in y-up coordinates.

#include <ZVGraphicsKit/Colour/NSColor+ZVAdditions.h>

#include <Platform/Graphics/BitmapContext.h>
#include <Platform/Graphics/Color.h>
#include <Platform/Graphics/RGBAColor.h>

#include <gtest/gtest.h>

#include <QImage>

#include <memory>
#include <ostream>

namespace platform {
inline void PrintTo(const Point& p, std::ostream* os) { *os << "(" << p.x << ", " << p.y << ")"; }
inline void PrintTo(const Rect& r, std::ostream* os)
{
    *os << "(" << r.origin.x << ", " << r.origin.y << ", " << r.size.width << ", " << r.size.height << ")";
}
inline void PrintTo(const RGBAColor& c, std::ostream* os)
{
    *os << "rgba(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}
inline void PrintTo(const Color& c, std::ostream* os) { *os << c.description().toStdString(); }
}  // namespace platform

namespace brushtest {

// One pixel per point, y up, transparent at start.
class Bitmap {
public:
    Bitmap(int width, int height)
        : _context(platform::BitmapContext::create(width, height)), _scope(_context.get())
    {
    }

    platform::BitmapContext& context() const { return *_context; }
    int width() const { return _context->pixelsWide(); }
    int height() const { return _context->pixelsHigh(); }

    // The unpremultiplied colour of the pixel whose y-up cell starts at (x, y).
    platform::RGBAColor color(int x, int y) const
    {
        const QRgb p = _context->image().pixel(x, height() - 1 - y);
        const int a = qAlpha(p);
        if (a == 0)
            return platform::RGBAColor::clear();
        return {qRed(p) / double(a), qGreen(p) / double(a), qBlue(p) / double(a), a / 255.0};
    }
    int alpha(int x, int y) const { return qAlpha(_context->image().pixel(x, height() - 1 - y)); }

private:
    std::unique_ptr<platform::BitmapContext> _context;
    platform::GraphicsContext::CurrentScope _scope;
};

// A colour in calibrated RGB.
inline platform::Color rgb(double r, double g, double b, double a = 1)
{
    return platform::Color::colorWithCalibratedRed(r, g, b, a);
}

// Components within a tolerance; colours compare by the components they draw with.
inline bool near(const platform::RGBAColor& a, const platform::RGBAColor& b, double tolerance)
{
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance
        && std::abs(a.a - b.a) <= tolerance;
}
inline bool near(const platform::RGBAColor& a, const platform::Color& b, double tolerance)
{
    return near(a, ZVColorToCGColor(b), tolerance);
}
inline bool near(const platform::Color& a, const platform::Color& b, double tolerance)
{
    return near(ZVColorToCGColor(a), ZVColorToCGColor(b), tolerance);
}

}  // namespace brushtest
