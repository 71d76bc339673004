#include <ZVGraphicsKit/Boolean/ZVBezierPathBoolean.h>

#include <ZVGraphicsKit/Boolean/ZVBezierPathIntersections.h>
#include <ZVGraphicsKit/Boolean/detail/ZVEdge.h>
#include <ZVGraphicsKit/Boolean/detail/ZVSegmentIntersections.h>

#include <Platform/Core/PointMath.h>
#include <ZVFoundation/Logging/ZVLog.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>

using namespace ZVGraphicsKit;

using platform::Point;
using namespace platform::pointmath;

// The operation works on a graph. Each operand is cut into rings of segments; every
// place where outlines meet (crossings of the two operands or of one operand with
// itself, the ends of stretches they share, segment starts lying on another outline)
// becomes a node that the rings pass through, and the rings are cut there into edges.
// No edge crosses an outline between its ends, so the winding numbers of both operands
// are constant on each side of it: taken just left and right of its middle, they say
// whether the result lies on one side only. Such an edge is kept, turned so that the
// result lies on its right, and the kept edges are joined at the nodes into closed
// chains. An edge that the two operands share is judged once.

namespace {

struct Box {
    double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    void add(Point p)
    {
        minX = std::min(minX, p.x), minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x), maxY = std::max(maxY, p.y);
    }
    bool overlaps(const Box& o, double margin) const
    {
        return minX <= o.maxX + margin && o.minX <= maxX + margin && minY <= o.maxY + margin && o.minY <= maxY + margin;
    }
};

struct Segment {
    Point p[4];
    bool isBezier = false;
    std::int32_t element = 0;
    ZVParameterizedCurve curve;   // a straight segment as its own cubic
    Box box;

    Point pointAt(double t) const { return curve.pointAt(t); }
    Point derivativeAt(double t) const { return curve.derivativeAt(t); }
};

Segment makeSegment(Point p0, Point p1, Point p2, Point p3, bool isBezier, std::int32_t element)
{
    Segment s;
    s.isBezier = isBezier;
    s.element = element;
    s.p[0] = p0, s.p[1] = isBezier ? p1 : lerp(p0, p3, 1.0 / 3), s.p[2] = isBezier ? p2 : lerp(p0, p3, 2.0 / 3), s.p[3] = p3;
    s.curve = isBezier ? parameterizeCurve(p0, p1, p2, p3) : parameterizeCurve(parameterizeLine(p0, p3));
    for (const Point& q : s.p)
        s.box.add(q);
    return s;
}

struct Ring {
    std::vector<Segment> segments;
};

struct Operand {
    std::vector<Ring> rings;
    bool evenOdd = false;

    // Whether a winding number counts as inside by the operand's winding rule.
    bool contains(int winding) const { return evenOdd ? (winding & 1) != 0 : winding != 0; }
};

// Rings of one path. Segments shorter than the tolerance are left out (the next one
// starts where the last one kept ended), every ring is closed exactly, curves whose
// controls lie on their chord become lines, and flat rings are dropped.
Operand buildOperand(const ZVBezierPath* path, double tolerance)
{
    Operand operand;
    if (!path)
        return operand;
    operand.evenOdd = path->windingRule() == 1;
    Ring ring;
    Point start, last;
    bool finite = true;
    const auto add = [&](Point c1, Point c2, Point end, bool isBezier, std::int32_t element) {
        if (!isFinite(c1) || !isFinite(c2) || !isFinite(end)) {
            finite = false;
            return;
        }
        if (isBezier && distanceToSegment(c1, last, end) <= tolerance && distanceToSegment(c2, last, end) <= tolerance)
            isBezier = false;
        if (isBezier ? std::max({distance(last, c1), distance(last, c2), distance(last, end)}) <= tolerance
                     : distance(last, end) <= tolerance)
            return;
        ring.segments.push_back(makeSegment(last, c1, c2, end, isBezier, element));
        last = end;
    };
    const auto finish = [&](std::int32_t element) {
        if (!ring.segments.empty()) {
            if (distance(last, start) > tolerance) {
                add(start, start, start, false, element);
            } else {
                Segment& back = ring.segments.back();
                back = makeSegment(back.p[0], back.p[1], back.p[2], start, back.isBezier, back.element);
            }
            Box box;
            for (const Segment& s : ring.segments)
                box.add(s.p[0]), box.add(s.p[1]), box.add(s.p[2]);
            if (!finite)
                ZV_WARN(QStringLiteral("Outline with a non-finite coordinate left out"));
            else if (box.maxX - box.minX > tolerance && box.maxY - box.minY > tolerance)
                operand.rings.push_back(ring);
        }
        ring = Ring();
        finite = true;
        last = start;
    };
    for (std::uint64_t i = 0; i < path->elementCount(); ++i) {
        Point p[3];
        const std::int32_t element = std::int32_t(std::min<std::uint64_t>(i, INT32_MAX));
        switch (path->elementAtIndex(i, p)) {
        case ZVMoveToBezierPathElement:
            finish(element);
            start = last = p[0];
            finite = isFinite(p[0]);
            break;
        case ZVLineToBezierPathElement:
            add(p[0], p[0], p[0], false, element);
            break;
        case ZVCurveToBezierPathElement:
            add(p[0], p[1], p[2], true, element);
            break;
        case ZVClosePathBezierPathElement:
            finish(element);
            break;
        }
    }
    finish(std::int32_t(std::min<std::uint64_t>(path->elementCount(), INT32_MAX)));
    return operand;
}

// Winding number of a ring around the point (positive inside a clockwise ring). A
// crossing within `tolerance` of the point counts as a hit instead.
int windingOfRing(const Ring& ring, Point p, double tolerance, std::uint32_t* hits)
{
    int winding = 0;
    for (const Segment& s : ring.segments) {
        if (p.y < s.box.minY || p.y > s.box.maxY || p.x < s.box.minX - tolerance)
            continue;
        if (p.x > s.box.maxX + tolerance) {
            // Wholly to the left of the point: only its ends decide.
            const double y0 = s.p[0].y, y1 = s.p[3].y;
            winding += (y0 <= p.y && p.y < y1) - (y1 <= p.y && p.y < y0);
        } else {
            winding += windingOfCurveAroundPoint(s.curve, p, tolerance, hits);
        }
    }
    return winding;
}

int windingOfOperand(const Operand& operand, Point p, double tolerance, std::uint32_t* hits)
{
    int winding = 0;
    for (const Ring& ring : operand.rings)
        winding += windingOfRing(ring, p, tolerance, hits);
    return winding;
}

// The operand mirrored in the diagonal (x and y exchanged): the rays of the winding
// count then run along y. Mirroring negates every winding number.
Operand mirrored(const Operand& operand)
{
    Operand result;
    result.evenOdd = operand.evenOdd;
    const auto swap = [](Point p) { return Point(p.y, p.x); };
    for (const Ring& ring : operand.rings) {
        Ring r;
        for (const Segment& s : ring.segments)
            r.segments.push_back(makeSegment(swap(s.p[0]), swap(s.p[1]), swap(s.p[2]), swap(s.p[3]), s.isBezier, s.element));
        result.rings.push_back(std::move(r));
    }
    return result;
}

// Places closer than this are one node, and segments shorter than this are left out.
// Crossings are polished to far less; it only has to hold what rounding leaves.
double nodeTolerance(double scale) { return 1e-9 * scale; }
// Edges between the same nodes whose curves stay this close are one shared edge.
double shareTolerance(double scale) { return 4 * nodeTolerance(scale); }
// Two points closer than this, one on each outline, are where they meet (a tangential
// touch does not polish as well as a crossing).
double meetTolerance(double scale) { return 1e-6 * scale; }

// A segment of one operand's ring.
struct SegmentRef {
    int operand;
    std::size_t ring, index;
};

// Where outlines meet, kept per segment.
struct Place {
    double t;
    int node;
};

// The parameter on `s` of the point nearest to p, searched from `guess`.
double project(const Segment& s, Point p, double guess)
{
    double t = std::clamp(guess, 0.0, 1.0);
    for (int step = 0; step < 6; ++step) {
        const Point d = s.derivativeAt(t);
        const double len2 = lengthSquared(d);
        if (!(len2 > 0))
            break;
        t = std::clamp(t - dot(s.pointAt(t) - p, d) / len2, 0.0, 1.0);
    }
    return t;
}

// Where along an overlap record the two curves come closest (sampled; the crossing's
// refinement does the rest).
void closestAlong(const Segment& a, const Segment& b, const IntersectionInfo& r, double& t, double& s)
{
    double best = INFINITY;
    constexpr int samples = 16;
    for (int i = 0; i <= samples; ++i) {
        const double f = double(i) / samples;
        const double u = r.leftParameter + f * r.leftParameterSpan;
        const double v = project(b, a.pointAt(u), r.rightParameter + f * r.rightParameterSpan);
        const double d = distance(a.pointAt(u), b.pointAt(v));
        if (d < best)
            best = d, t = u, s = v;
    }
}

void splitCubic(const Point* p, double t, Point* first, Point* second)
{
    const Point p01 = lerp(p[0], p[1], t), p12 = lerp(p[1], p[2], t), p23 = lerp(p[2], p[3], t);
    const Point p012 = lerp(p01, p12, t), p123 = lerp(p12, p23, t), m = lerp(p012, p123, t);
    first[0] = p[0], first[1] = p01, first[2] = p012, first[3] = m;
    second[0] = m, second[1] = p123, second[2] = p23, second[3] = p[3];
}

double distanceToEdge(const ZVEdge& e, Point p)
{
    if (!e.isBezier)
        return distanceToSegment(p, e.from, e.to);
    const ZVParameterizedCurve c = parameterizeCurve(e.from, e.c1, e.c2, e.to);
    double bestT = 0, best = INFINITY;
    for (int i = 0; i <= 32; ++i) {
        const double d = distance(c.pointAt(i / 32.0), p);
        if (d < best)
            best = d, bestT = i / 32.0;
    }
    for (int step = 0; step < 8; ++step) {
        const Point q = c.pointAt(bestT), dq = c.derivativeAt(bestT);
        const double len2 = lengthSquared(dq);
        if (!(len2 > 0))
            break;
        const double t = std::clamp(bestT - dot(q - p, dq) / len2, 0.0, 1.0);
        const double d = distance(c.pointAt(t), p);
        if (!(d < best))
            break;
        best = d, bestT = t;
    }
    return best;
}

// Directions of travel at an edge's ends (from the first control point that differs
// from the end, so that a curve's tangent is used).
Point startDirection(const ZVEdge& e)
{
    if (e.isBezier)
        for (const Point& q : {e.c1, e.c2, e.to})
            if (q != e.from)
                return q - e.from;
    return e.to - e.from;
}

Point endDirection(const ZVEdge& e)
{
    if (e.isBezier)
        for (const Point& q : {e.c2, e.c1, e.from})
            if (q != e.to)
                return e.to - q;
    return e.to - e.from;
}

bool combine(int operation, bool inA, bool inB)
{
    switch (operation) {
    case ZVBooleanOperationDifference:
        return inA && !inB;
    case ZVBooleanOperationIntersection:
        return inA && inB;
    default:
        return inA || inB;
    }
}

class Graph {
public:
    struct Piece {
        int operand;
        std::size_t ring;
        const Segment* source;   // the segment the piece was cut from
        double t0, t1;        // its stretch on the source
        ZVEdge edge;
        int partner = -1;     // the other operand's piece along the same curve
        enum Decision { Dropped, Kept, Reversed } decision = Dropped;
    };

    Graph(const Operand& a, const Operand& b, double scale)
        : _operands{&a, &b},
          _nodeTolerance(nodeTolerance(scale)),
          _shareTolerance(shareTolerance(scale)),
          _meetTolerance(meetTolerance(scale))
    {
        for (int k = 0; k < 2; ++k) {
            _places[k].resize(_operands[k]->rings.size());
            _vertexNodes[k].resize(_operands[k]->rings.size());
            for (std::size_t r = 0; r < _operands[k]->rings.size(); ++r) {
                _places[k][r].resize(_operands[k]->rings[r].segments.size());
                for (const Segment& s : _operands[k]->rings[r].segments)
                    _vertexNodes[k][r].push_back(newNode(s.p[0], k));
            }
        }
    }

    void findMeetings();
    void shareOverlapPlaces();
    void mergeNodes();
    void cutIntoEdges();
    void matchSharedEdges();
    void decide(int operation);
    // Distinct places where the two operands meet.
    int crossingCount();

    std::vector<Piece> pieces;

private:
    struct Node {
        Point location;
        int priority;   // 0 a receiver's vertex, 1 an argument's vertex, 2 a meeting
        int parent;
    };
    // A stretch along which two segments run on each other.
    struct Overlap {
        SegmentRef a, b;
        double t0, t1, s0, s1;
    };

    int newNode(Point location, int priority)
    {
        _nodes.push_back(Node{location, priority, int(_nodes.size())});
        return int(_nodes.size()) - 1;
    }
    int root(int n)
    {
        while (_nodes[n].parent != n)
            n = _nodes[n].parent = _nodes[_nodes[n].parent].parent;
        return n;
    }
    void unite(int a, int b)
    {
        a = root(a), b = root(b);
        if (a == b)
            return;
        // The representative keeps the most trusted location: a vertex over a meeting.
        if (_nodes[b].priority < _nodes[a].priority)
            std::swap(a, b);
        _nodes[b].parent = a;
    }
    const Segment& segment(const SegmentRef& r) const { return _operands[r.operand]->rings[r.ring].segments[r.index]; }
    std::vector<Place>& places(const SegmentRef& r) { return _places[r.operand][r.ring][r.index]; }
    int vertexNode(const SegmentRef& r, std::size_t offset = 0) const
    {
        const std::vector<int>& nodes = _vertexNodes[r.operand][r.ring];
        return nodes[(r.index + offset) % nodes.size()];
    }

    void addPlace(const SegmentRef& r, double t, int node);
    void addMeeting(const SegmentRef& a, double t, const SegmentRef& b, double s, bool refine);
    void projectEnds(const SegmentRef& a, const SegmentRef& b);
    bool runTogether(const Segment& a, const Segment& b, const IntersectionInfo& r) const;
    bool meetOnlyAtTheirJoint(const SegmentRef& first, const SegmentRef& second) const;
    void meet(const SegmentRef& a, const SegmentRef& b, std::vector<IntersectionInfo>& records);
    // Winding numbers of operand k just left and right of the piece's middle.
    std::pair<int, int> sides(const Piece& piece, int k, bool mirror, Point middle, Point direction);

    const Operand* _operands[2];
    Operand _mirrored[2];
    double _nodeTolerance, _shareTolerance, _meetTolerance;
    std::vector<Node> _nodes;
    std::vector<int> _meetingNodes;   // where the two operands meet
    std::vector<Overlap> _overlaps;
    std::vector<std::vector<std::vector<Place>>> _places[2];
    std::vector<std::vector<int>> _vertexNodes[2];
};

void Graph::addPlace(const SegmentRef& r, double t, int node)
{
    const Segment& s = segment(r);
    t = std::clamp(t, 0.0, 1.0);
    const Point p = s.pointAt(t);
    if (distance(p, s.p[0]) <= _nodeTolerance)
        unite(node, vertexNode(r));
    else if (distance(p, s.p[3]) <= _nodeTolerance)
        unite(node, vertexNode(r, 1));
    else
        places(r).push_back(Place{t, node});
}

void Graph::addMeeting(const SegmentRef& a, double t, const SegmentRef& b, double s, bool refine)
{
    if (refine)
        refineCrossing(segment(a).curve, t, segment(b).curve, s);
    t = std::clamp(t, 0.0, 1.0), s = std::clamp(s, 0.0, 1.0);
    // Records may reach a little beyond a segment's end, and a touch may leave a gap:
    // only where the outlines really meet is there a node.
    if (distance(segment(a).pointAt(t), segment(b).pointAt(s)) > _meetTolerance)
        return;
    const int node = newNode(segment(a).pointAt(t), 2);
    if (a.operand != b.operand)
        _meetingNodes.push_back(node);
    addPlace(a, t, node);
    addPlace(b, s, node);
}

// Two straight segments that run along each other: each end of one that lies on the
// other is a place on the other, exactly.
void Graph::projectEnds(const SegmentRef& a, const SegmentRef& b)
{
    for (const auto& [own, other] : {std::pair{a, b}, std::pair{b, a}}) {
        const Segment &s = segment(own), &o = segment(other);
        const Point d = o.p[3] - o.p[0];
        for (std::size_t end = 0; end < 2; ++end) {
            const Point p = s.p[end * 3];
            const double u = dot(p - o.p[0], d) / lengthSquared(d);
            if (!(u >= 0 && u <= 1) || distance(p, o.p[0] + d * u) > _nodeTolerance)
                continue;
            const int node = vertexNode(own, end);
            if (own.operand != other.operand)
                _meetingNodes.push_back(node);
            addPlace(other, u, node);
        }
    }
}

// Whether an overlap record of two curves is a stretch where they coincide, rather
// than a shallow crossing or a touch where they merely stay close for a while.
bool Graph::runTogether(const Segment& a, const Segment& b, const IntersectionInfo& r) const
{
    if (distance(a.pointAt(r.leftParameter), a.pointAt(r.leftParameter + r.leftParameterSpan)) <= _nodeTolerance)
        return false;
    for (const double f : {0.25, 0.5, 0.75}) {
        const Point p = a.pointAt(r.leftParameter + f * r.leftParameterSpan);
        const double s = project(b, p, r.rightParameter + f * r.rightParameterSpan);
        if (distance(p, b.pointAt(s)) > _nodeTolerance)
            return false;
    }
    return true;
}

void Graph::meet(const SegmentRef& ra, const SegmentRef& rb, std::vector<IntersectionInfo>& records)
{
    const Segment &a = segment(ra), &b = segment(rb);
    for (const IntersectionInfo& r : records) {
        const double t1 = r.leftParameter + r.leftParameterSpan, s1 = r.rightParameter + r.rightParameterSpan;
        if (r.leftParameterSpan == 0 && r.rightParameterSpan == 0) {
            addMeeting(ra, r.leftParameter, rb, r.rightParameter, true);
        } else if (!a.isBezier && !b.isBezier) {
            projectEnds(ra, rb);
            _overlaps.push_back(Overlap{ra, rb, r.leftParameter, t1, r.rightParameter, s1});
        } else if (runTogether(a, b, r)) {
            addMeeting(ra, r.leftParameter, rb, r.rightParameter, false);
            addMeeting(ra, t1, rb, s1, false);
            _overlaps.push_back(Overlap{ra, rb, r.leftParameter, t1, r.rightParameter, s1});
        } else {
            // Close only for a while (a touch, a shallow crossing, the two sides of a
            // sharp spike): one meeting where they come closest. A node where the
            // outlines do not cross does no harm.
            double t = 0, s = 0;
            closestAlong(a, b, r, t, s);
            addMeeting(ra, t, rb, s, true);
        }
    }
}

// Neighbours on a ring meet at their joint, a node already. When a line through the
// joint has one segment's control points on one side and the other's on the other,
// they meet nowhere else and need no search.
bool Graph::meetOnlyAtTheirJoint(const SegmentRef& first, const SegmentRef& second) const
{
    if (first.operand != second.operand || first.ring != second.ring)
        return false;
    const std::size_t n = _operands[first.operand]->rings[first.ring].segments.size();
    const SegmentRef* in = nullptr;
    const SegmentRef* out = nullptr;
    if ((first.index + 1) % n == second.index)
        in = &first, out = &second;
    else if ((second.index + 1) % n == first.index)
        in = &second, out = &first;
    else
        return false;
    if (n == 2)
        return false;   // they share both ends
    const Segment &a = segment(*in), &b = segment(*out);
    const Point joint = b.p[0];
    const Point arriving = joint - a.p[2] == Point() ? joint - a.p[0] : joint - a.p[2];
    const Point leaving = b.p[1] - joint == Point() ? b.p[3] - joint : b.p[1] - joint;
    const double la = length(arriving), lb = length(leaving);
    if (!(la > 0 && lb > 0))
        return false;
    for (const Point& u : {arriving, leaving, arriving * (1 / la) + leaving * (1 / lb)}) {
        double behind = -INFINITY, ahead = INFINITY;
        for (int k = 0; k < 3; ++k)
            behind = std::max(behind, dot(a.p[k] - joint, u));
        for (int k = 1; k < 4; ++k)
            ahead = std::min(ahead, dot(b.p[k] - joint, u));
        if (behind < 0 && ahead > 0)
            return true;
    }
    return false;
}

void Graph::findMeetings()
{
    std::vector<IntersectionInfo> records;
    std::vector<SegmentRef> all;
    for (int k = 0; k < 2; ++k)
        for (std::size_t r = 0; r < _operands[k]->rings.size(); ++r)
            for (std::size_t i = 0; i < _operands[k]->rings[r].segments.size(); ++i)
                all.push_back(SegmentRef{k, r, i});
    // Every pair once: the operands with each other and each with itself.
    for (std::size_t i = 0; i < all.size(); ++i) {
        const Segment& a = segment(all[i]);
        for (std::size_t j = i; j < all.size(); ++j) {
            const Segment& b = segment(all[j]);
            records.clear();
            if (i == j) {
                if (a.isBezier)
                    intersectionsBetweenCurveAndSelf(a.curve, records);
                for (const IntersectionInfo& r : records) {
                    const int node = newNode(a.pointAt(r.leftParameter), 2);
                    addPlace(all[i], r.leftParameter, node);
                    addPlace(all[i], r.rightParameter, node);
                }
                continue;
            }
            if (!a.box.overlaps(b.box, _shareTolerance) || meetOnlyAtTheirJoint(all[i], all[j]))
                continue;
            intersectionsBetweenSegments(a.curve, a.isBezier, b.curve, b.isBezier, records);
            meet(all[i], all[j], records);
        }
    }
}

// A place inside a stretch that two segments share must cut both, or the two edges
// along the stretch would not join the same nodes.
void Graph::shareOverlapPlaces()
{
    for (int pass = 0; pass < 4; ++pass) {
        bool added = false;
        for (const Overlap& o : _overlaps) {
            for (const auto& [own, other, u0, u1, v0, v1] :
                 {std::tuple{o.a, o.b, o.t0, o.t1, o.s0, o.s1}, std::tuple{o.b, o.a, o.s0, o.s1, o.t0, o.t1}}) {
                const std::vector<Place> ownPlaces = places(own);
                for (const Place& p : ownPlaces) {
                    if (!(p.t > std::min(u0, u1) && p.t < std::max(u0, u1)))
                        continue;
                    const std::vector<Place>& theirs = places(other);
                    if (std::any_of(theirs.begin(), theirs.end(), [&](const Place& q) { return q.node == p.node; }))
                        continue;
                    const double guess = v0 + (p.t - u0) / (u1 - u0) * (v1 - v0);
                    addPlace(other, project(segment(other), segment(own).pointAt(p.t), guess), p.node);
                    added = true;
                }
            }
        }
        if (!added)
            break;
    }
}

void Graph::mergeNodes()
{
    std::vector<int> order(_nodes.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int i, int j) { return _nodes[i].location.x < _nodes[j].location.x; });
    for (std::size_t i = 0; i < order.size(); ++i) {
        const Point p = _nodes[order[i]].location;
        for (std::size_t j = i + 1; j < order.size() && _nodes[order[j]].location.x - p.x <= _nodeTolerance; ++j)
            if (distance(p, _nodes[order[j]].location) <= _nodeTolerance)
                unite(order[i], order[j]);
    }
}

int Graph::crossingCount()
{
    std::vector<int> roots;
    for (int n : _meetingNodes)
        roots.push_back(root(n));
    std::sort(roots.begin(), roots.end());
    return int(std::unique(roots.begin(), roots.end()) - roots.begin());
}

void Graph::cutIntoEdges()
{
    std::vector<Place> cuts;
    for (int k = 0; k < 2; ++k) {
        const Operand& operand = *_operands[k];
        for (std::size_t r = 0; r < operand.rings.size(); ++r) {
            for (std::size_t i = 0; i < operand.rings[r].segments.size(); ++i) {
                const SegmentRef ref{k, r, i};
                const Segment& s = segment(ref);
                std::vector<Place>& sorted = places(ref);
                std::sort(sorted.begin(), sorted.end(), [](const Place& x, const Place& y) { return x.t < y.t; });
                cuts.assign(1, Place{0.0, root(vertexNode(ref))});
                for (const Place& p : sorted)
                    if (root(p.node) != cuts.back().node)
                        cuts.push_back(Place{p.t, root(p.node)});
                const int end = root(vertexNode(ref, 1));
                if (cuts.size() > 1 && cuts.back().node == end)
                    cuts.back().t = 1.0;
                else
                    cuts.push_back(Place{1.0, end});
                for (std::size_t c = 0; c + 1 < cuts.size(); ++c) {
                    const double t0 = cuts[c].t, t1 = cuts[c + 1].t;
                    Point q[4], rest[4], piece[4];
                    splitCubic(s.p, t1, q, rest);
                    if (t1 > 0)
                        splitCubic(q, t0 / t1, rest, piece);
                    else
                        std::copy(q, q + 4, piece);
                    piece[0] = _nodes[cuts[c].node].location;
                    piece[3] = _nodes[cuts[c + 1].node].location;
                    const double size = distance(piece[0], piece[1]) + distance(piece[1], piece[2]) + distance(piece[2], piece[3]);
                    if (cuts[c].node == cuts[c + 1].node && size <= _shareTolerance)
                        continue;
                    Piece p{k, r, &s, t0, t1, ZVEdge()};
                    p.edge.from = piece[0], p.edge.c1 = piece[1], p.edge.c2 = piece[2], p.edge.to = piece[3];
                    p.edge.firstVertex = cuts[c].node, p.edge.secondVertex = cuts[c + 1].node;
                    p.edge.isBezier = s.isBezier;
                    p.edge.original = k == 0;
                    pieces.push_back(p);
                }
            }
        }
    }
}

// An edge of the argument between the same two nodes along the same curve as an edge
// of the receiver is that edge, travelled in the same or the other direction.
void Graph::matchSharedEdges()
{
    std::map<std::pair<int, int>, std::vector<int>> byNodes;
    const auto key = [](const ZVEdge& e) {
        return std::pair{std::min(e.firstVertex, e.secondVertex), std::max(e.firstVertex, e.secondVertex)};
    };
    for (std::size_t i = 0; i < pieces.size(); ++i)
        if (pieces[i].operand == 1)
            byNodes[key(pieces[i].edge)].push_back(int(i));
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        Piece& p = pieces[i];
        if (p.operand != 0)
            continue;
        const auto found = byNodes.find(key(p.edge));
        if (found == byNodes.end())
            continue;
        const Point middle = p.source->pointAt((p.t0 + p.t1) / 2);
        for (int j : found->second) {
            Piece& q = pieces[std::size_t(j)];
            if (q.partner != -1 || distanceToEdge(q.edge, middle) > _shareTolerance
                || distanceToEdge(p.edge, q.source->pointAt((q.t0 + q.t1) / 2)) > _shareTolerance)
                continue;
            bool same = q.edge.firstVertex == p.edge.firstVertex && q.edge.secondVertex == p.edge.secondVertex;
            if (p.edge.firstVertex == p.edge.secondVertex)
                same = dot(startDirection(p.edge), startDirection(q.edge)) > 0;
            p.partner = j, q.partner = int(i);
            p.edge.type = q.edge.type = ZVEdge::Shared;
            p.edge.sameDirection = q.edge.sameDirection = same;
            break;
        }
    }
}

std::pair<int, int> Graph::sides(const Piece& piece, int k, bool mirror, Point middle, Point direction)
{
    const Operand& operand = mirror ? _mirrored[k] : *_operands[k];
    std::uint32_t hits = 0;
    const int w = windingOfOperand(operand, middle, _nodeTolerance, &hits);
    // The piece itself (and a shared piece of the other operand) passes through the
    // middle: the winding rises by one from its left to its right.
    const bool onIt = k == piece.operand || piece.edge.type == ZVEdge::Shared;
    if (!onIt || hits == 0)
        return {w, w};
    bool up = direction.y > 0;
    if (k != piece.operand && !piece.edge.sameDirection)
        up = !up;
    // Left and right of the travel for a piece of operand k running up or down.
    std::pair<int, int> result = up ? std::pair{w, w + 1} : std::pair{w - 1, w};
    if (k != piece.operand && !piece.edge.sameDirection)
        std::swap(result.first, result.second);
    return result;
}

void Graph::decide(int operation)
{
    // Along a run of edges joined at nodes that no other outline passes through (two
    // edge ends each), the winding numbers on either side cannot change: one count
    // serves the run.
    std::vector<int> ends(_nodes.size());
    for (const Piece& p : pieces)
        ++ends[std::size_t(p.edge.firstVertex)], ++ends[std::size_t(p.edge.secondVertex)];
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        Piece& p = pieces[i];
        if (p.operand == 1 && p.partner != -1)
            continue;   // judged with the receiver's edge
        if (i > 0) {
            const Piece& previous = pieces[i - 1];
            if (previous.operand == p.operand && previous.ring == p.ring && previous.partner == -1 && p.partner == -1
                && previous.edge.secondVertex == p.edge.firstVertex && ends[std::size_t(p.edge.firstVertex)] == 2) {
                p.edge.type = previous.edge.type;
                p.decision = previous.decision;
                continue;
            }
        }
        if (p.edge.type != ZVEdge::Shared)
            p.edge.type = ZVEdge::Outside;
        // The middle, away from a horizontal (or vertical) tangent: the count runs along
        // the axis that crosses the piece more steeply.
        const double t = (p.t0 + p.t1) / 2;
        Point middle = p.source->pointAt(t), direction = p.source->derivativeAt(t);
        const bool mirror = std::fabs(direction.y) < std::fabs(direction.x);
        if (mirror) {
            if (_mirrored[0].rings.empty() && _mirrored[1].rings.empty())
                _mirrored[0] = mirrored(*_operands[0]), _mirrored[1] = mirrored(*_operands[1]);
            middle = Point(middle.y, middle.x), direction = Point(direction.y, direction.x);
        }
        auto [leftA, rightA] = sides(p, 0, mirror, middle, direction);
        auto [leftB, rightB] = sides(p, 1, mirror, middle, direction);
        if (mirror) {
            // Back from the mirror: windings change sign, left and right change places.
            std::tie(leftA, rightA) = std::pair{-rightA, -leftA};
            std::tie(leftB, rightB) = std::pair{-rightB, -leftB};
        }
        if (p.edge.type != ZVEdge::Shared && _operands[1 - p.operand]->contains(p.operand == 0 ? leftB : leftA))
            p.edge.type = ZVEdge::Inside;
        const bool left = combine(operation, _operands[0]->contains(leftA), _operands[1]->contains(leftB));
        const bool right = combine(operation, _operands[0]->contains(rightA), _operands[1]->contains(rightB));
        p.decision = right && !left ? Piece::Kept : left && !right ? Piece::Reversed : Piece::Dropped;
    }
}

// Joins the kept edges into closed chains. Where several edges leave a node, the
// sharpest right turn wins: with the result on the right it keeps outlines that touch
// at a point apart.
std::vector<std::vector<ZVEdge>> traceChains(const std::vector<ZVEdge>& edges)
{
    // The edges by the node they leave.
    std::vector<std::size_t> leaving(edges.size());
    std::iota(leaving.begin(), leaving.end(), 0);
    std::sort(leaving.begin(), leaving.end(),
              [&](std::size_t a, std::size_t b) { return edges[a].firstVertex < edges[b].firstVertex; });
    std::vector<bool> used(edges.size());
    std::vector<std::vector<ZVEdge>> chains;
    for (std::size_t first = 0; first < edges.size(); ++first) {
        if (used[first])
            continue;
        std::vector<ZVEdge> chain{edges[first]};
        used[first] = true;
        bool closed = true;
        while (chain.back().secondVertex != chain.front().firstVertex) {
            const ZVEdge& current = chain.back();
            const Point in = endDirection(current);
            std::size_t best = edges.size();
            double bestTurn = INFINITY;
            const auto from = std::lower_bound(leaving.begin(), leaving.end(), current.secondVertex,
                                               [&](std::size_t e, int node) { return edges[e].firstVertex < node; });
            for (auto it = from; it != leaving.end() && edges[*it].firstVertex == current.secondVertex; ++it) {
                if (used[*it])
                    continue;
                const Point out = startDirection(edges[*it]);
                const double turn = std::atan2(cross(in, out), dot(in, out));
                if (turn < bestTurn)
                    bestTurn = turn, best = *it;
            }
            if (best == edges.size()) {
                ZV_DEBUG(QStringLiteral("  No candidate found () %1").arg(current.description()));
                closed = false;
                break;
            }
            used[best] = true;
            chain.push_back(edges[best]);
        }
        if (closed)
            chains.push_back(std::move(chain));
    }
    return chains;
}

double doubleAreaOfChain(const std::vector<ZVEdge>& chain)
{
    double area = 0;
    for (const ZVEdge& e : chain)
        area += doubleAreaOfCurve(e.isBezier ? parameterizeCurve(e.from, e.c1, e.c2, e.to)
                                             : parameterizeCurve(parameterizeLine(e.from, e.to)));
    return area;
}

void appendChain(ZVBezierPath& path, const std::vector<ZVEdge>& chain)
{
    path.moveToPoint(chain.front().from);
    for (std::size_t i = 0; i < chain.size(); ++i) {
        const ZVEdge& e = chain[i];
        if (e.isBezier)
            path.curveToPoint(e.to, e.c1, e.c2);
        else if (i + 1 < chain.size())
            path.lineToPoint(e.to);
    }
    path.closePath();
}

// The size of the coordinates, which the tolerances follow.
double scaleOf(const std::shared_ptr<ZVBezierPath>& a, const std::shared_ptr<ZVBezierPath>& b)
{
    double scale = 1;
    for (const auto& path : {a, b}) {
        if (!path || path->isEmpty())
            continue;
        const platform::Rect box = path->controlPointBounds();
        scale = std::max({scale, std::fabs(box.minX()), std::fabs(box.maxX()), std::fabs(box.minY()), std::fabs(box.maxY())});
    }
    return std::isfinite(scale) ? scale : 1.0;
}

bool isEmptyPath(const std::shared_ptr<ZVBezierPath>& path) { return !path || path->isEmpty(); }

// An intersection that is one operand as it stands (the other holds it wholly): whether
// every edge of `k` is kept and no edge of the other one is.
bool resultIsOperand(const Graph& graph, int k)
{
    bool any = false;
    for (const Graph::Piece& p : graph.pieces) {
        const bool kept = p.decision != Graph::Piece::Dropped
                          || (p.partner != -1 && graph.pieces[std::size_t(p.partner)].decision != Graph::Piece::Dropped);
        if (p.operand == k) {
            if (!kept)
                return false;
            any = true;
        } else if (kept && p.partner == -1) {
            return false;
        }
    }
    return any;
}

}  // namespace

namespace ZVGraphicsKit {

std::shared_ptr<ZVBezierPath> bezierPathWithBooleanOperation(const std::shared_ptr<ZVBezierPath>& receiver,
                                                             int operation,
                                                             const std::shared_ptr<ZVBezierPath>& argument)
{
    if (operation == ZVBooleanOperationIntersection && (isEmptyPath(receiver) || isEmptyPath(argument)))
        return ZVBezierPath::bezierPath();
    auto result = ZVBezierPath::bezierPath();
    result->setWindingRule(1);
    if (operation < ZVBooleanOperationDifference || operation > ZVBooleanOperationUnion)
        return result;

    const double scale = scaleOf(receiver, argument);
    const Operand a = buildOperand(receiver.get(), nodeTolerance(scale));
    const Operand b = buildOperand(argument.get(), nodeTolerance(scale));
    Graph graph(a, b, scale);
    graph.findMeetings();
    graph.shareOverlapPlaces();
    graph.mergeNodes();
    graph.cutIntoEdges();
    graph.matchSharedEdges();
    graph.decide(operation);

    if (operation == ZVBooleanOperationIntersection && graph.crossingCount() < 2) {
        if (resultIsOperand(graph, 0))
            return receiver;
        if (resultIsOperand(graph, 1))
            return argument;
    }

    std::vector<ZVEdge> edges;
    for (const Graph::Piece& p : graph.pieces) {
        if (p.decision == Graph::Piece::Kept)
            edges.push_back(p.edge);
        else if (p.decision == Graph::Piece::Reversed)
            edges.push_back(p.edge.reversedEdge());
    }
    const double minimumArea = 1e-12 * scale * scale;
    for (std::vector<ZVEdge>& chain : traceChains(edges)) {
        if (std::fabs(doubleAreaOfChain(chain)) <= minimumArea)
            continue;
        // Difference and intersection give counter-clockwise outlines, union clockwise ones.
        if (operation != ZVBooleanOperationUnion) {
            std::reverse(chain.begin(), chain.end());
            for (ZVEdge& e : chain)
                e = e.reversedEdge();
        }
        appendChain(*result, chain);
    }
    return result;
}

std::vector<Point> intersectionsWithPath(const ZVBezierPath& path, const ZVBezierPath& other)
{
    std::vector<Point> points;
    for (const ZVBezierPathIntersection& i : allIntersectionsWithPath(path, other).intersections)
        points.push_back(i.location);
    return points;
}

}  // namespace ZVGraphicsKit
