#include <tests/ZVDodudKit/Subsystems/Tools/Snapping/SnapFixtures.h>

#include <tests/support/LogCapture.h>
#include <tests/support/ModelTestSupport.h>
#include <tests/support/ZVLoggingLevelScope.h>

#include <ZVDodudKit/Subsystems/Tools/ElementExtras.h>
#include <ZVDodudKit/Subsystems/Tools/HVSmartGuideLiner.h>

#include <ZVDodudKit/Model/Formats/ViewSettings.h>
#include <ZVDodudKit/Model/Shapes/Shape.h>

#include <gtest/gtest.h>

using namespace platform;
using namespace snaptest;

namespace {

class SmartGuideSnappingTest : public modeltest::ModelTest {
protected:
    SnapPage fixture;
};

struct Row {
    const char* what;
    bool isRect;
    Rect r;  // a point: its origin
    Point delta;
    unsigned mask;
    float zoom;
    Point expected;
    const char* yGuide;
    const char* xGuide;
};

// The targets on each axis, in the order they are tried (see SnapFixtures.h for the page).
const Row rows[] = {
    // Capture: 5 screen points, so 2.5 units at zoom 2, strictly.
    {"2.5 at zoom 2 stays", true, Rect(207, 10, 30, 20), Point(0, -7.5), 3, 2, Point(0, -7.5), "none", "none"},
    {"2.49 at zoom 2 snaps to the top", true, Rect(207, 10, 30, 20), Point(0, -7.51), 3, 2, Point(0, -10), "page", "none"},
    // The top edge already lies on the page top, but the centre pair is tried first.
    {"centre pair first", true, Rect(207, 0, 30, 898), Point(), 3, 1, Point(0, 1), "page", "none"},
    // Top near the page top, bottom near the top margin: the frame wins.
    {"frame before margin", true, Rect(207, 2, 30, 32), Point(), 3, 1, Point(0, -2), "page", "none"},
    // Top near the margin, bottom near the ruler guide at 200: the margin wins.
    {"margin before ruler guide", true, Rect(207, 38, 30, 160), Point(), 3, 1, Point(0, -2), "page", "none"},
    {"ruler guide shows nothing", true, Rect(207, 190, 30, 8), Point(), 3, 1, Point(0, 2), "none", "none"},
    // A's bottom is 560: a rect's top does not meet it, a point does.
    {"rect meets like edges only", true, Rect(207, 558, 30, 30), Point(), 3, 1, Point(), "none", "none"},
    {"point meets any edge", false, Rect(207, 558, 0, 0), Point(), 3, 1, Point(0, 2), "element", "none"},
    // Left edge 101.5: A's (100) is nearer by edge, C's (104) by centre for the lower rect.
    {"nearer centre wins (C)", true, Rect(101.5, 690, 10, 20), Point(), 3, 1, Point(2.5, 0), "none", "element"},
    {"nearer centre wins (A)", true, Rect(101.5, 580, 10, 20), Point(), 3, 1, Point(-1.5, 0), "none", "element"},
    // Between A (bottom 560) and C (top 700): gaps 54.9 and 45.1 meet at twice the
    // tolerance and move half the difference; gaps 55 and 45 do not.
    {"middle spacing captures at 10", true, Rect(130, 614.9, 40, 40), Point(), 3, 1, Point(0, -4.9), "distance", "none"},
    {"middle spacing misses at 10", true, Rect(130, 615, 40, 40), Point(), 3, 1, Point(), "none", "none"},
    // Below C with A above it (gap 140): 144 moves by the whole 4; 145.5 is beyond 5.
    {"two above capture at 5", true, Rect(130, 924, 40, 20), Point(), 3, 1, Point(0, -4), "distance", "none"},
    {"two above miss beyond 5", true, Rect(130, 925.5, 40, 20), Point(), 3, 1, Point(), "none", "none"},
    // A touches the rect's x span at 180 and still counts as above; at 180.5 it does not.
    {"touching x span counts", true, Rect(180, 614.9, 40, 40), Point(), 3, 1, Point(0, -4.9), "distance", "none"},
    {"x span clear of A", true, Rect(180.5, 614.9, 40, 40), Point(), 3, 1, Point(), "none", "none"},
    // Gaps of 0.5 and 0.5 snap (by nothing); with the top on A's bottom A is not above.
    {"gap above of 0.5", true, Rect(130, 560.5, 40, 139), Point(), 3, 1, Point(), "distance", "none"},
    {"touching top is not above", true, Rect(130, 560, 40, 139.5), Point(), 3, 1, Point(), "none", "none"},
    // B's bottom (953) is 2 away: the element step wins and spacing (-3) is not tried on
    // y; x still snaps to the ruler guide at 120.
    {"element snap skips spacing on y", true, Rect(122, 923, 40, 28), Point(), 3, 1, Point(-2, 2), "element", "none"},
    // Points: the mask picks the axes.
    {"point, y only", false, Rect(122, 558, 0, 0), Point(), 1, 1, Point(0, 2), "element", "none"},
    {"point, x only", false, Rect(122, 558, 0, 0), Point(), 2, 1, Point(-2, 0), "none", "none"},
    {"point, both", false, Rect(122, 558, 0, 0), Point(), 3, 1, Point(-2, 2), "element", "none"},
    {"point on the margin", false, Rect(297, 39, 0, 0), Point(), 3, 1, Point(3, -3), "page", "page"},
};

TEST_F(SmartGuideSnappingTest, RectAndPointSnappingTable)
{
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        fixture.settings->setZoomLevel(row.zoom);
        const Point result = row.isRect ? fixture.liner->guideDragOfRect(row.r, row.delta)
                                        : fixture.liner->guideDragOfPoint(row.r.origin, row.delta, row.mask);
        EXPECT_TRUE(modeltest::near(result, row.expected, 1e-9));
        EXPECT_EQ(shownGuide(*fixture.liner, true), QString::fromLatin1(row.yGuide));
        EXPECT_EQ(shownGuide(*fixture.liner, false), QString::fromLatin1(row.xGuide));
    }
}

TEST_F(SmartGuideSnappingTest, GuidesRecordWhatTheyJoin)
{
    HVSmartGuideLiner& liner = *fixture.liner;
    // Page guide: across the matched rect, half a screen point thick, centred on the edge.
    fixture.settings->setZoomLevel(2);
    liner.guideDragOfRect(Rect(207, 10, 30, 20), Point(0, -7.51));
    EXPECT_TRUE(modeltest::near(liner.pageVerticalGuide(), Rect(0, -0.125, 600, 0.25)));
    EXPECT_TRUE(modeltest::near(fixture.view->dirtied.back(), liner.pageVerticalGuide()));

    // Element guide of a rect: 10 beyond both rects, top on the edge, centre marks at
    // both centres; dirtied grown by 1 across it.
    fixture.settings->setZoomLevel(1);
    fixture.view->dirtied.clear();
    liner.guideDragOfRect(Rect(122, 923, 40, 28), Point());
    EXPECT_TRUE(modeltest::near(liner.elementVerticalGuide(), Rect(112, 953, 398, 0.5)));
    EXPECT_EQ(liner.rectVerticalCenters(), (std::array<double, 2>{142, 450}));
    EXPECT_TRUE(modeltest::near(fixture.view->dirtied.back(), Rect(112, 952, 398, 2.5)));

    // Element guide of a point: not lengthened; its marks at the point and the centre.
    liner.guideDragOfPoint(Point(207, 558), Point());
    EXPECT_TRUE(modeltest::near(liner.elementVerticalGuide(), Rect(100, 560, 107, 0.5)));
    EXPECT_EQ(liner.rectVerticalCenters(), (std::array<double, 2>{140, 207}));

    // Distance markers: 20 right of the rightmost, from each upper rect's bottom over
    // its gap, as measured before the correction.
    liner.guideDragOfRect(Rect(130, 614.9, 40, 40), Point());
    EXPECT_TRUE(modeltest::near(liner.verticalDistanceGuide1(), Rect(204, 560, 10, 54.9)));
    EXPECT_TRUE(modeltest::near(liner.verticalDistanceGuide2(), Rect(204, 654.9, 10, 45.1)));
    EXPECT_EQ(liner.rectRightEdges(), (std::array<double, 3>{185, 175, 189}));
    EXPECT_TRUE(modeltest::near(fixture.view->dirtied.back(), Rect(174, 559, 41, 142)));
}

TEST_F(SmartGuideSnappingTest, HorizontalSpacingBetweenLeftAndRight)
{
    // Between A (right edge 180) and a rect at x 250..290 on A's rows: gaps 24 and 26.
    auto right = fixture.addRect(Rect(250, 505, 40, 40));
    fixture.view->unselected = {fixture.a, right};
    const Point d = fixture.liner->guideDragOfRect(Rect(204, 510, 20, 20), Point(0, 0));
    // y: the rect's mid 520 is not A's 530 (10) nor right's 525 (5, strict).
    EXPECT_TRUE(modeltest::near(d, Point(1, 0)));
    ASSERT_TRUE(fixture.liner->showHorizontalDistanceGuide());
    EXPECT_TRUE(modeltest::near(fixture.liner->horizontalDistanceGuide1(), Rect(180, 570, 24, 10)));
    EXPECT_TRUE(modeltest::near(fixture.liner->horizontalDistanceGuide2(), Rect(224, 570, 26, 10)));
}

TEST_F(SmartGuideSnappingTest, SwitchedOffAndEmptyMask)
{
    HVSmartGuideLiner& liner = *fixture.liner;
    liner.guideDragOfPoint(Point(207, 558), Point());
    ASSERT_TRUE(liner.showElementVerticalGuide());

    // Off: the offset as given, the guides of the earlier call still shown.
    fixture.settings->setSglEnabled(false);
    fixture.view->dirtied.clear();
    EXPECT_EQ(liner.guideDragOfRect(Rect(207, 2, 30, 32), Point(0.25, 0.5)), Point(0.25, 0.5));
    EXPECT_EQ(liner.guideDragOfPoint(Point(207, 558), Point(0.25, 0.5)), Point(0.25, 0.5));
    EXPECT_TRUE(liner.showElementVerticalGuide());
    EXPECT_TRUE(fixture.view->dirtied.empty());

    // Mask 0: clears (dirtying the old guide), takes the centre, snaps nothing.
    fixture.settings->setSglEnabled(true);
    EXPECT_EQ(liner.guideDragOfPoint(Point(297, 39), Point(0.25, 0.5), 0), Point(0.25, 0.5));
    EXPECT_EQ(shownGuide(liner, true), "none");
    EXPECT_EQ(shownGuide(liner, false), "none");
    EXPECT_EQ(fixture.view->dirtied.size(), 1u);
    EXPECT_EQ(liner.center(), Point(297, 39));
}

TEST_F(SmartGuideSnappingTest, UnusableZoomCountsAsOne)
{
    // At zoom 1 the capture is 5: an edge 4.9 away snaps, 5.1 away does not.
    for (const float zoom : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        SCOPED_TRACE(zoom);
        fixture.settings->setZoomLevel(zoom);
        fixture.view->dirtied.clear();
        EXPECT_TRUE(modeltest::near(fixture.liner->guideDragOfRect(Rect(207, 4.9, 30, 20), Point()), Point(0, -4.9)));
        EXPECT_TRUE(modeltest::near(fixture.liner->pageVerticalGuide(), Rect(0, -0.25, 600, 0.5)));
        EXPECT_TRUE(modeltest::near(fixture.liner->guideDragOfRect(Rect(207, 5.1, 30, 20), Point()), Point()));
        // Redraw requests stay finite.
        for (const Rect& r : fixture.view->dirtied)
            EXPECT_TRUE(std::isfinite(r.width()) && std::isfinite(r.minX()));
    }
}

TEST_F(SmartGuideSnappingTest, NeighboursOnEachSide)
{
    const Element::ElementList all = {fixture.a, fixture.c, fixture.b, nullptr};
    const Rect q(130, 600, 40, 40);
    struct Case {
        unsigned direction;
        unsigned limit;
        Element::ElementList expected;
    };
    const Case cases[] = {
        {ElementNeighbourAbove, 2, {fixture.a}},
        {ElementNeighbourBelow, 2, {fixture.c}},
        {ElementNeighbourLeft, 2, {}},
        {ElementNeighbourRight, 2, {}},
        {7, 2, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.direction);
        EXPECT_EQ(subsetNearRect(all, q, c.direction, c.limit), c.expected);
    }
    // In list order up to the limit; the null entry is a zero rect at the origin, above.
    EXPECT_EQ(subsetNearRect(all, Rect(0, 950, 600, 10), ElementNeighbourAbove, 2), (Element::ElementList{fixture.a, fixture.c}));
    EXPECT_EQ(subsetNearRect(all, Rect(0, 950, 600, 10), ElementNeighbourAbove, 5),
              (Element::ElementList{fixture.a, fixture.c, nullptr}));
}

TEST_F(SmartGuideSnappingTest, NeighbourSearchLogsOnlyAtDebug)
{
    const Element::ElementList all = {fixture.a, fixture.c, fixture.b};
    for (const ZVLogLevel level : {ZVLogLevelDebug, ZVLogLevelInfo}) {
        SCOPED_TRACE(level);
        tftest::ZVLoggingLevelScope scope(level);
        tftest::LogCapture log;
        subsetNearRect(all, Rect(130, 600, 40, 40), ElementNeighbourAbove, 1);
        const bool open = level == ZVLogLevelDebug;
        EXPECT_EQ(log.count(QStringLiteral("finding elements near: ")), open ? 1 : 0);
        // C overlaps the span but lies below (no line); B is skipped with a line.
        EXPECT_EQ(log.count(QStringLiteral("no vertical overlap skipping element: ")), 0);
        EXPECT_EQ(log.count(QStringLiteral("limit reached - returning: ")), open ? 1 : 0);
        EXPECT_TRUE(log.lines().isEmpty() || log.lines().front().contains(QStringLiteral("subsetNearRect")));
        log.clear();
        subsetNearRect(all, Rect(130, 950, 40, 10), ElementNeighbourAbove, 5);
        EXPECT_EQ(log.count(QStringLiteral("no vertical overlap skipping element: ")), open ? 1 : 0);
        EXPECT_EQ(log.count(QStringLiteral("returning: ")), open ? 1 : 0);
    }
}

}  // namespace
