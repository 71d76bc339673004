/*
 * Reads single pixels from images and bitmap contexts and compares them with expected colours
 * within a tolerance. The pixelAt functions return the stored channels unchanged, which suits
 * comparison with premultiplied, whereas pixelOf and CurrentBitmap::color give colours with alpha
 * divided out. Rows count from the top in pixelAt and pixelOf, but from the bottom in
 * CurrentBitmap.
 */
#include <tests/support/Pixels.h>

#include <Platform/Core/Error.h>
#include <Platform/Graphics/GraphicsContext.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace tftest {

Pixel pixelAt(const QImage& image, int x, int row)
{
    // Takes the pixel as one 32-bit word with alpha in the top byte, so the image must have four
    // bytes a pixel: 0x80402010 reads as (128, 64, 32, 16). The coordinates are not checked and
    // must lie inside the image.
    std::uint32_t v;
    std::memcpy(&v, image.constScanLine(row) + 4 * x, 4);
    return {int(v >> 24), int((v >> 16) & 0xff), int((v >> 8) & 0xff), int(v & 0xff)};
}

Pixel pixelAt(platform::BitmapContext& context, int x, int row)
{
    return pixelAt(context.image(), x, row);
}

Pixel premultiplied(double r, double g, double b, double a)
{
    // Rounds once, after multiplying by alpha: full red at alpha 0.5 gives 127.5, hence 128 for
    // both red and alpha.
    auto c = [a](double v) { return int(std::lround(v * a * 255)); };
    return {int(std::lround(a * 255)), c(r), c(g), c(b)};
}

::testing::AssertionResult pixelNear(const Pixel& actual, const Pixel& expected, int tolerance)
{
    const bool ok = std::abs(actual.a - expected.a) <= tolerance && std::abs(actual.r - expected.r) <= tolerance
        && std::abs(actual.g - expected.g) <= tolerance && std::abs(actual.b - expected.b) <= tolerance;
    if (ok)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (a r g b) = (" << actual.a << " " << actual.r << " " << actual.g
                                         << " " << actual.b << "), expected (" << expected.a << " " << expected.r
                                         << " " << expected.g << " " << expected.b << ") within " << tolerance;
}

QRgb pixelOf(const QImage& image, int x, int y)
{
    // QImage::pixel returns premultiplied values as stored, so the conversion is what divides
    // alpha out.
    return image.convertToFormat(QImage::Format_ARGB32).pixel(x, y);
}

QRgb pixelOf(const QString& path, int x, int y)
{
    const QImage image(path);
    // The expectation does not stop the test, so a picture that fails to load still needs a return
    // value, here 0.
    EXPECT_FALSE(image.isNull()) << path.toStdString();
    return image.isNull() ? 0 : pixelOf(image, x, y);
}

bool rgbNear(QRgb a, QRgb b, int tolerance)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance && std::abs(qAlpha(a) - qAlpha(b)) <= tolerance;
}

::testing::AssertionResult colorNear(const platform::RGBAColor& a, const platform::RGBAColor& e, double tolerance)
{
    if (std::abs(a.r - e.r) <= tolerance && std::abs(a.g - e.g) <= tolerance && std::abs(a.b - e.b) <= tolerance &&
        std::abs(a.a - e.a) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.r << ", " << a.g << ", " << a.b << ", " << a.a << ") is not within "
                                         << tolerance << " of (" << e.r << ", " << e.g << ", " << e.b << ", " << e.a
                                         << ")";
}

CurrentBitmap::CurrentBitmap(int width, int height)
    : m_context(platform::BitmapContext::create(width, height)), m_scope(m_context.get())
{
}

platform::RGBAColor CurrentBitmap::color(int x, int y) const
{
    // Flips the row: with a height of 10, y = 0 reads image row 9.
    const QRgb p = m_context->image().pixel(x, height() - 1 - y);
    const int a = qAlpha(p);
    // Returning early avoids a division by zero below. Otherwise a stored red of 64 at alpha 128
    // gives 0.5.
    if (a == 0)
        return platform::RGBAColor::clear();
    return {qRed(p) / double(a), qGreen(p) / double(a), qBlue(p) / double(a), a / 255.0};
}

int CurrentBitmap::alpha(int x, int y) const
{
    return qAlpha(m_context->image().pixel(x, height() - 1 - y));
}

std::unique_ptr<platform::BitmapContext> makeBitmap(int w, int h, double scale, bool flipped)
{
    platform::Error error;
    auto context = platform::BitmapContext::create(w, h, scale, flipped, &error);
    // A failed creation is reported but null is still returned, so callers must check before using
    // it.
    EXPECT_TRUE(context) << error.localizedFailureReason().toStdString();
    return context;
}

platform::Rect baseRectToUser(const platform::GraphicsContext& context, const platform::Rect& base)
{
    const auto inverse = context.ctm().inverted();
    EXPECT_TRUE(inverse.has_value());
    // A matrix without an inverse fails the test and yields the null rectangle.
    return inverse ? inverse->applyToRect(base) : platform::Rect::null();
}

}  // namespace tftest
