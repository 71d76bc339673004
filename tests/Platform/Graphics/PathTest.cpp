/*
 * Checks how a vector path records its elements, bounds and transforms itself, turns curves into
 * lines, and becomes a stroked outline. Geometry is compared with figures worked out
 * independently: a shoelace area, a cubic evaluated point by point, and known extrema. Stroking is
 * judged by pixels instead, by drawing the same path into two bitmaps, one stroked and one filled
 * with the computed outline, and counting where their alpha differs. The tests share only the
 * small helpers at the top and keep no state between them.
 */
#include <tests/support/Pixels.h>

#include <Platform/Graphics/GraphicsContext.h>
#include <Platform/Graphics/Path.h>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace platform;
using namespace tftest;

namespace {

using Type = Path::ElementType;

std::vector<Type> types(const Path& p)
{
    std::vector<Type> out;
    for (const Path::Element& e : p.elements())
        out.push_back(e.type);
    return out;
}

// The sign tells the direction of turning, so a positive result for two shapes shows that they
// wind the same way. Flattening first leaves no curves, which is why the loop has no case for
// them.
double signedArea(const Path& p)
{
    // Shoelace over the flattened outline, subpath by subpath.
    const Path flat = p.flattened(0.01);
    double area = 0;
    Point start, last;
    for (const Path::Element& e : flat.elements()) {
        if (e.type == Type::MoveTo) {
            start = last = e.points[0];
        } else if (e.type == Type::LineTo) {
            // Each edge adds the cross product of its ends. For the rectangle from (6, 10) to (10,
            // 16) the four edges give -40 + 60 + 64 - 36 = 48, halved at the end to 24.
            area += last.x * e.points[0].y - e.points[0].x * last.y;
            last = e.points[0];
        } else if (e.type == Type::Close) {
            // The edge back to the start is counted only here, so a subpath left open adds no
            // closing edge.
            area += last.x * start.y - start.x * last.y;
            last = start;
        }
    }
    return area / 2;
}

// Weights the four points by the Bernstein polynomials, independently of the path's own
// flattening. At t = 0.5 the weights are 1/8, 3/8, 3/8 and 1/8, so control heights 0, 100, 100, 0
// give 75.
Point cubicAt(Point p0, Point p1, Point p2, Point p3, double t)
{
    const double u = 1 - t;
    return {u * u * u * p0.x + 3 * u * u * t * p1.x + 3 * u * t * t * p2.x + t * t * t * p3.x,
            u * u * u * p0.y + 3 * u * u * t * p1.y + 3 * u * t * t * p2.y + t * t * t * p3.y};
}

}  // namespace

TEST(Path, ElementsAreNumberedAndSubpathsStartWhereThePlatformStartsThem)
{
    EXPECT_EQ(int(Type::MoveTo), 0);
    EXPECT_EQ(int(Type::LineTo), 1);
    EXPECT_EQ(int(Type::CurveTo), 2);
    EXPECT_EQ(int(Type::Close), 3);

    Path p;
    p.closeSubpath();                // nothing open: ignored
    p.lineTo({1, 1});                // no current point: starts a subpath there
    p.lineTo({5, 1});
    p.closeSubpath();
    p.lineTo({5, 5});                // after a close: starts again at (1, 1)
    p.curveTo({6, 6}, {7, 6}, {8, 5});
    // Five effective calls leave seven elements: the first lineTo records a MoveTo and a LineTo at
    // the same point, and the lineTo after the close has a MoveTo put before it.
    EXPECT_EQ(types(p), (std::vector<Type>{Type::MoveTo, Type::LineTo, Type::LineTo, Type::Close, Type::MoveTo,
                                           Type::LineTo, Type::CurveTo}));
    // Element 4 is that inserted MoveTo, placed at the closed subpath's start rather than at its
    // last corner, (5, 1).
    EXPECT_EQ(p.elements()[4].points[0], Point(1, 1));
    EXPECT_EQ(p.currentPoint(), Point(8, 5));

    Path copy;
    copy.addPath(p);
    EXPECT_EQ(copy.elements(), p.elements());
}

TEST(Path, RectAndEllipseTurnTheSameWayAndBoundTightly)
{
    const Path rect = Path::rect(Rect(10, 10, -4, 6));   // standardized
    EXPECT_EQ(rect.elements()[0].points[0], Point(6, 10));
    EXPECT_NEAR(signedArea(rect), 24, 1e-9);
    const Path ellipse = Path::ellipse(Rect(0, 0, 10, 4));
    // The area is measured on inscribed chords, hence a much looser tolerance than the
    // rectangle's.
    EXPECT_NEAR(signedArea(ellipse), std::numbers::pi * 5 * 2, 0.1);
    EXPECT_EQ(ellipse.elements()[0].points[0], Point(10, 2));
    const Rect box = ellipse.boundingBox();
    EXPECT_NEAR(box.minX(), 0, 1e-9);
    EXPECT_NEAR(box.maxX(), 10, 1e-9);
    EXPECT_NEAR(box.minY(), 0, 1e-9);
    EXPECT_NEAR(box.maxY(), 4, 1e-9);

    Path curve;
    curve.moveTo({0, 0});
    // With these controls y = 30t(1 - t), which is greatest at t = 0.5.
    curve.curveTo({0, 10}, {10, 10}, {10, 0});   // peaks at y = 7.5, not at the controls
    EXPECT_NEAR(curve.boundingBox().maxY(), 7.5, 1e-9);
    EXPECT_TRUE(Path().boundingBox().isNull());
}

TEST(Path, TransformsAndFlattensWithinTheTolerance)
{
    Path curve;
    curve.moveTo({0, 0});
    curve.curveTo({0, 100}, {100, 100}, {100, 0});
    // The receiver of concat applies first: x = 100 moves to 105 and then doubles to 210. The
    // other order would give 205.
    const Path moved = curve.transformed(AffineTransform::translation(5, 0).concat(AffineTransform::scale(2, 1)));
    EXPECT_EQ(moved.elements()[1].points[2], Point(210, 0));

    for (double tolerance : {1.0, 0.1}) {
        SCOPED_TRACE(tolerance);
        const Path flat = curve.flattened(tolerance);
        EXPECT_GT(flat.elementCount(), 3u);
        // Every chord's midpoint lies within the tolerance of the curve.
        std::vector<Point> samples;
        for (int i = 0; i <= 2000; ++i)
            samples.push_back(cubicAt({0, 0}, {0, 100}, {100, 100}, {100, 0}, i / 2000.0));
        Point last = flat.elements()[0].points[0];
        for (std::size_t i = 1; i < flat.elementCount(); ++i) {
            const Point next = flat.elements()[i].points[0];
            const Point mid{(last.x + next.x) / 2, (last.y + next.y) / 2};
            double nearest = INFINITY;
            for (const Point& s : samples)
                nearest = std::min(nearest, std::hypot(s.x - mid.x, s.y - mid.y));
            // The distance is taken to the nearest of 2001 samples, not to the curve itself, so it
            // can come out slightly long; the extra 5% allows for that.
            EXPECT_LE(nearest, tolerance * 1.05);
            last = next;
        }
    }
}

// The stroked outline, filled, covers what stroking covers.
// A curve whose step count overflows an int (coordinates from a damaged brush file) is
// flattened in the largest number of steps; one whose bend overflows a double, in one.
// Either ends where the curve ends.
TEST(Path, AHugeCurveFlattensInAtMostAThousandSteps)
{
    for (const auto& [size, steps] : {std::pair{1e12, 1000u}, std::pair{1e300, 1u}}) {
        std::vector<Point> flat;
        Path::flattenCubic(Point(0, 0), Point(size, -size), Point(-size, size), Point(1, 1), 0.1, flat);
        // One point per step: the curve's start is not among them, so a single step yields just
        // the end point.
        EXPECT_EQ(flat.size(), steps) << size;
        ASSERT_FALSE(flat.empty());
        EXPECT_EQ(flat.back(), Point(1, 1));
    }
}

TEST(Path, StrokedOutlineCoversWhatTheStrokeCovers)
{
    Path open;   // a sharp V, a shallow bend and a curve
    open.moveTo({10, 10});
    open.lineTo({40, 70});
    open.lineTo({70, 10});
    open.lineTo({90, 20});
    open.curveTo({110, 60}, {60, 90}, {120, 90});
    Path closed = Path::rect(Rect(20, 20, 60, 40));
    closed.addEllipse(Rect(90, 30, 30, 50));
    Path dot;
    dot.moveTo({60, 50});
    dot.lineTo({60, 50});

    struct Case {
        const char* name;
        const Path* path;
        StrokeStyle style;
    };
    auto style = [](double w, LineCap cap, LineJoin join, double miter = 10, std::vector<double> dash = {},
                    double phase = 0) {
        StrokeStyle s;
        s.lineWidth = w;
        s.cap = cap;
        s.join = join;
        s.miterLimit = miter;
        s.dash = std::move(dash);
        s.dashPhase = phase;
        return s;
    };
    // The V at (40, 70) has a miter ratio of about 2.24, so a limit of 10 keeps its point and 1.5
    // cuts it off. The right angle at (70, 10) has a ratio of 1.41 and stays mitered under both.
    const Case cases[] = {
        {"butt miter", &open, style(8, LineCap::Butt, LineJoin::Miter)},
        {"miter over the limit", &open, style(8, LineCap::Butt, LineJoin::Miter, 1.5)},
        {"square bevel", &open, style(6, LineCap::Square, LineJoin::Bevel)},
        {"round round", &open, style(10, LineCap::Round, LineJoin::Round)},
        {"closed miter", &closed, style(6, LineCap::Butt, LineJoin::Miter)},
        {"dashed", &open, style(5, LineCap::Butt, LineJoin::Miter, 10, {12, 6}, 3)},
        {"dashed round, odd pattern", &closed, style(4, LineCap::Round, LineJoin::Round, 10, {9})},
        {"round dot", &dot, style(10, LineCap::Round, LineJoin::Miter)},
        {"zero-length dashes, square caps", &open, style(4, LineCap::Square, LineJoin::Miter, 10, {0, 8})},
        {"zero-length dashes, round caps", &closed, style(4, LineCap::Round, LineJoin::Miter, 10, {0, 8}, 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto stroked = makeBitmap(130, 100);
        auto filled = makeBitmap(130, 100);
        // Both bitmaps need the full style before drawing, because strokedPath is given only the
        // path and takes width, caps, joins and dashes from its context.
        for (auto* b : {stroked.get(), filled.get()}) {
            b->setLineWidth(c.style.lineWidth);
            b->setLineCap(c.style.cap);
            b->setLineJoin(c.style.join);
            b->setMiterLimit(c.style.miterLimit);
            b->setLineDash(c.style.dashPhase, c.style.dash);
        }
        stroked->strokePath(*c.path);
        // Pieces of the outline may overlap, and the non-zero rule keeps overlaps of like winding
        // filled where even-odd would leave holes.
        filled->fillPath(filled->strokedPath(*c.path), FillRule::NonZero);
        int covered = 0, differing = 0;
        for (int y = 0; y < 100; ++y) {
            for (int x = 0; x < 130; ++x) {
                const int a = pixelAt(*stroked, x, y).a, b = pixelAt(*filled, x, y).a;
                covered += a > 128;
                differing += std::abs(a - b) > 100;
            }
        }
        // Two blank bitmaps would agree perfectly, so something must have been drawn.
        EXPECT_GT(covered, 20);
        // Allows 1% of the covered pixels, rounded down, plus three for edge pixels: 950 covered
        // permits 12 differing.
        EXPECT_LE(differing, covered / 100 + 3) << differing << " of " << covered;
    }

    // A lone point has no direction: only a round cap gives it a shape.
    StrokeStyle butt;
    butt.lineWidth = 10;
    EXPECT_TRUE(dot.strokedOutline(butt, 0.1).isEmpty());
    // Unlike the zero-length dashes above, which take a direction from the line they lie on, this
    // point gives a square nothing to align with.
    StrokeStyle square = butt;
    square.cap = LineCap::Square;
    EXPECT_TRUE(dot.strokedOutline(square, 0.1).isEmpty());
    butt.lineWidth = 0;
    EXPECT_TRUE(open.strokedOutline(butt, 0.1).isEmpty());
}
