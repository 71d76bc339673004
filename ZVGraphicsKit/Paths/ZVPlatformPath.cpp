/*
 * Bridges a vector path to the platform's path and fill rule, and builds a vector path from a Qt
 * path.
 */
#include <ZVGraphicsKit/Paths/ZVPlatformPath.h>

#include <QPainterPath>

const platform::Path& ZVPlatformPathOfBezierPath(const ZVBezierPath& path)
{
    // Static, so that the returned reference stays valid when there is no platform path.
    static const platform::Path empty;
    const platform::Path* platformPath = path.quartzPath();
    return platformPath ? *platformPath : empty;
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
