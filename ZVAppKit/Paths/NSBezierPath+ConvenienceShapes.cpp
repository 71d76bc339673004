/*
 * Gives the platform's path class the shapes and the text form of ZVBezierPath by translating
 * between the two classes, with no geometry computed here. An append function copies the
 * receiver's elements into a temporary ZVBezierPath, lets the ZVGraphicsKit function of the same
 * name add its shape, and copies back just the added elements. A bezierPathWith function runs the
 * matching append function on an empty path. The text functions use the same two converters, one
 * in each direction, so a mistake in a converter would show in shapes and text alike.
 */
#include <ZVAppKit/Paths/NSBezierPath+ConvenienceShapes.h>

#include <ZVGraphicsKit/Paths/ZVBezierPath.h>
#include <ZVGraphicsKit/Paths/ZVBezierPathString.h>
#include <ZVGraphicsKit/Shapes/ZVBezierPathAdditions.h>

using platform::BezierPath;

namespace ZVAppKit {

namespace {

// The vector path with the same elements.
ZVBezierPath vectorPathOf(const BezierPath& path)
{
    // Receives elements only. Drawing attributes of the source, such as its line width, are not
    // carried over, and the receiver keeps its own because it is never replaced by this copy.
    ZVBezierPath vector;
    for (const platform::Path::Element& e : path.elements()) {
        switch (e.type) {
        case platform::Path::ElementType::MoveTo: vector.moveToPoint(e.points[0]); break;
        case platform::Path::ElementType::LineTo: vector.lineToPoint(e.points[0]); break;
        // An element holds its points as first control, second control, end, while curveToPoint
        // takes the end first. The points (0, 5), (5, 10), (10, 10) are therefore passed as (10,
        // 10), (0, 5), (5, 10). Passing them in stored order would still compile but bend the
        // curve wrongly.
        case platform::Path::ElementType::CurveTo: vector.curveToPoint(e.points[2], e.points[0], e.points[1]); break;
        case platform::Path::ElementType::Close: vector.closePath(); break;
        }
    }
    return vector;
}

// Appends the vector path's elements from `first` on.
void appendElements(BezierPath& path, const ZVBezierPath& vector, std::uint64_t first)
{
    // When first equals the element count nothing is appended, which is the outcome if a shape
    // function adds no elements.
    for (std::uint64_t i = first; i < vector.elementCount(); ++i) {
        // Room for the three points of a curve, the largest case; a move or a line reads p[0]
        // alone, and a close reads none.
        platform::Point p[3];
        switch (vector.elementAtIndex(i, p)) {
        case ZVMoveToBezierPathElement: path.moveToPoint(p[0]); break;
        case ZVLineToBezierPathElement: path.lineToPoint(p[0]); break;
        // The same reordering as in vectorPathOf: p[0] and p[1] are the controls and p[2] is the
        // end.
        case ZVCurveToBezierPathElement: path.curveToPoint(p[2], p[0], p[1]); break;
        case ZVClosePathBezierPathElement: path.closePath(); break;
        }
    }
}

// The shape appended to the vector path of the receiver's elements, so that a shape
// that continues from the current point does so here too.
template <class AppendShape>
void appendShape(BezierPath& path, AppendShape&& append)
{
    // The whole receiver is converted on each append, so adding many shapes to one path converts
    // the earlier ones again every time.
    ZVBezierPath vector = vectorPathOf(path);
    // Has to be read before the shape is added, since it marks where the receiver's own elements
    // end. With 5 elements in the receiver and a shape of 4, first is 5 and elements 5 to 8 are
    // copied back. The callback may only add at the end: a change it made to an earlier element
    // would be lost.
    const std::uint64_t first = vector.elementCount();
    append(vector);
    appendElements(path, vector, first);
}

}  // namespace


void appendBezierPathWithInsetRoundedRect(BezierPath& path, const platform::Rect& rect, float radius)
{
    // The ZVGraphicsKit qualification picks the vector version, which has the same name as this
    // function. Capturing by reference works because appendShape calls the lambda before it
    // returns. The rectangle and radius are passed on unchecked, so any limits on them are those
    // of the ZVGraphicsKit function; the other append functions follow the same pattern.
    appendShape(path, [&](ZVBezierPath& vector) { ZVGraphicsKit::appendBezierPathWithInsetRoundedRect(vector, rect, radius); });
}

BezierPath bezierPathWithInsetRoundedRect(const platform::Rect& rect, float radius)
{
    // Starting from an empty path means there is no current point for the shape to continue from,
    // so the result depends on the arguments alone. The other bezierPathWith functions rely on
    // this too.
    BezierPath path;
    appendBezierPathWithInsetRoundedRect(path, rect, radius);
    return path;
}

void appendBezierPathWithBeveledRect(BezierPath& path, const platform::Rect& rect, float radius)
{
    appendShape(path, [&](ZVBezierPath& vector) { ZVGraphicsKit::appendBezierPathWithBeveledRect(vector, rect, radius); });
}

BezierPath bezierPathWithBeveledRect(const platform::Rect& rect, float radius)
{
    BezierPath path;
    appendBezierPathWithBeveledRect(path, rect, radius);
    return path;
}

void appendBezierPathWithSkewedRect(BezierPath& path, const platform::Rect& rect, float radius)
{
    appendShape(path, [&](ZVBezierPath& vector) { ZVGraphicsKit::appendBezierPathWithSkewedRect(vector, rect, radius); });
}

BezierPath bezierPathWithSkewedRect(const platform::Rect& rect, float radius)
{
    BezierPath path;
    appendBezierPathWithSkewedRect(path, rect, radius);
    return path;
}

void appendBezierPathWithTwistedRect(BezierPath& path, const platform::Rect& rect, float radius)
{
    appendShape(path, [&](ZVBezierPath& vector) { ZVGraphicsKit::appendBezierPathWithTwistedRect(vector, rect, radius); });
}

BezierPath bezierPathWithTwistedRect(const platform::Rect& rect, float radius)
{
    BezierPath path;
    appendBezierPathWithTwistedRect(path, rect, radius);
    return path;
}

void appendBezierPathWithInsetSquareRect(BezierPath& path, const platform::Rect& rect, float radius)
{
    appendShape(path, [&](ZVBezierPath& vector) { ZVGraphicsKit::appendBezierPathWithInsetSquareRect(vector, rect, radius); });
}

BezierPath bezierPathWithInsetSquareRect(const platform::Rect& rect, float radius)
{
    BezierPath path;
    appendBezierPathWithInsetSquareRect(path, rect, radius);
    return path;
}

void appendBezierPathWithDiamondInRect(BezierPath& path, const platform::Rect& rect)
{
    appendShape(path, [&](ZVBezierPath& vector) { ZVGraphicsKit::appendBezierPathWithDiamondInRect(vector, rect); });
}

BezierPath bezierPathWithDiamondInRect(const platform::Rect& rect)
{
    BezierPath path;
    appendBezierPathWithDiamondInRect(path, rect);
    return path;
}

void appendBezierPathWithTriangleInRect(BezierPath& path, const platform::Rect& rect)
{
    appendShape(path, [&](ZVBezierPath& vector) { ZVGraphicsKit::appendBezierPathWithTriangleInRect(vector, rect); });
}

BezierPath bezierPathWithTriangleInRect(const platform::Rect& rect)
{
    BezierPath path;
    appendBezierPathWithTriangleInRect(path, rect);
    return path;
}

void appendBezierPathWithRightTriangleInRect(BezierPath& path, const platform::Rect& rect)
{
    appendShape(path, [&](ZVBezierPath& vector) { ZVGraphicsKit::appendBezierPathWithRightTriangleInRect(vector, rect); });
}

BezierPath bezierPathWithRightTriangleInRect(const platform::Rect& rect)
{
    BezierPath path;
    appendBezierPathWithRightTriangleInRect(path, rect);
    return path;
}

// The inset is a Size here and in the double arrow, so it carries a width and a height; the
// arrowhead takes a single float instead.
void appendBezierPathWithArrowInRect(BezierPath& path, const platform::Rect& rect, platform::Size inset)
{
    appendShape(path, [&](ZVBezierPath& vector) { ZVGraphicsKit::appendBezierPathWithArrowInRect(vector, rect, inset); });
}

BezierPath bezierPathWithArrowInRect(const platform::Rect& rect, platform::Size inset)
{
    BezierPath path;
    appendBezierPathWithArrowInRect(path, rect, inset);
    return path;
}

void appendBezierPathWithArrowheadInRect(BezierPath& path, const platform::Rect& rect, float inset)
{
    appendShape(path, [&](ZVBezierPath& vector) { ZVGraphicsKit::appendBezierPathWithArrowheadInRect(vector, rect, inset); });
}

BezierPath bezierPathWithArrowheadInRect(const platform::Rect& rect, float inset)
{
    BezierPath path;
    appendBezierPathWithArrowheadInRect(path, rect, inset);
    return path;
}

void appendBezierPathWithDoubleArrowInRect(BezierPath& path, const platform::Rect& rect, platform::Size inset)
{
    appendShape(path, [&](ZVBezierPath& vector) { ZVGraphicsKit::appendBezierPathWithDoubleArrowInRect(vector, rect, inset); });
}

BezierPath bezierPathWithDoubleArrowInRect(const platform::Rect& rect, platform::Size inset)
{
    BezierPath path;
    appendBezierPathWithDoubleArrowInRect(path, rect, inset);
    return path;
}

// The count is signed and passed on as it is, so zero and negative counts reach the ZVGraphicsKit
// function; the same holds for the cog and the polygon.
void appendBezierPathWithStarInRect(BezierPath& path, const platform::Rect& rect, float offset, std::int32_t count)
{
    appendShape(path, [&](ZVBezierPath& vector) { ZVGraphicsKit::appendBezierPathWithStarInRect(vector, rect, offset, count); });
}

BezierPath bezierPathWithStarInRect(const platform::Rect& rect, float offset, std::int32_t count)
{
    BezierPath path;
    appendBezierPathWithStarInRect(path, rect, offset, count);
    return path;
}

void appendBezierPathWithCogInRect(BezierPath& path, const platform::Rect& rect, float offset, std::int32_t count)
{
    appendShape(path, [&](ZVBezierPath& vector) { ZVGraphicsKit::appendBezierPathWithCogInRect(vector, rect, offset, count); });
}

BezierPath bezierPathWithCogInRect(const platform::Rect& rect, float offset, std::int32_t count)
{
    BezierPath path;
    appendBezierPathWithCogInRect(path, rect, offset, count);
    return path;
}

void appendBezierPathWithPolygonInRect(BezierPath& path, const platform::Rect& rect, std::int32_t count)
{
    appendShape(path, [&](ZVBezierPath& vector) { ZVGraphicsKit::appendBezierPathWithPolygonInRect(vector, rect, count); });
}

BezierPath bezierPathWithPolygonInRect(const platform::Rect& rect, std::int32_t count)
{
    BezierPath path;
    appendBezierPathWithPolygonInRect(path, rect, count);
    return path;
}

void appendBezierPathWithArcInRect(BezierPath& path, const platform::Rect& rect)
{
    appendShape(path, [&](ZVBezierPath& vector) { ZVGraphicsKit::appendBezierPathWithArcInRect(vector, rect); });
}

BezierPath bezierPathWithArcInRect(const platform::Rect& rect)
{
    BezierPath path;
    appendBezierPathWithArcInRect(path, rect);
    return path;
}

void appendBezierPathWithSemiOvalInRect(BezierPath& path, const platform::Rect& rect)
{
    appendShape(path, [&](ZVBezierPath& vector) { ZVGraphicsKit::appendBezierPathWithSemiOvalInRect(vector, rect); });
}

BezierPath bezierPathWithSemiOvalInRect(const platform::Rect& rect)
{
    BezierPath path;
    appendBezierPathWithSemiOvalInRect(path, rect);
    return path;
}

// The bulge is forwarded with its sign, with no clamping against the size of the rectangle.
void appendBezierPathWithBulgingRect(BezierPath& path, const platform::Rect& rect, float bulge)
{
    appendShape(path, [&](ZVBezierPath& vector) { ZVGraphicsKit::appendBezierPathWithBulgingRect(vector, rect, bulge); });
}

BezierPath bezierPathWithBulgingRect(const platform::Rect& rect, float bulge)
{
    BezierPath path;
    appendBezierPathWithBulgingRect(path, rect, bulge);
    return path;
}

}  // namespace ZVAppKit

QString NSStringFromBezierPath(const BezierPath& path)
{
    // The text is written from a temporary vector path, which leaves the given path untouched and
    // keeps a single writer for the format of both classes.
    return NSStringFromZVBezierPath(ZVAppKit::vectorPathOf(path));
}

BezierPath NSBezierPathFromString(const QString& string)
{
    BezierPath path;
    // A null result skips the copy and leaves the path empty, so a caller cannot tell it from a
    // text that holds no elements. Otherwise copying starts at 0, because everything that was read
    // belongs to the new path.
    if (const std::shared_ptr<ZVBezierPath> vector = ZVBezierPathFromString(string))
        ZVAppKit::appendElements(path, *vector, 0);
    return path;
}
