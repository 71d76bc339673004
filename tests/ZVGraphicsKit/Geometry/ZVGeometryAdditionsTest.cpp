/*
 * Checks the helpers that connect the geometry types with keyed coding, boxed values and screens.
 * The coding helpers run against a coder that records what reaches it, and the screen helpers are
 * compared with what Qt reports for the first screen. The screen tests need a running
 * QGuiApplication with a screen. The resolution test also needs a process in which no resolution
 * has been measured, since it starts from the default answer and then follows the cache as it
 * fills.
 */
#include <ZVGraphicsKit/Geometry/ZVGeometryKeyedCoding.h>
#include <ZVGraphicsKit/Geometry/ZVScreenAdditions.h>
#include <ZVGraphicsKit/Geometry/ZVValueAdditions.h>

#include <tests/support/PathTestSupport.h>

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QString>

#include <cmath>
#include <map>
#include <thread>

using namespace ZVGraphicsKit;

using platform::Point;
using platform::Rect;
using platform::Size;

namespace {

// Keeps what the geometry operations receive, so the coding names can be checked to
// reach the coder's own point, size and rect operations.
class RecordingCoder : public platform::Coder {
public:
    // The key arrives as a view that owns no characters, so it is turned into a QString the map
    // can keep.
    void encodePoint(Point value, QStringView key) override { points[key.toString()] = value; }
    void encodeSize(Size value, QStringView key) override { sizes[key.toString()] = value; }
    void encodeRect(const Rect& value, QStringView key) override { rects[key.toString()] = value; }
    // Operator [] adds a default value for an unknown key, so a wrong key shows up as a wrong
    // value and not as an error.
    Point decodePointForKey(QStringView key) override { return points[key.toString()]; }
    Size decodeSizeForKey(QStringView key) override { return sizes[key.toString()]; }
    Rect decodeRectForKey(QStringView key) override { return rects[key.toString()]; }

    std::map<QString, Point> points;
    std::map<QString, Size> sizes;
    std::map<QString, Rect> rects;
};

TEST(ZVGeometryAdditions, KeyedCodingUsesTheCodersGeometryOperations)
{
    RecordingCoder coder;
    encodeZVPoint(coder, Point(1, 2), u"origin");
    encodeZVSize(coder, Size(3, 4), u"size");
    encodeZVRect(coder, Rect(5, 6, 7, 8), u"frame");
    // Looking into the maps first shows that each value went to the matching operation. A round
    // trip alone would also succeed if encoding and decoding went astray in the same way.
    EXPECT_EQ(coder.points[QStringLiteral("origin")], Point(1, 2));
    EXPECT_EQ(coder.sizes[QStringLiteral("size")], Size(3, 4));
    EXPECT_EQ(coder.rects[QStringLiteral("frame")], Rect(5, 6, 7, 8));
    EXPECT_EQ(decodeZVPointForKey(coder, u"origin"), Point(1, 2));
    EXPECT_EQ(decodeZVSizeForKey(coder, u"size"), Size(3, 4));
    EXPECT_EQ(decodeZVRectForKey(coder, u"frame"), Rect(5, 6, 7, 8));
}

TEST(ZVGeometryAdditions, PointValues)
{
    const platform::Value v = valueWithCGPoint(Point(1.5, -2));
    EXPECT_EQ(v.toPoint(), Point(1.5, -2));
    EXPECT_EQ(CGPointValue(v), Point(1.5, -2));
    // A value holding something else reads as the zero point.
    EXPECT_EQ(CGPointValue(platform::Value(QStringLiteral("no point"))), Point(0, 0));
}

TEST(ZVGeometryAdditions, ResolutionOfADisplay)
{
    // 508 mm are 20 inches, and 1920 / 20 = 96. In the second row 1000 / 10 = 100 and 1000 / 5 =
    // 200, which combine to sqrt((100 * 100 + 200 * 200) / 2) = 158.1139.
    const struct { double pw, ph, mw, mh, d, tolerance; } cases[] = {
        {1920, 1080, 508, 285.75, 96, 1e-3},   // 96 dpi both ways
        {1000, 1000, 254, 127, 158.1139, 1e-3},   // 100 and 200 dpi: the root mean square
        {1920, 1080, 0, 0, 0, 0},                 // no physical size reported
    };
    for (const auto& c : cases) {
        const Size d = dpiForDisplay(c.pw, c.ph, c.mw, c.mh);
        EXPECT_NEAR(d.width, c.d, c.tolerance) << c.pw << " x " << c.ph;
        // Both components hold the same combined number, even when the two axes differ, and it is
        // rounded to float.
        EXPECT_EQ(d.width, d.height);
        EXPECT_EQ(d.width, double(float(d.width)));
    }
}

Size dpiOnAnotherThread(const QScreen* screen)
{
    Size result;
    // join() waits for the thread to end, so the captured locals stay alive and result can be read
    // without a lock.
    std::thread([&] { result = dpi(screen); }).join();
    return result;
}

TEST(ZVGeometryAdditions, ScreenResolutionIsMeasuredOnTheMainThreadAndCached)
{
    QScreen* screen = menuBarScreen();
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen, QGuiApplication::screens().first());

    // Nothing measured yet: other threads get the default and measure nothing.
    EXPECT_EQ(dpiOnAnotherThread(screen), Size(96, 96));
    EXPECT_EQ(dpi(nullptr), Size(96, 96));

    // This first call on the main thread fills the cache. The calls that returned 96 above, from
    // the other thread and with a null screen, must return this value from now on.
    const Size measured = dpi(screen);
    const QSizeF mm = screen->physicalSize();
    EXPECT_EQ(measured, dpiForDisplay(screen->geometry().width(), screen->geometry().height(), mm.width(), mm.height()));
    EXPECT_EQ(dpi(screen), measured);
    EXPECT_EQ(dpiOnAnotherThread(screen), measured);
    EXPECT_EQ(dpi(nullptr), measured);
}

TEST(ZVGeometryAdditions, ScreenScaleAndVisibleFrame)
{
    QScreen* screen = menuBarScreen();
    ASSERT_TRUE(screen);
    EXPECT_EQ(screenScale(screen), screen->devicePixelRatio());
    // Without a screen the scale falls back to 1.
    EXPECT_EQ(screenScale(nullptr), 1.0);

    // The primary screen's visible frame in y-up coordinates.
    const QRect available = screen->availableGeometry();
    const double height = screen->geometry().height();
    // Qt counts y down from the top, so the lower edge in y-up coordinates is height - (y + h). On
    // a screen 1080 high with a 30 point bar at the top, 1080 - 30 - 1050 = 0.
    const Rect visible(available.x(), height - available.y() - available.height(), available.width(), available.height());
    // The rects stick out at the lower left, stick out at the upper right, and lie inside. They
    // are moved but never resized, and the visible frame has to be at least 100 points each way
    // for the expected values to hold.
    const struct { Rect in, out; } cases[] = {
        {{visible.minX() - 50, visible.minY() - 20, 100, 100}, {visible.minX(), visible.minY(), 100, 100}},
        {{visible.maxX() - 10, visible.maxY() - 10, 100, 100}, {visible.maxX() - 100, visible.maxY() - 100, 100, 100}},
        {{visible.minX() + 5, visible.minY() + 5, 10, 10}, {visible.minX() + 5, visible.minY() + 5, 10, 10}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rectInsideScreenForRect(screen, c.in), c.out) << testing::PrintToString(c.in);
    // With no screen to fit into, the rect comes back unchanged.
    EXPECT_EQ(rectInsideScreenForRect(nullptr, Rect(1, 2, 3, 4)), Rect(1, 2, 3, 4));
}

}  // namespace
