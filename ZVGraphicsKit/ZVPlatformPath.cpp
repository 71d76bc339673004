/*
 * Converts vector paths to drawing paths and Qt paths to vector paths. Winding rule 1 stands for
 * even-odd in both directions; when drawing, every other value means non-zero.
 */
#include "ZVPlatformPath.h"

#include <QPainterPath>

platform::Path ZVPlatformPathOfBezierPath(const ZVBezierPath& path)
{
    platform::Path result;
    // Sized for a curve, which uses all three points; moves and lines read p[0] alone, and a close
    // reads none.
    platform::Point p[3];
    for (std::uint64_t i = 0; i < path.elementCount(); ++i) {
        switch (path.elementAtIndex(i, p)) {
        case ZVMoveToBezierPathElement: result.moveTo(p[0]); break;
        case ZVLineToBezierPathElement: result.lineTo(p[0]); break;
        case ZVCurveToBezierPathElement: result.curveTo(p[0], p[1], p[2]); break;
        case ZVClosePathBezierPathElement: result.closeSubpath(); break;
        }
    }
    return result;
}

platform::FillRule ZVFillRuleOfBezierPath(const ZVBezierPath& path)
{
    return path.windingRule() == 1 ? platform::FillRule::EvenOdd : platform::FillRule::NonZero;
}

std::shared_ptr<ZVBezierPath> ZVBezierPathOfNSBezierPath(const QPainterPath& path)
{
    auto result = ZVBezierPath::bezierPath();
    result->appendNSBezierPath(path);
    result->setWindingRule(path.fillRule() == Qt::OddEvenFill ? 1 : 0);
    return result;
}
