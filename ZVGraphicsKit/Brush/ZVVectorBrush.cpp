/*
 * Loads the shapes of an SVG document into a brush and paints them, either bent along a target
 * path or where they stand. Loading walks the XML tree, turns path data and point lists into
 * bezier paths and hands them with a colour to addPath. Shapes and colours lie in two parallel
 * lists matched by index, and adding or transforming shapes also renews the brush's bounds and end
 * length. Warped painting reads those two values to fit the brush to the target's subpaths, so
 * they must be current before a paint starts. Painting goes to the current graphics context and
 * does nothing without one.
 */
#include <ZVGraphicsKit/Brush/ZVVectorBrush.h>

#include <ZVGraphicsKit/MergeWarp/ZVBezierPathMerge.h>
#include <ZVGraphicsKit/MergeWarp/ZVBezierPathWarp.h>
#include <ZVGraphicsKit/Colour/NSColor+ZVAdditions.h>

#include <Platform/Core/NumberText.h>
#include <Platform/Graphics/GraphicsContext.h>
#include <Platform/Graphics/Path.h>
#include <ZVFoundation/Logging/ZVLog.h>

#include <QFile>

#include <tinyxml2.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <limits>

using namespace ZVGraphicsKit;

using platform::Point;
using platform::Rect;
using platform::Color;

namespace {

// The brush's thickness across x: from the lowest to the highest point of its shapes'
// outlines (flattened) over each of `samples` places along its length.
std::vector<double> thicknessAlong(const std::vector<std::shared_ptr<ZVBezierPath>>& paths, const Rect& bounds,
                                   int samples)
{
    // The start values are reversed on purpose: a sample that no edge touches keeps high below low
    // and comes out with thickness 0 at the end.
    std::vector<double> low(samples, std::numeric_limits<double>::max()), high(samples, -std::numeric_limits<double>::max());
    const double step = bounds.width() / samples;
    auto edge = [&](Point a, Point b) {
        // Edges are turned to run left to right, so that first and last below form a rising range
        // whichever way the outline is drawn.
        if (a.x > b.x)
            std::swap(a, b);
        // Samples sit at the middle of their steps. With minX 0 and step 1, an edge from x 2.2 to
        // 4.6 gives first = ceil(1.7) = 2 and last = floor(4.1) = 4, the samples at 2.5, 3.5 and
        // 4.5. An edge lying between two sample places gives first > last and adds nothing.
        const int first = std::max(0, int(std::ceil((a.x - bounds.minX()) / step - 0.5)));
        const int last = std::min(samples - 1, int(std::floor((b.x - bounds.minX()) / step - 0.5)));
        for (int i = first; i <= last; ++i) {
            const double x = bounds.minX() + (i + 0.5) * step;
            // A vertical edge has no slope to interpolate, and the test keeps it from dividing by
            // zero.
            const double y = b.x == a.x ? a.y : a.y + (x - a.x) * (b.y - a.y) / (b.x - a.x);
            low[i] = std::min(low[i], y);
            high[i] = std::max(high[i], y);
        }
    };
    for (const auto& path : paths) {
        Point points[3], current, start;
        std::vector<Point> flat;
        for (std::uint64_t i = 0; i < path->elementCount(); ++i) {
            switch (path->elementAtIndex(i, points)) {
            case ZVMoveToBezierPathElement: current = start = points[0]; break;
            case ZVLineToBezierPathElement: edge(current, points[0]); current = points[0]; break;
            case ZVCurveToBezierPathElement:
                flat.clear();
                platform::Path::flattenCubic(current, points[0], points[1], points[2], 0.1, flat);
                for (const Point& p : flat) {
                    edge(current, p);
                    current = p;
                }
                break;
            case ZVClosePathBezierPathElement: edge(current, start); current = start; break;
            }
        }
        // A last subpath left open gets its closing edge here; after a close element current
        // already equals start.
        if (!(current == start))
            edge(current, start);   // filling closes every subpath
    }
    std::vector<double> thickness(samples, 0);
    for (int i = 0; i < samples; ++i)
        thickness[i] = high[i] >= low[i] ? high[i] - low[i] : 0;
    return thickness;
}

// How much longer than a loop the brush is laid round it, on each side of the seam, as
// a part of the loop: enough for its ends, which take up to a fifth of its length to grow
// to four fifths of its median thickness, to overlap where they are thin. None for a
// brush with gaps in its middle.
float endLengthOfShapes(const std::vector<std::shared_ptr<ZVBezierPath>>& paths, const Rect& bounds)
{
    // Without a width the sampling step would be 0 and the divisions by it meaningless, so such a
    // brush gets no end length.
    if (bounds.isNull() || !(bounds.width() > 0))
        return 0;
    constexpr int kSamples = 400;
    const std::vector<double> thickness = thicknessAlong(paths, bounds, kSamples);
    // The median is sought in a copy, because nth_element reorders its input and the scans below
    // need the thickness in its order along the brush.
    std::vector<double> sorted = thickness;
    std::nth_element(sorted.begin(), sorted.begin() + kSamples / 2, sorted.end());
    // A median of 10 makes 8 enough; the gap test below then rejects a brush that falls under 4
    // anywhere in its middle half, samples 100 to 299.
    const double enough = 0.8 * sorted[kSamples / 2];
    if (!(enough > 0))
        return 0;
    // A brush with gaps of its own (dots, dashes) ends like one of its gaps: laid over
    // itself, its marks would pile up at the seam.
    for (int i = kSamples / 4; i < 3 * kSamples / 4; ++i)
        if (thickness[i] < 0.5 * enough)
            return 0;
    // Both scans stop at 80 of the 400 samples, so grown is at most 0.2 and the divisor in the
    // result at least 0.6. A brush that starts and ends at full thickness leaves both at 0 and
    // gets no overlap.
    int left = 0, right = 0;
    while (left < kSamples / 5 && thickness[left] < enough)
        ++left;
    while (right < kSamples / 5 && thickness[kSamples - 1 - right] < enough)
        ++right;
    // Laid over 1 + 2e of the loop, the brush is thinnest in the overlap at e / (1 + 2e)
    // of its length: e is chosen so that this is where the end has grown enough.
    const double grown = double(std::max(left, right)) / kSamples;
    // With 40 thin samples grown is 0.1 and e = 0.1 / 0.8 = 0.125. Check: the brush covers 1.25
    // loops, and 0.125 / 1.25 is 0.1 again.
    return float(grown / (1 - 2 * grown));
}

bool isSeparator(QChar c)
{
    return c == u',' || c == u' ' || c == u'\n' || c == u'\t';
}

// Accepts ASCII digits only, unlike QChar::isDigit, so the text scanNumber passes on converts to
// Latin-1 without loss.
bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Reads a decimal number at `pos` (sign, digits, fraction, exponent), as the platform's
// scanner does: nothing, and `pos` unchanged, when there is none.
std::optional<float> scanNumber(const QString& text, qsizetype& pos)
{
    qsizetype i = pos;
    const qsizetype n = text.size();
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    // Digits before and after the point are counted together, so "5." and ".5" are numbers while
    // "." and "-" are not. Scanning stops at the first character that does not fit: "10-5" reads
    // as 10 and then -5, "1.5.5" as 1.5 and then .5.
    qsizetype digits = 0;
    while (i < n && isDigit(text[i]))
        ++i, ++digits;
    if (i < n && text[i] == u'.') {
        ++i;
        while (i < n && isDigit(text[i]))
            ++i, ++digits;
    }
    if (digits == 0)
        return std::nullopt;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        // The exponent is looked at through a second index and taken only if a digit follows. In
        // "2em" the number is 2 and the position stays at the "e".
        qsizetype j = i + 1;
        if (j < n && (text[j] == u'+' || text[j] == u'-'))
            ++j;
        if (j < n && isDigit(text[j])) {
            while (j < n && isDigit(text[j]))
                ++j;
            i = j;
        }
    }
    const std::optional<double> value = platform::numbertext::parseDouble(text.mid(pos, i - pos).toLatin1());
    if (!value)
        return std::nullopt;
    // The caller's position moves only after a successful parse; number() relies on this to leave
    // a command letter in place.
    pos = i;
    return float(*value);
}

// The leading decimal number of a text, 0 when there is none.
float floatValue(const QString& text)
{
    // Text after the number is ignored, so "0.5px" gives 0.5.
    const QString s = text.trimmed();
    qsizetype pos = 0;
    return scanNumber(s, pos).value_or(0);
}

// The path data reader: commands of "MmLlCcSsHhVvZz" with their numbers, separators
// ", \n\t" skipped before every token.
class PathDataReader {
public:
    explicit PathDataReader(const QString& data) : _data(data) {}

    std::shared_ptr<ZVBezierPath> read()
    {
        auto path = ZVBezierPath::bezierPath();
        // Each pass moves _pos forward, by a run of commands or by a stray character, so the loop
        // ends on malformed data too.
        while (true) {
            skipSeparators();
            if (_pos >= _data.size())
                break;
            // Letters that touch are gathered first and then executed in order, each reading its
            // numbers from the shared position. In "zM10 10" the z closes the subpath and the M
            // then takes both numbers.
            const qsizetype runStart = _pos;
            while (_pos < _data.size() && isCommand(_data[_pos]))
                ++_pos;
            const QString run = _data.mid(runStart, _pos - runStart);
            // A surrogate pair is skipped as a unit, so that the warning shows a whole character
            // instead of half of one.
            if (run.isEmpty()) {
                // A stray character, or a number after a finished command: reported
                // and skipped one character at a time.
                const qsizetype length = _data[_pos].isHighSurrogate() && _pos + 1 < _data.size() ? 2 : 1;
                ZV_WARN(QStringLiteral("Unexpected char '%1' found").arg(_data.mid(_pos, length)));
                _pos += length;
                continue;
            }
            for (QChar command : run)
                execute(command.toLatin1(), *path);
        }
        return path;
    }

private:
    // The range test must come first: toLatin1 gives 0 for a character outside Latin-1, and strchr
    // would find that 0 as the end of its string and report a command.
    static bool isCommand(QChar c) { return c.unicode() < 128 && std::strchr("MmLlCcSsHhVvZz", c.toLatin1()); }

    void skipSeparators()
    {
        while (_pos < _data.size() && isSeparator(_data[_pos]))
            ++_pos;
    }

    // A missing number reads as 0.
    double number()
    {
        skipSeparators();
        // Nothing is consumed when the number is missing. "M 5 L 10 10" therefore moves to (5, 0)
        // and still finds the L as the next command.
        return scanNumber(_data, _pos).value_or(0);
    }

    Point point()
    {
        // Two statements fix the reading order, x before y; as arguments of one function call they
        // could be evaluated in either order.
        const double x = number();
        const double y = number();
        return {x, y};
    }

    static Point plus(Point a, Point b) { return {a.x + b.x, a.y + b.y}; }

    // Carries out one command and keeps _position and _control in absolute coordinates for both
    // letter cases. Commands that are not curves set the two equal, so a smooth curve after them
    // starts with its first control point on the current point.
    void execute(char command, ZVBezierPath& path)
    {
        switch (command) {
        case 'M':
            _position = _control = point();
            path.moveToPoint(_position);
            break;
        case 'm': {
            const Point d = point();
            path.relativeMoveToPoint(d);
            _position = _control = plus(_position, d);
            break;
        }
        case 'L':
            _position = _control = point();
            path.lineToPoint(_position);
            break;
        case 'l': {
            const Point d = point();
            path.relativeLineToPoint(d);
            _position = _control = plus(_position, d);
            break;
        }
        case 'H':
            _position = _control = Point(number(), _position.y);
            path.lineToPoint(_position);
            break;
        case 'h': {
            const Point d(number(), 0);
            path.relativeLineToPoint(d);
            _position = _control = plus(_position, d);
            break;
        }
        case 'V':
            _position = _control = Point(_position.x, number());
            path.lineToPoint(_position);
            break;
        case 'v': {
            const Point d(0, number());
            path.relativeLineToPoint(d);
            _position = _control = plus(_position, d);
            break;
        }
        case 'C': {
            // The declarators are evaluated from left to right, which matches the order of the
            // numbers in the data: both control points, then the end. The path methods take the
            // end first.
            const Point c1 = point(), c2 = point(), end = point();
            path.curveToPoint(end, c1, c2);
            _position = end;
            _control = c2;
            break;
        }
        case 'c': {
            const Point c1 = point(), c2 = point(), end = point();
            path.relativeCurveToPoint(end, c1, c2);
            // The control point is relative to the old position, so it has to be computed before
            // _position moves on.
            _control = plus(_position, c2);
            _position = plus(_position, end);
            break;
        }
        case 'S': {
            const Point c2 = point(), end = point();
            // Mirrors the last control point at the current position. With the position at (10,
            // 10) and the control at (8, 6) this gives (12, 14).
            const Point c1(2 * _position.x - _control.x, 2 * _position.y - _control.y);
            path.curveToPoint(end, c1, c2);
            _position = end;
            _control = c2;
            break;
        }
        case 's': {
            const Point c2 = point(), end = point();
            // The same mirroring as for S, but as an offset from the position, since the relative
            // curve call expects offsets: (10, 10) and (8, 6) give (2, 4).
            const Point c1(_position.x - _control.x, _position.y - _control.y);
            path.relativeCurveToPoint(end, c1, c2);
            _control = plus(_position, c2);
            _position = plus(_position, end);
            break;
        }
        case 'Z':
        case 'z':
            path.closePath();
            break;
        }
    }

    const QString _data;
    qsizetype _pos = 0;
    // The reader's own position and last control point; relative commands move from
    // the path's current point instead.
    Point _position;
    Point _control;
};

// "x,y x,y ...": the first vertex a move, the others lines; an unpaired number is left out.
std::shared_ptr<ZVBezierPath> pointsPath(const char* points)
{
    std::vector<float> numbers;
    const QString text = QString::fromUtf8(points);
    qsizetype start = 0;
    // The loop runs one step past the last character so that a number ending the text is stored as
    // well. Neighbouring separators make empty pieces, which are dropped, while a piece that is no
    // number counts as 0 and keeps its place in the pairing.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !isSeparator(text[i]))
            continue;
        if (i > start)
            numbers.push_back(floatValue(text.mid(start, i - start)));
        start = i + 1;
    }
    auto path = ZVBezierPath::bezierPath();
    // Writing i + 1 < size avoids the unsigned wrap that size - 1 would have on an empty list.
    // "0,0 10,0 10" gives two vertices and leaves out the last 10.
    for (std::size_t i = 0; i + 1 < numbers.size(); i += 2) {
        const Point p(numbers[i], numbers[i + 1]);
        i == 0 ? path->moveToPoint(p) : path->lineToPoint(p);
    }
    return path;
}

// The colour attributes in the order in which they replace each other.
Color colorOf(const tinyxml2::XMLElement& element, Color color)
{
    // The last readable attribute wins: fill "#ff0000" with stroke "#0000ff" gives blue. A value
    // that deSerializeColor refuses leaves the colour found so far, at first the one passed in.
    for (const char* name : {"fill", "stroke", "color"})
        if (const char* value = element.Attribute(name))
            if (const std::optional<Color> c = ZVVectorBrush::deSerializeColor(value))
                color = *c;
    return color;
}

// Moves the text pointer past the prefix on a match and leaves it alone otherwise, so the caller
// can go on with another prefix.
bool startsWith(const char*& text, const char* prefix)
{
    const std::size_t n = std::strlen(prefix);
    if (std::strncmp(text, prefix, n) != 0)
        return false;
    text += n;
    return true;
}

void skipBlanks(const char*& text)
{
    while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r' || *text == '\v' || *text == '\f')
        ++text;
}

// A decimal integer as "%d" reads it (blanks, sign, digits); it saturates instead of
// overflowing.
std::optional<long long> scanInt(const char*& text, int base)
{
    skipBlanks(text);
    const char* p = text;
    const bool negative = *p == '-';
    if (*p == '+' || *p == '-')
        ++p;
    // The prefix is skipped only when a hex digit follows it; "0x" alone reads as 0 and leaves the
    // x unread.
    if (base == 16 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && std::isxdigit(static_cast<unsigned char>(p[2])))
        p += 2;
    long long value = 0;
    const char* digits = p;
    for (; *p; ++p) {
        const int c = static_cast<unsigned char>(*p);
        // Maps a character to its digit value or to -1, which ends the number. In base 16 "c"
        // becomes 99 - 97 + 10 = 12.
        const int d = std::isdigit(c) ? c - '0' : base == 16 && std::isxdigit(c) ? std::tolower(c) - 'a' + 10 : -1;
        if (d < 0)
            break;
        // The test is made before multiplying, because signed overflow is undefined. Once at the
        // maximum, the value stays there through further digits, and negating it still fits.
        value = value > (std::numeric_limits<long long>::max() - d) / base ? std::numeric_limits<long long>::max()
                                                                           : value * base + d;
    }
    if (p == digits)
        return std::nullopt;
    text = p;
    return negative ? -value : value;
}

}  // namespace

const platform::ClassInfo& ZVVectorBrush::staticClassInfo()
{
    static const platform::ClassInfo info =
        platform::ClassBuilder<ZVVectorBrush, platform::Object>("ZVVectorBrush").build();
    return info;
}

// ---------------------------------------------------------------------------------------
// Reading

std::shared_ptr<ZVVectorBrush> ZVVectorBrush::vectorBrushWithSVGFile(const QString& path)
{
    return initWithSVGFile(path);
}

std::shared_ptr<ZVVectorBrush> ZVVectorBrush::initWithSVGFile(const QString& path)
{
    // The brush is created before anything can fail, so the caller gets an object in each case;
    // after an unreadable file or bad XML it has no shapes.
    auto brush = std::make_shared<ZVVectorBrush>();
    QFile file(path);
    QByteArray data;
    if (!path.isEmpty() && file.open(QIODevice::ReadOnly))
        data = file.readAll();
    tinyxml2::XMLDocument document;
    // An unopened file and an empty one both leave data empty and take the same error path.
    if (data.isEmpty() || document.Parse(data.constData(), std::size_t(data.size())) != tinyxml2::XML_SUCCESS) {
        ZV_ERROR(QStringLiteral("XML document can't be opened"));
        return brush;
    }
    if (const tinyxml2::XMLElement* svg = document.FirstChildElement("svg")) {
        // Direct children of the svg element start from black; deeper levels are reached through
        // the recursion for groups.
        for (const tinyxml2::XMLElement* e = svg->FirstChildElement(); e; e = e->NextSiblingElement())
            brush->_parseXMLElement(*e, Color::blackColor());
    }
    return brush;
}

// Handles one element: a group passes its colour down to its children, while a path, polygon or
// polyline becomes one shape of the brush. Other elements, and shapes without their data
// attribute, add nothing.
void ZVVectorBrush::_parseXMLElement(const tinyxml2::XMLElement& element, const Color& inherited)
{
    const char* name = element.Name();
    if (std::strcmp(name, "g") == 0) {
        // A group starts from black whatever its parent's colour.
        Color color = colorOf(element, Color::blackColor());
        // Both attributes set the alpha outright, so if a group has both, fill-opacity decides.
        for (const char* opacity : {"opacity", "fill-opacity"})
            if (const char* value = element.Attribute(opacity))
                color = color.colorWithAlphaComponent(floatValue(QString::fromUtf8(value)));
        for (const tinyxml2::XMLElement* e = element.FirstChildElement(); e; e = e->NextSiblingElement())
            _parseXMLElement(*e, color);
        return;
    }

    std::shared_ptr<ZVBezierPath> shape;
    if (std::strcmp(name, "path") == 0) {
        if (const char* d = element.Attribute("d"))
            shape = PathDataReader(QString::fromUtf8(d)).read();
    } else if (const bool polygon = std::strcmp(name, "polygon") == 0; polygon || std::strcmp(name, "polyline") == 0) {
        if (const char* points = element.Attribute("points")) {
            shape = pointsPath(points);
            if (polygon)
                shape->closePath();
        }
    }
    if (!shape)
        return;
    // A shape's own colour attributes replace the group's colour, and opacity is applied
    // afterwards because a colour read from text comes with alpha 1.
    Color color = colorOf(element, inherited);
    if (const char* value = element.Attribute("opacity"))
        color = color.colorWithAlphaComponent(floatValue(QString::fromUtf8(value)));
    addPath(std::move(shape), color);
}

std::optional<Color> ZVVectorBrush::deSerializeColor(const char* text)
{
    if (!text)
        return std::nullopt;
    const char* p = text;
    if (startsWith(p, "rgb(")) {
        long long c[3];
        int read = 0;
        for (; read < 3; ++read) {
            if (read > 0 && !startsWith(p, ","))
                break;
            const std::optional<long long> v = scanInt(p, 10);
            if (!v)
                break;
            c[read] = *v;
        }
        if (read == 3)
            return Color::colorWithCalibratedRed(float(c[0]) / 255.0f, float(c[1]) / 255.0f, float(c[2]) / 255.0f, 1);
    }
    // The rgb attempt may have moved p, so the second form starts again from the beginning.
    p = text;
    if (startsWith(p, "#")) {
        if (const std::optional<long long> v = scanInt(p, 16)) {
            const unsigned long long u = static_cast<unsigned long long>(*v);
            // The mask keeps the low 24 bits: "#ff336699" gives 0x336699.
            return ZVAdditions::colorWithCalibratedHexRGB(std::uint32_t(u & 0xFFFFFF), 1);
        }
    }
    return std::nullopt;
}

// ---------------------------------------------------------------------------------------
// Shapes

std::shared_ptr<platform::Object> ZVVectorBrush::copy() const
{
    auto brush = std::make_shared<ZVVectorBrush>();
    // Shapes are copied rather than shared, because transformUsingAffineTransform changes paths in
    // place and would otherwise move them in both brushes.
    for (std::size_t i = 0; i < _paths.size(); ++i)
        brush->addPath(std::static_pointer_cast<ZVBezierPath>(_paths[i]->copy()), _colors[i]);
    return brush;
}

// The path is kept by pointer, not copied. Changing it from outside afterwards leaves the bounds
// and the end length stale. A null path is ignored, which keeps the two lists equally long.
void ZVVectorBrush::addPath(std::shared_ptr<ZVBezierPath> path, const Color& color)
{
    if (!path)
        return;
    _paths.push_back(std::move(path));
    _colors.push_back(color);
    updateBounds();
}

void ZVVectorBrush::transformUsingAffineTransform(const ZVAffineTransform& transform)
{
    for (const auto& path : _paths)
        path->transformUsingAffineTransform(transform);
    updateBounds();
}

void ZVVectorBrush::center()
{
    if (_bounds.isNull())
        return;
    ZVAffineTransform t;
    // Puts the left edge at x 0 and the middle of the height at y 0. Bounds at (10, 20) sized 100
    // × 40 move by (-10, -40) and then span x 0 to 100 and y -20 to 20.
    t.translateXBy(-_bounds.minX(), -_bounds.minY() - _bounds.height() * 0.5);
    transformUsingAffineTransform(t);
}

// Kept up to date by every change, so that painting, which may run on several threads
// at once, never fills a shape's cache.
void ZVVectorBrush::updateBounds()
{
    Rect bounds = Rect::null();
    for (const auto& path : _paths)
        bounds = bounds.unionWith(path->bounds());
    _bounds = bounds;
    // The end length is sampled across the bounds, so it must follow their update.
    _endLength = endLengthOfShapes(_paths, _bounds);
}

// ---------------------------------------------------------------------------------------
// Painting

void ZVVectorBrush::fillPath(const ZVBezierPath& target, const Color& color, float width, float startOffset) const
{
    // The fill and stroke overloads all end in paintWarped. A null colour there means that shapes
    // use their own colours; overloads without a width and offset take the brush's stored ones.
    paintWarped(target, &color, width, startOffset, Paint::Fill);
}

void ZVVectorBrush::fillPath(const ZVBezierPath& target, const Color& color) const
{
    fillPath(target, color, _width, _startOffset);
}

void ZVVectorBrush::fillPath(const ZVBezierPath& target, float width, float startOffset) const
{
    paintWarped(target, nullptr, width, startOffset, Paint::Fill);
}

void ZVVectorBrush::fillPath(const ZVBezierPath& target) const
{
    fillPath(target, _width, _startOffset);
}

void ZVVectorBrush::strokePath(const ZVBezierPath& target, const Color& color, float width,
                               float startOffset) const
{
    paintWarped(target, &color, width, startOffset, Paint::Stroke);
}

void ZVVectorBrush::strokePath(const ZVBezierPath& target, const Color& color) const
{
    strokePath(target, color, _width, _startOffset);
}

void ZVVectorBrush::strokePath(const ZVBezierPath& target, float width, float startOffset) const
{
    paintWarped(target, nullptr, width, startOffset, Paint::Stroke);
}

void ZVVectorBrush::strokePath(const ZVBezierPath& target) const
{
    strokePath(target, _width, _startOffset);
}

std::shared_ptr<ZVBezierPath> ZVVectorBrush::warpedAlong(const ZVBezierPath& shape,
                                                        const std::vector<ZVBeziersSubpath>& guides, float width,
                                                        float startOffset) const
{
    const float length = float(_bounds.width()), thickness = float(_bounds.height());
    // Without an end length a single call handles all guides. Otherwise each guide is warped
    // alone, since open and closed ones need different reference lengths.
    if (_endLength == 0)
        return bezierPathWarpedOnSubPaths(shape, guides, length, thickness, width, startOffset);
    // Laid on a shorter reference, the brush reaches past the loop's start by 2 end
    // lengths: wherever one copy of an end thins out, the other runs at full thickness.
    auto warped = ZVBezierPath::bezierPath();
    // For a length of 200 and an end length of 0.125 the reference is 200 / 1.25 = 160. Open
    // guides have no seam and keep the full 200.
    const float overlapping = length / (1 + 2 * _endLength);
    for (const ZVBeziersSubpath& guide : guides) {
        const auto one = bezierPathWarpedOnSubPaths(shape, {guide}, guide.isClosed ? overlapping : length, thickness,
                                                    width, startOffset);
        warped->appendBezierPath(*one);
    }
    return warped;
}

// The result is empty or holds one path per shape in the brush's order; fillWarpedPaths needs that
// order to find each shape's alpha.
std::vector<std::shared_ptr<ZVBezierPath>> ZVVectorBrush::warpedPaths(const ZVBezierPath& target, float width,
                                                                     float startOffset) const
{
    std::vector<std::shared_ptr<ZVBezierPath>> warped;
    if (_paths.empty())
        return warped;
    const std::vector<ZVBeziersSubpath> guides = beziersSubpaths(target);
    if (guides.empty())
        return warped;
    warped.reserve(_paths.size());
    for (const auto& path : _paths)
        warped.push_back(warpedAlong(*path, guides, width, startOffset));
    return warped;
}

void ZVVectorBrush::fillWarpedPaths(const std::vector<std::shared_ptr<ZVBezierPath>>& warped, const Color& color) const
{
    platform::GraphicsContext* context = platform::GraphicsContext::current();
    if (!context)
        return;
    context->saveGState();
    // Both sizes are checked because the list comes from the caller and may not match the brush's
    // present shapes.
    for (std::size_t i = 0; i < warped.size() && i < _paths.size(); ++i) {
        if (!warped[i])
            continue;
        context->setFillColor(ZVColorToCGColor(paintColor(&color, i)));
        warped[i]->fill();
    }
    context->restoreGState();
}

Color ZVVectorBrush::paintColor(const Color* color, std::size_t index) const
{
    // A given colour replaces the shape's colour but not its alpha: opaque red over a shape with
    // alpha 0.3 paints red at 0.3. The index is not checked here and must be that of an existing
    // shape.
    return color ? color->colorWithAlphaComponent(_colors[index].alphaComponent()) : _colors[index];
}

void ZVVectorBrush::paintWarped(const ZVBezierPath& target, const Color* color, float width, float startOffset,
                                Paint paint) const
{
    platform::GraphicsContext* context = platform::GraphicsContext::current();
    // The early returns come before saveGState, so each save is matched by the restore at the end.
    if (!context || _paths.empty())
        return;
    // The target is cut into subpaths once for all shapes.
    const std::vector<ZVBeziersSubpath> guides = beziersSubpaths(target);
    if (guides.empty())
        return;
    context->saveGState();
    // Shapes of one colour that follow each other are filled as one path.
    std::shared_ptr<ZVBezierPath> pending;
    Color pendingColor;
    // Paints the collected shapes and empties the collection; pendingColor has a meaning only
    // while pending is set.
    auto flush = [&] {
        if (!pending)
            return;
        context->setFillColor(ZVColorToCGColor(pendingColor));
        pending->fill();
        pending.reset();
    };
    for (std::size_t i = 0; i < _paths.size(); ++i) {
        auto warped = warpedAlong(*_paths[i], guides, width, startOffset);
        const Color shapeColor = paintColor(color, i);
        if (paint == Paint::Stroke) {
            context->setStrokeColor(ZVColorToCGColor(shapeColor));
            warped->stroke();
        } else if (color) {
            context->setFillColor(ZVColorToCGColor(shapeColor));
            // With a given colour shapes are filled one by one, and like strokes they never use
            // pending.
            warped->fill();
        } else if (pending && pending->windingRule() == 0 && warped->windingRule() == 0 && shapeColor == pendingColor) {
            // A merged path is filled under a single winding rule, so only shapes with rule 0 are
            // joined. Since only neighbours in the list are merged, the painting order between
            // colours is kept: red, red, blue, red takes three fills.
            pending->appendBezierPath(*warped);
        } else {
            flush();
            pending = std::move(warped);
            pendingColor = shapeColor;
        }
    }
    // The last run is still waiting when the loop ends, and it has to be painted before the
    // graphics state is restored.
    flush();
    context->restoreGState();
}

// Paints the shapes at their own coordinates, with no target, width or offset involved.
void ZVVectorBrush::paintUnwarped(const Color* color, Paint paint) const
{
    platform::GraphicsContext* context = platform::GraphicsContext::current();
    if (!context || _paths.empty())
        return;
    context->saveGState();
    for (std::size_t i = 0; i < _paths.size(); ++i) {
        if (paint == Paint::Fill) {
            context->setFillColor(ZVColorToCGColor(paintColor(color, i)));
            _paths[i]->fill();
        } else {
            // Strokes take the first shape's colour (or its alpha).
            context->setStrokeColor(ZVColorToCGColor(paintColor(color, 0)));
            _paths[i]->stroke();
        }
    }
    context->restoreGState();
}

void ZVVectorBrush::fill() const
{
    paintUnwarped(nullptr, Paint::Fill);
}

void ZVVectorBrush::fillWithColor(const Color& color) const
{
    paintUnwarped(&color, Paint::Fill);
}

void ZVVectorBrush::stroke() const
{
    paintUnwarped(nullptr, Paint::Stroke);
}

void ZVVectorBrush::strokeWithColor(const Color& color) const
{
    paintUnwarped(&color, Paint::Stroke);
}
