// The glyph outlines a text element keeps between draws: drawn again while nothing
// changes, made anew after a change of the text, its attributes, the style, the frame or
// the outline, so that a kept drawing always matches a fresh one.

#include "TextTestSupport.h"

#include <ZVDodudKit/Model/Drawing/PlainDrawingContext.h>

#include <ZVGraphicsKit/Text/ZVVerticalLayoutManager.h>

#include <tests/support/Pixels.h>

#include <Platform/Graphics/BitmapContext.h>
#include <Platform/Graphics/Color.h>

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>

#include <functional>

using namespace texttest;
using platform::Point;
using platform::Rect;
using platform::Size;
using platform::Value;

namespace {

class TextElementDrawingTest : public modeltest::ModelTest {};

constexpr int kSide = 160;

// The element's text alone, drawn into a fresh white bitmap.
QImage drawnText(TextElement& element)
{
    auto bitmap = tftest::makeBitmap(kSide, kSide, 1, true);
    bitmap->setFillColor(platform::RGBAColor{1, 1, 1, 1});
    bitmap->fillRect(Rect(0, 0, kSide, kSide));
    ZVDodudModel::PlainDrawingContext context(bitmap.get());
    element.drawStringWithContext(context);
    return bitmap->image().copy();
}

int differingPixels(const QImage& a, const QImage& b)
{
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

std::shared_ptr<Caption> caption()
{
    auto element = std::make_shared<Caption>(Size(120, 80), captionStyle(14));
    element->moveToPoint(Point(80, 80));
    element->setString(text(QStringLiteral("Meanwhile, far below the city, the machine woke."), 14));
    element->updateStringFromStyle();
    return element;
}

TEST_F(TextElementDrawingTest, ASecondDrawReusesTheGlyphOutlinesAndLooksTheSame)
{
    auto element = caption();
    const std::uint64_t before = TextElement::textDrawingCount();
    const QImage first = drawnText(*element);
    EXPECT_EQ(TextElement::textDrawingCount(), before + 1);
    const QImage second = drawnText(*element);
    EXPECT_EQ(TextElement::textDrawingCount(), before + 1) << "nothing changed: the kept outlines are drawn";
    EXPECT_EQ(differingPixels(first, second), 0);
    EXPECT_EQ(differingPixels(first, drawnText(*std::static_pointer_cast<Caption>(element->copy()))), 0);

    // Purged (after a printed sheet), the outlines are let go and made again, the same.
    const std::uint64_t beforePurge = TextElement::textDrawingCount();
    element->purge();
    const QImage third = drawnText(*element);
    EXPECT_EQ(TextElement::textDrawingCount(), beforePurge + 1);
    EXPECT_EQ(differingPixels(first, third), 0);
}

// An export purges every page after drawing it: the element lets go of its glyph outlines
// and its layout, and the next draw lays it out again to the same pixels. A highlight lives
// in the layout, so a highlighted element keeps it (and still shows it).
TEST_F(TextElementDrawingTest, APurgedElementLetsGoOfItsLayoutAndDrawsTheSameAgain)
{
    for (const bool highlighted : {false, true}) {
        SCOPED_TRACE(highlighted ? "highlighted" : "plain");
        auto element = caption();
        if (highlighted)
            element->highlightRange(platform::Range(0, 9));
        const QImage first = drawnText(*element);
        ASSERT_NE(element->layoutManager(), nullptr);
        element->purge();
        EXPECT_EQ(element->layoutManager() == nullptr, !highlighted);
        const std::uint64_t count = TextElement::textDrawingCount();
        const QImage again = drawnText(*element);
        EXPECT_EQ(TextElement::textDrawingCount(), count + 1) << "the glyph outlines were made anew";
        EXPECT_EQ(differingPixels(first, again), 0);
        // Purged twice, then changed before the next draw: laid out as a fresh copy is.
        element->purge();
        element->purge();
        element->setSize(Size(100, 100));
        auto fresh = std::static_pointer_cast<Caption>(element->copy());
        if (highlighted)
            fresh->highlightRange(platform::Range(0, 9));
        EXPECT_EQ(differingPixels(drawnText(*element), drawnText(*fresh)), 0);
    }
}

TEST_F(TextElementDrawingTest, EveryChangeThatMovesAGlyphDrawsAnew)
{
    struct Case {
        const char* what;
        std::function<void(Caption&)> change;
    };
    const std::vector<Case> cases = {
        {"text", [](Caption& c) { c.setString(text(QStringLiteral("Other words, fewer of them."), 14)); }},
        {"attributes", [](Caption& c) { c.setTextColor(platform::Color::colorWithCalibratedRed(0.9, 0, 0, 1).toValue()); }},
        {"style", [](Caption& c) { c.styleDef()->changeValue(Value(18.0f), StyleTextMargin); }},
        {"frame size", [](Caption& c) { c.setSize(Size(90, 100)); }},
        {"frame place", [](Caption& c) { c.moveToPoint(Point(70, 90)); }},
        {"outline", [](Caption& c) { c.setIntValue(1, StyleShapeType); }},
        {"highlight", [](Caption& c) { c.highlightRange(platform::Range(0, 9)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto element = caption();
        const QImage before = drawnText(*element);
        drawnText(*element);
        const std::uint64_t count = TextElement::textDrawingCount();
        c.change(*element);
        const QImage after = drawnText(*element);
        EXPECT_EQ(TextElement::textDrawingCount(), count + 1);
        EXPECT_GT(differingPixels(before, after), 0) << "the change shows";
        // A copy has nothing kept: what the element draws now is what a fresh one draws.
        auto fresh = std::static_pointer_cast<Caption>(element->copy());
        if (c.what == std::string("highlight"))
            fresh->highlightRange(platform::Range(0, 9));
        EXPECT_EQ(differingPixels(after, drawnText(*fresh)), 0);
    }
}

// The default caption's face (the tests' stand-in lettering face) draws every letter of
// the text itself: a capital that came out of a face as a filled square, the rest from
// a fallback face, once stood in balloons and captions. What the element draws from its
// kept outlines matches the glyphs' own outlines placed where the layout put them.
TEST_F(TextElementDrawingTest, ADefaultCaptionDrawsEveryLetterFromItsStylesFaceAsItsOutline)
{
    auto style = Stylesheet::defaultStyleForType(QStringLiteral("Caption"));
    const platform::Font styleFont = platform::Font::fromValue(style->valueForKey(StyleFontFont));
    ASSERT_FALSE(styleFont.isNull());
    const platform::Font font = platform::Font::fontWithName(styleFont.fontName(), 20);
    ASSERT_FALSE(font.isNull());
    style->changeValue(font.toValue(), StyleFontFont);
    auto element = std::make_shared<Caption>(Size(150, 120), style);
    element->moveToPoint(Point(80, 80));
    element->setString(platform::AttributedString(QStringLiteral("And then. After it, Zed!"),
                                                  platform::ValueMap{{platform::NSFontAttributeName, font.toValue()}}));
    element->updateStringFromStyle();
    const QImage drawn = drawnText(*element);

    platform::LayoutManager& layout = *element->layoutManager();
    const QString string = element->string().string();
    QPainterPath outlines;
    outlines.setFillRule(Qt::WindingFill);
    int letters = 0;
    QString fallingBack;
    for (std::uint64_t g = 0; g < layout.numberOfGlyphs(); ++g) {
        const QChar c = string.at(qsizetype(layout.characterIndexForGlyphAtIndex(g)));
        if (c.isSpace())
            continue;
        ++letters;
        const QRawFont raw = layout.rawFontForGlyphAtIndex(g);
        if (raw.familyName() != font.familyName())
            fallingBack += c;
        const Rect line = layout.lineFragmentRectForGlyphAtIndex(g);
        const Point at = layout.locationForGlyphAtIndex(g);
        outlines.addPath(raw.pathForGlyph(layout.glyphAtIndex(g))
                             .translated(element->frame().origin.x + line.origin.x + at.x,
                                         element->frame().origin.y + line.origin.y + at.y));
    }
    EXPECT_EQ(letters, 20);
    EXPECT_EQ(fallingBack, QString()) << "letters drawn from another face than " << font.familyName().toStdString();

    QImage reference(drawn.size(), drawn.format());
    reference.fill(Qt::white);
    QPainter painter(&reference);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(outlines, Qt::black);
    painter.end();
    // Both are antialiased on their own: edges may differ by a shade, ink may not.
    int ink = 0, differing = 0;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x) {
            const int a = qGray(drawn.pixel(x, y)), b = qGray(reference.pixel(x, y));
            ink += b < 128;
            differing += std::abs(a - b) > 128;
        }
    EXPECT_GT(ink, 300);
    EXPECT_LT(differing, ink / 50) << ink << " pixels of ink";
}

}  // namespace
