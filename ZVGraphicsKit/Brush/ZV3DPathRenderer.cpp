/*
 * Draws a path as an extruded solid: the back outline is the front one shifted and scaled, and the
 * segments between them become side walls. Setters that affect the walls call invalidate, and the
 * next draw rebuilds them: _buildFaces walks the path, _addFace culls and lights each wall,
 * _sortFaces puts the remaining ones in painting order. draw then paints back outline, walls,
 * front outline and front fill over one another. draw and bounds hold _faceLock throughout;
 * _colorLock guards the front and edge colours, which are read while drawing and need no rebuild.
 */
#include <ZVGraphicsKit/Brush/ZV3DPathRenderer.h>

#include <ZVGraphicsKit/Bezier/ZVBezier.h>
#include <ZVGraphicsKit/Shapes/ZVBezierPathAdditions.h>
#include <ZVGraphicsKit/Geometry/ZVGeometry.h>
#include <ZVGraphicsKit/Colour/NSColor+ZVAdditions.h>

#include <Platform/Core/PointMath.h>
#include <Platform/Graphics/GraphicsContext.h>
#include <ZVFoundation/Logging/ZVLog.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

using namespace ZVGraphicsKit;
using namespace platform::pointmath;

using platform::Point;
using platform::Rect;
using platform::Color;

namespace {

// Joints sharper than 5 degrees get an edge line.
constexpr double kCornerAngle = 0.08726646259971647;

Point3D point3D(Point p, float z) { return {float(p.x), float(p.y), z}; }

struct Vec3 {
    double x, y, z;
};

// The first operand is widened before subtracting, so the difference of two float coordinates is
// taken in double.
Vec3 sub3(const Point3D& a, const Point3D& b) { return {double(a.x) - b.x, double(a.y) - b.y, double(a.z) - b.z}; }
Vec3 cross3(const Vec3& u, const Vec3& v) { return {u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x}; }
double dot3(const Vec3& u, const Vec3& v) { return u.x * v.x + u.y * v.y + u.z * v.z; }
double dot3(const Vec3& u, const Point3D& p) { return u.x * p.x + u.y * p.y + u.z * p.z; }

// The signed angle from the tangent to the offset towards the back point, in -π … π;
// its sign flips where the side wall turns from facing the viewer to facing away.
double silhouette(Point tangent, Point offset)
{
    return std::atan2(cross(tangent, offset), dot(tangent, offset));
}

bool isCorner(Point before, Point after)
{
    if (isZero(before) || isZero(after))
        return false;
    return std::abs(std::atan2(cross(before, after), dot(before, after))) > kCornerAngle;
}

// Corners in the order the ordering test walks them.
std::array<Point3D, 4> corners(const ZVFlatQuad& q) { return {q.a, q.b, q.c, q.d}; }

// Drops z, so this is the box of the wall as seen in the view.
Rect box2D(const ZVFlatQuad& q)
{
    const auto c = corners(q);
    float minX = c[0].x, maxX = c[0].x, minY = c[0].y, maxY = c[0].y;
    for (const Point3D& p : c) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    return Rect(minX, minY, double(maxX) - minX, double(maxY) - minY);
}

// Even-odd crossing count over the edges a–d, b–a, c–b, d–c.
bool insideQuad(const ZVFlatQuad& q, const Point3D& p)
{
    const auto c = corners(q);
    bool inside = false;
    // j trails i by one and starts at the last corner, which closes the ring. An edge takes part
    // only if its ends lie on different sides of p.y, so horizontal edges drop out and the divisor
    // is never zero.
    for (int i = 0, j = 3; i < 4; j = i++) {
        const Point3D& pi = c[i];
        const Point3D& pj = c[j];
        if ((pi.y > p.y) != (pj.y > p.y)
            && p.x < (double(pj.x) - pi.x) * (double(p.y) - pi.y) / (double(pj.y) - pi.y) + pi.x)
            inside = !inside;
    }
    return inside;
}

// Neighbouring walls meet in their corners, and such a point does not show that one wall overlaps
// the other, so sideOfPlane skips it.
bool sharesCorner(const ZVFlatQuad& q, const Point3D& p)
{
    for (const Point3D& c : corners(q))
        if (c == p)
            return true;
    return false;
}

// Which side of `plane`'s face the corners of `other` lie on: -1 none below, +1 some
// below and none above, 0 both. Nothing when no corner of `other` lies inside `plane`.
std::optional<int> sideOfPlane(const ZVFlatQuad& plane, const ZVFlatQuad& other)
{
    bool found = false;
    for (const Point3D& p : corners(other)) {
        if (sharesCorner(plane, p))
            continue;
        if (insideQuad(plane, p)) {
            found = true;
            break;
        }
    }
    if (!found)
        return std::nullopt;
    // With a = (0, 0, 0), b = (1, 0, 0) and d = (0, 1, 0) the normal is (0, 0, 1) and the base 0,
    // so a face whose corners all have z ≥ 0 yields -1. A face lying exactly in the plane yields
    // -1 too.
    const Vec3 n = cross3(sub3(plane.b, plane.a), sub3(plane.d, plane.a));
    const double base = dot3(n, plane.a);
    bool negative = false, positive = false;
    for (const Point3D& p : corners(other)) {
        const double v = dot3(n, p) - base;
        negative = negative || v < 0;
        positive = positive || v > 0;
    }
    if (!negative)
        return -1;
    return positive ? 0 : 1;
}

// A face's box in the view, worked out once per ordering: the ordering compares every
// pair of faces, and most pairs lie apart.
struct FaceBox {
    Rect rect;
    double minX, maxX, minY, maxY;

    explicit FaceBox(const ZVFlatQuad& q)
        : rect(box2D(q)), minX(rect.minX()), maxX(rect.maxX()), minY(rect.minY()), maxY(rect.maxY())
    {
    }

    bool intersects(const FaceBox& other) const
    {
        // Boxes apart on either axis have no intersection; anything else (touching,
        // empty, not finite) goes to the rectangle's own test.
        if (maxX < other.minX || other.maxX < minX || maxY < other.minY || other.maxY < minY)
            return false;
        return rect.intersects(other.rect);
    }
};

// -1 or +1 when one face lies in front of the other where they overlap, 0 when they
// are independent or the test cannot tell.
int relation(const ZV3DFace& f, const FaceBox& fBox, const ZV3DFace& g, const FaceBox& gBox)
{
    if (!fBox.intersects(gBox))
        return 0;
    // Only an empty result moves on to the swapped test; a 0, from corners on both sides, is
    // already the answer.
    if (auto r = sideOfPlane(f.quad(), g.quad()))
        return *r;
    // The roles are exchanged here, so the sign is negated to describe f against g again.
    if (auto r = sideOfPlane(g.quad(), f.quad()))
        return -*r;
    return 0;
}

// Strokes a copy, because the width belongs to the path and the renderer's front outline must keep
// its own.
void strokeWithWidth(const ZVBezierPath& outline, double width)
{
    auto copy = std::static_pointer_cast<ZVBezierPath>(outline.copy());
    copy->setLineWidth(width);
    copy->stroke();
}

}  // namespace

const platform::ClassInfo& ZV3DPathRenderer::staticClassInfo()
{
    static const platform::ClassInfo info =
        platform::ClassBuilder<ZV3DPathRenderer, platform::Object>("ZV3DPathRenderer").build();
    return info;
}

// ---------------------------------------------------------------------------------------
// Parameters

void ZV3DPathRenderer::setPath(std::shared_ptr<ZVBezierPath> path)
{
    // An equal outline leaves the stored object and the built faces in place. Null is accepted and
    // clears the outline.
    if (path == _path || (path && _path && _path->isEqual(*path)))
        return;
    _path = std::move(path);
    invalidate();
}

void ZV3DPathRenderer::setShadingColor(const Color& color)
{
    // _addFace scales the red, green and blue components, so the colour is kept in RGB. One that
    // cannot be converted leaves the previous colour in force.
    const std::optional<Color> rgb = color.colorUsingColorSpaceName(platform::NSCalibratedRGBColorSpace);
    if (!rgb) {
        ZV_WARN(QStringLiteral("Shading colour %1 has no calibrated RGB form").arg(color.description()));
        return;
    }
    if (*rgb == _shadingColor)
        return;
    _shadingColor = *rgb;
    invalidate();
}

// Shared by the setters whose values feed the extrusion, the scale or the light, all of which are
// baked into built faces.
void ZV3DPathRenderer::changeGeometry(float& field, float value)
{
    if (value == field)
        return;
    field = value;
    invalidate();
}

void ZV3DPathRenderer::setDX(float dX) { changeGeometry(_dX, dX); }
void ZV3DPathRenderer::setDY(float dY) { changeGeometry(_dY, dY); }
void ZV3DPathRenderer::setLightAngle(float degrees) { changeGeometry(_lightAngle, degrees); }
void ZV3DPathRenderer::setPerspective(float perspective) { changeGeometry(_perspective, perspective); }
void ZV3DPathRenderer::setDepth(float depth) { changeGeometry(_depth, depth); }

// Shading changes how _addBezier cuts the curves as well as the colours, so recolouring the
// existing faces would not be enough.
void ZV3DPathRenderer::setUseShading(bool useShading)
{
    if (useShading == _useShading)
        return;
    _useShading = useShading;
    invalidate();
}

std::optional<Color> ZV3DPathRenderer::color() const
{
    std::lock_guard lock(_colorLock);
    return _color;
}

void ZV3DPathRenderer::setColor(std::optional<Color> color)
{
    std::lock_guard lock(_colorLock);
    _color = color;
}

std::optional<Color> ZV3DPathRenderer::edgesColor() const
{
    std::lock_guard lock(_colorLock);
    return _edgesColor;
}

void ZV3DPathRenderer::setEdgesColor(std::optional<Color> color)
{
    std::lock_guard lock(_colorLock);
    _edgesColor = color;
}

// Each field has its own mark for "not computed": no value for the faces, a null rectangle for the
// bounds, and 0 for the direction, which computeNormalDirection never returns.
void ZV3DPathRenderer::invalidate()
{
    _faces.reset();
    _cachedBounds = Rect::null();
    _normalDirection = 0;
}

// ---------------------------------------------------------------------------------------
// Geometry

Point ZV3DPathRenderer::extrusion() const
{
    return {double(_dX * _depth), double(_dY * _depth)};
}

// A perspective of 0 gives cos 0 = 1 and leaves the back at full size, 0.5 gives about 0.71 and 1
// gives about 0. The centre already includes the extrusion, so the transform is meant for points
// that have been shifted.
ZVAffineTransform ZV3DPathRenderer::perspectiveTransform() const
{
    const Rect b = _path ? _path->bounds() : Rect();
    const Point e = extrusion();
    const float s = std::cos(_perspective * std::numbers::pi_v<float> * 0.5f);
    return ZVAffineTransform::transformToScaleXBy(s, s, Point(b.midX() + e.x, b.midY() + e.y));
}

// Shifts first and scales second. The face builders do the same with transformPoint(point +
// extrusion()), and the walls end on this outline only while both agree. _path is dereferenced, so
// callers check it first.
std::shared_ptr<ZVBezierPath> ZV3DPathRenderer::backOutline() const
{
    const Point e = extrusion();
    ZVAffineTransform toBack;
    toBack.translateXBy(e.x, e.y);
    toBack.appendTransform(perspectiveTransform());
    return toBack.transformBezierPath(*_path);
}

Rect ZV3DPathRenderer::bounds()
{
    std::lock_guard lock(_faceLock);
    if (!_cachedBounds.isNull())
        return _cachedBounds;
    if (!_path || _path->isEmpty())
        return Rect::null();
    // The faces lie between the two outlines (the back one is the front's affine image);
    // the outlines are stroked 2 wide with their own joins and caps when edges show.
    const auto back = backOutline();
    Rect r = _path->bounds().unionWith(back->bounds());
    for (const ZVBezierPath* outline : {_path.get(), back.get()}) {
        auto wide = std::static_pointer_cast<ZVBezierPath>(outline->copy());
        wide->setLineWidth(2);
        const Rect stroked = strokedBounds(*wide);
        if (!stroked.isEmpty())
            r = r.unionWith(stroked);
    }
    // The negative inset grows the box by 2 on every side. The edge strokes were counted without
    // asking _showEdges, so the cached box does not depend on it.
    _cachedBounds = r.insetBy(-2, -2);
    return _cachedBounds;
}

// Finds which way the outline runs from its signed area. Each term is minus the cross product of
// successive points, so a clockwise contour (y up) sums positive: (0, 0), (0, 1), (1, 1), (1, 0)
// gives 0 + 1 + 1 + 0 = 2, twice its area. Curves count by their chords. The larger total wins, so
// an outer contour outweighs a smaller hole running the other way; a tie gives -1.
float ZV3DPathRenderer::computeNormalDirection() const
{
    double positive = 0, negative = 0, sum = 0;
    Point cur, start;
    Point p[3];
    for (std::uint64_t i = 0; i < _path->elementCount(); ++i) {
        const ZVBezierPathElement type = _path->elementAtIndex(i, p);
        switch (type) {
        case ZVMoveToBezierPathElement:
            cur = start = p[0];
            break;
        case ZVLineToBezierPathElement:
        case ZVCurveToBezierPathElement: {
            const Point end = p[type == ZVLineToBezierPathElement ? 0 : 2];
            sum += cur.y * end.x - cur.x * end.y;
            cur = end;
            break;
        }
        case ZVClosePathBezierPathElement:
            sum += cur.y * start.x - cur.x * start.y;
            if (sum > 0)
                positive += sum;
            else
                negative += std::abs(sum);
            sum = 0;
            cur = start = Point();
            break;
        }
    }
    return negative < positive ? 1.0f : -1.0f;
}

// ---------------------------------------------------------------------------------------
// Building the faces

void ZV3DPathRenderer::_buildFaces()
{
    _building.clear();
    if (!_path) {
        _faces = ZV3DFaceArray();
        return;
    }
    if (_normalDirection == 0)
        _normalDirection = computeNormalDirection();
    const ZVAffineTransform transform = perspectiveTransform();

    Point cur, start;
    // What the joint at the current point and the one at the subpath's start need.
    std::optional<Point> prevTangent, firstTangent;
    std::shared_ptr<ZV3DFace> prevFace, firstFace;
    auto forgetSubpath = [&] {
        prevTangent.reset();
        firstTangent.reset();
        prevFace.reset();
        firstFace.reset();
    };
    Point p[3];
    for (std::uint64_t i = 0; i < _path->elementCount(); ++i) {
        // Made before the wall's shape is known, because edge lines are attached first and
        // _addFace fills in the rest. A face culled there never enters the list, and its lines go
        // with it.
        auto face = std::make_shared<ZV3DFace>();
        const ZVBezierPathElement type = _path->elementAtIndex(i, p);
        if (type == ZVMoveToBezierPathElement) {
            cur = start = p[0];
            // A new subpath has no joint with the last one.
            forgetSubpath();
            continue;
        }
        if (type == ZVClosePathBezierPathElement) {
            // The closing segment has two joints: with the segment before it, at the current
            // point, and with the subpath's first segment, at the start. firstFace may already be
            // in _building and gets its line through the shared pointer.
            const Point w = start - cur;
            _addLineFrom(cur, transform, prevTangent, w, face, prevFace);
            _addLineFrom(start, transform, w, firstTangent, firstFace, face);
            _addStraightFace(cur, start, transform, face);
            cur = start;
            forgetSubpath();
            continue;
        }
        ZVBezier bezier;
        Point startTangent, endTangent;
        const Point end = type == ZVLineToBezierPathElement ? p[0] : p[2];
        if (type == ZVLineToBezierPathElement) {
            bezier.setToStraightLineFrom(cur, end);
            startTangent = endTangent = end - cur;
        } else {
            bezier.setPointFrom(cur, p[0], p[1], end);
            startTangent = bezier.tangentForParameter(0);
            endTangent = bezier.tangentForParameter(1);
        }
        _addLineFrom(cur, transform, prevTangent, startTangent, face, prevFace);
        if (!firstFace) {
            firstFace = face;
            firstTangent = startTangent;
        }
        // A cut curve yields several faces. The one passed in becomes the first piece, so
        // firstFace stays right; the one returned is the last piece, which borders on the next
        // joint.
        prevFace = _addBezier(bezier, transform, face, type == ZVCurveToBezierPathElement);
        prevTangent = endTangent;
        cur = end;
    }
    _faces = std::move(_building);
    _building.clear();
    _sortFaces();
}

// Adds the edge from a front joint to its image on the back, to both walls meeting there: if one
// is culled, the line still shows with the other. A missing tangent means there is no joint.
void ZV3DPathRenderer::_addLineFrom(Point point, const ZVAffineTransform& transform, std::optional<Point> prevTangent,
                                    std::optional<Point> tangent, const std::shared_ptr<ZV3DFace>& face,
                                    const std::shared_ptr<ZV3DFace>& prevFace)
{
    // Recorded whether or not edges show: showing them does not rebuild the faces.
    if (!prevTangent || !tangent || !isCorner(*prevTangent, *tangent))
        return;
    const Point back = transform.transformPoint(point + extrusion());
    for (const auto& f : {prevFace, face})
        if (f)
            f->addLine(std::make_shared<ZVLine>(point, back));
}

std::shared_ptr<ZV3DFace> ZV3DPathRenderer::_addBezier(ZVBezier& bezier, const ZVAffineTransform& transform,
                                                      std::shared_ptr<ZV3DFace> face, bool split)
{
    const double length = bezier.arcLength();
    // Shading: pieces of at most 5 points, each lit on its own.
    if (_useShading && !bezier.isStraight() && std::isfinite(length) && length > 5) {
        // Halves by arc length: 18 points become two pieces of 9, then four of 4.5. The check on t
        // keeps the recursion from receiving the whole curve again as one of its halves.
        float t = 0;
        bezier.pointAtArcLength(float(length * 0.5), nullptr, &t);
        if (t > 0 && t < 1) {
            auto halves = bezier.splitAtParameter(t);
            _addBezier(*halves[0], transform, face, split);
            return _addBezier(*halves[1], transform, std::make_shared<ZV3DFace>(), split);
        }
    }

    const Point e = extrusion();
    // Straight segments arrive with split false: the scale is equal in x and y, so moving along
    // the line changes the offset only along the tangent, and the sign of the cross product stays
    // the same.
    if (split && std::isfinite(length)) {
        // Cut where the wall turns between facing the viewer and facing away, so that
        // each piece passes or fails the culling as a whole.
        auto offsetAt = [&](Point p) { return transform.transformPoint(p + e) - p; };
        double reference = silhouette(bezier.tangentForParameter(0), offsetAt(bezier.from()));
        // Samples at whole points of arc length, so the cut falls on the first sample past the
        // turn rather than exactly on it.
        for (int i = 1; i < length; ++i) {
            float t = 0;
            const Point p = bezier.pointAtArcLength(float(i), nullptr, &t);
            const double value = silhouette(bezier.tangentForParameter(t), offsetAt(p));
            // The offset may run along the tangent at the start; the sign to compare with then
            // comes from a later sample.
            if (reference == 0) {
                reference = value;
                continue;
            }
            if (value == 0 || (value < 0) == (reference < 0) || !(t > 0 && t < 1))
                continue;
            auto next = std::make_shared<ZV3DFace>();
            const Point q = transform.transformPoint(p + e);
            // The curve is smooth here but the wall turns out of sight, so this line is part of
            // the solid's contour. Both pieces get it, as either may be culled.
            face->addLine(std::make_shared<ZVLine>(p, q));
            next->addLine(std::make_shared<ZVLine>(p, q));
            auto halves = bezier.splitAtParameter(t);
            // The first piece has been searched up to the cut; the rest may turn again.
            _addBezier(*halves[0], transform, face, false);
            return _addBezier(*halves[1], transform, next, true);
        }
    }

    const Point from = bezier.from(), to = bezier.to();
    // The front curve runs forwards and the back one in reverse, hence the swapped control points.
    // Mapping the control points by an affine transform maps the whole curve, so the back edge
    // follows backOutline.
    auto path = ZVBezierPath::bezierPath();
    path->moveToPoint(from);
    path->curveToPoint(to, bezier.tanFrom(), bezier.tanTo());
    const Point backTo = transform.transformPoint(to + e);
    const Point backFrom = transform.transformPoint(from + e);
    path->lineToPoint(backTo);
    path->curveToPoint(backFrom, transform.transformPoint(bezier.tanTo() + e),
                       transform.transformPoint(bezier.tanFrom() + e));
    path->closePath();
    // z does not reach the drawn path; it serves the normal used for the light and the ordering
    // test.
    const float z = _depth * 100;
    _addFace(face, path, {point3D(from, 0), point3D(to, 0), point3D(backTo, z), point3D(backFrom, z)});
    return face;
}

// Keeps the corner order of _addBezier: front from, front to, back to, back from. The culling and
// the plane normals depend on it.
void ZV3DPathRenderer::_addStraightFace(Point from, Point to, const ZVAffineTransform& transform,
                                        const std::shared_ptr<ZV3DFace>& face)
{
    const Point e = extrusion();
    const Point backTo = transform.transformPoint(to + e);
    const Point backFrom = transform.transformPoint(from + e);
    auto path = ZVBezierPath::bezierPath();
    path->moveToPoint(from);
    path->lineToPoint(to);
    path->lineToPoint(backTo);
    path->lineToPoint(backFrom);
    path->closePath();
    const float z = _depth * 100;
    _addFace(face, path, {point3D(from, 0), point3D(to, 0), point3D(backTo, z), point3D(backFrom, z)});
}

void ZV3DPathRenderer::_addFace(const std::shared_ptr<ZV3DFace>& face, std::shared_ptr<ZVBezierPath> path,
                                const ZVFlatQuad& quad)
{
    if (!path || path->isEmpty())
        return;
    path->setLineJoinStyle(2);
    // The z part of u × v is positive where the offset lies left of the segment, which is outwards
    // on a clockwise outline. There a top edge with u = (1, 0), v = (0, 1) gives 1 and is kept,
    // and a bottom edge with u = (-1, 0) gives -1 and is dropped. _normalDirection turns the sign
    // for the other sense. The negated comparison also drops zero and NaN.
    const Vec3 u = sub3(quad.b, quad.a), v = sub3(quad.d, quad.a);
    // Walls turned away from the viewer are not drawn.
    if (!((u.x * v.y - v.x * u.y) * _normalDirection > 0))
        return;
    Color color = _shadingColor;
    if (_useShading) {
        const double theta = double(_lightAngle) * std::numbers::pi / 180;
        const Vec3 n = cross3(u, v);
        // At angle 0 on a clockwise outline the light vector is (0, -1, 0). With v = (1, 1, 100),
        // u = (0, -1, 0) has the normal (-100, 0, 1) and shade 0.5, while u = (1, 0, 0) has (0,
        // -100, 1) and comes out almost black. Reversing the outline flips normal and light
        // together, so the shade stays the same.
        const Vec3 light{std::sin(theta) * _normalDirection, -std::cos(theta) * _normalDirection, 0};
        // The light has length 1 and the culling leaves a normal with a non-zero z part, so this
        // divisor is not 0.
        const double lengths = std::sqrt(dot3(n, n)) * std::sqrt(dot3(light, light));
        // Rounding may carry the cosine just past ±1, where acos has no value.
        const double cosine = std::clamp(dot3(n, light) / lengths, -1.0, 1.0);
        const float shade = float(std::acos(cosine) / std::numbers::pi);
        // Shaded walls are opaque; unshaded ones keep the alpha of the shading colour.
        color = Color::colorWithCalibratedRed(_shadingColor.redComponent() * shade, _shadingColor.greenComponent() * shade,
                                              _shadingColor.blueComponent() * shade, 1);
    }
    face->setPath(std::move(path));
    face->setColor(color);
    face->setQuad(quad);
    _building.push_back(face);
}

// ---------------------------------------------------------------------------------------
// Ordering

void ZV3DPathRenderer::_sortFaces()
{
    if (!_faces)
        return;
    const ZV3DFaceArray& old = *_faces;
    for (const auto& face : old)
        face->setDone(false);
    ZV3DFaceArray sorted;
    sorted.reserve(old.size());
    std::vector<FaceBox> boxes;
    boxes.reserve(old.size());
    for (const auto& face : old)
        boxes.emplace_back(face->quad());
    // A depth-first walk that paints every face after the faces it covers; an explicit
    // stack, since a shaded outline has hundreds of faces and the chain of "covers" can
    // run through all of them.
    struct Visit {
        std::size_t face;
        std::size_t next;
    };
    // If face 0 covers 2 and 2 covers 1, the stack grows 0, 2, 1 and empties as 1, 2, 0, which is
    // the painting order.
    std::vector<Visit> stack;
    for (std::size_t start = 0; start < old.size(); ++start) {
        if (old[start]->done())
            continue;
        // Marked when pushed, not when written out, so each face enters the stack once and faces
        // that cover one another in a ring cannot keep the walk going.
        old[start]->setDone(true);
        stack.push_back({start, 0});
        while (!stack.empty()) {
            Visit& visit = stack.back();
            const ZV3DFace& f = *old[visit.face];
            bool descended = false;
            while (visit.next < old.size()) {
                // The position is kept in the visit, so the scan resumes behind a covered face
                // once that one is finished.
                const std::size_t g = visit.next++;
                if (old[g]->done())
                    continue;
                // The plane normals flip with the sense of the outline, and _normalDirection evens
                // this out. A product of -1 means g has to be painted before f.
                if (relation(f, boxes[visit.face], *old[g], boxes[g]) * _normalDirection == -1) {
                    old[g]->setDone(true);
                    stack.push_back({g, 0});   // invalidates `visit`
                    descended = true;
                    break;
                }
            }
            if (descended)
                continue;
            sorted.push_back(old[visit.face]);
            stack.pop_back();
        }
    }
    // `old` refers into _faces, so the replacement has to wait until the walk is over.
    _faces = std::move(sorted);
}

// ---------------------------------------------------------------------------------------
// Drawing

void ZV3DPathRenderer::draw()
{
    std::lock_guard lock(_faceLock);
    platform::GraphicsContext* context = platform::GraphicsContext::current();
    if (!context || !_path)
        return;
    if (!_faces)
        _buildFaces();
    const std::optional<Color> edges = _showEdges ? edgesColor() : std::nullopt;
    // _drawFace switches this permission on, so its value is kept here and set back explicitly at
    // the end.
    const bool allowedAntialiasing = context->allowsAntialiasing();
    context->saveGState();
    // The back outline goes down first, so that the walls cover the parts behind them.
    if (edges) {
        context->setStrokeColor(ZVColorToCGColor(*edges));
        strokeWithWidth(*backOutline(), 2);
    }
    for (const auto& face : *_faces)
        _drawFace(*face);
    if (edges) {
        // Set again, because _drawFace has changed the stroke colour in the meantime.
        context->setStrokeColor(ZVColorToCGColor(*edges));
        strokeWithWidth(*_path, 2);
    }
    // Filled last, so an opaque front colour covers the inner half of the 2-wide outline and
    // leaves the outer half showing.
    if (const std::optional<Color> front = color()) {
        context->setFillColor(ZVColorToCGColor(*front));
        _path->fill();
    }
    context->restoreGState();
    context->setAllowsAntialiasing(allowedAntialiasing);
}

void ZV3DPathRenderer::_drawFace(const ZV3DFace& face) const
{
    platform::GraphicsContext* context = platform::GraphicsContext::current();
    if (!face.path())
        return;
    ZVBezierPath& path = *face.path();
    // The face is const but its path is shared, so the width is changed on the stored path itself.
    path.setLineWidth(1);
    const platform::RGBAColor color = ZVColorToCGColor(face.color());
    context->setFillColor(color);
    context->setStrokeColor(color);
    // Filled sharp, then smooth, then stroked, so that neighbouring faces leave no seams.
    context->setShouldAntialias(false);
    path.fill();
    context->setAllowsAntialiasing(true);
    context->setShouldAntialias(true);
    path.fill();
    path.stroke();
    // Edge lines lie on the face's border: drawn before the face they would be hidden
    // under its stroke; drawn after it, only nearer faces cover them.
    if (_showEdges && !face.lines().empty()) {
        if (const std::optional<Color> edges = edgesColor()) {
            // One path gathers the face's separate lines, so a single stroke draws them.
            ZVBezierPath lines;
            for (const auto& line : face.lines()) {
                lines.moveToPoint(line->from());
                lines.lineToPoint(line->to());
            }
            lines.setLineWidth(1);
            context->setStrokeColor(ZVColorToCGColor(*edges));
            lines.stroke();
        }
    }
}
