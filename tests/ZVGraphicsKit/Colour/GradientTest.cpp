/*
 * Exercises ZVGradient mostly by filling small bitmaps and comparing sampled pixels with colours
 * worked out by hand. Other tests look at the shading axis, the cached renderer, equality,
 * observing, the dictionary and keyed forms, PDF output and the tinting of a picture. The fills
 * take no context argument, so a test creates its canvas before it fills. The colour constants are
 * shared by the tests, while each test builds its own gradients, since many of them change type,
 * angle or offset along the way.
 */
#include <gtest/gtest.h>

#include "ColourTestSupport.h"

#include <tests/support/Pixels.h>

#include <tests/support/ToolRun.h>

#include <Platform/Core/ClassRegistry.h>
#include <Platform/Core/PropertyListSerialization.h>
#include <Platform/Graphics/GraphicsContext.h>
#include <Platform/Graphics/PDFContext.h>
#include <ZVGraphicsKit/Colour/NSColor+ZVAdditions.h>
#include <ZVGraphicsKit/Paths/ZVBezierPath.h>
#include <ZVGraphicsKit/Colour/ZVGradient.h>
#include <ZVGraphicsKit/Images/ZVImage.h>

#include <QFile>
#include <QPainterPath>
#include <QTemporaryDir>

#include <cmath>
#include <clocale>

using platform::Color;
using platform::Point;
using platform::Rect;
using platform::RGBAColor;
using platform::Value;

namespace {

const Color red = Color::colorWithCalibratedRed(1, 0, 0, 1);
const Color green = Color::colorWithCalibratedRed(0, 1, 0, 1);
const Color blue = Color::colorWithCalibratedRed(0, 0, 1, 1);
// A pixel is sampled at its centre, so on a 100-point axis pixel 49 lies at 0.495 where the tests
// expect 0.5. The tolerance covers that half pixel plus rounding; narrower canvases need a larger
// one.
constexpr double kTolerance = 0.02;

// Interpolates each component linearly, alpha included: t = 0 gives a, t = 1 gives b, and red to
// blue at 0.25 gives (0.75, 0, 0.25, 1).
RGBAColor mix(const RGBAColor& a, const RGBAColor& b, double t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// The square starts at the origin, so with side equal to the canvas size the ends of the gradient
// fall on the canvas edges.
void fillSquare(const ZVGradient& gradient, int side)
{
    gradient.fillPath(*ZVBezierPath::bezierPathWithRect(Rect(0, 0, side, side)));
}

struct Sample {
    int x, y;
    RGBAColor expected;
};

void expectSamples(tftest::CurrentBitmap& canvas, const std::vector<Sample>& samples, const char* what)
{
    // The label and the coordinates go into the message because many samples share this one
    // expectation.
    for (const Sample& s : samples)
        EXPECT_TRUE(tftest::colorNear(canvas.color(s.x, s.y), s.expected, kTolerance)) << what << " at " << s.x << ", " << s.y;
}

}  // namespace

TEST(Gradient, LinearFillsAtZeroAndFortyFiveDegrees)
{
    const RGBAColor r(1, 0, 0, 1), b(0, 0, 1, 1);
    auto gradient = ZVGradient::gradientWithStartingColor(red, blue);
    {
        // Each angle gets a new canvas, so pixels of the previous fill cannot satisfy the samples.
        tftest::CurrentBitmap canvas(100, 100);
        fillSquare(*gradient, 100);
        // The samples use different heights on purpose: at 0 degrees the colour depends on x
        // alone.
        expectSamples(canvas, {{0, 50, r}, {99, 10, b}, {49, 90, mix(r, b, 0.5)}, {24, 0, mix(r, b, 0.25)}}, "0 degrees");
    }
    {
        gradient->setAngle(45);
        tftest::CurrentBitmap canvas(100, 100);
        fillSquare(*gradient, 100);
        // Along the diagonal from the lower left to the upper right; the other diagonal
        // is all the middle colour.
        expectSamples(canvas, {{0, 0, r}, {99, 99, b}, {0, 99, mix(r, b, 0.5)}, {99, 0, mix(r, b, 0.5)}, {24, 24, mix(r, b, 0.25)}},
                      "45 degrees");
    }
    {
        gradient->setAngle(90);
        tftest::CurrentBitmap canvas(100, 100);
        fillSquare(*gradient, 100);
        // Red at the bottom and blue at the top: with y pointing up, angles turn counterclockwise
        // from the x axis.
        expectSamples(canvas, {{50, 0, r}, {50, 99, b}}, "90 degrees");
    }
}

// Checks the geometry without drawing. The axis has to reach across the whole rectangle: at 45
// degrees a square of side 10 needs (0, 0) to (10, 10), about 14.14 long, not 10. At 0 and 90
// degrees the expected axis runs along the bottom or left edge, at 180 and 270 through the middle
// of the rectangle; the sideways position does not alter the colours but is pinned here too.
TEST(Gradient, AxisOfTheLinearShading)
{
    const auto renderer = ZVGradient::gradientWithStartingColor(red, blue)->cachedGradient();
    const struct {
        Rect rect;
        float angle;
        Point start, end;
    } cases[] = {
        {Rect(10, 20, 100, 50), 0, Point(10, 20), Point(110, 20)},
        {Rect(10, 20, 100, 50), 90, Point(10, 20), Point(10, 70)},
        {Rect(0, 0, 10, 10), 45, Point(0, 0), Point(10, 10)},      // length s * sqrt(2)
        {Rect(0, 0, 100, 50), 180, Point(100, 25), Point(0, 25)},
        {Rect(0, 0, 100, 50), 270, Point(50, 50), Point(50, 0)},
    };
    for (const auto& c : cases) {
        const platform::Gradient shading = renderer->axialShading(c.rect, c.angle);
        EXPECT_NEAR(shading.startPoint().x, c.start.x, 1e-4) << c.angle;
        EXPECT_NEAR(shading.startPoint().y, c.start.y, 1e-4) << c.angle;
        EXPECT_NEAR(shading.endPoint().x, c.end.x, 1e-4) << c.angle;
        EXPECT_NEAR(shading.endPoint().y, c.end.y, 1e-4) << c.angle;
        // With no extension past either end, the axis itself must cover the rectangle, or a strip
        // of it would stay unpainted.
        EXPECT_FALSE(shading.extendsStart() || shading.extendsEnd());
    }
}

TEST(Gradient, RadialFillsAroundTheOffset)
{
    const RGBAColor r(1, 0, 0, 1), b(0, 0, 1, 1);
    auto gradient = ZVGradient::gradientWithStartingColor(red, blue);
    gradient->setType(ZVGradient::Radial);
    {
        tftest::CurrentBitmap canvas(100, 100);
        // The centre of pixel (50, 50) is half a point right of and above the gradient's centre,
        // so d is about 0.7 and t is 1.7 / 51. Pixel (75, 50) has d of about 25.5, giving 26.5 /
        // 51, and (99, 50) reaches 50.5 / 51, which is blue within the tolerance.
        fillSquare(*gradient, 100);
        // t = (d + 1) / (R + 1) with R = 50: the last colour at 50 and beyond.
        expectSamples(canvas, {{50, 50, mix(r, b, 1.7 / 51)}, {75, 50, mix(r, b, 26.5 / 51)}, {0, 0, b}, {99, 50, b}}, "centred");
    }
    {
        // The offset counts in half sizes from the middle of the bounds: (1, 1) moves the centre
        // from (50, 50) to (100, 100).
        gradient->setOffset(Point(1, 1));   // the upper right corner
        tftest::CurrentBitmap canvas(100, 100);
        fillSquare(*gradient, 100);
        expectSamples(canvas, {{99, 99, mix(r, b, 1.7 / 51)}, {99, 74, mix(r, b, 26.5 / 51)}, {50, 50, b}, {0, 0, b}},
                      "offset (1, 1)");
    }
    {
        gradient->setOffset(Point(-0.5, 0));   // a quarter of the width from the left edge
        tftest::CurrentBitmap canvas(100, 50);
        gradient->fillPath(*ZVBezierPath::bezierPathWithRect(Rect(0, 0, 100, 50)));
        // The centre is at x = 50 - 0.5 * 50 = 25. Pixel (0, 25) is 24.5 away, so t = 25.5 / 51:
        // the radius is still 50 although the rectangle is just 50 high.
        expectSamples(canvas, {{25, 25, mix(r, b, 1.7 / 51)}, {0, 25, mix(r, b, 25.5 / 51)}, {99, 25, b}}, "offset (-0.5, 0)");
    }
}

TEST(Gradient, StopsKeepInsertionOrderAndRenderByOffset)
{
    const RGBAColor r(1, 0, 0, 1), g(0, 1, 0, 1), b(0, 0, 1, 1);
    const struct {
        std::vector<std::pair<Color, double>> stops;
        std::vector<Sample> samples;
        const char* what;
    } cases[] = {
        {{{blue, 1}, {red, 0}}, {{0, 5, r}, {99, 5, b}, {49, 5, mix(r, b, 0.5)}}, "added end first"},
        {{{red, 0.2}, {blue, 0.8}}, {{0, 5, r}, {19, 5, r}, {80, 5, b}, {99, 5, b}, {49, 5, mix(r, b, 0.5)}}, "inner stops"},
        {{{red, 0}, {green, 0.5}, {blue, 0.5}, {blue, 1}}, {{48, 5, mix(r, g, 48.5 / 50)}, {51, 5, b}}, "jump at one offset"},
        // Stops beyond the ends: the colours at 0 and 1 lie between them.
        {{{red, -1}, {blue, 2}}, {{0, 5, mix(r, b, 1.0 / 3)}, {99, 5, mix(r, b, 2.0 / 3)}}, "stops beyond the ends"},
    };
    for (const auto& c : cases) {
        auto gradient = ZVGradient::gradientWithColorsAndLocations(c.stops);
        // Fatal on a mismatch, because the loop below indexes both lists by the same counter.
        ASSERT_EQ(gradient->countOfColorStops(), c.stops.size());
        for (std::size_t i = 0; i < c.stops.size(); ++i) {
            EXPECT_EQ(gradient->colorStops()[i]->color(), c.stops[i].first) << c.what;
            // Offsets are compared as float: 0.2 as a double is not equal to 0.2 rounded to float.
            EXPECT_EQ(gradient->colorStops()[i]->offset(), float(c.stops[i].second)) << c.what;
            EXPECT_EQ(gradient->colorStops()[i]->gradient(), gradient) << c.what;
        }
        tftest::CurrentBitmap canvas(100, 10);
        gradient->fillPath(*ZVBezierPath::bezierPathWithRect(Rect(0, 0, 100, 10)));
        expectSamples(canvas, c.samples, c.what);
    }
}

TEST(Gradient, OneStopFillsWithItsColourAtTheGivenAlpha)
{
    auto gradient = ZVGradient::gradientWithSingleColor(Color::colorWithCalibratedRed(0, 0, 1, 0.8));
    EXPECT_TRUE(gradient->isSingleColorGradient());
    tftest::CurrentBitmap canvas(20, 20);
    gradient->fillPath(*ZVBezierPath::bezierPathWithOvalInRect(Rect(0, 0, 20, 20)), 0.5f);
    // The colour's own alpha and the alpha of the fill multiply: 0.8 * 0.5 = 0.4.
    EXPECT_TRUE(tftest::colorNear(canvas.color(10, 10), RGBAColor(0, 0, 1, 0.4), kTolerance));
    EXPECT_TRUE(tftest::colorNear(canvas.color(0, 0), RGBAColor(0, 0, 0, 0), kTolerance));   // outside the oval
    EXPECT_EQ(canvas.context().alpha(), 1);                                           // the context's alpha is left alone
}

TEST(Gradient, TranslucentFillAndNoStops)
{
    tftest::CurrentBitmap canvas(20, 20);
    // A gradient without stops has no renderer, and both ways of filling must cope with that and
    // leave the canvas untouched, hence the tolerance of 0.
    auto empty = std::make_shared<ZVGradient>();
    empty->fillPath(*ZVBezierPath::bezierPathWithRect(Rect(0, 0, 20, 20)));
    empty->fillRect(Rect(0, 0, 20, 20), 0);
    EXPECT_EQ(empty->cachedGradient(), nullptr);
    EXPECT_TRUE(tftest::colorNear(canvas.color(10, 10), RGBAColor(0, 0, 0, 0), 0));

    // Two equal stops give one colour everywhere, so the sample depends on the alpha of the fill
    // alone.
    auto gradient = ZVGradient::gradientWithStartingColor(red, red);
    gradient->fillPath(*ZVBezierPath::bezierPathWithRect(Rect(0, 0, 20, 20)), 0.5f);
    EXPECT_TRUE(tftest::colorNear(canvas.color(10, 10), RGBAColor(1, 0, 0, 0.5), kTolerance));
    EXPECT_EQ(canvas.context().alpha(), 1);
    // Graphics states saved during the fill must all have been restored.
    EXPECT_EQ(canvas.context().gStateDepth(), 0);

    gradient->setType(7);   // unknown types draw nothing
    // Without clearing, the half-transparent red of the previous fill would still be there and
    // hide whether the unknown type drew anything.
    canvas.context().clearRect(Rect(0, 0, 20, 20));
    gradient->fillPath(*ZVBezierPath::bezierPathWithRect(Rect(0, 0, 20, 20)));
    EXPECT_TRUE(tftest::colorNear(canvas.color(10, 10), RGBAColor(0, 0, 0, 0), 0));
}

TEST(Gradient, FillRectUsesTheAngleGivenAndWidgetPaths)
{
    auto gradient = ZVGradient::gradientWithStartingColor(red, blue);
    gradient->setAngle(0);
    tftest::CurrentBitmap canvas(20, 20);
    // The gradient's own angle is 0, so a change of colour from bottom to top can come only from
    // the argument.
    gradient->fillRect(Rect(0, 0, 20, 20), 90);
    // On 20 points the first pixel's centre is already at 0.025, beyond kTolerance.
    EXPECT_TRUE(tftest::colorNear(canvas.color(10, 0), RGBAColor(1, 0, 0, 1), 0.05));
    EXPECT_TRUE(tftest::colorNear(canvas.color(10, 19), RGBAColor(0, 0, 1, 1), 0.05));

    QPainterPath left;
    left.addRect(0, 0, 10, 20);
    canvas.context().clearRect(Rect(0, 0, 20, 20));
    gradient->fillNSBezierPath(left);   // at the gradient's own angle, over the path's bounds
    // The path is 10 points wide, so pixels 0 and 9 lie at 0.05 and 0.95. Had the gradient run
    // over the 20-point canvas, pixel 9 would be near the middle colour.
    EXPECT_TRUE(tftest::colorNear(canvas.color(0, 10), RGBAColor(1, 0, 0, 1), 0.06));
    EXPECT_TRUE(tftest::colorNear(canvas.color(9, 10), RGBAColor(0, 0, 1, 1), 0.06));
    EXPECT_TRUE(tftest::colorNear(canvas.color(15, 10), RGBAColor(0, 0, 0, 0), 0));
}

// The renderer is built on demand, kept while nothing changes, and dropped by changes to the
// gradient or to a stop that links back to it.
TEST(Gradient, ChangesRebuildTheRenderer)
{
    auto gradient = ZVGradient::gradientWithStartingColor(red, blue);
    // A raw pointer that owns nothing, so it is not used after the colour change below.
    const ZVShadingGradient* first = gradient->cachedGradient().get();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(gradient->gradient().get(), first);   // kept while nothing changes
    EXPECT_EQ(first->elements().size(), 2u);

    gradient->colorStops()[0]->setColor(green);
    ASSERT_NE(gradient->cachedGradient().get(), nullptr);
    EXPECT_EQ(gradient->cachedGradient()->elements()[0].green, 1);
    {
        tftest::CurrentBitmap canvas(20, 2);
        gradient->fillPath(*ZVBezierPath::bezierPathWithRect(Rect(0, 0, 20, 2)));
        EXPECT_TRUE(tftest::colorNear(canvas.color(0, 0), RGBAColor(0, 1, 0, 1), 0.06));
    }

    // A removed stop keeps its back-link, so changing it still drops the renderer.
    auto removed = gradient->colorStops()[1];
    gradient->removeObjectFromColorStopsAtIndex(1);
    // Holding the old renderer keeps its address taken, so a new one cannot be created in the same
    // place and compare equal by chance. The NaN checks below rely on the same thing.
    const auto built = gradient->cachedGradient();
    removed->setOffset(0.5f);
    EXPECT_EQ(removed->gradient(), gradient);
    EXPECT_NE(gradient->cachedGradient(), built);
    const auto beforeNaN = gradient->cachedGradient();
    gradient->setAngle(std::nanf(""));
    EXPECT_NE(gradient->cachedGradient(), beforeNaN);
    const auto afterNaN = gradient->cachedGradient();
    gradient->setAngle(std::nanf(""));   // NaN never equals itself: always a change
    EXPECT_NE(gradient->cachedGradient(), afterNaN);
    // One stop is left by now, so index 5 is past the end.
    EXPECT_THROW(gradient->removeObjectFromColorStopsAtIndex(5), std::out_of_range);
}

// Equality and hash look just at what affects the drawing: the angle for linear gradients, the
// offset for radial ones. The steps build on each other, changing one property at a time on
// gradients that were equal before.
TEST(Gradient, EqualityHashAndCopy)
{
    auto a = ZVGradient::gradientWithStartingColor(red, blue);
    a->setAngle(30);
    a->setOffset(Point(0.5, 0.5));
    auto copy = std::static_pointer_cast<ZVGradient>(a->copy());
    EXPECT_TRUE(a->isEqual(*copy));
    EXPECT_EQ(a->hash(), copy->hash());
    EXPECT_NE(copy->colorStops()[0], a->colorStops()[0]);   // new stops
    EXPECT_EQ(copy->colorStops()[0]->gradient(), copy);
    // The copy builds its own renderer instead of sharing the original's.
    EXPECT_EQ(copy->cachedGradient() == a->cachedGradient(), false);

    copy->setOffset(Point(0, 0));   // a linear gradient's offset does not count
    EXPECT_TRUE(a->isEqual(*copy));
    copy->setType(ZVGradient::Radial);
    a->setType(ZVGradient::Radial);
    EXPECT_FALSE(a->isEqual(*copy));   // a radial one's does
    // The offsets must agree again before the angles are made to differ (30 and 10), so that the
    // angle is the sole difference.
    copy->setOffset(Point(0.5, 0.5));
    copy->setAngle(10);                // and its angle does not
    EXPECT_TRUE(a->isEqual(*copy));
    EXPECT_EQ(a->hash(), copy->hash());
    // The same components in another colour space make a different colour.
    copy->colorStops()[1]->setColor(Color::colorWithDeviceRed(0, 0, 1, 1));
    EXPECT_FALSE(a->isEqual(*copy));

    auto faded = a->gradientWithAlphaComponent(0.25f);
    EXPECT_EQ(faded->colorStops()[0]->color(), Color::colorWithCalibratedRed(1, 0, 0, 0.25));
    // The faded gradient has stops of its own; the source keeps its full alpha.
    EXPECT_EQ(a->colorStops()[0]->color(), red);
    EXPECT_EQ(a->colorStops()[0]->description(), QStringLiteral("c: NSCalibratedRGBColorSpace 1 0 0 1 o: 0.000000"));
}

TEST(Gradient, ObserversHearStopChanges)
{
    // Records just the kind of each change, in the order of arrival.
    struct Observer : platform::Object {
        std::vector<platform::KeyValueChangeKind> kinds;
        void observeValueForKeyPath(QStringView, platform::Object*, const platform::KeyValueChange& change, const void*) override
        {
            kinds.push_back(change.kind);
        }
    };
    auto gradient = std::make_shared<ZVGradient>();
    auto observer = std::make_shared<Observer>();
    gradient->addObserver(observer.get(), u"colorStops", platform::KeyValueObservingOptionNew, nullptr);
    gradient->addColorStopWithColor(red, 0);
    // Inserted at index 0, blue goes before red although its offset is larger. Removing index 1
    // then takes red out, which is why blue is left at the end.
    gradient->insertObjectInColorStopsAtIndex(std::make_shared<ZVColorStop>(blue, 1), 0);
    gradient->removeObjectFromColorStopsAtIndex(1);
    gradient->removeObserver(observer.get(), u"colorStops", nullptr);
    EXPECT_EQ(observer->kinds, (std::vector<platform::KeyValueChangeKind>{platform::KeyValueChangeKind::Insertion,
                                                                         platform::KeyValueChangeKind::Insertion,
                                                                         platform::KeyValueChangeKind::Removal}));
    EXPECT_EQ(gradient->colorStops()[0]->color(), blue);
    EXPECT_EQ(gradient->valueForKey(u"colorStops").toList().size(), 1);
}

// Writes a binary property list, has plistutil turn it into XML, checks that text and reads it
// back. The values, such as 22.5 and 0.75, are exact in binary, so the trip loses nothing and they
// can be compared for equality.
TEST(Gradient, DictionaryFormReadBackThroughPlistutil)
{
    auto gradient = ZVGradient::gradientWithColorsAndLocations(
        {{Color::colorWithCalibratedRed(1, 0.5, 0.25, 1), 0}, {Color::colorWithCalibratedRed(0, 0.25, 1, 0.5), 0.75}});
    gradient->setType(ZVGradient::Radial);
    gradient->setAngle(22.5f);
    gradient->setOffset(Point(0.5, -0.25));

    // German uses a decimal comma, so number formatting that follows the locale would write "0,5"
    // and break the strings. setlocale() returns null for a locale that is not installed, which
    // fails the test here.
    for (const char* locale : {"C", "de_DE.UTF-8"}) {
        ASSERT_TRUE(std::setlocale(LC_ALL, locale)) << locale;
        QTemporaryDir dir;
        const QString binary = dir.filePath(QStringLiteral("preset.gradient"));
        const QString xml = dir.filePath(QStringLiteral("preset.xml"));
        platform::Error error;
        ASSERT_TRUE(platform::PropertyListSerialization::writePropertyList(Value(gradient->dictionary()), binary,
                                                                           platform::PropertyListFormat::Binary, &error));
        ASSERT_TRUE(tftest::ranSuccessfully(tftest::runTool(
            QStringLiteral("plistutil"), {QStringLiteral("-i"), binary, QStringLiteral("-o"), xml, QStringLiteral("-f"), QStringLiteral("xml")})));
        QFile file(xml);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        // The "real" fragments have no closing tag, so trailing digits after 22.5 or 0.75 do not
        // matter.
        for (const char* expected :
             {"<key>GradientType</key>\n\t<integer>1</integer>", "<key>GradientAngle</key>\n\t<real>22.5",
              "<key>GradientOffset</key>\n\t<string>{0.5, -0.25}</string>", "<key>ColorStopOffset</key>\n\t\t\t<real>0.75",
              "<string>1.000000 0.500000 0.250000 1.000000</string>", "<string>0.000000 0.250000 1.000000 0.500000</string>"})
            EXPECT_TRUE(text.contains(QString::fromLatin1(expected))) << locale << ": " << expected << "\n" << text.toStdString();

        const Value read = platform::PropertyListSerialization::propertyListWithContentsOfFile(xml, nullptr, &error);
        ASSERT_TRUE(read.isMap());
        auto back = ZVGradient::gradientWithDictionary(read.toMap());
        EXPECT_TRUE(back->isEqual(*gradient)) << locale;
        // Checked separately because isEqual() ignores the angle of a radial gradient.
        EXPECT_EQ(back->angle(), 22.5f);
        EXPECT_EQ(back->colorStops()[1]->gradient(), back);
    }
    // The locale belongs to the whole process, so it is put back for the tests that follow.
    std::setlocale(LC_ALL, "C");
}

// Unusable input falls back to defaults instead of failing: a type given as text is converted,
// missing angle and offset become 0, and a stop lacking its colour or its offset is still kept.
TEST(Gradient, DamagedDictionaries)
{
    const platform::ValueMap damaged{
        {ZVGradientTypeKey, Value(QStringLiteral("1"))},
        {ZVGradientColorStopsKey,
         Value(platform::ValueList{Value(QStringLiteral("not a stop")),
                                   Value(platform::ValueMap{{ZVColorStopOffsetKey, Value(0.5)}}),
                                   Value(platform::ValueMap{{ZVColorStopColorKey, Value(QStringLiteral("0 0 1 1"))}})})}};
    auto g = ZVGradient::gradientWithDictionary(damaged);
    EXPECT_EQ(g->type(), 1);
    EXPECT_EQ(g->angle(), 0);
    EXPECT_EQ(g->offset(), Point(0, 0));
    ASSERT_EQ(g->countOfColorStops(), 2u);   // the entry that is no dictionary is left out
    EXPECT_EQ(g->colorStops()[0]->color(), Color::colorWithCalibratedRed(0, 0, 0, 1));   // no colour: opaque black
    EXPECT_EQ(g->colorStops()[0]->offset(), 0.5f);
    // The text "0 0 1 1" is read as calibrated red, green, blue and alpha.
    EXPECT_EQ(g->colorStops()[1]->color(), blue);
    EXPECT_EQ(ZVGradient::gradientWithDictionary({})->countOfColorStops(), 0u);
}

TEST(Gradient, KeyedCodingKeepsStopsAndBackLinks)
{
    auto gradient = ZVGradient::gradientWithStartingColor(Color::colorWithCalibratedWhite(0.5, 1), Color::colorWithDeviceCyan(1, 0, 0, 0, 1));
    gradient->setType(ZVGradient::Radial);
    gradient->setAngle(12.5f);
    gradient->setOffset(Point(0.25, -1));

    const auto records = MemoryArchive::archive(gradient);
    // The gradient is record 0 and its stops are 1 and 2, in the order reached. The colours get no
    // records of their own.
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].className, QStringLiteral("ZVGradient"));
    for (const char* key : {"angle", "colorStops", "type", "offset"})
        EXPECT_EQ(records[0].values.count(QString::fromLatin1(key)), 1u) << key;
    EXPECT_EQ(records[1].values.count(QStringLiteral("gradient")), 1u);   // written: the gradient is in the graph

    auto back = std::dynamic_pointer_cast<ZVGradient>(MemoryArchive::unarchive(records));
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->isEqual(*gradient));
    // Needed besides isEqual(), which leaves out the angle of a radial gradient.
    EXPECT_EQ(back->angle(), 12.5f);
    // The colour must come back in its own colour space, not converted to RGB.
    EXPECT_EQ(back->colorStops()[1]->color().colorSpaceName(), platform::NSDeviceCMYKColorSpace);
    for (const auto& stop : back->colorStops())
        EXPECT_EQ(stop->gradient(), back);

    // A stop alone does not write the back-link; a stop without a colour is left out.
    const auto lone = MemoryArchive::archive(gradient->colorStops()[0]);
    // Here the stop is the root and its gradient is never numbered, so the conditional link finds
    // no target.
    EXPECT_EQ(lone[0].values.count(QStringLiteral("gradient")), 0u);
    auto damaged = records;
    // Without its colour the first stop fails to initialise, the decoder drops it from the list,
    // and the gradient comes back with the second stop alone.
    damaged[1].values.erase(QStringLiteral("color"));
    auto partial = std::dynamic_pointer_cast<ZVGradient>(MemoryArchive::unarchive(damaged));
    ASSERT_TRUE(partial);
    EXPECT_EQ(partial->countOfColorStops(), 1u);
}

// In a PDF an opaque gradient stays a shading, while translucency turns it into an image. Both
// sources of translucency are tried: a stop with alpha 0.5, and opaque stops filled at alpha 0.5.
TEST(Gradient, PrintingRasterizesOnlyTranslucentGradients)
{
    auto opaque = ZVGradient::gradientWithStartingColor(red, blue);
    auto translucent = ZVGradient::gradientWithStartingColor(red, Color::colorWithCalibratedRed(0, 0, 1, 0.5));
    const auto path = ZVBezierPath::bezierPathWithOvalInRect(Rect(10, 10, 80, 60));

    const QByteArray shaded = pdfOfDrawing([&] { opaque->fillPath(*path); });
    EXPECT_TRUE(shaded.contains("/ShadingType"));
    EXPECT_FALSE(shaded.contains("/Subtype /Image"));

    for (const auto& draw : std::vector<std::function<void()>>{[&] { translucent->fillPath(*path); },
                                                               [&] { opaque->fillPath(*path, 0.5f); }}) {
        const QByteArray raster = pdfOfDrawing(draw);
        EXPECT_TRUE(raster.contains("/Subtype /Image"));
        // The oval's bounds are 80 points wide, not the page's 100, so the image covers just the
        // path.
        EXPECT_TRUE(raster.contains("/Width 80"));   // one pixel per point
        EXPECT_FALSE(raster.contains("/ShadingType"));
    }

    // On screen the same translucent gradient is a shading.
    tftest::CurrentBitmap canvas(100, 100);
    translucent->fillPath(*path);
    // Pixel 89 is the last inside the oval, which ends at x = 90; its centre is at 79.5 / 80 of
    // the axis, almost the final colour with its alpha of 0.5.
    EXPECT_TRUE(tftest::colorNear(canvas.color(89, 40), RGBAColor(0, 0, 1, 0.5), 0.06));
}

TEST(Gradient, ColorizesAPictureWithinItsCoverage)
{
    auto picture = ZVImage::initWithCGSize(platform::Size(20, 10));
    picture->lockFocus();
    platform::GraphicsContext::current()->setFillColor(RGBAColor(0.8, 0.8, 0.8, 1));
    // Drawing has y pointing up, but colorAtX() counts rows from the top: in a picture 10 high
    // this fills rows 5 to 9, so row 8 is covered and row 2 is empty.
    platform::GraphicsContext::current()->fillRect(Rect(0, 0, 20, 5));   // the lower half only
    picture->unlockFocus();

    auto gradient = ZVGradient::gradientWithStartingColor(red, blue);
    const auto tinted = picture->colorizeWithGradient(*gradient);
    const RGBAColor left = tinted->colorAtX(1, 8), right = tinted->colorAtX(18, 8);
    // Just the dominant component is compared, so the exact blend of tint and grey is left open.
    EXPECT_GT(left.r, left.b);
    EXPECT_GT(right.b, right.r);
    EXPECT_NEAR(left.a, 1, 0.01);
    EXPECT_EQ(tinted->colorAtX(10, 2).a, 0);   // outside the picture's coverage
}
