// Drawing laid-out text: glyph outlines in their colours into bitmaps (sampled
// pixels), backgrounds and underlines, the context's state, and PDF that keeps text.

#include <tests/support/Pixels.h>
#include <tests/support/ToolRun.h>
#include <tests/support/Files.h>
#include "TextLayoutTestSupport.h"

#include <Platform/Graphics/Color.h>
#include <Platform/Graphics/GlyphMaskCache.h>
#include <Platform/Graphics/GraphicsContext.h>
#include <Platform/Graphics/PDFContext.h>
#include <Platform/Text/GlyphOutlineCache.h>
#include <Platform/Text/TextAttributes.h>
#include <Platform/Text/TextColorReader.h>

#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

using namespace platform;
using namespace layouttest;
using tftest::Pixel;
using tftest::pixelAt;
using tftest::pixelNear;

namespace {

// The colour value of these tests (the colour kit brings the real one).
class TestColor final : public CustomValue {
public:
    explicit TestColor(RGBAColor c) : color(c) {}
    QString typeName() const override { return QStringLiteral("TestColor"); }
    bool isEqual(const CustomValue& other) const override { return static_cast<const TestColor&>(other).color == color; }
    std::size_t hash() const override { return std::size_t(color.r * 255) ^ (std::size_t(color.g * 255) << 8); }
    RGBAColor color;
};

Value colorValue(RGBAColor c)
{
    return Value(std::make_shared<const TestColor>(c));
}

class TextDrawing : public testing::Test {
protected:
    void SetUp() override
    {
        setTextColorReader([](const Value& v) -> std::optional<RGBAColor> {
            if (const TestColor* c = v.customAs<TestColor>())
                return c->color;
            return std::nullopt;
        });
    }
    void TearDown() override { setTextColorReader(nullptr); }
};

// The centre of a glyph's ink in container coordinates.
Point inkCentre(LayoutManager& lm, std::uint64_t glyph, const Font& font)
{
    const Path& outline = GlyphOutlineCache::outline(font.rawFont(), lm.glyphAtIndex(glyph));
    const Rect ink = outline.boundingBox();
    const Point at = lm.locationForGlyphAtIndex(glyph);
    const Rect fragment = lm.lineFragmentRectForGlyphAtIndex(glyph);
    return Point(fragment.minX() + at.x + ink.midX(), fragment.minY() + at.y + ink.midY());
}

int countPixels(const QImage& image, const std::function<bool(const Pixel&)>& match)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += match(pixelAt(image, x, y)) ? 1 : 0;
    return count;
}

}  // namespace

TEST_F(TextDrawing, GlyphsFillTheirOutlinesInTheirColours)
{
    const Font font = dejaVu(24);
    AttributedString s = text(QStringLiteral("Il Il"), font);
    s.addAttribute(NSForegroundColorAttributeName, colorValue({1, 0, 0, 1}), Range(0, 2));
    TextSystem system = makeTextSystem(s, Size(200, 60), 0);
    LayoutManager& lm = *system.layoutManager;
    auto bitmap = tftest::makeBitmap(200, 60, 1, true);
    const Point origin(10, 5);
    {
        GraphicsContext::CurrentScope scope(bitmap.get());
        lm.drawGlyphsForGlyphRange(lm.glyphRangeForTextContainer(system.container.get()), origin);
    }
    const QImage image = bitmap->image();
    // The stems of "I": red in the first word, black (the default) in the second.
    const Point red = inkCentre(lm, 0, font), black = inkCentre(lm, 3, font);
    EXPECT_TRUE(pixelNear(pixelAt(image, int(origin.x + red.x), int(origin.y + red.y)), tftest::kRed, 8));
    EXPECT_TRUE(pixelNear(pixelAt(image, int(origin.x + black.x), int(origin.y + black.y)), Pixel{255, 0, 0, 0}, 8));
    // Between the words, and outside the text, nothing.
    const Point space = Point(origin.x + lm.lineFragmentRectForGlyphAtIndex(2).minX() + lm.locationForGlyphAtIndex(2).x + 2,
                              origin.y + red.y);
    EXPECT_TRUE(pixelNear(pixelAt(image, int(space.x), int(space.y)), tftest::kClear, 0));
    const Rect used = lm.usedRectForTextContainer(system.container.get()).offsetBy(origin.x, origin.y);
    int outside = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (!used.insetBy(-1, -1).contains(Point(x + 0.5, y + 0.5)) && pixelAt(image, x, y).a > 0)
                ++outside;
    EXPECT_EQ(outside, 0);
    EXPECT_GT(countPixels(image, [](const Pixel& p) { return p.a > 200 && p.r > 200; }), 20);
}

TEST_F(TextDrawing, BackgroundsUnderlinesAndTheContextState)
{
    const Font font = dejaVu(40);
    AttributedString s = text(QStringLiteral("oo oo"), font);
    s.addAttribute(NSBackgroundColorAttributeName, colorValue({1, 1, 0, 1}), Range(0, 2));
    s.addAttribute(NSUnderlineStyleAttributeName, Value(NSUnderlineStyleSingle), Range(3, 2));
    s.addAttribute(NSUnderlineColorAttributeName, colorValue({0, 0, 1, 1}), Range(3, 2));
    TextSystem system = makeTextSystem(s, Size(300, 80), 0);
    LayoutManager& lm = *system.layoutManager;
    auto bitmap = tftest::makeBitmap(300, 80, 1, true);
    {
        GraphicsContext::CurrentScope scope(bitmap.get());
        const Range all = lm.glyphRangeForTextContainer(system.container.get());
        lm.drawBackgroundForGlyphRange(all, Point());
        lm.drawGlyphsForGlyphRange(all, Point());
    }
    const QImage image = bitmap->image();
    const Rect line = lm.lineFragmentUsedRectForGlyphAtIndex(0);
    const double baseline = lm.locationForGlyphAtIndex(0).y;
    // Above the "o" of the first word: the background. Inside its bowl too.
    const Point o = inkCentre(lm, 0, font);
    EXPECT_TRUE(pixelNear(pixelAt(image, int(o.x), int(line.minY() + 2)), Pixel{255, 255, 255, 0}, 2));
    EXPECT_TRUE(pixelNear(pixelAt(image, int(o.x), int(o.y)), Pixel{255, 255, 255, 0}, 8));
    // Under the second word, on the underline's row: blue, across the whole word only.
    const QRawFont raw = font.rawFont();
    const int row = int(baseline + raw.underlinePosition());
    // The most covered pixel of the rows around the underline, in the glyphs' side
    // bearings (no ink of the "o" there).
    auto underlineAt = [&](double x) {
        Pixel best;
        for (int r = row - 1; r <= row + 1; ++r)
            if (pixelAt(image, int(x), r).a > best.a)
                best = pixelAt(image, int(x), r);
        return best;
    };
    for (double x : {lm.locationForGlyphAtIndex(3).x + 1, lm.locationForGlyphAtIndex(4).x + 0.5}) {
        const Pixel p = underlineAt(x);
        EXPECT_GT(p.a, 180) << "x " << x;
        EXPECT_EQ(p.b, p.a);   // blue
        EXPECT_EQ(p.r + p.g, 0);
    }
    EXPECT_EQ(underlineAt(lm.locationForGlyphAtIndex(1).x + 4).b, 0);   // first word: no underline

    // Text takes the context's alpha and clip.
    TextSystem plain = makeTextSystem(text(QStringLiteral("Il"), dejaVu(24)), Size(200, 60), 0);
    auto half = tftest::makeBitmap(200, 60, 1, true);
    {
        GraphicsContext::CurrentScope scope(half.get());
        half->setAlpha(0.5);
        half->clipToRect(Rect(0, 0, 200, inkCentre(*plain.layoutManager, 0, dejaVu(24)).y));
        plain.layoutManager->drawGlyphsForGlyphRange(Range(0, 2), Point());
    }
    const Point stem = inkCentre(*plain.layoutManager, 0, dejaVu(24));
    EXPECT_TRUE(pixelNear(pixelAt(half->image(), int(stem.x), int(stem.y) - 3), Pixel{128, 0, 0, 0}, 3));
    EXPECT_EQ(pixelAt(half->image(), int(stem.x), int(stem.y) + 3).a, 0);
}

TEST_F(TextDrawing, GlyphMasksDrawWhatOutlinesDraw)
{
    // Bitmaps that keep glyph masks draw the glyphs their outlines fill, within the
    // eighth of a pixel the quarter-pixel phases move them: at both scales, flipped or
    // not (the glyphs then stand on their heads in both), in colours, with alpha and a
    // clip; a rotated context fills the outlines as before.
    AttributedString s = text(QStringLiteral("Waltz, nymph, for quick jigs vex Bud. Il1 mm"), dejaVu(13.3));
    s.addAttribute(NSForegroundColorAttributeName, colorValue({0.8, 0.1, 0.2, 1}), Range(7, 5));
    s.addAttribute(NSFontAttributeName, comicNeue(17.1).toValue(), Range(20, 10));
    TextSystem system = makeTextSystem(s, Size(190, 200), 0);
    LayoutManager& lm = *system.layoutManager;
    const Range all = lm.glyphRangeForTextContainer(system.container.get());
    struct Case {
        double scale;
        bool flipped;
        double alpha;
        double rotation;
    };
    for (const Case c : {Case{1, true, 1, 0}, Case{2, true, 1, 0}, Case{1, false, 1, 0}, Case{2, true, 0.5, 0},
                         Case{1, true, 1, 0.3}}) {
        SCOPED_TRACE(testing::Message() << "scale " << c.scale << " flipped " << c.flipped << " alpha " << c.alpha
                                        << " rotation " << c.rotation);
        auto draw = [&](bool masks) {
            auto bitmap = tftest::makeBitmap(int(200 * c.scale), int(200 * c.scale), c.scale, c.flipped);
            bitmap->setCachesGlyphMasks(masks);
            GraphicsContext::CurrentScope scope(bitmap.get());
            bitmap->setAlpha(c.alpha);
            bitmap->clipToRect(Rect(0, 0, 200, 150));
            if (c.rotation != 0)
                bitmap->rotateCTM(c.rotation);
            lm.drawGlyphsForGlyphRange(all, Point(3.3, c.flipped ? 2.7 : 60.2));
            return bitmap->image().copy();
        };
        GlyphMaskCache::clear();
        const QImage outlines = draw(false);
        const std::size_t masksBefore = GlyphMaskCache::cachedMaskCount();
        const QImage masks = draw(true);
        const std::size_t masksMade = GlyphMaskCache::cachedMaskCount() - masksBefore;
        // Drawn again, the text needs no new masks.
        draw(true);
        EXPECT_EQ(GlyphMaskCache::cachedMaskCount() - masksBefore, masksMade);
        long inkOutlines = 0, inkMasks = 0;
        int largest = 0;
        for (int y = 0; y < outlines.height(); ++y)
            for (int x = 0; x < outlines.width(); ++x) {
                const Pixel a = pixelAt(outlines, x, y), b = pixelAt(masks, x, y);
                inkOutlines += a.a;
                inkMasks += b.a;
                largest = std::max({largest, std::abs(a.a - b.a), std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
                // The clip holds for both.
                if (c.rotation == 0 && (c.flipped ? y >= 150 * c.scale : y < 50 * c.scale)) {
                    ASSERT_EQ(b.a, 0) << x << ", " << y;
                }
            }
        EXPECT_GT(inkOutlines, 2000 * c.scale * c.scale * c.alpha);
        if (c.rotation != 0) {
            EXPECT_EQ(largest, 0);   // outlines
            EXPECT_EQ(masksMade, 0u);
        } else {
            EXPECT_GT(masksMade, 10u);
            // An edge moved by at most an eighth of a pixel, or two edges in one pixel.
            EXPECT_LE(largest, 80);
            EXPECT_NEAR(double(inkMasks) / double(inkOutlines), 1.0, 0.01);
        }
    }
}

TEST_F(TextDrawing, PDFKeepsTextAsText)
{
    // A PDF keeps text as text: the fonts are embedded, a text extractor finds the words
    // (right-to-left ones too) and nothing becomes a picture. Told not to, the context
    // fills glyph outlines: no fonts and no text.
    for (const bool keepsText : {true, false}) {
        SCOPED_TRACE(keepsText ? "text" : "outlines");
        const QString path = tftest::temporaryPath(keepsText ? QStringLiteral("text.pdf") : QStringLiteral("outlines.pdf"));
        auto pdf = PDFContext::createForFile(path, Rect(0, 0, 300, 120), true);
        ASSERT_TRUE(pdf);
        EXPECT_TRUE(pdf->keepsTextAsText());
        pdf->setKeepsTextAsText(keepsText);
        AttributedString s = text(QStringLiteral("Vector words in a balloon, \u05E9\u05DC\u05D5\u05DD"), dejaVu(18));
        s.addAttribute(NSForegroundColorAttributeName, colorValue({0, 0, 1, 1}), Range(0, 6));
        TextSystem system = makeTextSystem(s, Size(260, 100), 5);
        pdf->beginPage();
        {
            GraphicsContext::CurrentScope scope(pdf.get());
            system.layoutManager->drawGlyphsForGlyphRange(Range(0, s.length()), Point(20, 10));
        }
        pdf->endPage();
        ASSERT_TRUE(pdf->close());

        QByteArray out;
        ASSERT_TRUE(tftest::ranSuccessfully(tftest::runTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), path}), &out));
        EXPECT_EQ(out.trimmed().split('\n').size(), 2) << out.toStdString();   // the header only
        ASSERT_TRUE(tftest::ranSuccessfully(tftest::runTool(QStringLiteral("pdffonts"), {path}), &out));
        const QList<QByteArray> fonts = out.trimmed().split('\n').mid(2);
        if (keepsText) {
            // Subsets of the one font (cairo puts Latin and other glyphs apart), embedded.
            ASSERT_FALSE(fonts.isEmpty()) << out.toStdString();
            const qsizetype embedded = out.indexOf(" emb ") + 1;
            for (const QByteArray& font : fonts) {
                EXPECT_TRUE(font.contains("+DejaVuSans ")) << out.toStdString();
                EXPECT_EQ(font.mid(embedded, 3), "yes") << out.toStdString();
            }
        } else {
            EXPECT_TRUE(fonts.isEmpty()) << out.toStdString();
        }
        ASSERT_TRUE(tftest::ranSuccessfully(tftest::runTool(QStringLiteral("pdftotext"), {path, QStringLiteral("-")}), &out));
        const QString extracted = QString::fromUtf8(out).simplified();
        if (keepsText) {
            EXPECT_TRUE(extracted.contains(QStringLiteral("Vector words in a balloon,"))) << out.toStdString();
            EXPECT_TRUE(extracted.contains(QStringLiteral("\u05E9\u05DC\u05D5\u05DD"))) << out.toStdString();
        } else {
            EXPECT_TRUE(extracted.isEmpty()) << out.toStdString();
        }
        ASSERT_TRUE(tftest::ranSuccessfully(tftest::runTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), path})));

        // Rendered again by poppler, the blue word and the rest are there.
        const QString png = tftest::temporaryPath(keepsText ? QStringLiteral("text") : QStringLiteral("outlines"));
        ASSERT_TRUE(tftest::ranSuccessfully(tftest::runTool(QStringLiteral("pdftoppm"),
                                         {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"),
                                          QStringLiteral("-singlefile"), path, png})));
        QImage page(png + QStringLiteral(".png"));
        ASSERT_FALSE(page.isNull());
        page = page.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const int blue = countPixels(page, [](const Pixel& p) { return p.b > 200 && p.r < 80; });
        const int dark = countPixels(page, [](const Pixel& p) { return p.r < 80 && p.g < 80 && p.b < 80; });
        EXPECT_GT(blue, 50);
        EXPECT_GT(dark, 200);
    }
}

// Attributes hold the colour kit's values; they read as their colour without any reader.
TEST(TextColors, ColourValuesReadWithoutAReader)
{
    setTextColorReader(nullptr);
    const RGBAColor fallback(0, 0, 0, 1);
    EXPECT_EQ(textColorFromValue(Color::colorWithCalibratedRed(1, 0, 0, 0.5).toValue(), fallback), RGBAColor(1, 0, 0, 0.5));
    EXPECT_TRUE(isTextColor(Color::whiteColor().toValue()));
    EXPECT_FALSE(isTextColor(Value(QStringLiteral("red"))));
    EXPECT_EQ(textColorFromValue(Value(), fallback), fallback);
}
