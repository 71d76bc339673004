/*
 * Keeps an editable outline as an ordered list of nodes and turns it into a vector path on demand.
 * Outlines come in from rectangles, point pairs, vector paths, older point arrays or a coder;
 * drawing bounds and hit tests all go through bezierPath, which rebuilds its cached result when
 * _dirty reports a change. Staleness has two sources: flags on the nodes themselves, and
 * _cacheDirty for changes to the list or to closedness. Editing works on nodes in place and finds
 * neighbours by object identity, wrapping round at both ends of the list.
 */
#include <ZVDodudKit/Model/Paths/Path.h>

#include <ZVDodudKit/Model/Coding/ModelDecoding.h>
#include <ZVDodudKit/Model/Paths/PathNode.h>
#include <ZVGraphicsKit/Boolean/ZVBezierPathHitTesting.h>
#include <ZVGraphicsKit/Geometry/ZVGeometry.h>
#include <ZVGraphicsKit/Paths/ZVBezierPath.h>

#include <Platform/Core/Coder.h>
#include <Platform/Core/GeometryText.h>

#include <algorithm>
#include <stdexcept>

using platform::Point;
using platform::Rect;
using platform::Value;

namespace {

// Writing and reading share these keys, so changing one makes the field unreadable in documents
// already saved.
constexpr char16_t ClosedKey[] = u"closed";
constexpr char16_t EditableKey[] = u"editable";
constexpr char16_t NodesKey[] = u"nodes";

// Exact comparison without a tolerance: (0, 0) and (0.0001, 0) are different points, so a closing
// node that is off by rounding is kept as a node of its own.
bool samePoint(Point a, Point b)
{
    return a.x == b.x && a.y == b.y;
}

// Relies on the node types being numbered without gaps from Corner to FullCurve; a type added
// outside that range would get no segments.
bool isKnownType(std::int32_t type)
{
    return type >= PathNode::Corner && type <= PathNode::FullCurve;
}

// The element from one node to the next: a line between corners, else a curve whose
// control points are the handles the two types use (a side without one takes its own
// location).
void appendSegment(ZVBezierPath& path, const PathNode& leaving, const PathNode& reached)
{
    // No element is added when either end has an unknown type, so the next segment appended starts
    // from the last point reached.
    if (!isKnownType(leaving.type()) || !isKnownType(reached.type()))
        return;
    const bool out = leaving.usesControlPoint2();
    const bool in = reached.usesControlPoint1();
    if (!out && !in)
        path.lineToPoint(reached.location());
    else
        path.curveToPoint(reached.location(), out ? leaving.controlPoint2() : leaving.location(),
                          in ? reached.controlPoint1() : reached.location());
}

}  // namespace

Path::Path()
{
    _nodes.reserve(4);
}

Path::Path(const Rect& rect) : Path()
{
    for (const Point p : {Point(rect.minX(), rect.minY()), Point(rect.maxX(), rect.minY()), Point(rect.maxX(), rect.maxY()),
                          Point(rect.minX(), rect.maxY())})
        _nodes.push_back(PathNode::nodeWithPoint(p));
    _closed = true;
}

Path::Path(Point start, Point end) : Path()
{
    _nodes.push_back(PathNode::nodeWithPoint(start));
    _nodes.push_back(PathNode::nodeWithPoint(end));
}

// The outline cache is not copied. The missing cache alone makes _dirty answer true, so the copy
// builds its own outline at first use and never shares one with the source.
Path::Path(const Path& other) : platform::Object(other), _closed(other._closed), _editable(other._editable)
{
    _nodes.reserve(std::max<std::size_t>(4, other._nodes.size()));
    for (const auto& node : other._nodes)
        _nodes.push_back(std::make_shared<PathNode>(*node));
}

Path::~Path() = default;

const platform::ClassInfo& Path::staticClassInfo()
{
    static const platform::ClassInfo info = platform::ClassBuilder<Path, platform::Object>("Path")
        .property("closed", &Path::closed)
        .property("editable", &Path::editable)
        .property("nodes",
                  [](const Path& p) {
                      // A new list on each read, holding the path's own nodes: altering the list
                      // leaves the path alone, while altering a node in it changes the outline.
                      platform::ValueList list;
                      list.reserve(qsizetype(p.nodes().size()));
                      for (const auto& node : p.nodes())
                          list.append(Value(node));
                      return Value(std::move(list));
                  },
                  nullptr)
        .build();
    return info;
}

std::shared_ptr<platform::Object> Path::copy() const
{
    return std::make_shared<Path>(*this);
}

void Path::encodeWithCoder(platform::Coder& coder) const
{
    coder.encodeBool(_closed, ClosedKey);
    coder.encodeBool(_editable, EditableKey);
    platform::ValueList nodes;
    nodes.reserve(qsizetype(_nodes.size()));
    for (const auto& node : _nodes)
        nodes.append(Value(node));
    coder.encodeObject(Value(std::move(nodes)), NodesKey);
}

bool Path::initWithCoder(platform::Coder& coder)
{
    _closed = coder.decodeBoolForKey(ClosedKey);
    _editable = coder.decodeBoolForKey(EditableKey);
    const Value nodes = coder.decodeObjectForKey(NodesKey);
    // A nil value passes this check and only a value of another kind is refused; a single bad
    // member is reported and skipped below, so the rest of the path still loads.
    if (!nodes.isNil() && !nodes.isList())
        throw platform::DecodingError("a path's nodes are not a list");
    _nodes.clear();
    for (const Value& member : nodes.toList()) {
        std::shared_ptr<PathNode> node = member.objectAs<PathNode>();
        if (!node) {
            ZVDodudModel::reportInvalidMember(coder, member, "nodes");
            continue;
        }
        // Nodes are found by identity: one node twice in the list would make the
        // neighbours of both places the same.
        if (std::find(_nodes.begin(), _nodes.end(), node) == _nodes.end())
            _nodes.push_back(std::move(node));
    }
    // The node list was replaced without raising _cacheDirty, so the old outline has to be dropped
    // here, or bezierPath could go on returning it.
    _cachedPath.reset();
    _cacheDirty = false;
    return true;
}

QString Path::description() const
{
    // Asking for the bounds builds a stale outline, so even logging a path can fill the cache and
    // clear node flags. The count is 0 for a path that no shared pointer owns.
    return QStringLiteral("class: %1 address: <%2> rc: %3 bounds: %4 nodes: %5 closed: %6")
        .arg(className(), QStringLiteral("0x%1").arg(quintptr(this), 0, 16), QString::number(weak_from_this().use_count()),
             platform::NSStringFromRect(bounds()), QString::number(_nodes.size()),
             _closed ? QStringLiteral("YES") : QStringLiteral("NO"));
}

// --- Converters

std::shared_ptr<Path> Path::pathFromBezierPath(const ZVBezierPath& bezier)
{
    auto path = std::make_shared<Path>();
    NodeList& nodes = path->_nodes;
    const std::uint64_t count = bezier.elementCount();
    Point start;
    for (std::uint64_t i = 0; i < count; ++i) {
        Point p[3];
        const ZVBezierPathElement type = bezier.elementAtIndex(i, p);
        if (type == ZVMoveToBezierPathElement) {
            if (!nodes.empty())
                break;   // only the first subpath
            start = p[0];
            nodes.push_back(PathNode::nodeWithPoint(p[0]));
        } else if (type == ZVLineToBezierPathElement) {
            nodes.push_back(PathNode::nodeWithPoint(p[0]));
        } else if (type == ZVCurveToBezierPathElement) {
            nodes.push_back(PathNode::nodeWithPoint(p[2]));
        } else {
            // A last node on the start repeats the first one. The first node itself
            // stays: an outline needs one.
            if (nodes.size() > 1 && samePoint(nodes.back()->location(), start))
                nodes.pop_back();
            path->_closed = true;
            break;
        }
    }

    // Node i gets its handles from element i + 1, the curve that leaves it.
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        // An open path of n nodes has n elements, so its last node has no leaving element and the
        // loop ends here. A closing curve does have one: move A, curve B, curve A, close gives
        // nodes A and B, and element 2 is the curve leaving B.
        if (i + 1 >= count)
            break;
        Point c[3];
        if (bezier.elementAtIndex(i + 1, c) != ZVCurveToBezierPathElement)
            continue;
        PathNode& node = *nodes[i];
        // The modulo lets the closing curve give its second handle to the first node, whose repeat
        // at the end was removed above.
        PathNode& next = *nodes[(i + 1) % nodes.size()];
        const Point a = c[0], b = c[1];
        if (!samePoint(a, node.location())) {
            node.setControlPoint2(a);
            node.setType(node.type() == PathNode::SemiCurveIn ? PathNode::FullCurve : PathNode::SemiCurveOut);
        }
        // When the first handle lies on its node, the second is recorded even if it lies on its
        // own node too. At least one end then uses a handle, so appendSegment still makes a curve
        // and not a line.
        if (samePoint(a, node.location()) || !samePoint(b, next.location())) {
            next.setControlPoint1(b);
            next.setType(next.type() == PathNode::SemiCurveOut ? PathNode::FullCurve : PathNode::SemiCurveIn);
        }
    }

    // Done after all curves are read, because a node's two handles come from different elements;
    // for the first node of a closed path the incoming one arrives last.
    for (const auto& node : nodes)
        if (node->type() == PathNode::FullCurve
            && !ZVColinearPoints(node->controlPoint1(), node->location(), node->controlPoint2()))
            node->setColinear(false);
    return path;
}

std::shared_ptr<Path> Path::pathFromLegacyPointArray(const std::array<Point, 8>& points, std::int64_t count)
{
    static const std::vector<int> taken[] = {
        {0, 2, 4},                  // 3 or less
        {0, 2, 4, 6},               // 4
        {0, 1, 2, 4, 6},            // 5
        {0, 1, 2, 3, 4, 6},         // 6
        {0, 1, 2, 3, 4, 5, 6},      // 7
        {0, 1, 2, 3, 4, 5, 6, 7},   // 8 or more
    };
    // The clamp turns any count into a valid row: 5 picks row 2, points 0, 1, 2, 4 and 6, while 0
    // or a negative count picks row 0, a triangle.
    const std::vector<int>& indexes = taken[std::clamp<std::int64_t>(count, 3, 8) - 3];
    auto path = std::make_shared<Path>();
    for (const int i : indexes)
        path->_nodes.push_back(PathNode::nodeWithPoint(points[std::size_t(i)]));
    path->_closed = true;
    return path;
}

// --- Flags

void Path::setClosed(bool closed)
{
    if (closed != _closed)
        _cacheDirty = true;
    _closed = closed;
}

// --- The outline

bool Path::_dirty() const
{
    bool nodeChanged = false;
    // The loop does not stop at the first changed node, since a flag left set would cause a
    // needless rebuild next time. As the flags are cleared here, a caller that gets true must
    // rebuild, or the change is lost.
    for (const auto& node : _nodes)
        if (node->dirty()) {
            node->setDirty(false);
            nodeChanged = true;
        }
    return nodeChanged || _cacheDirty || !_cachedPath;
}

std::shared_ptr<const ZVBezierPath> Path::bezierPath() const
{
    if (!_dirty())
        return _cachedPath;
    // A new object is built instead of altering the cached one, so a caller still holding the
    // earlier outline sees it unchanged.
    auto path = ZVBezierPath::bezierPath();
    if (!_nodes.empty()) {
        const std::size_t n = _nodes.size();
        path->moveToPoint(_nodes.front()->location());
        // Four nodes give four segments when closed, the last running from node 3 to node 0, and
        // three when open. The closing segment is added explicitly because it may be a curve, and
        // closePath alone would join the ends with a straight line. The check for an empty list
        // keeps n - 1 from wrapping.
        const std::size_t segments = _closed ? n : n - 1;
        for (std::size_t i = 0; i < segments; ++i)
            appendSegment(*path, *_nodes[i], *_nodes[(i + 1) % n]);
        if (_closed)
            path->closePath();
    }
    _cachedPath = std::move(path);
    _cacheDirty = false;
    return _cachedPath;
}

Rect Path::bounds() const
{
    return _nodes.empty() ? platform::RectZero : bezierPath()->bounds();
}

Rect Path::controlPointBounds() const
{
    Rect r = bezierPath()->controlPointBounds();
    if (!_closed && !_nodes.empty()) {
        const PathNode& last = *_nodes.back();
        if (last.usesControlPoint1())
            r = r.unionWith(ZVMakeRectFromPoints(last.location(), last.controlPoint2()));
    }
    return r;
}

bool Path::isUnderPoint(Point point) const
{
    // Tests the stroke only, so a point well inside a closed outline is not a hit.
    const std::shared_ptr<const ZVBezierPath> outline = bezierPath();
    return !outline->isEmpty() && ZVGraphicsKit::isStrokeHitByPoint(*outline, point);
}

bool Path::isStraightLine() const
{
    // Closedness is not looked at: a closed path of two Corners counts as a straight line too.
    return _nodes.size() == 2 && _nodes[0]->type() == PathNode::Corner && _nodes[1]->type() == PathNode::Corner;
}

// --- Nodes

void Path::insertObjectInNodesAtIndex(std::shared_ptr<PathNode> node, std::size_t index)
{
    // Both checks come before the announcement, so a refused insertion tells observers nothing. An
    // index equal to the size is valid and appends.
    if (!node)
        throw std::invalid_argument("no node to insert into a path");
    if (index > _nodes.size())
        throw std::out_of_range("node index beyond the path");
    changeValuesForKey(platform::KeyValueChangeKind::Insertion, {index}, u"nodes", [&] {
        _nodes.insert(_nodes.begin() + std::ptrdiff_t(index), std::move(node));
        _cacheDirty = true;
    });
}

void Path::removeObjectFromNodesAtIndex(std::size_t index)
{
    if (index >= _nodes.size())
        throw std::out_of_range("node index beyond the path");
    changeValuesForKey(platform::KeyValueChangeKind::Removal, {index}, u"nodes", [&] {
        _nodes.erase(_nodes.begin() + std::ptrdiff_t(index));
        _cacheDirty = true;
    });
}

std::size_t Path::indexOfNode(const PathNode& node) const
{
    for (std::size_t i = 0; i < _nodes.size(); ++i)
        if (_nodes[i].get() == &node)
            return i;
    return _nodes.size();
}

void Path::deleteNode(const PathNode& node)
{
    // The path may hold the last reference to the node, so the node must not be touched after the
    // removal.
    if (const std::size_t i = indexOfNode(node); i < _nodes.size())
        removeObjectFromNodesAtIndex(i);
}

std::shared_ptr<PathNode> Path::nodeAfterNode(const PathNode& node) const
{
    const std::size_t i = indexOfNode(node);
    if (i == _nodes.size())
        throw std::invalid_argument("the node is not one of the path's");
    return _nodes[(i + 1) % _nodes.size()];
}

std::shared_ptr<PathNode> Path::nodeBeforeNode(const PathNode& node) const
{
    const std::size_t i = indexOfNode(node);
    if (i == _nodes.size())
        throw std::invalid_argument("the node is not one of the path's");
    // The index is unsigned, so the first node needs its own case; 0 - 1 would wrap to a huge
    // index. A lone node is its own neighbour.
    return _nodes[i == 0 ? _nodes.size() - 1 : i - 1];
}

float Path::angleLeadingFromNode(const PathNode& node) const
{
    // Looked up before the node's own handle is tried, so a node from another path throws whatever
    // its type.
    const std::shared_ptr<PathNode> next = nodeAfterNode(node);
    if (node.usesControlPoint2())
        return float(ZVAngleBetweenPoints(node.location(), node.controlPoint2()));
    if (next->usesControlPoint1())
        return float(ZVAngleBetweenPoints(node.location(), next->controlPoint1()));
    return float(ZVAngleBetweenPoints(node.location(), next->location()));
}

float Path::angleLeadingToNode(const PathNode& node) const
{
    const std::shared_ptr<PathNode> previous = nodeBeforeNode(node);
    // The node's location is again the first point passed, so the angle looks from the node back
    // along the arriving outline, not in drawing direction.
    if (node.usesControlPoint1())
        return float(ZVAngleBetweenPoints(node.location(), node.controlPoint1()));
    if (previous->usesControlPoint2())
        return float(ZVAngleBetweenPoints(node.location(), previous->controlPoint2()));
    return float(ZVAngleBetweenPoints(node.location(), previous->location()));
}

// --- Editing

void Path::offsetByDelta(Point delta)
{
    // _cacheDirty is not raised here or in applyTransform; bezierPath learns of the move from the
    // dirty flags of the nodes.
    for (const auto& node : _nodes)
        node->offsetByDelta(delta);
}

void Path::applyTransform(const ZVAffineTransform& transform)
{
    for (const auto& node : _nodes)
        node->applyTransform(transform);
}

void Path::convertNodeToFullCurve(PathNode& node)
{
    // The node must belong to this path, or the neighbour lookups throw. The type changes first,
    // so the handles worked out below replace whatever that leaves.
    node.changeType(PathNode::FullCurve);
    const Point p = nodeBeforeNode(node)->location();
    const Point m = nodeAfterNode(node)->location();
    const Point n = node.location();
    const Point mid = ZVPointAlongLine(p, m, 0.5);

    // Each handle starts a quarter of the chord long and shrinks until it reaches at
    // most half-way to its neighbour. The fractions step in single precision.
    const double towardsPrevious = ZVDistanceBetweenPoints(p, n);
    Point a;
    // With neighbours at (0, 0) and (100, 0) and the node at (10, 30), the previous neighbour is
    // about 31.6 away. At 0.25 the handle would be 25 long, and twice that is too much; the steps
    // go on to about 0.35, where it is 15 long and 30 fits.
    for (float t = 0.25f;;) {
        a = ZVPointAlongLine(p, m, t);
        if (2 * ZVDistanceBetweenPoints(a, mid) <= towardsPrevious)
            break;
        t = float(t + 0.01);
        // Leaves before the point is worked out again, so a very close neighbour still gets the
        // last handle tried, about a hundredth of the chord long, and not one of no length.
        if (t >= 0.5f)
            break;
    }
    const double towardsNext = ZVDistanceBetweenPoints(m, n);
    Point b;
    // The same search from the other end of the chord, stepping down from 0.75 to the middle. The
    // two handles are shortened separately and can differ in length.
    for (float s = 0.75f;;) {
        b = ZVPointAlongLine(p, m, s);
        if (2 * ZVDistanceBetweenPoints(b, mid) <= towardsNext)
            break;
        s = float(s - 0.01);
        if (s <= 0.5f)
            break;
    }
    node.setControlPoint1(ZVOffsetPointByPoint(n, ZVDeltaBetweenPoints(a, mid)));
    node.setControlPoint2(ZVOffsetPointByPoint(n, ZVDeltaBetweenPoints(b, mid)));
}

void Path::smooth()
{
    // Nodes that are FullCurves already keep their handles. The conversion reads only the
    // neighbours' locations, which it does not move, so the order of the nodes does not affect the
    // result.
    for (const auto& node : NodeList(_nodes))
        if (node->type() != PathNode::FullCurve)
            convertNodeToFullCurve(*node);
}

void Path::sharpen()
{
    // Smoothing afterwards does not bring the former curves back: smooth works out new handles for
    // each Corner.
    for (const auto& node : _nodes)
        if (node->type() != PathNode::Corner)
            node->changeType(PathNode::Corner);
}
