/*
 * Checks the walls that extruding a path along an offset adds behind its front: their corners,
 * which are kept, their shade, cuts, edge lines, painting order and bounds. The helpers make an
 * outline, hand it to a renderer and force a draw; the tests then read the face list or the
 * painted pixels. Faces come into being during a draw and stay with the renderer until a setter
 * changes geometry or shading, so properties are set first, then the renderer draws, then the
 * results are read. In each face's quad a and b are the front corners at depth 0, while c and d
 * lie behind b and a.
 */
#include <ZVGraphicsKit/Brush/ZV3DPathRenderer.h>

#include "BrushTestSupport.h"

#include <ZVGraphicsKit/Bezier/ZVBezier.h>
#include <ZVGraphicsKit/Paths/ZVBezierPath.h>

#include <gtest/gtest.h>

#include <QThread>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <set>
#include <thread>
#include <utility>
#include <vector>

using namespace ZVGraphicsKit;

using platform::Point;
using platform::Rect;
using platform::Color;
using platform::RGBAColor;
using namespace brushtest;
using namespace tftest;

namespace {

// Makes a closed outline through the points in the order given. The list must hold at least one
// point, since the path starts at its front element.
std::shared_ptr<ZVBezierPath> polygon(std::vector<Point> points, bool reversed = false)
{
    // Reversing the list flips the winding but leaves the same edges, so expectations for both
    // directions can share one set of walls.
    if (reversed)
        std::reverse(points.begin(), points.end());
    auto path = ZVBezierPath::bezierPath();
    path->moveToPoint(points.front());
    for (std::size_t i = 1; i < points.size(); ++i)
        path->lineToPoint(points[i]);
    // Closing supplies the edge from the last point back to the first; without it the outline
    // would be open and that wall would be absent.
    path->closePath();
    return path;
}

// Counter-clockwise (y up) unless reversed.
std::shared_ptr<ZVBezierPath> square(double x, double y, double side, bool reversed = false)
{
    return polygon({{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}}, reversed);
}

// The default offset of (20, 20) meets a new renderer's depth of 0.5, which gives the effective
// offset e = (10, 10) that many expectations below are worked out from.
std::shared_ptr<ZV3DPathRenderer> renderer(std::shared_ptr<ZVBezierPath> path, float dX = 20, float dY = 20)
{
    auto r = std::make_shared<ZV3DPathRenderer>();
    r->setPath(std::move(path));
    r->setDX(dX);
    r->setDY(dY);
    return r;
}

// Forces the faces to be built and returns the renderer's own array, not a copy. The renderer must
// outlive the reference, and a setter that drops the faces ends its validity.
const ZV3DFaceArray& builtFaces(ZV3DPathRenderer& r)
{
    // Drawing needs a current bitmap, but the faces do not depend on its size, so a single pixel
    // will do.
    CurrentBitmap scratch(1, 1);
    r.draw();
    return *r.faces();
}

// Drops the depth, leaving the position at which the corner appears on the page.
Point xy(const Point3D& p) { return {p.x, p.y}; }

// A front edge as an unordered pair, so that both directions of an outline compare.
using Edge = std::pair<std::pair<double, double>, std::pair<double, double>>;
// Puts the lexicographically smaller end first: (10, 10) to (0, 10) and its reverse both become
// (0, 10), (10, 10).
Edge edge(Point a, Point b)
{
    auto ka = std::make_pair(a.x, a.y), kb = std::make_pair(b.x, b.y);
    return ka < kb ? Edge(ka, kb) : Edge(kb, ka);
}

// Being a set, the result hides a wall that is listed twice, so callers that care compare the
// number of faces as well.
std::set<Edge> frontEdges(const ZV3DFaceArray& faces)
{
    std::set<Edge> edges;
    for (const auto& f : faces)
        edges.insert(edge(xy(f->quad().a), xy(f->quad().b)));
    return edges;
}

// The front cubic of a face built from a curve: move, curve, ...
ZVBezier frontCubic(const ZV3DFace& face)
{
    // Each array has room for the three points of a curve element: two control points and the end.
    // The cubic's start is the point of the move before it.
    Point move[3], curve[3];
    face.path()->elementAtIndex(0, move);
    EXPECT_EQ(face.path()->elementAtIndex(1, curve), ZVCurveToBezierPathElement);
    return ZVBezier(move[0], curve[0], curve[1], curve[2]);
}

TEST(ZV3DPathRenderer, BackCornersFollowTheOffsetAndThePerspective)
{
    // The right wall of the square (0, 0, 10, 10): front (10, 0)–(10, 10), back corners
    // c behind (10, 10) and d behind (10, 0). The back outline's centre is (5, 5) + e.
    const double s = std::cos(std::numbers::pi / 4);
    // The back outline shrinks about its centre by cos(perspective * pi / 2): 1 at perspective 0,
    // s at 0.5 and 0 at 1. With s = 0.7071 the half side 5 becomes 3.54, so c is (18.54, 18.54)
    // and d is (18.54, 11.46).
    const struct {
        const char* name;
        float dX, dY, depth, perspective;
        Point c, d;
    } cases[] = {
        {"new renderer: e = (10, 10)", 20, 20, 0.5f, 0, {20, 20}, {20, 10}},
        {"depth scales the offset", 20, 20, 1, 0, {30, 30}, {30, 20}},
        {"perspective 1 collapses onto the back centre", 20, 20, 0.5f, 1, {15, 15}, {15, 15}},
        {"perspective 0.5 shrinks by cos(pi / 4)", 20, 20, 0.5f, 0.5f, {15 + 5 * s, 15 + 5 * s}, {15 + 5 * s, 15 - 5 * s}},
        {"offset to the right only", 40, 0, 0.5f, 0, {30, 10}, {30, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = renderer(square(0, 0, 10), c.dX, c.dY);
        r->setDepth(c.depth);
        r->setPerspective(c.perspective);
        const ZV3DFaceArray& faces = builtFaces(*r);
        // The match is on direction too: in a counter-clockwise square the right wall runs
        // upwards, from (10, 0) to (10, 10).
        auto right = std::find_if(faces.begin(), faces.end(), [](const auto& f) {
            return xy(f->quad().a) == Point(10, 0) && xy(f->quad().b) == Point(10, 10);
        });
        // Must stop the test here, because the iterator is dereferenced next.
        ASSERT_NE(right, faces.end());
        const ZVFlatQuad& q = (*right)->quad();
        EXPECT_NEAR(q.c.x, c.c.x, 1e-4);
        EXPECT_NEAR(q.c.y, c.c.y, 1e-4);
        EXPECT_NEAR(q.d.x, c.d.x, 1e-4);
        EXPECT_NEAR(q.d.y, c.d.y, 1e-4);
        EXPECT_EQ(q.a.z, 0);
        EXPECT_EQ(q.b.z, 0);
        // Depth runs away from the viewer: the front corners stay at 0 and the back ones lie at a
        // hundred times the depth setting, 50 for 0.5.
        EXPECT_FLOAT_EQ(q.c.z, c.depth * 100);
        EXPECT_FLOAT_EQ(q.d.z, c.depth * 100);
    }
}

TEST(ZV3DPathRenderer, OnlyTheWallsFacingTheOffsetAreKept)
{
    const Point p00(0, 0), p10(10, 0), p11(10, 10), p01(0, 10);
    const std::set<Edge> right{edge(p10, p11)}, top{edge(p11, p01)}, left{edge(p01, p00)}, bottom{edge(p00, p10)};
    auto join = [](std::set<Edge> a, const std::set<Edge>& b) {
        a.insert(b.begin(), b.end());
        return a;
    };
    // An orientation of -1 stands for counter-clockwise and 1 for clockwise. Walls parallel to the
    // offset are dropped along with those facing away: straight up leaves only the top of a
    // square, yet both slanted sides of the triangle.
    const struct {
        const char* name;
        std::shared_ptr<ZVBezierPath> path;
        float dX, dY;
        float orientation;
        std::set<Edge> kept;
    } cases[] = {
        {"counter-clockwise, up and right", square(0, 0, 10), 20, 20, -1, join(right, top)},
        {"clockwise, up and right", square(0, 0, 10, true), 20, 20, 1, join(right, top)},
        {"counter-clockwise, down and left", square(0, 0, 10), -20, -20, -1, join(left, bottom)},
        {"clockwise, down and right", square(0, 0, 10, true), 20, -20, 1, join(right, bottom)},
        {"clockwise, straight up", square(0, 0, 10, true), 0, 20, 1, top},
        {"triangle, straight up", polygon({{0, 0}, {20, 0}, {10, 20}}), 0, 20, -1,
         {edge({20, 0}, {10, 20}), edge({10, 20}, {0, 0})}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = renderer(c.path, c.dX, c.dY);
        const ZV3DFaceArray& faces = builtFaces(*r);
        // The direction is worked out together with the faces, so it is read only after they are
        // built.
        EXPECT_EQ(r->normalDirection(), c.orientation);
        // Catches duplicates, which the set comparison after it would swallow.
        EXPECT_EQ(faces.size(), c.kept.size());
        EXPECT_EQ(frontEdges(faces), c.kept);
    }
}

TEST(ZV3DPathRenderer, WallsAreShadedByTheirAngleToTheLight)
{
    // With e = (10, 10) and depth 50 the right wall's normal is (500, 0, -100) and the
    // top wall's (0, 500, -100); for a counter-clockwise outline the light at angle θ
    // is (-sin θ, cos θ, 0). A wall facing along the light is dark, one facing against
    // it lit: acos(±500 / |n|) / π.
    const double along = std::acos(500 / std::hypot(500.0, 100.0)) / std::numbers::pi;   // 0.0628
    const double against = 1 - along;
    // At 90° the light is (-1, 0, 0): the right wall faces against it and gets 0.937, while the
    // top wall stands at right angles to it and gets acos(0) / π = 0.5.
    const struct {
        float angle;
        double right, top;
    } cases[] = {{0, 0.5, along}, {90, against, 0.5}, {180, 0.5, against}, {270, along, 0.5}};
    const Color base = rgb(0.2, 0.8, 0.4, 0.5);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.angle);
        auto r = renderer(square(0, 0, 10));
        r->setShadingColor(base);
        r->setLightAngle(c.angle);
        for (const auto& f : builtFaces(*r)) {
            // Both front corners have to be tested, since the top wall also has one corner at x =
            // 10.
            const double shade = f->quad().a.x == 10 && f->quad().b.x == 10 ? c.right : c.top;
            EXPECT_NEAR(f->color().redComponent(), base.redComponent() * shade, 1e-6);
            EXPECT_NEAR(f->color().greenComponent(), base.greenComponent() * shade, 1e-6);
            EXPECT_NEAR(f->color().blueComponent(), base.blueComponent() * shade, 1e-6);
            // Shaded walls are opaque even though the base colour has an alpha of 0.5; the shade
            // scales only red, green and blue.
            EXPECT_EQ(f->color().alphaComponent(), 1);
        }
    }

    // Without shading the colour is passed on untouched, its alpha of 0.5 included.
    auto flat = renderer(square(0, 0, 10));
    flat->setShadingColor(base);
    flat->setUseShading(false);
    for (const auto& f : builtFaces(*flat))
        EXPECT_EQ(f->color(), base);
}

TEST(ZV3DPathRenderer, DrawnWallsShowTheirShade)
{
    // Right wall normal (2000, 0, -400), top wall (0, 2000, -400); light (-1, 0, 0).
    auto r = renderer(square(20, 20, 40));
    r->setLightAngle(90);
    CurrentBitmap bitmap(100, 100);
    r->draw();
    // The square is four times as large as in the previous test, but both parts of the normal grow
    // alike, so the shade is again 0.937.
    const double against = 1 - std::acos(2000 / std::hypot(2000.0, 400.0)) / std::numbers::pi;
    // Inside the right wall, beside the unpainted front.
    const RGBAColor right = bitmap.color(65, 40);
    EXPECT_NEAR(right.r, against, 2.0 / 255);
    // A new renderer shades in pure red, so the red channel alone carries the shade.
    EXPECT_EQ(right.g, 0);
    EXPECT_EQ(right.a, 1);
    EXPECT_NEAR(bitmap.color(40, 65).r, 0.5, 2.0 / 255);   // top wall, at right angles
    EXPECT_EQ(bitmap.alpha(40, 40), 0);                     // the front has no colour
    // Giving the front a colour makes the second draw fill it, in the same bitmap and over the
    // place that was empty before.
    r->setColor(rgb(0, 0, 1, 1));
    r->draw();
    EXPECT_TRUE(colorNear(bitmap.color(40, 40), rgb(0, 0, 1), 1.0 / 255));
}

TEST(ZV3DPathRenderer, CurvesAreCutForShadingAndAtTheSilhouette)
{
    // Open outlines count as counter-clockwise; with e = (10, -10) the walls below a
    // rightward line are kept.
    auto line = ZVBezierPath::bezierPath();
    line->moveToPoint({0, 0});
    line->lineToPoint({12, 0});
    auto bow = ZVBezierPath::bezierPath();
    bow->moveToPoint({0, 0});
    bow->curveToPoint({12, 0}, {4, -1}, {8, -1});
    ZVBezier bowCubic(Point(0, 0), Point(4, -1), Point(8, -1), Point(12, 0));
    // These bounds secure the case of four faces: a length of about 12 is halved to 6 and then to
    // 3, where cutting stops. The curve's slope also stays far from that of e, so no silhouette
    // cut adds a face.
    ASSERT_GT(bowCubic.arcLength(), 10);
    ASSERT_LT(bowCubic.arcLength(), 20);
    const struct {
        const char* name;
        std::shared_ptr<ZVBezierPath> path;
        bool shading;
        std::size_t faces;
    } cases[] = {
        {"a straight line is never cut", line, true, 1},
        {"a curve of length 10 to 20 is halved twice", bow, true, 4},
        {"without shading it stays whole", bow, false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = renderer(c.path, 20, -20);
        r->setUseShading(c.shading);
        EXPECT_EQ(builtFaces(*r).size(), c.faces);
    }
}

TEST(ZV3DPathRendererCircle, KeptPiecesCoverTheHalfFacingTheOffset)
{
    const Point centre(50, 50);
    const double radius = 20;
    for (bool shading : {true, false}) {
        SCOPED_TRACE(shading ? "shaded" : "flat");
        auto r = renderer(ZVBezierPath::bezierPathWithOvalInRect(Rect(30, 30, 40, 40)));
        r->setUseShading(shading);
        const ZV3DFaceArray& faces = builtFaces(*r);
        double covered = 0;
        for (const auto& f : faces) {
            ZVBezier front = frontCubic(*f);
            // Lengths are summed because a silhouette cut may fall slightly off the exact point,
            // which makes the single pieces uneven while their total stays near half the
            // circumference, 62.8.
            const double length = front.arcLength();
            covered += length;
            if (shading) {
                // A quarter of this circle is 31.4 long, so three halvings bring its pieces to
                // 3.93.
                EXPECT_LE(length, 5);
            }
            // Every kept piece lies on the side the offset points to (up to the one unit
            // by which a cut may miss the silhouette).
            const Point mid = front.pointAtArcLength(float(length / 2));
            // The offset points along (1, 1), so the sum of the two distances from the centre is
            // positive on the side it faces.
            EXPECT_GT((mid.x - centre.x) + (mid.y - centre.y), -1.5);
        }
        EXPECT_NEAR(covered, std::numbers::pi * radius, 2.0);
        if (!shading) {
            EXPECT_EQ(faces.size(), 3u);   // one whole quarter, two halves cut at 135° and 315°
        }
    }
}

TEST(ZV3DPathRenderer, EdgeLinesMarkCornersAndSilhouettesOnly)
{
    auto box = renderer(square(0, 0, 10));
    box->setShowEdges(true);
    std::set<std::pair<double, double>> corners;
    for (const auto& f : builtFaces(*box)) {
        // Each kept wall carries a line at both of its ends. The right and top walls share the
        // corner (10, 10), so their four lines start at only three distinct points.
        EXPECT_EQ(f->lines().size(), 2u);
        for (const auto& line : f->lines()) {
            corners.insert({line->from().x, line->from().y});
            // Without perspective each line runs from its front corner by exactly e.
            EXPECT_EQ(line->to(), Point(line->from().x + 10, line->from().y + 10));
        }
    }
    // The corner (0, 0) is missing because neither of its walls is kept.
    EXPECT_EQ(corners, (std::set<std::pair<double, double>>{{10, 0}, {10, 10}, {0, 10}}));

    // A circle's quarters join smoothly: its only edges are the two silhouette cuts.
    auto circle = renderer(ZVBezierPath::bezierPathWithOvalInRect(Rect(30, 30, 40, 40)));
    circle->setShowEdges(true);
    circle->setUseShading(false);
    std::size_t lines = 0;
    for (const auto& f : builtFaces(*circle)) {
        for (const auto& line : f->lines()) {
            ++lines;
            // The cut lies within a unit of the points where the tangent runs along e.
            const Point p = line->from();
            const double angle = std::atan2(p.y - 50, p.x - 50) * 180 / std::numbers::pi;
            // atan2 returns 315° as -45°, hence the plus 45. One unit along a radius of 20 is
            // about 2.9°, which the limit of 4° allows for.
            EXPECT_TRUE(std::abs(angle - 135) < 4 || std::abs(angle + 45) < 4) << angle;
        }
    }
    EXPECT_EQ(lines, 2u);

}

TEST(ZV3DPathRenderer, EdgesShowWithoutRebuildingTheFaces)
{
    auto r = renderer(square(20, 20, 40));
    r->setEdgesColor(rgb(0, 0, 1, 1));
    CurrentBitmap hidden(100, 100);
    r->draw();
    // The address serves as the identity of the built list: finding the same face object after the
    // next draw shows that the list was kept.
    const ZV3DFace* first = r->faces()->front().get();
    r->setShowEdges(true);
    CurrentBitmap shown(100, 100);
    r->draw();
    EXPECT_EQ(r->faces()->front().get(), first);
    // The corner line from (60, 20) to (70, 30) along the right wall's lower edge, over
    // the wall; the front outline is stroked over everything.
    EXPECT_EQ(hidden.color(65, 25).b, 0);
    EXPECT_GT(shown.color(65, 25).b, 0.6);
    // The left side has no wall, so before edges are shown nothing is painted there, and
    // afterwards only the outline's stroke.
    EXPECT_EQ(hidden.alpha(20, 40), 0);
    EXPECT_TRUE(colorNear(shown.color(20, 40), rgb(0, 0, 1, 1), 2.0 / 255));
}

// Whether p lies inside the quad's outline a, b, c, d at least `margin` from its edges.
bool insideBy(const ZVFlatQuad& q, Point p, double margin)
{
    // The corners must form a convex quad with no side of length zero, because each distance is
    // divided by the side's length.
    const Point3D c[4] = {q.a, q.b, q.c, q.d};
    double sign = 0;
    for (int i = 0; i < 4; ++i) {
        const Point a = xy(c[i]), b = xy(c[(i + 1) % 4]);
        // Signed distance of p from the line through a and b. For the wall (10, 0), (10, 10), (20,
        // 20), (20, 10) and p = (15, 10) it gives -5, -3.54, -5, -3.54: one sign throughout, so p
        // is inside.
        const double side = ((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x)) / std::hypot(b.x - a.x, b.y - a.y);
        if (std::abs(side) < margin || (sign != 0 && (side > 0) != (sign > 0)))
            return false;
        // Zero means that no side has been measured yet; from then on every side must agree in
        // sign, so either winding is accepted.
        sign = side;
    }
    return true;
}

// The depth at p of the plane through the quad's corners.
double depthAt(const ZVFlatQuad& q, Point p)
{
    const double ux = q.b.x - q.a.x, uy = q.b.y - q.a.y, uz = q.b.z - q.a.z;
    const double vx = q.d.x - q.a.x, vy = q.d.y - q.a.y, vz = q.d.z - q.a.z;
    // The normal is the cross product of the sides from a to b and from a to d. Its z part is zero
    // when the wall is seen edge-on, so the quad must cover some area on the page.
    const double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
    // Solves the plane's equation for z. For the right wall with normal (500, 0, -100) and a =
    // (10, 0, 0), the point (15, 10) gives 0 - 2500 / -100 = 25, halfway to the back at 50.
    return q.a.z - (nx * (p.x - q.a.x) + ny * (p.y - q.a.y)) / nz;
}

// Where walls overlap, the pixel shows the one nearest to the viewer: found from the
// corners' planes, independently of the renderer's order.
TEST(ZV3DPathRenderer, TheNearestWallIsPaintedLast)
{
    // A U open at the top, pushed far to the right: the outer right wall of the right
    // arm lies in front of the floor of the U. Both directions of the outline list the
    // faces in other orders.
    for (bool reversed : {false, true}) {
        SCOPED_TRACE(reversed ? "clockwise" : "counter-clockwise");
        auto u = polygon({{20, 20}, {120, 20}, {120, 100}, {100, 100}, {100, 40}, {40, 40}, {40, 100}, {20, 100}},
                         reversed);
        auto r = renderer(u, 120, 40);
        // A slanting light gives walls of different directions different shades, so the pixel's
        // colour can tell which wall is on top.
        r->setLightAngle(30);
        CurrentBitmap bitmap(220, 140);
        r->draw();
        const ZV3DFaceArray& faces = *r->faces();

        int overlapping = 0;
        for (int y = 0; y < bitmap.height(); ++y) {
            for (int x = 0; x < bitmap.width(); ++x) {
                const Point p(x + 0.5, y + 0.5);
                std::vector<const ZV3DFace*> covering;
                // The margin of 1.5 keeps out pixels near a wall's border, where smoothing blends
                // colours.
                for (const auto& f : faces)
                    if (insideBy(f->quad(), p, 1.5))
                        covering.push_back(f.get());
                if (covering.size() < 2)
                    continue;
                // The smallest depth is nearest, as the front lies at 0.
                const ZV3DFace* nearest = *std::min_element(covering.begin(), covering.end(), [&](auto* a, auto* b) {
                    return depthAt(a->quad(), p) < depthAt(b->quad(), p);
                });
                bool distinct = false;
                for (const ZV3DFace* f : covering)
                    distinct = distinct || !colorNear(f->color(), nearest->color(), 0.05);
                // Where all the covering walls look alike, the pixel cannot show which was painted
                // last.
                if (!distinct)
                    continue;
                ++overlapping;
                EXPECT_TRUE(colorNear(bitmap.color(x, y), nearest->color(), 2.0 / 255)) << "at " << x << ", " << y;
            }
        }
        // Guards against passing without having compared anything.
        EXPECT_GT(overlapping, 100);
    }
}

// A saw whose teeth are listed from the right: each wall covers the one left of it, so
// ordering must place every face behind the next. That chain runs through all faces; the
// ordering keeps it off the call stack, so it works on a small thread stack.
TEST(ZV3DPathRenderer, OrderingALongChainNeedsNoDeepStack)
{
    // Tooth k rises from (10k, 0) to (10k - 5, 20). Each of these slopes faces the offset to the
    // right and is kept; together with the upright right side this makes 3001 walls.
    constexpr int teeth = 3000;
    std::vector<Point> points;
    for (int k = teeth; k > 0; --k) {
        points.push_back({10.0 * k, 0});
        points.push_back({10.0 * k - 5, 20});
    }
    points.push_back({0, 0});
    points.push_back({0, -10});
    points.push_back({10.0 * teeth, -10});
    // The effective offset is (30, 0), three teeth wide, so neighbouring walls do overlap.
    auto r = renderer(polygon(points), 60, 0);
    r->setUseShading(false);

    bool finished = false;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        builtFaces(*r);
        finished = true;
    }));
    // Has to be set before the thread starts. Recursion through 3000 faces would have about 87
    // bytes for each call here.
    worker->setStackSize(256 * 1024);
    worker->start();
    worker->wait();
    // The plain flag can be read because wait() returns only once the worker has ended.
    ASSERT_TRUE(finished);

    const ZV3DFaceArray& faces = *r->faces();
    ASSERT_GE(faces.size(), std::size_t(teeth));
    // Farther walls (further left, overlapped by their right neighbour) come first.
    for (std::size_t i = 1; i < faces.size(); ++i)
        ASSERT_LE(std::min(faces[i - 1]->quad().a.x, faces[i - 1]->quad().b.x),
                  std::min(faces[i]->quad().a.x, faces[i]->quad().b.x))
            << "face " << i;
}

TEST(ZV3DPathRenderer, BoundsContainEveryDrawnPixel)
{
    // The star's sharp tips make the mitred stroke reach beyond the corners of the outline.
    auto star = polygon({{150, 60}, {165, 130}, {240, 150}, {165, 170}, {150, 240}, {135, 170}, {60, 150}, {135, 130}});
    const struct {
        const char* name;
        std::shared_ptr<ZVBezierPath> path;
        float dX, dY, depth, perspective;
        bool edges, front;
    } cases[] = {
        {"offset beyond the outline's size", square(120, 120, 40), 120, 120, 0.5f, 0, false, false},
        {"front filled", square(120, 120, 40), 120, 120, 0.5f, 0, false, true},
        {"half perspective", square(100, 100, 80), 100, 60, 0.5f, 0.5f, true, true},
        {"strong perspective", square(100, 100, 80), -100, 60, 0.5f, 0.9f, true, false},
        {"vanishing point", square(100, 100, 80), 60, -100, 0.5f, 1, true, true},
        {"circle, shaded, edges", ZVBezierPath::bezierPathWithOvalInRect(Rect(110, 110, 80, 80)), -50, -70, 1, 0.3f,
         true, true},
        {"mitred star edges", star, 40, 30, 0.5f, 0.2f, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = renderer(c.path, c.dX, c.dY);
        r->setDepth(c.depth);
        r->setPerspective(c.perspective);
        r->setShowEdges(c.edges);
        r->setEdgesColor(rgb(0, 0, 0, 1));
        if (c.front)
            r->setColor(rgb(0, 0, 1, 1));
        CurrentBitmap bitmap(400, 400);
        r->draw();
        const Rect bounds = r->bounds();
        // Start values that any painted pixel replaces. If nothing is painted, the minimum stays
        // above the maximum and the assertion after the loops stops the case.
        double minX = 1e9, minY = 1e9, maxX = -1e9, maxY = -1e9;
        int outside = 0;
        for (int y = 0; y < bitmap.height(); ++y) {
            for (int x = 0; x < bitmap.width(); ++x) {
                if (bitmap.alpha(x, y) == 0)
                    continue;
                minX = std::min(minX, double(x));
                minY = std::min(minY, double(y));
                // Pixel x covers the span from x to x + 1, so its right side is what counts for
                // the maximum.
                maxX = std::max(maxX, x + 1.0);
                maxY = std::max(maxY, y + 1.0);
                // Rounding outwards allows for pixels the bounds cover only in part: a left bound
                // of 119.3 still admits pixel 119.
                if (x < std::floor(bounds.minX()) || x + 1 > std::ceil(bounds.maxX()) || y < std::floor(bounds.minY())
                    || y + 1 > std::ceil(bounds.maxY()))
                    ++outside;
            }
        }
        EXPECT_EQ(outside, 0) << "drawn (" << minX << ", " << minY << ") to (" << maxX << ", " << maxY << ")";
        ASSERT_LT(minX, maxX);
        // ... and not much more than that.
        EXPECT_LT(minX - bounds.minX(), 4);
        // Without an upper limit on the slack, bounds of any excessive size would pass.
        EXPECT_LT(minY - bounds.minY(), 4);
        EXPECT_LT(bounds.maxX() - maxX, 4);
        EXPECT_LT(bounds.maxY() - maxY, 4);
    }
}

TEST(ZV3DPathRenderer, OnlyGeometryAndShadingChangesRebuildTheFaces)
{
    // Setters compare values, not objects: an equal path or the same offset keeps the faces.
    // Colours of the front and edges are applied while drawing and leave the faces alone.
    const struct {
        const char* name;
        std::function<void(ZV3DPathRenderer&)> change;
        bool rebuilds;
    } cases[] = {
        {"the same path object", [](ZV3DPathRenderer& r) { r.setPath(r.path()); }, false},
        {"an equal path", [](ZV3DPathRenderer& r) { r.setPath(square(0, 0, 10)); }, false},
        {"no path", [](ZV3DPathRenderer& r) { r.setPath(nullptr); }, true},
        {"another path", [](ZV3DPathRenderer& r) { r.setPath(square(0, 0, 20)); }, true},
        {"the same offset", [](ZV3DPathRenderer& r) { r.setDX(20); }, false},
        {"another offset", [](ZV3DPathRenderer& r) { r.setDY(10); }, true},
        {"depth", [](ZV3DPathRenderer& r) { r.setDepth(0.25f); }, true},
        {"perspective", [](ZV3DPathRenderer& r) { r.setPerspective(0.1f); }, true},
        {"light", [](ZV3DPathRenderer& r) { r.setLightAngle(45); }, true},
        {"the same shading colour", [](ZV3DPathRenderer& r) { r.setShadingColor(rgb(1, 0, 0, 1)); }, false},
        {"another shading colour", [](ZV3DPathRenderer& r) { r.setShadingColor(rgb(0, 1, 0, 1)); }, true},
        {"shading off", [](ZV3DPathRenderer& r) { r.setUseShading(false); }, true},
        {"edge colour", [](ZV3DPathRenderer& r) { r.setEdgesColor(rgb(0, 0, 1, 1)); }, false},
        {"front colour", [](ZV3DPathRenderer& r) { r.setColor(rgb(0, 0, 1, 1)); }, false},
        {"edges shown", [](ZV3DPathRenderer& r) { r.setShowEdges(true); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from a fresh renderer, so no change carries over to the next one.
        auto r = renderer(square(0, 0, 10));
        const ZV3DFace* first = builtFaces(*r).front().get();
        const Rect bounds = r->bounds();
        c.change(*r);
        // Read before any further draw: the setter itself drops the faces and resets the direction
        // to 0, and the next draw builds them anew.
        EXPECT_EQ(!r->faces().has_value(), c.rebuilds);
        EXPECT_EQ(r->normalDirection() == 0, c.rebuilds);
        // Only here may the old face's address be compared, as a rebuilding change has let go of
        // the old list.
        if (!c.rebuilds) {
            EXPECT_EQ(builtFaces(*r).front().get(), first);
            // Holds even after edges are shown or the front gets a colour, so the bounds must
            // leave room for the edge stroke from the start.
            EXPECT_EQ(r->bounds(), bounds);
        }
    }
}

TEST(ZV3DPathRenderer, TwoThreadsDrawOneRendererAlike)
{
    // Nothing is drawn before the threads start, so both may arrive at the first build of the
    // faces together.
    auto r = renderer(ZVBezierPath::bezierPathWithOvalInRect(Rect(40, 40, 120, 100)));
    r->setShowEdges(true);
    r->setEdgesColor(rgb(0, 0, 0, 1));
    QImage images[2];
    std::vector<std::thread> threads;
    for (QImage& image : images)
        threads.emplace_back([&r, &image] {
            // Each thread makes its own bitmap current and draws into that; only the renderer is
            // shared.
            CurrentBitmap bitmap(200, 200);
            r->draw();
            // The deep copy lets the image outlive the bitmap, which ends with the lambda.
            image = bitmap.context().image().copy();
        });
    // Both threads must have finished before their images are read.
    for (auto& t : threads)
        t.join();
    // Two null images would compare equal, so the comparison needs this check first.
    EXPECT_FALSE(images[0].isNull());
    EXPECT_EQ(images[0], images[1]);
}

}  // namespace
