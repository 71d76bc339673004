/*
 * Turns a path's elements into forms that can be compared, hashed, stored and read back, and
 * appends rounded rectangles to a path. isEqual and hash both read the stored elements directly
 * and must stay in step: hash may use nothing that isEqual ignores. The stroke comparison reduces
 * each path to a counted set of text keys, so that element order and drawing direction drop out.
 * The property-list writer and loader share their key names, kind names and point text, so a
 * change to one needs the same change in the other.
 */
#include <ZVGraphicsKit/Boolean/ZVBezierPathExtensions.h>

#include <Platform/Core/NumberText.h>

#include <QStringList>

#include <bit>
#include <cmath>
#include <optional>
#include <typeinfo>

using namespace ZVGraphicsKit;

using platform::Point;
using platform::Rect;
using platform::Value;
using platform::ValueList;
using platform::ValueMap;

namespace {

// The leading decimal digit of |x| + |y| (single precision), masked to three bits.
std::uint64_t leadingDigit(Point p)
{
    const float s = float(std::fabs(p.x) + std::fabs(p.y));
    // Zero and non-finite sums have no usable decimal exponent, so they are answered before the
    // logarithm is taken.
    if (s == 0 || !std::isfinite(s))
        return 0;
    // Dividing by the power of ten leaves a value from 1 up to 10. The point (30, 45) sums to 75,
    // scales to 7.5 and gives 7; (50, 40) sums to 90 and gives 9, which the mask turns into 1.
    const double scaled = double(s) / std::pow(10.0, std::floor(std::log10(double(s))));
    return std::uint64_t(scaled) & 7;
}

QString roundedStringForPoint(Point p)
{
    return QLatin1Char('{') + platform::numbertext::fixedString(p.x, 5) + QLatin1Char(',')
           + platform::numbertext::fixedString(p.y, 5) + QLatin1Char('}');
}

// The shortest %g form that reads back to the same number.
QString coordinateText(double v)
{
    // 0.1 already reads back from 15 digits, while 0.1 + 0.2 needs 17 (0.30000000000000004). A NaN
    // equals nothing, so it also falls through to the 17-digit form.
    for (int precision : {15, 16}) {
        const QByteArray text = platform::numbertext::formatGeneral(v, precision);
        if (platform::numbertext::parseDouble(text) == v)
            return QString::fromLatin1(text);
    }
    return platform::numbertext::generalString(v, 17);
}

QString stringFromPoint(Point p) { return QLatin1Char('{') + coordinateText(p.x) + QStringLiteral(", ") + coordinateText(p.y) + QLatin1Char('}'); }

std::optional<Point> pointFromString(const Value& value)
{
    if (!value.isString())
        return std::nullopt;
    QString text = value.toString().trimmed();
    if (!text.startsWith(QLatin1Char('{')) || !text.endsWith(QLatin1Char('}')))
        return std::nullopt;
    // With the braces cut off there must be exactly two parts, which refuses "{}" as well as "{1,
    // 2, 3}".
    const QStringList parts = text.mid(1, text.size() - 2).split(QLatin1Char(','));
    if (parts.size() != 2)
        return std::nullopt;
    const auto x = platform::numbertext::parseDouble(parts[0].toLatin1());
    const auto y = platform::numbertext::parseDouble(parts[1].toLatin1());
    if (!x || !y)
        return std::nullopt;
    return Point(*x, *y);
}

void addStraightSegment(QMap<QString, int>& set, Point from, Point to)
{
    // A segment without length draws nothing to compare and gets no key. The test uses the
    // unrounded points, so a tiny segment whose ends round to the same text is still counted.
    if (from == to)
        return;
    QString a = roundedStringForPoint(from), b = roundedStringForPoint(to);
    // The order is that of the text, not of the numbers: "{10.00000" sorts before "{9.00000". Any
    // fixed order will do, as long as both directions of a segment end up with the same key.
    if (b < a)
        std::swap(a, b);
    set[a + b] += 1;
}

}  // namespace

bool ZVBezierPath::isEqual(const platform::Object& other) const
{
    if (&other == this)
        return true;
    // The exact type must match, which also makes the static_cast below valid. After this only the
    // elements decide; properties such as the line width are not compared.
    if (typeid(other) != typeid(*this))
        return false;
    const auto& path = static_cast<const ZVBezierPath&>(other);
    if (path._elements.size() != _elements.size())
        return false;
    for (std::size_t i = 0; i < _elements.size(); ++i) {
        const ZVBezierPathElementStruct &a = _elements[i], &b = path._elements[i];
        if (a.type != b.type)
            return false;
        // Only the points that belong to the element's type are compared: three for a curve, none
        // for a close, one for a move or line.
        const int points = a.type == ZVCurveToBezierPathElement ? 3 : a.type == ZVClosePathBezierPathElement ? 0 : 1;
        for (int k = 0; k < points; ++k)
            if (a.points[k] != b.points[k])
                return false;
    }
    return true;
}

std::size_t ZVBezierPath::hash() const
{
    // The three-bit digit, bit 8 for a line and bit 16 for a curve fill the five bits freed by
    // each rotation. Move to (0, 0), line to (30, 45), close gives 0, then 7 ^ 8 = 15, then 60 ^ 3
    // = 63. A close uses no points, in agreement with isEqual.
    std::uint64_t h = 0;
    for (const ZVBezierPathElementStruct& e : _elements) {
        switch (e.type) {
        case ZVMoveToBezierPathElement:
            h = std::rotl(h, 5) ^ leadingDigit(e.points[0]);
            break;
        case ZVLineToBezierPathElement:
            h = std::rotl(h, 5) ^ leadingDigit(e.points[0]) ^ 8;
            break;
        case ZVCurveToBezierPathElement:
            h = std::rotl(std::rotl(std::rotl(h, 5) ^ leadingDigit(e.points[0]) ^ 16, 3) ^ leadingDigit(e.points[1]), 3)
                ^ leadingDigit(e.points[2]);
            break;
        case ZVClosePathBezierPathElement:
            h = std::rotl(h, 2) ^ 3;
            break;
        }
    }
    return h;
}

namespace ZVGraphicsKit {

QMap<QString, int> countedSetOfEncodedStrokeSegments(const ZVBezierPath& path)
{
    QMap<QString, int> set;
    // Stands for "no move seen yet" in start.
    const Point sentinel(-10275847.33894, -10275847.33894);
    Point start = sentinel, current;
    for (std::uint64_t i = 0; i < path.elementCount(); ++i) {
        Point p[3];
        switch (path.elementAtIndex(i, p)) {
        case ZVMoveToBezierPathElement:
            if (start == sentinel)
                start = p[0];
            current = p[0];
            break;
        case ZVLineToBezierPathElement:
            addStraightSegment(set, current, p[0]);
            current = p[0];
            break;
        case ZVClosePathBezierPathElement:
            addStraightSegment(set, current, start);
            current = start;
            break;
        case ZVCurveToBezierPathElement: {
            QString s[4] = {roundedStringForPoint(current), roundedStringForPoint(p[0]), roundedStringForPoint(p[1]),
                            roundedStringForPoint(p[2])};
            // Reversing a curve swaps its ends and its controls together, so both swaps must
            // happen or neither. When the ends round to the same text, as in a loop, the controls
            // decide the order.
            if (s[0] > s[3] || (s[0] == s[3] && s[1] > s[2])) {
                std::swap(s[0], s[3]);
                std::swap(s[1], s[2]);
            }
            // A curve's key holds four points and a line's only two, so a curve that happens to be
            // straight does not match the line between its ends.
            set[s[0] + s[1] + s[2] + s[3]] += 1;
            current = p[2];
            break;
        }
        }
    }
    return set;
}

bool strokesSimilarlyIgnoringEndcapsToPath(const ZVBezierPath& path, const ZVBezierPath& other)
{
    // The counts are compared too: a segment drawn twice in one path must be drawn twice in the
    // other. Moves add no key, so one polyline matches the same lines drawn as separate subpaths.
    return countedSetOfEncodedStrokeSegments(path) == countedSetOfEncodedStrokeSegments(other);
}

Value propertyListRepresentation(const ZVBezierPath& path)
{
    ValueList elements;
    for (std::uint64_t i = 0; i < path.elementCount(); ++i) {
        Point p[3];
        ValueMap element;
        switch (path.elementAtIndex(i, p)) {
        case ZVMoveToBezierPathElement:
            element.insert(QStringLiteral("element"), QStringLiteral("MOVETO"));
            element.insert(QStringLiteral("point"), stringFromPoint(p[0]));
            break;
        case ZVLineToBezierPathElement:
            element.insert(QStringLiteral("element"), QStringLiteral("LINETO"));
            element.insert(QStringLiteral("point"), stringFromPoint(p[0]));
            break;
        case ZVCurveToBezierPathElement:
            element.insert(QStringLiteral("element"), QStringLiteral("CURVETO"));
            // The path stores a curve's controls first and its end last, hence p[2] for the point.
            element.insert(QStringLiteral("point"), stringFromPoint(p[2]));
            element.insert(QStringLiteral("control1"), stringFromPoint(p[0]));
            element.insert(QStringLiteral("control2"), stringFromPoint(p[1]));
            break;
        case ZVClosePathBezierPathElement:
            element.insert(QStringLiteral("element"), QStringLiteral("CLOSE"));
            break;
        }
        elements.append(element);
    }
    ValueMap dictionary;
    dictionary.insert(QStringLiteral("elements"), elements);
    return dictionary;
}

void loadPropertyListRepresentation(ZVBezierPath& path, const Value& dictionary)
{
    // Held here: the list is read through a reference into this value.
    const Value elements = dictionary.toMap().value(QStringLiteral("elements"));
    for (const Value& entry : elements.toList()) {
        const ValueMap& element = entry.toMap();
        const QString kind = element.value(QStringLiteral("element")).toString();
        const auto point = pointFromString(element.value(QStringLiteral("point")));
        if (kind == QLatin1String("CURVETO")) {
            const auto control1 = pointFromString(element.value(QStringLiteral("control1")));
            const auto control2 = pointFromString(element.value(QStringLiteral("control2")));
            // curveToPoint takes the end before the controls, mirroring how the writer maps p[2],
            // p[0] and p[1]. If any of the three is unreadable the whole curve is dropped, and the
            // loop goes on with the next entry.
            if (point && control1 && control2)
                path.curveToPoint(*point, *control1, *control2);
        } else if (kind == QLatin1String("LINETO")) {
            if (point)
                path.lineToPoint(*point);
        } else if (kind == QLatin1String("MOVETO")) {
            if (point)
                path.moveToPoint(*point);
        } else if (kind == QLatin1String("CLOSE")) {
            path.closePath();
        }
    }
}

// The corners are visited top left, bottom left, bottom right, top right, which is
// counter-clockwise with y up. Each arc call gets the corner to round and the corner after it,
// which gives the direction in which the outline leaves.
void appendBezierPathWithRoundedRectangle(ZVBezierPath& path, const Rect& rect, float radius)
{
    path.moveToPoint(Point(rect.midX(), rect.maxY()));
    path.appendBezierPathWithArcFromPoint(Point(rect.minX(), rect.maxY()), Point(rect.minX(), rect.minY()), radius);
    path.appendBezierPathWithArcFromPoint(Point(rect.minX(), rect.minY()), Point(rect.maxX(), rect.minY()), radius);
    path.appendBezierPathWithArcFromPoint(Point(rect.maxX(), rect.minY()), Point(rect.maxX(), rect.maxY()), radius);
    path.appendBezierPathWithArcFromPoint(Point(rect.maxX(), rect.maxY()), Point(rect.minX(), rect.maxY()), radius);
    // Supplies the rest of the top edge, back to the starting point in its middle.
    path.closePath();
}

void appendBezierPathWithLeftRoundedRectangle(ZVBezierPath& path, const Rect& rect, float radius)
{
    path.moveToPoint(Point(rect.midX(), rect.maxY()));
    path.appendBezierPathWithArcFromPoint(Point(rect.minX(), rect.maxY()), Point(rect.minX(), rect.minY()), radius);
    path.appendBezierPathWithArcFromPoint(Point(rect.minX(), rect.minY()), Point(rect.maxX(), rect.minY()), radius);
    // The two right corners stay square, so they are plain line ends; closing then draws the right
    // half of the top edge.
    path.lineToPoint(Point(rect.maxX(), rect.minY()));
    path.lineToPoint(Point(rect.maxX(), rect.maxY()));
    path.closePath();
}

void appendBezierPathWithRightRoundedRectangle(ZVBezierPath& path, const Rect& rect, float radius)
{
    path.moveToPoint(Point(rect.midX(), rect.maxY()));
    // Same direction as the fully rounded outline, with the square left corners reached by lines
    // before the two arcs on the right.
    path.lineToPoint(Point(rect.minX(), rect.maxY()));
    path.lineToPoint(Point(rect.minX(), rect.minY()));
    path.appendBezierPathWithArcFromPoint(Point(rect.maxX(), rect.minY()), Point(rect.maxX(), rect.maxY()), radius);
    path.appendBezierPathWithArcFromPoint(Point(rect.maxX(), rect.maxY()), Point(rect.minX(), rect.maxY()), radius);
    path.closePath();
}

}  // namespace ZVGraphicsKit
