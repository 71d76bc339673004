// Drawing balloons: the merged outline and the stroked extent kept between draws, hit testing that agrees with
// the drawn outline, text inside the outline, and a contact sheet of every kind.

#include "BalloonTestSupport.h"

#include <ZVDodudKit/Model/Balloons/MergedOutlineStore.h>
#include <ZVDodudKit/Model/Drawing/PlainDrawingContext.h>
#include <ZVGraphicsKit/Paths/ZVBezierPath.h>
#include <ZVGraphicsKit/Text/ZVShapeTextContainer.h>
#include <ZVGraphicsKit/Text/ZVVerticalLayoutManager.h>

#include <tests/support/PathTestSupport.h>
#include <tests/support/Pixels.h>
#include <tests/support/TestPaths.h>

#include <Platform/Graphics/BitmapContext.h>
#include <Platform/Graphics/GraphicsContext.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

using namespace balloontest;
using platform::Point;
using platform::Range;
using platform::Rect;
using platform::Size;
using platform::Value;

namespace {

class BalloonDrawingTest : public modeltest::ModelTest {};

// A balloon of the type with the text, its primary bubble centred on the point.
std::shared_ptr<Balloon> balloonAt(std::int32_t type, const QString& text, Point at, double pointSize = 11)
{
    auto balloon = Balloon::balloonWithTypeStyleAndText(type, balloonStyle(pointSize), text);
    balloon->moveToPoint(at);
    return balloon;
}

std::unique_ptr<platform::BitmapContext> whiteBitmap(int w, int h)
{
    auto bitmap = tftest::makeBitmap(w, h, 1, true);
    bitmap->setFillColor(platform::RGBAColor{1, 1, 1, 1});
    bitmap->fillRect(Rect(0, 0, w, h));
    return bitmap;
}

bool dark(const tftest::Pixel& p)
{
    return p.a > 128 && p.r + p.g + p.b < 3 * 128;
}

TEST_F(BalloonDrawingTest, SecondDrawReusesEveryMergedOutline)
{
    auto bitmap = whiteBitmap(400, 300);
    ZVDodudModel::PlainDrawingContext context(bitmap.get());
    auto balloon = balloonAt(kBalloonTypeSpeech, QStringLiteral("Who goes there?"), Point(150, 120));
    addBubble(*balloon, Point(260, 200), QStringLiteral("Only me."));
    balloon->drawWithContext(context);
    const std::uint64_t afterFirst = Balloon::mergeCount();
    balloon->drawWithContext(context);
    EXPECT_TRUE(balloon->containsPoint(balloon->primaryBubble()->center()));
    EXPECT_EQ(Balloon::mergeCount(), afterFirst);
    // A change is seen: the next draw merges again.
    balloon->primaryBubble()->moveToPoint(Point(140, 110));
    balloon->drawWithContext(context);
    EXPECT_GT(Balloon::mergeCount(), afterFirst);
    ASSERT_EQ(bitmap->gStateDepth(), 0);
}

// The stroked extent is kept until the balloon, a part or the style changes: after each
// edit the kept extent equals one worked out afresh, and it differs from the one before.
TEST_F(BalloonDrawingTest, TheKeptStrokedExtentFollowsEveryEdit)
{
    auto balloon = balloonAt(kBalloonTypeSpeech, QStringLiteral("Who goes there?"), Point(150, 120));
    addBubble(*balloon, Point(260, 200), QStringLiteral("Only me."));
    struct Edit {
        const char* name;
        std::function<void()> apply;
    };
    const std::vector<Edit> edits = {
        {"bubble moved", [&] { balloon->primaryBubble()->moveToPoint(Point(140, 110)); }},
        {"balloon moved", [&] { balloon->moveToPoint(Point(180, 150)); }},
        {"turned", [&] { balloon->rotateByDegrees(20); }},
        {"bubble added", [&] { addBubble(*balloon, Point(330, 260), QStringLiteral("Go away.")); }},
        {"style's stroke widened", [&] { balloon->styleDef()->setFloatValue(9, StyleStrokeWidth); }},
        {"style's tail changed", [&] { balloon->styleDef()->setIntValue(2, StyleBalloonTailType); }},
        {"own stroke widened", [&] { balloon->setFloatValue(14, StyleStrokeWidth); }},
    };
    Rect before = balloon->strokedExtent();
    EXPECT_EQ(before, balloon->Element::strokedExtent());
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.name);
        edit.apply();
        const Rect kept = balloon->strokedExtent();
        EXPECT_EQ(kept, balloon->Element::strokedExtent());
        EXPECT_NE(kept, before);
        before = kept;
    }
    balloon->purge();
    EXPECT_EQ(balloon->strokedExtent(), balloon->Element::strokedExtent());
}

// An export purges every page after drawing it: the balloon lets go of its merged outline,
// its tails of theirs and its bubbles of their text layouts, and the next draw makes them
// again to the same pixels, with hit testing as before. The merge itself comes back from
// the store of merged outlines; with the store emptied it is made anew, to the same pixels.
TEST_F(BalloonDrawingTest, APurgedBalloonDrawsTheSamePixelsAgain)
{
    for (const std::int32_t type : {kBalloonTypeSpeech, kBalloonTypeThought}) {
        SCOPED_TRACE(type);
        auto balloon = balloonAt(type, QStringLiteral("Who goes there?"), Point(150, 120));
        addBubble(*balloon, Point(260, 200), QStringLiteral("Only me."));
        balloon->rotateByDegrees(10);
        auto draw = [&] {
            auto bitmap = whiteBitmap(400, 300);
            ZVDodudModel::PlainDrawingContext context(bitmap.get());
            balloon->drawWithContext(context);
            return bitmap->image().copy();
        };
        const QImage first = draw();
        const Point inside = balloon->primaryBubble()->center();
        EXPECT_TRUE(balloon->containsPoint(inside));
        balloon->purge();
        for (const std::shared_ptr<Bubble>& bubble : balloon->bubbles())
            EXPECT_EQ(bubble->layoutManager(), nullptr);
        const std::uint64_t merges = Balloon::mergeCount();
        const QImage again = draw();
        EXPECT_EQ(Balloon::mergeCount(), merges) << "the merged outline came from the store";
        EXPECT_EQ(first, again);
        EXPECT_TRUE(balloon->containsPoint(inside));
        EXPECT_FALSE(balloon->containsPoint(Point(5, 5)));
        balloon->purge();
        MergedOutlineStore::shared().clear();
        const QImage afresh = draw();
        EXPECT_GT(Balloon::mergeCount(), merges) << "the merged outline was made anew";
        EXPECT_EQ(first, afresh);
        EXPECT_TRUE(balloon->containsPoint(inside));
    }
}

TEST_F(BalloonDrawingTest, HitTestingAgreesWithTheDrawnOutline)
{
    for (float angle : {0.0f, 25.0f}) {
        SCOPED_TRACE(angle);
        auto bitmap = whiteBitmap(400, 300);
        ZVDodudModel::PlainDrawingContext context(bitmap.get());
        auto balloon = balloonAt(kBalloonTypeSpeech, QStringLiteral("Where are you?"), Point(150, 120));
        addBubble(*balloon, Point(240, 190), QStringLiteral("Down here!"));
        balloon->rotateByDegrees(angle);
        // The outline alone, filled black without stroke.
        balloon->setBoolValue(false, StyleStrokeEnabled);
        {
            platform::GraphicsContext::CurrentScope scope(bitmap.get());
            bitmap->setFillColor(platform::RGBAColor{0, 0, 0, 1});
            ZVBezierPath::bezierPath()->fill();
            balloon->mergedOutline()->fill();
        }
        const QImage image = bitmap->image();
        int disagreements = 0, inside = 0, checked = 0;
        for (int y = 4; y < 300; y += 6) {
            for (int x = 4; x < 400; x += 6) {
                const tftest::Pixel p = tftest::pixelAt(image, x, y);
                const bool drawn = dark(p);
                const bool mixed = p.r > 40 && p.r < 215;   // the antialiased edge
                if (mixed)
                    continue;
                ++checked;
                inside += drawn;
                // The hit test grants 5 points round the outline: compare only the inside.
                const bool hit = balloon->containsPoint(Point(x + 0.5, y + 0.5), false);
                if (drawn && !hit)
                    ++disagreements;
                if (!drawn && hit) {
                    // Outside the fill: only within the stroke allowance of some ink.
                    bool nearEdge = false;
                    for (int dy = -6; dy <= 6 && !nearEdge; dy += 2)
                        for (int dx = -6; dx <= 6 && !nearEdge; dx += 2)
                            if (x + dx >= 0 && y + dy >= 0 && x + dx < 400 && y + dy < 300)
                                nearEdge = tftest::pixelAt(image, x + dx, y + dy).r < 215;
                    // A tapering tip may be too thin for any pixel to be dark: the
                    // allowance holds round it too.
                    const Point tip = balloon->tails().front()->endPoint();
                    if (std::hypot(x + 0.5 - tip.x, y + 0.5 - tip.y) < 6)
                        nearEdge = true;
                    if (!nearEdge)
                        ++disagreements;
                }
            }
        }
        EXPECT_GT(inside, 100);
        EXPECT_EQ(disagreements, 0) << "of " << checked;
    }
}

// The text of every kind with a long text stays inside the drawn outline: the glyphs
// drawn alone against the outline's fill drawn alone.
TEST_F(BalloonDrawingTest, GlyphsStayInsideTheOutline)
{
    for (std::int32_t type = 0; type <= kBalloonTypeTV; ++type) {
        SCOPED_TRACE(type);
        auto balloon = balloonAt(type, kFiveLines(), Point(200, 150));
        // Glyphs alone.
        auto text = whiteBitmap(400, 300);
        ZVDodudModel::PlainDrawingContext textContext(text.get());
        balloon->primaryBubble()->drawStringWithContext(textContext);
        // The outline's fill alone, shrunk by nothing: the glyphs must lie in it.
        auto fill = whiteBitmap(400, 300);
        {
            platform::GraphicsContext::CurrentScope scope(fill.get());
            fill->setFillColor(platform::RGBAColor{0, 0, 0, 1});
            balloon->mergedOutline()->fill();
        }
        const QImage glyphs = text->image(), outline = fill->image();
        int ink = 0, outside = 0;
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 400; ++x)
                if (tftest::pixelAt(glyphs, x, y).r < 250) {
                    ++ink;
                    if (tftest::pixelAt(outline, x, y).r > 128)
                        ++outside;
                }
        EXPECT_GT(ink, 500);
        std::printf("kind %d: %d of %d glyph pixels outside the outline\n", type, outside, ink);
        EXPECT_EQ(outside, 0);
    }
}

// Every kind of outline with a long text of short and long words: each glyph's box,
// widened by the text margin at both sides, lies inside the bubble's outline (its border
// sampled every half point, no corner of the outline inside it).
TEST_F(BalloonDrawingTest, GlyphBoxesStayInsideEveryKindOfOutline)
{
    const QString text = QStringLiteral(
        "So I said to him: extraordinarily unlikely things happen down there, a, an, the, time and "
        "again. Incomprehensibilities! Go on.");
    for (std::int32_t type = 0; type <= kBalloonTypeTV; ++type) {
        SCOPED_TRACE(Balloon::localizedNameForBubbleType(type).toStdString());
        auto balloon = balloonAt(type, text, Point(200, 150));
        const std::shared_ptr<Bubble> bubble = balloon->primaryBubble();
        const std::shared_ptr<ZVBezierPath> outline = bubble->rotatedOutlinePath();
        ZVVerticalLayoutManager* layout = bubble->layoutManager();
        ZVShapeTextContainer* container = bubble->textContainer();
        const double margin = container->margin();
        const Range glyphs = layout->glyphRangeForTextContainer(container);
        EXPECT_EQ(layout->characterRangeForGlyphRange(glyphs).max(), std::uint64_t(text.size()));
        const Point origin = bubble->frame().origin;
        int checked = 0, outside = 0;
        for (std::uint64_t g = glyphs.location; g < glyphs.max(); ++g) {
            if (text[qsizetype(layout->characterIndexForGlyphAtIndex(g))].isSpace())
                continue;
            const Rect box = layout->boundingRectForGlyphRange(Range(g, 1), container).offsetBy(origin.x, origin.y);
            // Shrunk by the flattening of the outline's curves (0.2).
            const Rect b(box.minX() - margin + 0.2, box.minY() + 0.2, box.width() + 2 * margin - 0.4,
                         box.height() - 0.4);
            bool inside = true;
            for (double t = 0; t <= 1 && inside; t += 0.5 / std::max(b.width(), b.height()))
                for (const Point p : {Point(b.minX() + t * b.width(), b.minY()), Point(b.minX() + t * b.width(), b.maxY()),
                                      Point(b.minX(), b.minY() + t * b.height()), Point(b.maxX(), b.minY() + t * b.height())})
                    inside = inside && outline->containsPoint(p);
            Point points[3];
            for (std::uint64_t i = 0; i < outline->elementCount() && inside; ++i) {
                const auto kind = outline->elementAtIndex(i, points);
                const Point p = kind == ZVCurveToBezierPathElement ? points[2] : points[0];
                inside = kind == ZVClosePathBezierPathElement || !b.contains(p) || p.x == b.minX() || p.x == b.maxX();
            }
            ++checked;
            outside += !inside;
        }
        EXPECT_GT(checked, 80);
        EXPECT_EQ(outside, 0) << "of " << checked << " glyphs";
    }
}

// The merged outline of a balloon is the boundary of its bubble and tails together: no
// piece of it (which the stroke would draw) lies inside the bubble, a tail or another
// loop of the outline (a gap that a tail closes off against the bubble left such a loop
// at the root of a burst's tail). Sampled every half point or so.
TEST_F(BalloonDrawingTest, NoPieceOfTheMergedOutlineLiesInsideTheBalloon)
{
    // Every kind with its tail, and with a second bubble joined by each kind of
    // connecting tail (straight, curved, jagged).
    for (int c = 0; c < 4 * (kBalloonTypeTV + 1); ++c) {
        const std::int32_t type = c / 4, connecting = c % 4 - 1;
        SCOPED_TRACE(Balloon::localizedNameForBubbleType(type).toStdString() + ", connecting tail " +
                     std::to_string(connecting));
        auto balloon = balloonAt(type, QStringLiteral("I've got a bad feeling about this."), Point(200, 150));
        if (connecting >= 0) {
            balloon->setIntValue(connecting, StyleBalloonTailType);
            addBubble(*balloon, Point(290, 80), QStringLiteral("...for it!"), Size(100, 46));
        }
        std::vector<std::shared_ptr<ZVBezierPath>> parts;
        for (const std::shared_ptr<Bubble>& bubble : balloon->bubbles())
            parts.push_back(bubble->rotatedOutlinePath());
        for (const std::shared_ptr<Tail>& tail : balloon->tails())
            parts.push_back(tail->outlinePath());
        ASSERT_GE(parts.size(), 2u);
        std::vector<std::vector<std::vector<Point>>> partOutlines;
        for (const auto& part : parts)
            partOutlines.push_back(pathtest::pointsAlongLoops(*part));
        // The merged outline's loops, each also as a path of its own.
        const std::shared_ptr<ZVBezierPath> merged = balloon->mergedOutline();
        const std::vector<std::vector<Point>> samples = pathtest::pointsAlongLoops(*merged);
        std::vector<std::shared_ptr<ZVBezierPath>> loops;
        for (const auto& loop : samples) {
            auto path = ZVBezierPath::bezierPath();
            for (const Point& p : loop)
                path->isEmpty() ? path->moveToPoint(p) : path->lineToPoint(p);
            path->closePath();
            loops.push_back(path);
        }
        int sampled = 0, insidePart = 0, insideLoop = 0;
        for (std::size_t i = 0; i < samples.size(); ++i) {
            for (const Point& p : samples[i]) {
                ++sampled;
                for (std::size_t k = 0; k < parts.size(); ++k)
                    if (pathtest::wellInside(*parts[k], partOutlines[k], p)) {
                        ++insidePart;
                        break;
                    }
                for (std::size_t j = 0; j < loops.size(); ++j)
                    if (j != i && pathtest::wellInside(*loops[j], {samples[j]}, p)) {
                        ++insideLoop;
                        break;
                    }
            }
        }
        EXPECT_GT(sampled, 200);
        EXPECT_EQ(insidePart, 0) << "of " << sampled << " samples";
        EXPECT_EQ(insideLoop, 0) << "of " << sampled << " samples";
    }
}

TEST_F(BalloonDrawingTest, ContactSheetOfEveryKind)
{
    const QStringList texts = {QStringLiteral("Hey!"), QStringLiteral("I've got a bad feeling about this."),
                               kFiveLines()};
    constexpr double kCellWidth = 270, kCellHeight = 200;
    const int columns = int(texts.size()) + 1;
    const int rows = kBalloonTypeTV + 1;
    const double scale = 1.5;
    const int width = int(columns * kCellWidth), height = int(rows * kCellHeight);
    auto bitmap = tftest::makeBitmap(int(width * scale), int(height * scale), scale, true);
    bitmap->setFillColor(platform::RGBAColor{0.93, 0.93, 0.9, 1});
    bitmap->fillRect(Rect(0, 0, width, height));
    ZVDodudModel::PlainDrawingContext context(bitmap.get());
    context.drawingScale = float(scale);
    context.drawsHighQuality = true;

    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const Point centre(column * kCellWidth + kCellWidth / 2 + 10, row * kCellHeight + kCellHeight / 2 - 5);
            std::shared_ptr<Balloon> balloon;
            if (column < texts.size()) {
                balloon = balloonAt(row, texts[column], centre);
            } else {
                // Several bubbles.
                balloon = balloonAt(row, QStringLiteral("Wait..."), Point(centre.x - 50, centre.y - 40));
                addBubble(*balloon, Point(centre.x + 30, centre.y + 20), QStringLiteral("...for it!"),
                          Size(100, 46));
            }
            balloon->drawWithContext(context);
            for (const auto& bubble : balloon->bubbles())
                EXPECT_FALSE(bubble->isTooSmall()) << row << " " << column;
        }
    }
    ASSERT_EQ(bitmap->gStateDepth(), 0);

    QImage sheet = bitmap->image().copy();
    sheet.setDevicePixelRatio(1);
    {
        QPainter painter(&sheet);
        painter.setRenderHint(QPainter::Antialiasing);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(15);
        painter.setFont(font);
        painter.setPen(QColor(60, 60, 60));
        const QStringList columnNames = {QStringLiteral("one word"), QStringLiteral("one line"),
                                         QStringLiteral("five lines"), QStringLiteral("two bubbles")};
        for (int row = 0; row < rows; ++row)
            for (int column = 0; column < columns; ++column)
                painter.drawText(QPointF((column * kCellWidth + 8) * scale, (row * kCellHeight + 14) * scale),
                                 Balloon::localizedNameForBubbleType(row) + QStringLiteral(", ") + columnNames[column]);
    }
    const QString file = tftest::testOutputPath(QStringLiteral("balloons/every-kind.png"));
    ASSERT_TRUE(sheet.save(file));
}

}  // namespace

namespace {

// A whisper is dashed all round, except near each tail's tip, which stays solid.
TEST_F(BalloonDrawingTest, WhisperIsDashedButForTheTailTips)
{
    auto bitmap = whiteBitmap(400, 300);
    ZVDodudModel::PlainDrawingContext context(bitmap.get());
    auto balloon = balloonAt(kBalloonTypeWhisper, QStringLiteral("psst... over here"), Point(200, 130));
    // A straight tail, so that its edges can be followed along straight lines below.
    balloon->setTailType(kTailTypeStraight);
    balloon->setBoolValue(false, StyleFillEnabled);
    EXPECT_EQ(balloon->strokeTypeInContext(context), 101);
    balloon->drawCachableAspectsWithContext(context);
    const QImage image = bitmap->image();
    const auto bubble = balloon->primaryBubble();
    const auto tail = balloon->tails().front();
    const Point tip = tail->endPoint();

    // Along the bubble's top half, far from the tail: gaps between the dashes.
    int gaps = 0, samples = 0;
    for (int i = 0; i < 180; ++i) {
        const double t = M_PI + M_PI * i / 180;
        const int x = int(bubble->center().x + bubble->width() / 2 * std::cos(t));
        const int y = int(bubble->center().y + bubble->height() / 2 * std::sin(t));
        ++samples;
        bool ink = false;
        for (int d = -1; d <= 1 && !ink; ++d)
            for (int e = -1; e <= 1 && !ink; ++e)
                ink = tftest::pixelAt(image, x + d, y + e).r < 160;
        gaps += !ink;
    }
    EXPECT_GT(gaps, samples / 10);

    // Along both edges of the tail near the tip (16 points of outline in all, more than
    // one dash and gap): no gap.
    const Point s = tail->startPoint();
    const double len = std::hypot(tip.x - s.x, tip.y - s.y), w = balloon->tailWidth();
    const Point u(-(tip.y - s.y) / len * w, (tip.x - s.x) / len * w);
    for (const Point root : {Point(s.x + u.x, s.y + u.y), Point(s.x - u.x, s.y - u.y)}) {
        const double edge = std::hypot(tip.x - root.x, tip.y - root.y);
        for (double d = 1; d <= 8; d += 0.5) {
            const double f = 1 - d / edge;
            const double x = root.x + (tip.x - root.x) * f, y = root.y + (tip.y - root.y) * f;
            EXPECT_LT(tftest::pixelAt(image, int(std::floor(x)), int(std::floor(y))).r, 200) << d << " from the tip";
        }
    }
}

}  // namespace
