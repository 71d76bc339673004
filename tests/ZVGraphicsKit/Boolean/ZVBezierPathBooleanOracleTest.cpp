// The boolean operation on seeded random curved outlines, against lib2geom's path
// intersection graph (used as an oracle only), and on random garbage for robustness.

#include "BooleanTestSupport.h"
#include "Lib2geomPaths.h"
#include "RandomOutlines.h"

#include <ZVGraphicsKit/Boolean/ZVBezierPathBoolean.h>
#include <ZVGraphicsKit/Boolean/ZVBezierPathHitTesting.h>
#include <ZVGraphicsKit/Boolean/ZVBezierPathIntersections.h>

#include <Platform/Core/SystemLog.h>

#include <2geom/intersection-graph.h>
#include <2geom/pathvector.h>

#include <ctime>

using namespace ZVGraphicsKit;

using namespace booleantest;

namespace {

std::shared_ptr<ZVBezierPath> fromGeom(const Geom::PathVector& paths)
{
    auto result = ZVBezierPath::bezierPath();
    for (const Geom::Path& path : paths) {
        result->moveToPoint(Point(path.initialPoint().x(), path.initialPoint().y()));
        for (auto it = path.begin(); it != path.end_closed(); ++it) {
            const auto* bezier = dynamic_cast<const Geom::BezierCurve*>(&*it);
            const std::vector<Geom::Point> q = bezier ? bezier->controlPoints() : std::vector<Geom::Point>{};
            const Point end(it->finalPoint().x(), it->finalPoint().y());
            if (q.size() == 4)
                result->curveToPoint(end, Point(q[1].x(), q[1].y()), Point(q[2].x(), q[2].y()));
            else if (q.size() == 3)
                result->quadraticCurveToPoint(end, Point(q[1].x(), q[1].y()));
            else
                result->lineToPoint(end);
        }
        result->closePath();
    }
    result->setWindingRule(1);
    return result;
}

struct Areas {
    double difference, intersection, unite;
};

}  // namespace

TEST(ZVBezierPathBooleanOracle, AreasAgreeWithLib2geomOnRandomCurvedOutlines)
{
    // Relative to the operands' areas. The operands' curves are kept exactly (a result is
    // made of pieces of them), so the two libraries differ only by where they put the
    // crossings.
    constexpr double kTolerance = 1e-6;
    constexpr int kPairs = 4000;
    RandomOutlines random(20240611);
    int compared = 0, oracleInvalid = 0;   // pairs compared; pairs where the oracle failed
    double worst = 0;
    for (int n = 0; n < kPairs; ++n) {
        const auto [a, b, kind] = random.pair();
        SCOPED_TRACE(std::to_string(n) + " " + kind);
        const double areaA = filledArea(*a), areaB = filledArea(*b);
        const Areas ours{orientedArea(*bezierPathWithBooleanOperation(a, ZVBooleanOperationDifference, b)),
                         orientedArea(*bezierPathWithBooleanOperation(a, ZVBooleanOperationIntersection, b)),
                         orientedArea(*bezierPathWithBooleanOperation(a, ZVBooleanOperationUnion, b))};
        const double scale = areaA + areaB;
        // Our own results agree with each other whatever the oracle says.
        ASSERT_NEAR(ours.unite + ours.intersection, scale, kTolerance * scale);
        ASSERT_NEAR(ours.difference + ours.intersection, areaA, kTolerance * scale);

        Geom::PathIntersectionGraph graph(toGeom(*a), toGeom(*b));
        if (!graph.valid()) {
            ++oracleInvalid;
            continue;
        }
        // lib2geom's results are for the even-odd rule (a hole may run like its outline).
        const Areas theirs{filledArea(*fromGeom(graph.getAminusB())), filledArea(*fromGeom(graph.getIntersection())),
                           filledArea(*fromGeom(graph.getUnion()))};
        // lib2geom stumbles where outlines touch; it is trusted only where its own
        // results add up.
        if (std::fabs(theirs.unite + theirs.intersection - scale) > kTolerance * scale
            || std::fabs(theirs.difference + theirs.intersection - areaA) > kTolerance * scale) {
            ++oracleInvalid;
            continue;
        }
        ++compared;
        for (const auto& [name, mine, other] : {std::tuple{"difference", ours.difference, theirs.difference},
                                                std::tuple{"intersection", ours.intersection, theirs.intersection},
                                                std::tuple{"union", ours.unite, theirs.unite}}) {
            worst = std::max(worst, std::fabs(mine - other) / scale);
            EXPECT_NEAR(mine, other, kTolerance * scale) << name << "\n" << a->description().toStdString() << "\n"
                                                         << b->description().toStdString();
        }
        if (HasFailure())
            break;
    }
    RecordProperty("compared", compared);
    RecordProperty("oracleInvalid", oracleInvalid);
    std::printf("compared %d pairs, oracle invalid on %d, worst relative difference %.3g\n", compared, oracleInvalid, worst);
    // lib2geom gives up on identical, touching and side-sharing pairs; those are
    // covered by the sums above and by the table of sampled cases.
    EXPECT_GT(compared, kPairs / 2);
}

// Every kind of pair, the ones lib2geom cannot judge included, against sampling.
TEST(ZVBezierPathBooleanOracle, RandomPairsAgreeWithSampling)
{
    RandomOutlines random(77);
    for (int n = 0; n < 200; ++n) {
        const auto [a, b, kind] = random.pair();
        SCOPED_TRACE(std::to_string(n) + " " + kind);
        for (int operation : {ZVBooleanOperationDifference, ZVBooleanOperationIntersection, ZVBooleanOperationUnion}) {
            const auto result = bezierPathWithBooleanOperation(a, operation, b);
            if (result != a && result != b)
                expectRegion(*result, *a, *b, operation, 24);
        }
        if (HasFailure())
            break;
    }
}

namespace {

// Paths of any shape: elements in any order, repeated and collinear points, tiny and
// huge coordinates, the occasional non-finite one.
std::shared_ptr<ZVBezierPath> garbage(std::mt19937& random)
{
    std::uniform_real_distribution<double> unit(0, 1);
    const auto coordinate = [&]() -> double {
        const double u = unit(random);
        if (u < 0.01)
            return std::nan("");
        if (u < 0.02)
            return INFINITY;
        if (u < 0.05)
            return (unit(random) - 0.5) * 1e12;
        if (u < 0.1)
            return (unit(random) - 0.5) * 1e-9;
        if (u < 0.3)
            return std::round(unit(random) * 4) * 5;   // on a coarse grid: repeats and touches
        return (unit(random) - 0.5) * 40;
    };
    auto path = ZVBezierPath::bezierPath();
    const int count = int(unit(random) * 14);
    Point last;
    for (int i = 0; i < count; ++i) {
        const double u = unit(random);
        const Point p = unit(random) < 0.15 ? last : Point(coordinate(), coordinate());
        if (u < 0.2)
            path->moveToPoint(p);
        else if (u < 0.55)
            path->lineToPoint(p);
        else if (u < 0.85)
            path->curveToPoint(p, Point(coordinate(), coordinate()), unit(random) < 0.2 ? p : Point(coordinate(), coordinate()));
        else
            path->closePath();
        last = p;
    }
    if (unit(random) < 0.5)
        path->setWindingRule(1);
    return path;
}

bool allFinite(const ZVBezierPath& path)
{
    for (std::uint64_t i = 0; i < path.elementCount(); ++i) {
        Point p[3];
        path.elementAtIndex(i, p);
        for (const Point& q : p)
            if (!std::isfinite(q.x) || !std::isfinite(q.y))
                return false;
    }
    return true;
}

}  // namespace

TEST(ZVBezierPathBooleanOracle, GarbageNeverCrashesOrHangs)
{
    platform::setSystemLogSink([](const QString&) {});
    std::mt19937 random(5);
    // The thread's processor time: a loaded machine stretches the wall time, a hang both.
    const auto threadSeconds = [] {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
    };
    const double start = threadSeconds();
    for (int n = 0; n < 3000; ++n) {
        const auto a = garbage(random), b = n % 3 ? garbage(random) : std::static_pointer_cast<ZVBezierPath>(a->copy());
        for (int operation : {0, 1, 2, 7}) {
            const auto result = bezierPathWithBooleanOperation(a, operation, b);
            ASSERT_TRUE(result);
            // A new result never carries a non-finite point (an operand answered as it stands may).
            if (result != a && result != b) {
                EXPECT_TRUE(allFinite(*result)) << n << " " << operationName(operation);
            }
        }
        allIntersectionsWithPath(*a, *b);
        allIntersectionsWithPath(*a, *a);
        isClockwise(*a);
        std::int32_t winding = 0;
        std::uint32_t hits = 0;
        getWinding(*a, &winding, &hits, Point(1, 2));
        firstIntersectionWithLine(*a, nullptr, Point(-50, 3), Point(50, 3));
        segmentHitByPoint(*a, Point(0, 0));
        intersectsRect(*a, platform::Rect(-5, -5, 10, 10));
        getPointForPosition(*a, 0.37f, 2.0f);
        getPositionForPoint(*a, Point(5, 5));
        double parameter = 0, total = 0;
        lengthToSegment(*a, 2, 0.5, &total);
        segmentAndParameter(*a, &parameter, 0.4, true);
        segmentAndParameter(*a, &parameter, 7, false);
    }
    EXPECT_LT(threadSeconds() - start, 30.0);
    platform::setSystemLogSink({});
}
