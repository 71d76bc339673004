/*
 * Holds one outline node's values and moves its location and two control points as a unit. The
 * plain setters compare before they assign and raise the dirty flag only on a difference. The
 * editing methods work out new points and store them through those setters, so an edit that ends
 * at the same values leaves the flag alone. The flag stays out of the archive, copies, isEqual and
 * hash; decoding clears it, and isEqualToPathNode is the one comparison that looks at it.
 */
#include <ZVDodudKit/Model/Paths/PathNode.h>

#include <ZVGraphicsKit/Geometry/ZVGeometry.h>
#include <ZVGraphicsKit/Geometry/ZVGeometryKeyedCoding.h>

#include <Platform/Core/Coder.h>
#include <Platform/Core/GeometryText.h>

#include <cmath>
#include <functional>

using platform::Point;

namespace {

constexpr char16_t TypeKey[] = u"type";
constexpr char16_t LocationKey[] = u"location";
constexpr char16_t ColinearKey[] = u"colinear";
constexpr char16_t ControlPoint1Key[] = u"cp1";
constexpr char16_t ControlPoint2Key[] = u"cp2";

// Exact, with no tolerance: 0 and -0 count as the same, while a NaN coordinate differs even from
// itself, so a setter given one marks the node dirty on every call.
bool samePoint(Point a, Point b)
{
    return a.x == b.x && a.y == b.y;
}

bool isFinite(Point p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

}  // namespace

PathNode::PathNode(Point point) : _location(point), _colinear(true), _cp1(point), _cp2(point) {}

// _dirty is missing from the list on purpose of the rule that a copy starts clean: it takes its
// default, false, whatever the source holds.
PathNode::PathNode(const PathNode& other)
    : platform::Object(other),
      _type(other._type),
      _location(other._location),
      _colinear(other._colinear),
      _cp1(other._cp1),
      _cp2(other._cp2)
{
}

std::shared_ptr<PathNode> PathNode::nodeWithPoint(Point point)
{
    return std::make_shared<PathNode>(point);
}

const platform::ClassInfo& PathNode::staticClassInfo()
{
    static const platform::ClassInfo info = platform::ClassBuilder<PathNode, platform::Object>("PathNode").build();
    return info;
}

std::shared_ptr<platform::Object> PathNode::copy() const
{
    return std::make_shared<PathNode>(*this);
}

void PathNode::encodeWithCoder(platform::Coder& coder) const
{
    coder.encodeInt(_type, TypeKey);
    ZVGraphicsKit::encodeZVPoint(coder, _location, LocationKey);
    coder.encodeBool(_colinear, ColinearKey);
    ZVGraphicsKit::encodeZVPoint(coder, _cp1, ControlPoint1Key);
    ZVGraphicsKit::encodeZVPoint(coder, _cp2, ControlPoint2Key);
}

bool PathNode::initWithCoder(platform::Coder& coder)
{
    // The number is taken without a range check. A type outside the enum, say 7, is kept and
    // written back, uses neither control point and is described as "7".
    _type = coder.decodeIntForKey(TypeKey);
    _location = ZVGraphicsKit::decodeZVPointForKey(coder, LocationKey);
    _colinear = coder.decodeBoolForKey(ColinearKey);
    _cp1 = ZVGraphicsKit::decodeZVPointForKey(coder, ControlPoint1Key);
    _cp2 = ZVGraphicsKit::decodeZVPointForKey(coder, ControlPoint2Key);
    // An outline through a point that is not a number draws nothing sensible and spoils
    // the bounds of its element: such a node is damage.
    if (!isFinite(_location) || !isFinite(_cp1) || !isFinite(_cp2))
        throw platform::DecodingError("a path node's location or control point is not a finite number");
    // The fields were assigned directly rather than through the setters, so the flag is reset here
    // for a node that is decoded over earlier values.
    _dirty = false;
    return true;
}

bool PathNode::isEqual(const platform::Object& other) const
{
    // The cast gives null for an object of another class, and the test of node below then ends the
    // comparison before any field is read.
    const auto* node = dynamic_cast<const PathNode*>(&other);
    return node && node->_type == _type && node->_colinear == _colinear && samePoint(node->_location, _location)
           && samePoint(node->_cp1, _cp1) && samePoint(node->_cp2, _cp2);
}

std::size_t PathNode::hash() const
{
    const std::hash<double> h;
    // The flag adds 0 or 1 and the type steps by 31, so the two cannot blur: a colinear Corner
    // starts at 1, a colinear FullCurve at 3 * 31 + 1 = 94.
    std::size_t seed = std::size_t(_type) * 31 + (_colinear ? 1 : 0);
    // Multiplying before the xor makes the order of the coordinates count, so exchanging the two
    // control points normally changes the hash. It must read no value that isEqual ignores, or
    // equal nodes could hash apart.
    for (const double v : {_location.x, _location.y, _cp1.x, _cp1.y, _cp2.x, _cp2.y})
        seed = seed * 1000003u ^ h(v + 0.0);   // + 0.0: -0 and 0 are equal, so hash alike
    return seed;
}

bool PathNode::isEqualToPathNode(const PathNode& other) const
{
    return other._type == _type && other._colinear == _colinear && samePoint(other._location, _location)
           && samePoint(other._cp1, _cp1) && samePoint(other._cp2, _cp2) && other._dirty == _dirty;
}

QString PathNode::_typeDescription() const
{
    switch (_type) {
    case Corner: return QStringLiteral("Corner");
    case SemiCurveIn: return QStringLiteral("SemiCurveIn");
    case SemiCurveOut: return QStringLiteral("SemiCurveOut");
    case FullCurve: return QStringLiteral("FullCurve");
    default: return QString::number(_type);
    }
}

QString PathNode::description() const
{
    // One arg call with all the strings fills the markers in a single pass, so a "%" inside an
    // inserted text is not taken for a marker.
    return QStringLiteral("%1\n\ttype: %2\n\tlocation: %3\n\tcp1: %4\n\tcp2: %5")
        .arg(platform::Object::description(), _typeDescription(), platform::NSStringFromPoint(_location),
             platform::NSStringFromPoint(_cp1), platform::NSStringFromPoint(_cp2));
}

// --- Plain setters

void PathNode::setType(std::int32_t type)
{
    if (type != _type) {
        _type = type;
        _dirty = true;
    }
}

void PathNode::setLocation(Point location)
{
    if (!samePoint(location, _location)) {
        _location = location;
        _dirty = true;
    }
}

void PathNode::setColinear(bool colinear)
{
    if (colinear != _colinear) {
        _colinear = colinear;
        _dirty = true;
    }
}

void PathNode::setControlPoint1(Point point)
{
    if (!samePoint(point, _cp1)) {
        _cp1 = point;
        _dirty = true;
    }
}

void PathNode::setControlPoint2(Point point)
{
    if (!samePoint(point, _cp2)) {
        _cp2 = point;
        _dirty = true;
    }
}

// --- Editing

void PathNode::changeType(std::int32_t type)
{
    // Asking for the present type does nothing at all: a FullCurve that was made non-colinear
    // afterwards is not smoothed again.
    if (type == _type)
        return;
    // For a FullCurve the handles are mirrored only if the flag was off. A node that is already
    // colinear, such as one made from a point, keeps both control points where they are.
    setType(type);
    if (type == FullCurve)
        changeColinear(true);
}

void PathNode::changeColinear(bool colinear)
{
    if (colinear == _colinear)
        return;
    // The flag has to be set before the call below, because changeControlPoint1 leaves
    // controlPoint2 alone on a node that is not colinear. That call passes _cp1 unchanged, so only
    // controlPoint2 can move.
    setColinear(colinear);
    if (colinear)
        changeControlPoint1(_cp1, true);
}

void PathNode::changeLocation(Point location)
{
    // The move is turned into a vector so that both handles keep their offsets from the location;
    // setLocation alone would leave them behind.
    const Point delta = ZVDeltaBetweenPoints(location, _location);
    offsetByDelta(delta);
}

void PathNode::changeControlPoint1(Point point, bool keepingControlPoint2Symmetric)
{
    // The turn is measured in single precision, as the handles' angles always were.
    const float before = float(ZVAngleBetweenPoints(_location, _cp1));
    // Both angles are needed before the setter below overwrites _cp1, since the turn is the
    // difference between the old and the new direction.
    const float after = float(ZVAngleBetweenPoints(_location, point));
    setControlPoint1(point);
    if (!_colinear)
        return;
    // _cp1 already holds the new point here. With the location at (10, 10) and _cp1 at (4, 10),
    // the half turn puts _cp2 at about (16, 10). Otherwise _cp2 turns by the same angle as _cp1: a
    // move from 30 to 75 degrees turns it by 45. The plain setter is used because
    // changeControlPoint2 would in turn move _cp1.
    if (keepingControlPoint2Symmetric)
        setControlPoint2(ZVAffineTransform::transformToRotateByDegrees(180, _location).transformPoint(_cp1));
    else
        setControlPoint2(ZVAffineTransform::transformToRotateByDegrees(after - before, _location).transformPoint(_cp2));
}

void PathNode::changeControlPoint2(Point point, bool keepingControlPoint1Symmetric)
{
    const float before = float(ZVAngleBetweenPoints(_location, _cp2));
    const float after = float(ZVAngleBetweenPoints(_location, point));
    setControlPoint2(point);
    if (!_colinear)
        return;
    // As in changeControlPoint1, _cp2 is already the new point and the plain setter keeps the two
    // methods from calling each other.
    if (keepingControlPoint1Symmetric)
        setControlPoint1(ZVAffineTransform::transformToRotateByDegrees(180, _location).transformPoint(_cp2));
    else
        setControlPoint1(ZVAffineTransform::transformToRotateByDegrees(after - before, _location).transformPoint(_cp1));
}

void PathNode::offsetByDelta(Point delta)
{
    setLocation(ZVOffsetPointByPoint(_location, delta));
    setControlPoint1(ZVOffsetPointByPoint(_cp1, delta));
    setControlPoint2(ZVOffsetPointByPoint(_cp2, delta));
}

void PathNode::applyTransform(const ZVAffineTransform& transform)
{
    // An affine map keeps straight lines straight and midpoints in the middle, so colinear handles
    // stay in line, and mirrored ones mirrored, up to rounding; the flag needs no update.
    setLocation(transform.transformPoint(_location));
    setControlPoint1(transform.transformPoint(_cp1));
    setControlPoint2(transform.transformPoint(_cp2));
}
