/*
 * Turns a string into one vector outline per glyph and bends these outlines between the two curves
 * of a six-node shape. Layout gives the outlines in display order along a baseline; the bounds are
 * then measured with each glyph's shift included, and the caller puts them into the shape. Bending
 * shifts each glyph again, flips it within those bounds and maps its points through the curves.
 * Bounds and bending must therefore get the same glyph list, spread, skew and stagger, or the
 * glyphs no longer fit the frame they are mapped from. No state is kept between calls.
 */
#include <ZVDodudKit/Model/Lettering/detail/LetteringGlyphs.h>

#include <ZVFoundation/Logging/ZVLog.h>
#include <ZVGraphicsKit/Paths/ZVBezierPath.h>
#include <ZVGraphicsKit/Shapes/ZVBezierPathAdditions.h>
#include <ZVGraphicsKit/Text/ZVBidiReorder.h>

#include <Platform/Core/CubicExtrema.h>
#include <Platform/Core/PointMath.h>
#include <Platform/Text/AttributedString.h>
#include <Platform/Text/LayoutManager.h>
#include <Platform/Text/TextAttributes.h>
#include <Platform/Text/TextContainer.h>
#include <Platform/Text/TextStorage.h>

#include <QRawFont>

#include <cstdint>
#include <limits>

using platform::Point;
using platform::Rect;
using namespace platform::pointmath;

namespace ZVDodudModel {

namespace {

// The size of the one text container the string is laid out in: wide enough for any
// display text on one line.
constexpr platform::Size kLayoutSize(100000, 10000);

// The glyph's advance in that face, y up.
Point advanceOfGlyph(const QRawFont& font, std::uint32_t glyph)
{
    // Design metrics are not adjusted to a device's resolution, so the spacing stays in proportion
    // to the outlines. A glyph without an advance leaves the pen where it is.
    const QList<QPointF> advances = font.advancesForGlyphIndexes(QList<quint32>{glyph}, QRawFont::UseDesignMetrics);
    if (advances.isEmpty())
        return Point();
    return Point(advances.front().x(), -advances.front().y());
}

// The point at f from a towards b, in single precision as the fractions are.
Point along(Point a, Point b, float f)
{
    return a + (b - a) * double(f);
}

// Reverses the outline when it turns against the reference; the first outline with an
// area sets the reference.
std::shared_ptr<ZVBezierPath> turnedLike(std::shared_ptr<ZVBezierPath> path, float& reference)
{
    // The reference lives with the caller across a whole run of glyphs. With a reference of 120,
    // an area of -80 gives a negative product and is reversed; an outline without area passes
    // unchanged and leaves a zero reference for the next. Glyphs that turn alike do not cancel
    // each other where they overlap in one path filled by the nonzero rule.
    const float a = ZVGraphicsKit::area(*path);
    if (reference == 0)
        reference = a;
    else if (a * reference < 0)
        return path->bezierPathByReversingPath();
    return path;
}

}  // namespace

std::vector<std::shared_ptr<ZVBezierPath>> letteringGlyphOutlines(const QString& string, const platform::Font& font,
                                                                 bool ligatures)
{
    std::vector<std::shared_ptr<ZVBezierPath>> outlines;
    if (string.isEmpty())
        return outlines;

    platform::ValueMap attributes;
    attributes.insert(platform::NSFontAttributeName, font.toValue());
    // 1 asks for the font's standard ligatures, 0 for none.
    attributes.insert(platform::NSLigatureAttributeName, platform::Value(ligatures ? 1 : 0));
    const auto storage = std::make_shared<platform::TextStorage>(string, attributes);
    const auto layoutManager = std::make_shared<platform::LayoutManager>();
    const auto container = std::make_shared<platform::TextContainer>(kLayoutSize);
    layoutManager->addTextContainer(container);
    storage->addLayoutManager(layoutManager);

    std::vector<std::uint32_t> glyphs;
    std::vector<std::uint8_t> levels;
    const platform::Range range = layoutManager->glyphRangeForTextContainer(container.get());
    layoutManager->getGlyphsInRange(range, &glyphs, nullptr, &levels);

    // Display order: the slots (character indexes) are reordered by their levels, so that
    // each glyph keeps the face it was shaped in.
    std::size_t count = glyphs.size();
    // The slots below are 16-bit numbers, so a longer run is cut: of 70000 glyphs, 65535 remain.
    if (count > std::numeric_limits<std::uint16_t>::max()) {
        ZV_WARN(QStringLiteral("Lettering: only the first %1 of %2 characters are drawn")
                    .arg(std::numeric_limits<std::uint16_t>::max())
                    .arg(count));
        count = std::numeric_limits<std::uint16_t>::max();
    }
    std::vector<std::uint16_t> order(count);
    for (std::size_t i = 0; i < count; ++i)
        order[i] = std::uint16_t(i);
    // Runs of right-to-left levels are reversed: levels 0 0 1 1 turn the order 0 1 2 3 into 0 1 3
    // 2.
    ZVBidiReorder(0, order.data(), levels.data(), int(count));

    const QRawFont mainFace = font.rawFont();
    Point pen;
    float reference = 0;
    for (const std::uint16_t slot : order) {
        const std::uint32_t glyph = glyphs[slot];
        // These slots give neither an outline nor an advance, so the result can be shorter than
        // the string. Later indexes and counts refer to outlines, not characters.
        if (glyph == platform::NSNullGlyph || glyph == platform::NSControlGlyph)
            continue;
        // A glyph number has meaning only within its own face, and font substitution can give
        // single characters another face than the main one.
        QRawFont face = layoutManager->rawFontForGlyphAtIndex(range.location + slot);
        if (!face.isValid())
            face = mainFace;
        auto outline = ZVBezierPath::bezierPath();
        // The glyph is appended at the current point, so the pen position has to be set first.
        outline->moveToPoint(pen);
        outline->appendBezierPathWithGlyph(glyph, face);
        const Point advance = advanceOfGlyph(face, glyph);
        pen = Point(pen.x + advance.x, pen.y - advance.y);
        // Spaces are stored too, so they hold their index and count in the spread, skew and
        // stagger of their neighbours.
        outlines.push_back(turnedLike(outline, reference));
    }
    return outlines;
}

Point letteringGlyphDeviation(std::size_t index, std::size_t count, float spread, float skew, float stagger)
{
    const double i = double(index);
    // Even with a stagger of 0 a tiny shift remains, so neighbours do not sit at exactly the same
    // height: glyph 2 moves by -0.0002 and glyph 3 by +0.0003. The addition starts again at every
    // hundredth glyph.
    float s = float(double(stagger) + 0.0001 * double(index % 100));
    if (index % 2 == 0)
        s = -s;
    // Skew is counted from half the glyph count, spread from the first glyph. For index 1 of 4
    // with spread 2, skew 3 and stagger 5, the shift is x = 2 and y = (1 - 2) * 3 + 5.0001 =
    // 2.0001.
    const float dy = float((i - double(count) / 2) * double(skew) + double(s));
    return Point(i * double(spread), double(dy));
}

Rect letteringGlyphsBounds(const std::vector<std::shared_ptr<ZVBezierPath>>& glyphs, float spread, float skew,
                           float stagger)
{
    Rect bounds = Rect::null();
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        const Rect r = glyphs[i]->bounds();
        // Glyphs without area, such as spaces, do not widen the bounds, but their index still
        // counts. If no glyph has area the result stays null, which the bending tests for.
        if (r.isEmpty())
            continue;
        const Point d = letteringGlyphDeviation(i, glyphs.size(), spread, skew, stagger);
        bounds = bounds.unionWith(r.offsetBy(d.x, d.y));
    }
    return bounds;
}

Point letteringDeformPoint(Point point, const LetteringShape& shape)
{
    const Rect& b = shape.glyphsBounds;
    // Without a frame there is nothing to divide by, so the point comes back as it is, not made
    // relative to the centre.
    if (b.isEmpty())
        return point;
    // t runs from 0 at the left to 1 at the right, v from 0 at the top to 1 at the bottom of the
    // flipped glyphs. Each half of t has its own cubic: in a frame from 0 to 200, x = 150 gives t
    // = 0.75, hence the right half at s = 0.5.
    const float t = float((point.x - b.minX()) / b.width());
    const float v = float((point.y - b.minY()) / b.height());
    const LetteringDeformNodes& n = shape.nodes;
    Point top, bottom;
    if (t < 0.5f) {
        const float s = 2 * t;
        top = cubicPoint(n[0].location, n[0].controlPoint2, n[1].controlPoint1, n[1].location, s);
        // The bottom nodes are read against the path's direction, so the handles swap roles: the
        // curve leaves node 5 by controlPoint1 and reaches node 4 by controlPoint2.
        bottom = cubicPoint(n[5].location, n[5].controlPoint1, n[4].controlPoint2, n[4].location, s);
    } else {
        const float s = 2 * (t - 0.5f);
        top = cubicPoint(n[1].location, n[1].controlPoint2, n[2].controlPoint1, n[2].location, s);
        bottom = cubicPoint(n[4].location, n[4].controlPoint1, n[3].controlPoint2, n[3].location, s);
    }
    // Blends straight down between the two curves: with the top at y = 10 and the bottom at 110, v
    // = 0.25 gives 35, from which the centre is then taken.
    return top + (bottom - top) * double(v) - shape.center;
}

std::shared_ptr<ZVBezierPath> letteringDeformBezierPath(const ZVBezierPath& path, const LetteringShape& shape)
{
    auto bent = ZVBezierPath::bezierPath();
    auto bend = [&](Point p) { return letteringDeformPoint(p, shape); };
    // A straight edge as a cubic with handles at its thirds, so that it can follow the bend.
    auto lineAsCurve = [&](Point from, Point to) {
        // Only the end points and handles are bent, so the result approximates the exact bend. A
        // line from 0 to 90 gets its handles at about 30 and 60 before bending.
        bent->curveToPoint(bend(to), bend(along(from, to, 0.333333f)), bend(along(from, to, 0.666666f)));
    };
    Point current, start;
    Point points[3];
    for (std::uint64_t i = 0; i < path.elementCount(); ++i) {
        switch (path.elementAtIndex(i, points)) {
        case ZVMoveToBezierPathElement:
            current = start = points[0];
            bent->moveToPoint(bend(points[0]));
            break;
        case ZVLineToBezierPathElement:
            lineAsCurve(current, points[0]);
            current = points[0];
            break;
        case ZVCurveToBezierPathElement:
            bent->curveToPoint(bend(points[2]), bend(points[0]), bend(points[1]));
            current = points[2];
            break;
        case ZVClosePathBezierPathElement:
            // closePath() alone would join the ends by a straight line, so an open last edge is
            // first written out as a bent curve.
            if (!(current == start))
                lineAsCurve(current, start);
            bent->closePath();
            current = start;
            break;
        default:
            break;
        }
    }
    return bent;
}

std::vector<std::shared_ptr<ZVBezierPath>> letteringBentGlyphs(const std::vector<std::shared_ptr<ZVBezierPath>>& glyphs,
                                                              const LetteringShape& shape, float spread, float skew,
                                                              float stagger)
{
    std::vector<std::shared_ptr<ZVBezierPath>> bent;
    bent.reserve(glyphs.size());
    float reference = 0;
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        // The raw outlines belong to the caller's cache and must survive for the next bending, so
        // a copy is shifted and flipped.
        auto glyph = platform::copyOf(*glyphs[i]);
        const Point d = letteringGlyphDeviation(i, glyphs.size(), spread, skew, stagger);
        ZVAffineTransform shift;
        shift.translateXBy(d.x, d.y);
        glyph->transformUsingAffineTransform(shift);
        // The shift comes before the flip because the bounds were measured on shifted glyphs.
        // Flipping puts the tops of the letters at the frame's smallest y, where v is 0 and the
        // top curve applies.
        if (!shape.glyphsBounds.isNull())
            ZVGraphicsKit::flipWithinRect(*glyph, shape.glyphsBounds);
        // Inserting at the front reverses the list, so A B C becomes C B A, while i still counts
        // forward and each glyph keeps its own shift. The direction is evened out again because a
        // twisted outline can turn some glyphs over and not others.
        bent.insert(bent.begin(), turnedLike(letteringDeformBezierPath(*glyph, shape), reference));
    }
    return bent;
}

}  // namespace ZVDodudModel
