#include <ZVGraphicsKit/Brush/ZVVectorBrush.h>

#include "BrushTestSupport.h"

#include <ZVGraphicsKit/Bezier/ZVBezier.h>

#include <Platform/Core/Bundle.h>

#include <gtest/gtest.h>

#include <QDir>

#include <cmath>
#include <functional>
#include <numbers>
#include <thread>
#include <vector>

using platform::Point;
using platform::Rect;
using platform::Color;
using platform::RGBAColor;
using namespace brushtest;
using namespace tftest;

namespace {

const Color kRed = rgb(1, 0, 0);
const Color kBlue = rgb(0, 0, 1);

// A brush of rectangles laid end to end along x, 10 high and centred on y = 0.
std::shared_ptr<ZVVectorBrush> bars(const std::vector<std::pair<double, Color>>& lengths, double overlap = 0)
{
    auto brush = std::make_shared<ZVVectorBrush>();
    double x = 0;
    for (const auto& [length, color] : lengths) {
        brush->addPath(ZVBezierPath::bezierPathWithRect(Rect(x, -5, length, 10)), color);
        x += length - overlap;
    }
    return brush;
}

std::shared_ptr<ZVBezierPath> line(Point from, Point to)
{
    auto path = ZVBezierPath::bezierPath();
    path->moveToPoint(from);
    path->lineToPoint(to);
    return path;
}

// Counter-clockwise from (cx + r, cy).
std::shared_ptr<ZVBezierPath> circle(Point c, double r)
{
    return ZVBezierPath::bezierPathWithOvalInRect(Rect(c.x - r, c.y - r, 2 * r, 2 * r));
}

Point onCircle(Point c, double r, double degrees)
{
    const double a = degrees * std::numbers::pi / 180;
    return {c.x + r * std::cos(a), c.y + r * std::sin(a)};
}

RGBAColor at(const CurrentBitmap& bitmap, Point p)
{
    return bitmap.color(int(std::floor(p.x)), int(std::floor(p.y)));
}

TEST(ZVVectorBrushPainting, ABrushLiesAlongAStraightTargetAsWideAsAsked)
{
    auto brush = bars({{100, kBlue}});
    auto target = line({20, 50}, {180, 50});
    for (float width : {20.0f, 6.0f}) {
        SCOPED_TRACE(width);
        CurrentBitmap bitmap(200, 100);
        brush->fillPath(*target, kRed, width, 0);
        const double half = width / 2;
        const struct {
            Point p;
            bool painted;
        } samples[] = {
            {{100.5, 50.5}, true},           {{25.5, 50.5}, true},          {{175.5, 49.5}, true},
            {{100.5, 50 + half - 1.5}, true}, {{60.5, 50 - half + 1.5}, true},
            {{100.5, 50 + half + 1.5}, false}, {{100.5, 50 - half - 1.5}, false},
            {{17.5, 50.5}, false},           {{182.5, 50.5}, false},
        };
        for (const auto& s : samples) {
            const RGBAColor c = at(bitmap, s.p);
            if (s.painted)
                EXPECT_TRUE(colorNear(c, kRed, 2.0 / 255)) << s.p.x << ", " << s.p.y;
            else
                EXPECT_EQ(c.a, 0) << s.p.x << ", " << s.p.y;
        }
    }
}

TEST(ZVVectorBrushPainting, ShapesTakeTheColourWithTheirOwnAlpha)
{
    // A black bar and a half-transparent blue one, painted red along a line.
    auto brush = bars({{50, rgb(0, 0, 0, 1)}, {50, rgb(0, 0, 1, 0.5)}});
    auto target = line({0, 20}, {200, 20});
    CurrentBitmap bitmap(200, 40);
    brush->fillPath(*target, kRed, 10, 0);
    EXPECT_TRUE(colorNear(bitmap.color(50, 20), kRed, 2.0 / 255));
    EXPECT_TRUE(colorNear(bitmap.color(150, 20), kRed.colorWithAlphaComponent(0.5), 2.0 / 255));

    // In their own colours.
    CurrentBitmap own(200, 40);
    brush->fillPath(*target, 10, 0);
    EXPECT_TRUE(colorNear(own.color(50, 20), rgb(0, 0, 0), 2.0 / 255));
    EXPECT_TRUE(colorNear(own.color(150, 20), rgb(0, 0, 1, 0.5), 2.0 / 255));
}

TEST(ZVVectorBrushPainting, NeighboursOfOneColourAreFilledAsOne)
{
    // Two bars overlapping by 20 along the brush: filled together a half-transparent
    // colour stays half-transparent where they overlap; filled apart it doubles.
    const Color half = rgb(0, 0, 1, 0.5), otherHalf = rgb(0, 0.5, 1, 0.5);
    auto target = line({0, 20}, {180, 20});
    const struct {
        const char* name;
        std::function<void(const ZVVectorBrush&)> paint;
        Color second;
        double overlapAlpha;
    } cases[] = {
        {"one colour, own colours", [&](const ZVVectorBrush& b) { b.fillPath(*target, 10, 0); }, half, 0.5},
        {"two colours, own colours", [&](const ZVVectorBrush& b) { b.fillPath(*target, 10, 0); }, otherHalf, 0.75},
        {"one colour given", [&](const ZVVectorBrush& b) { b.fillPath(*target, kBlue, 10, 0); }, half, 0.75},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto brush = bars({{100, half}, {100, c.second}}, 20);   // 180 long, overlap 80 … 100
        CurrentBitmap bitmap(180, 40);
        c.paint(*brush);
        EXPECT_NEAR(bitmap.color(40, 20).a, 0.5, 2.0 / 255);
        EXPECT_NEAR(bitmap.color(90, 20).a, c.overlapAlpha, 2.0 / 255);
    }
}

TEST(ZVVectorBrushPainting, AClosedTargetCarriesTheBrushOnceRoundFromTheOffset)
{
    // Red covers the first half of the brush, blue the second; the circle starts at 0°
    // and runs counter-clockwise.
    auto brush = bars({{100, kRed}, {100, kBlue}});
    const Point c(60, 60);
    auto target = circle(c, 40);
    const struct {
        float offset;
        Color at90, at270;
    } cases[] = {{0, kRed, kBlue}, {0.5f, kBlue, kRed}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.offset);
        CurrentBitmap bitmap(120, 120);
        brush->fillPath(*target, 12, k.offset);
        EXPECT_TRUE(colorNear(at(bitmap, onCircle(c, 40, 90)), k.at90, 2.0 / 255));
        EXPECT_TRUE(colorNear(at(bitmap, onCircle(c, 40, 270)), k.at270, 2.0 / 255));
        // A ring 12 wide round the circle (the refitted edges keep within a unit), away
        // from the seams at 0° and 180° where two shapes' smoothed edges meet.
        for (double degrees = 7.5; degrees < 360; degrees += 15) {
            for (double r : {37.0, 40.0, 43.0})
                EXPECT_GT(at(bitmap, onCircle(c, r, degrees)).a, 0.9) << degrees << " at " << r;
            EXPECT_EQ(at(bitmap, onCircle(c, 49, degrees)).a, 0) << degrees;
            EXPECT_EQ(at(bitmap, onCircle(c, 31, degrees)).a, 0) << degrees;
        }
        EXPECT_EQ(at(bitmap, c).a, 0);
    }
}

TEST(ZVVectorBrushPainting, ABrushWithThinningEndsClosesRoundALoop)
{
    // Brushes whose ends thin out, laid round a circle (which starts at 0°): their ends
    // overlap there, so the ring has no pinch at the seam. Bars, whose ends are full, keep
    // the exact once-round laying of the test above, and so do brushes with gaps of their
    // own (below).
    auto lens = std::make_shared<ZVVectorBrush>();
    auto shape = ZVBezierPath::bezierPath();
    shape->moveToPoint({0, 0});
    shape->curveToPoint({100, 0}, {30, 8}, {70, 8});
    shape->curveToPoint({0, 0}, {70, -8}, {30, -8});
    shape->closePath();
    lens->addPath(shape, rgb(0, 0, 0));
    const QDir folder(platform::Bundle::mainBundle().resourcePath() + "/Brushes");
    const struct {
        const char* name;
        std::shared_ptr<ZVVectorBrush> brush;
    } cases[] = {
        {"pointed lens", lens},
        {"ink", ZVVectorBrush::vectorBrushWithSVGFile(folder.filePath("Brush001.svg"))},
        {"rough ink", ZVVectorBrush::vectorBrushWithSVGFile(folder.filePath("Brush002.svg"))},
    };
    const Point c(60, 60);
    auto target = circle(c, 40);
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        ASSERT_FALSE(k.brush->paths().empty());
        k.brush->center();
        CurrentBitmap bitmap(120, 120);
        k.brush->fillPath(*target, rgb(0, 0, 0), 12, 0);
        // Painted pixels along the radius, a quarter point apart.
        auto thickness = [&](double degrees) {
            double painted = 0;
            for (double r = 30; r <= 50; r += 0.25)
                painted += at(bitmap, onCircle(c, r, degrees)).a > 0.5 ? 0.25 : 0;
            return painted;
        };
        double thinnest = 1e9, thickest = 0;
        for (double degrees = 0; degrees < 360; degrees += 2) {
            thinnest = std::min(thinnest, thickness(degrees));
            thickest = std::max(thickest, thickness(degrees));
        }
        EXPECT_GT(thickest, 8);
        // At the seam as thick as most of the ring; nowhere a pinch (the ink's own swell
        // and taper stay).
        for (double degrees = -10; degrees <= 10; degrees += 2)
            EXPECT_GT(thickness(degrees), 0.6 * thickest) << degrees << "°";
        EXPECT_GT(thinnest, 0.4 * thickest);
    }
}

TEST(ZVVectorBrushPainting, ABrushWithGapsIsLaidOnceRoundALoop)
{
    // Five dots 12 wide, 16 apart (the brush 76 long), round a circle from 0°: laid once
    // round, the last gap comes at 284°–303° and the last dot at 303°–360°. Had the ends
    // been overlapped, the last dot would have moved onto the first one.
    auto dots = std::make_shared<ZVVectorBrush>();
    for (int i = 0; i < 5; ++i)
        dots->addPath(ZVBezierPath::bezierPathWithOvalInRect(Rect(16 * i, -6, 12, 12)), rgb(0, 0, 0));
    const Point c(60, 60);
    CurrentBitmap bitmap(120, 120);
    dots->fillPath(*circle(c, 40), rgb(0, 0, 0), 12, 0);
    EXPECT_LT(at(bitmap, onCircle(c, 40, 294)).a, 0.1);
    EXPECT_GT(at(bitmap, onCircle(c, 40, 315)).a, 0.9);
    EXPECT_GT(at(bitmap, onCircle(c, 40, 330)).a, 0.9);
}

TEST(ZVVectorBrushPainting, StrokingDrawsTheWarpedOutlines)
{
    auto brush = bars({{100, rgb(0, 0, 0, 0.5)}});
    auto target = line({20, 50}, {180, 50});
    CurrentBitmap bitmap(200, 100);
    brush->strokePath(*target, kRed, 30, 0);
    EXPECT_EQ(bitmap.color(100, 50).a, 0);   // inside the band
    EXPECT_GT(bitmap.color(100, 64).a, 0.2);  // its upper edge at y = 65
    EXPECT_GT(bitmap.color(100, 35).a, 0.2);
    EXPECT_EQ(bitmap.color(100, 70).a, 0);
}

// One brush is shared by every thread that draws; each call brings its own width and
// offset, so threads drawing at once get what each would get alone.
TEST(ZVVectorBrushPainting, ThreadsShareOneBrushWithTheirOwnWidths)
{
    auto brush = bars({{60, kRed}, {40, kBlue}});
    const Point c(50, 50);
    auto target = circle(c, 30);
    auto paint = [&](float width, float offset) {
        CurrentBitmap bitmap(100, 100);
        brush->fillPath(*target, width, offset);
        return bitmap.context().image().copy();
    };
    const std::vector<std::pair<float, float>> params = {{4, 0}, {10, 0.25f}, {16, 0.5f}, {22, 0.75f}};
    std::vector<QImage> alone;
    for (const auto& [w, o] : params)
        alone.push_back(paint(w, o));
    for (int round = 0; round < 5; ++round) {
        std::vector<QImage> together(params.size());
        std::vector<std::thread> threads;
        for (std::size_t i = 0; i < params.size(); ++i)
            threads.emplace_back([&, i] { together[i] = paint(params[i].first, params[i].second); });
        for (auto& t : threads)
            t.join();
        for (std::size_t i = 0; i < params.size(); ++i)
            EXPECT_EQ(together[i], alone[i]) << "width " << params[i].first;
    }
    // The properties are what the calls without width and offset use.
    CurrentBitmap bitmap(100, 100);
    brush->setWidth(16);
    brush->setStartOffset(0.5f);
    brush->fillPath(*target);
    EXPECT_EQ(bitmap.context().image(), alone[2]);
}

// Every shipped brush, centred as the element drawing centres it, lies along a curve
// within the stroke width and covers a good part of it.
TEST(ZVVectorBrushResources, ShippedBrushesFollowACurve)
{
    auto target = ZVBezierPath::bezierPath();
    target->moveToPoint({20, 40});
    target->curveToPoint({280, 60}, {100, 160}, {200, -60});
    ZVBezier curve(Point(20, 40), Point(100, 160), Point(200, -60), Point(280, 60));
    std::vector<Point> samples;
    for (int i = 0; i <= 2000; ++i)
        samples.push_back(curve.pointForParameter(float(i) / 2000));
    const float width = 14;
    // Distance of every pixel centre from the curve.
    constexpr int w = 300, h = 120;
    std::vector<double> distance(w * h, 1e9);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (const Point& s : samples)
                distance[y * w + x] = std::min(distance[y * w + x], std::hypot(s.x - x - 0.5, s.y - y - 0.5));

    const QDir folder(platform::Bundle::mainBundle().resourcePath() + "/Brushes");
    const QStringList files = folder.entryList({"Brush*.svg"}, QDir::Files, QDir::Name);
    ASSERT_FALSE(files.isEmpty());
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        auto brush = ZVVectorBrush::vectorBrushWithSVGFile(folder.filePath(file));
        brush->center();
        CurrentBitmap bitmap(w, h);
        brush->fillPath(*target, rgb(0, 0, 0), width, 0);
        int painted = 0, stray = 0, nearCurve = 0;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const double d = distance[y * w + x];
                nearCurve += d <= width / 2 - 1;
                if (bitmap.alpha(x, y) == 0)
                    continue;
                ++painted;
                stray += d > width / 2 + 2;
            }
        }
        EXPECT_EQ(stray, 0);
        EXPECT_GT(painted, nearCurve / 4);
    }
}

}  // namespace
