#pragma once

// Reading pixels of the pictures and bitmaps that tests draw, and comparing them.

#include <Platform/Core/Geometry.h>
#include <Platform/Graphics/BitmapContext.h>
#include <Platform/Graphics/GraphicsContext.h>
#include <Platform/Graphics/RGBAColor.h>

#include <QImage>
#include <QRgb>
#include <QString>

#include <gtest/gtest.h>

#include <memory>

namespace tftest {

// A premultiplied pixel, components 0 to 255.
struct Pixel {
    int a = 0, r = 0, g = 0, b = 0;
};

inline const Pixel kRed{255, 255, 0, 0};
inline const Pixel kBlue{255, 0, 0, 255};
inline const Pixel kClear{};

// The premultiplied pixel in column x of row `row` counted from the top (32-bit formats).
Pixel pixelAt(const QImage& image, int x, int row);
Pixel pixelAt(platform::BitmapContext& context, int x, int row);

// A premultiplied pixel from unpremultiplied components 0..1.
Pixel premultiplied(double r, double g, double b, double a = 1);

::testing::AssertionResult pixelNear(const Pixel& actual, const Pixel& expected, int tolerance = 2);

// The unpremultiplied colour at (x, y) from the top-left of a picture, or of a picture
// file (0, and a failed test, when it cannot be read).
QRgb pixelOf(const QImage& image, int x, int y);
QRgb pixelOf(const QString& path, int x, int y);

// Every channel within `tolerance` (0..255 units).
bool rgbNear(QRgb a, QRgb b, int tolerance);
// Colour components (0..1) within `tolerance`.
::testing::AssertionResult colorNear(const platform::RGBAColor& actual, const platform::RGBAColor& expected,
                                     double tolerance);

// A transparent bitmap of one pixel per point that is the current context while it
// lives; its pixels read back in y-up cells.
class CurrentBitmap {
public:
    CurrentBitmap(int width, int height);
    CurrentBitmap(const CurrentBitmap&) = delete;
    CurrentBitmap& operator=(const CurrentBitmap&) = delete;

    platform::BitmapContext& context() const { return *m_context; }
    int width() const { return m_context->pixelsWide(); }
    int height() const { return m_context->pixelsHigh(); }
    // The unpremultiplied colour of the pixel whose y-up cell starts at (x, y).
    platform::RGBAColor color(int x, int y) const;
    int alpha(int x, int y) const;

private:
    std::unique_ptr<platform::BitmapContext> m_context;
    platform::GraphicsContext::CurrentScope m_scope;
};

// A new transparent bitmap context (a failed test when it cannot be made).
std::unique_ptr<platform::BitmapContext> makeBitmap(int w, int h, double scale = 1, bool flipped = false);

// Maps a rectangle given in the base space (device pixels, y up from the bottom) to
// the context's current user space.
platform::Rect baseRectToUser(const platform::GraphicsContext& context, const platform::Rect& base);

}  // namespace tftest
