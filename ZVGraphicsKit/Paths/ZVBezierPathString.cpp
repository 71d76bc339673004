/*
 * Turns a path into text of command letters and coordinates, and reads such text back into a path.
 * Writing walks the elements in order and emits absolute M, L, C and Z commands; line attributes
 * do not travel. Reading moves a single position through the text: a run of command letters is
 * taken first, then each letter in turn pulls the points it needs and appends to the path.
 * Lower-case commands are offsets from the path's current point, so commands must be applied in
 * text order. Malformed text gives warnings and a partial or empty path, not an error.
 */
#include <ZVGraphicsKit/Paths/ZVBezierPathString.h>

#include <ZVGraphicsKit/Paths/ZVBezierPath.h>

#include <Platform/Core/NumberText.h>
#include <ZVFoundation/Logging/ZVLog.h>

#include <algorithm>
#include <cmath>
#include <limits>

using platform::Point;

namespace {

// Coordinates travel in single precision: the reader keeps what it reads within the
// finite float range (a float conversion out of range is undefined), and the writer
// writes only what the reader reads back.
constexpr double kLargestCoordinate = std::numeric_limits<float>::max();

double clampedCoordinate(double v)
{
    // A NaN passes through std::clamp unchanged, since its comparisons are false; infinities
    // become the largest float of their sign.
    return std::clamp(v, -kLargestCoordinate, kLargestCoordinate);
}

Point clampedPoint(Point p)
{
    return Point(clampedCoordinate(p.x), clampedCoordinate(p.y));
}

QString fixed(double v)
{
    // Must come before the clamp, which would let a NaN through into the text.
    if (std::isnan(v)) {
        ZV_WARN(QStringLiteral("path coordinate is not a number; written as 0"));
        v = 0;
    }
    return platform::numbertext::fixedString(clampedCoordinate(v));
}

bool isSeparator(QChar c)
{
    return c == u' ' || c == u',' || c == u'\t' || c == u'\n';
}

bool isCommand(QChar c)
{
    return QStringView(u"MmLlCcZz").contains(c);
}

bool isDigit(QChar c)
{
    // ASCII digits only: QChar::isDigit would also accept digits of other scripts, which the
    // Latin-1 conversion in scanFloat cannot carry.
    return c >= u'0' && c <= u'9';
}

// Reads the text token by token; separators are skipped before every token.
class Scanner {
public:
    explicit Scanner(const QString& text) : _text(text) {}

    bool isAtEnd()
    {
        skipSeparators();
        return _position >= _text.size();
    }

    QChar current()
    {
        skipSeparators();
        return _position < _text.size() ? _text[_position] : QChar();
    }

    // Steps one character without skipping separators, so call it after current() or isAtEnd() has
    // moved to the token.
    void advance() { ++_position; }

    // The longest run of command letters; empty when the next token is none.
    QString scanCommands()
    {
        skipSeparators();
        const qsizetype begin = _position;
        while (_position < _text.size() && isCommand(_text[_position]))
            ++_position;
        return _text.mid(begin, _position - begin);
    }

    // A decimal number (sign, digits, fraction, exponent) held in single precision;
    // 0 without consuming anything when the next token is not a number.
    double scanFloat()
    {
        // Works on a local end and moves _position only once a number is certain, so a lone "-" or
        // "." stays for the caller. Numbers need no separator where the grammar ends them: "10-5"
        // reads as 10 and -5, "1.5.5" as 1.5 and 0.5.
        skipSeparators();
        qsizetype end = _position;
        if (end < _text.size() && (_text[end] == u'+' || _text[end] == u'-'))
            ++end;
        qsizetype digits = 0;
        while (end < _text.size() && isDigit(_text[end]))
            ++end, ++digits;
        if (end < _text.size() && _text[end] == u'.') {
            ++end;
            while (end < _text.size() && isDigit(_text[end]))
                ++end, ++digits;
        }
        if (digits == 0)
            return 0;
        // The exponent counts only if a digit follows; in "2e+" the number is 2 and "e+" is left
        // unread.
        if (end < _text.size() && (_text[end] == u'e' || _text[end] == u'E')) {
            qsizetype exponent = end + 1;
            if (exponent < _text.size() && (_text[exponent] == u'+' || _text[exponent] == u'-'))
                ++exponent;
            if (exponent < _text.size() && isDigit(_text[exponent])) {
                while (exponent < _text.size() && isDigit(_text[exponent]))
                    ++exponent;
                end = exponent;
            }
        }
        const QByteArray token = _text.mid(_position, end - _position).toLatin1();
        _position = end;
        return float(clampedCoordinate(platform::numbertext::parseDouble(token).value_or(0)));
    }

    Point scanPoint()
    {
        // Separate statements fix the order, x before y. A missing y becomes 0: "L 5 Z" gives the
        // point (5, 0) and leaves Z to be read as a command.
        const double x = scanFloat();
        const double y = scanFloat();
        return Point(x, y);
    }

private:
    void skipSeparators()
    {
        while (_position < _text.size() && isSeparator(_text[_position]))
            ++_position;
    }

    // Held by reference, so the string must outlive the scanner.
    const QString& _text;
    qsizetype _position = 0;
};

// A relative command's point, held like the points read: in single precision, within
// its range (so that the text written from it reads back the same).
Point relativePoint(const ZVBezierPath& path, Point delta)
{
    // The sum is formed in double and clamped before narrowing, as two values near the float limit
    // can add up beyond it.
    const Point p = clampedPoint(Point(path.currentPoint().x + delta.x, path.currentPoint().y + delta.y));
    return Point(float(p.x), float(p.y));
}

QString missingPoint(QChar command, const char* what)
{
    return QStringLiteral("%1: expected %2 missing").arg(command).arg(QLatin1String(what));
}

}  // namespace

QString NSStringFromZVBezierPath(const ZVBezierPath& path)
{
    QString text;
    text.reserve(256);
    Point p[3];
    for (std::uint64_t i = 0; i < path.elementCount(); ++i) {
        switch (path.elementAtIndex(i, p)) {
        case ZVMoveToBezierPathElement:
            text += QStringLiteral("M %1 %2 ").arg(fixed(p[0].x), fixed(p[0].y));
            break;
        case ZVLineToBezierPathElement:
            text += QStringLiteral("L %1 %2 ").arg(fixed(p[0].x), fixed(p[0].y));
            break;
        case ZVCurveToBezierPathElement:
            // The stored order, control 1, control 2, end, is also the order in which the reader
            // takes the points.
            text += QStringLiteral("C %1 %2 %3 %4 %5 %6 ")
                        .arg(fixed(p[0].x), fixed(p[0].y), fixed(p[1].x), fixed(p[1].y), fixed(p[2].x), fixed(p[2].y));
            break;
        case ZVClosePathBezierPathElement:
            text += QStringLiteral("Z ");
            break;
        default:
            break;
        }
    }
    return text;
}

std::shared_ptr<ZVBezierPath> ZVBezierPathFromString(const QString& string)
{
    auto path = ZVBezierPath::bezierPath();
    Scanner scanner(string);
    while (!scanner.isAtEnd()) {
        const QString commands = scanner.scanCommands();
        // Each pass consumes at least one character, here or in scanCommands, so the loop ends.
        // Numbers beyond what a command takes also land here and are dropped character by
        // character: "L 1 2 34" warns for 3 and for 4. A command letter is not repeated
        // implicitly.
        if (commands.isEmpty()) {
            ZV_WARN(QStringLiteral("Unexpected char '%1' found").arg(scanner.current()));
            scanner.advance();
            continue;
        }
        // Letters may stand together ahead of their points: "ML 1 2 3 4" moves to (1, 2), then
        // draws a line to (3, 4).
        for (QChar command : commands) {
            switch (command.unicode()) {
            case u'M':
            case u'm':
            case u'L':
            case u'l': {
                if (scanner.isAtEnd()) {
                    ZV_WARN(missingPoint(command, "point"));
                    // Leaves only the switch; later letters of the same run are still handled, so
                    // "MZ" at the end of the text warns for M and then closes the path.
                    break;
                }
                const Point p = scanner.scanPoint();
                if (command == u'M')
                    path->moveToPoint(p);
                else if (command == u'm')
                    path->moveToPoint(relativePoint(*path, p));
                else if (command == u'L')
                    path->lineToPoint(p);
                else
                    path->lineToPoint(relativePoint(*path, p));
                break;
            }
            case u'C':
            case u'c': {
                if (scanner.isAtEnd()) {
                    ZV_WARN(missingPoint(command, "tg1 point"));
                    break;
                }
                // The curve is added only after all three points have been read, so text that ends
                // early adds no partial curve. The end point comes last in the text but first in
                // the call.
                const Point control1 = scanner.scanPoint();
                if (scanner.isAtEnd()) {
                    ZV_WARN(missingPoint(command, "tg2 point"));
                    break;
                }
                const Point control2 = scanner.scanPoint();
                if (scanner.isAtEnd()) {
                    ZV_WARN(missingPoint(command, "to point"));
                    break;
                }
                const Point end = scanner.scanPoint();
                if (command == u'C')
                    path->curveToPoint(end, control1, control2);
                else
                    path->curveToPoint(relativePoint(*path, end), relativePoint(*path, control1),
                                       relativePoint(*path, control2));
                break;
            }
            default:   // Z, z
                path->closePath();
                break;
            }
        }
    }
    return path;
}
