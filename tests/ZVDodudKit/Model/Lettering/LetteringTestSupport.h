#pragma once

// What the lettering tests share: the test font and the six nodes of an undistorted deform
// outline, made the way lettering maintains its nodes.

#include <tests/support/ModelTestSupport.h>

#include <ZVDodudKit/Model/Lettering/detail/LetteringGlyphs.h>

#include <Platform/Core/Geometry.h>
#include <Platform/Core/PointMath.h>
#include <Platform/Text/Font.h>

#include <gtest/gtest.h>

namespace letteringtest {

using modeltest::near;

inline platform::Font dejaVu(double size)
{
    const platform::Font font = platform::Font::fontWithName(QStringLiteral("DejaVuSans"), size);
    EXPECT_FALSE(font.isNull()) << "DejaVu Sans is not installed";
    return font;
}

inline platform::Font dejaVuBold(double size)
{
    const platform::Font font = platform::Font::fontWithName(QStringLiteral("DejaVuSans-Bold"), size);
    EXPECT_FALSE(font.isNull()) << "DejaVu Sans Bold is not installed";
    return font;
}

// The nodes of a rectangle: middle nodes on the edges with handles a third of the way to
// the corners, corner handles half-way to those. `raise` moves the top-middle node with its
// handles, as the user's drag does.
inline ZVDodudModel::LetteringDeformNodes rectangleNodes(const platform::Rect& r, platform::Point raise = {})
{
    using platform::Point;
    using namespace platform::pointmath;
    auto at = [](Point a, Point b, double f) { return a + (b - a) * f; };
    ZVDodudModel::LetteringDeformNodes n{};
    n[0].location = Point(r.minX(), r.minY());
    n[2].location = Point(r.maxX(), r.minY());
    n[3].location = Point(r.maxX(), r.maxY());
    n[5].location = Point(r.minX(), r.maxY());
    for (auto& node : n)
        node.controlPoint1 = node.controlPoint2 = node.location;
    n[1].location = at(n[0].location, n[2].location, 0.5);
    n[1].controlPoint1 = at(n[1].location, n[0].location, 0.333333);
    n[1].controlPoint2 = at(n[1].location, n[2].location, 0.333333);
    n[1].location = n[1].location + raise;
    n[1].controlPoint1 = n[1].controlPoint1 + raise;
    n[1].controlPoint2 = n[1].controlPoint2 + raise;
    n[4].location = at(n[5].location, n[3].location, 0.5);
    n[4].controlPoint2 = at(n[4].location, n[5].location, 0.333333);
    n[4].controlPoint1 = at(n[4].location, n[3].location, 0.333333);
    n[0].controlPoint2 = at(n[0].location, n[1].controlPoint1, 0.5);
    n[2].controlPoint1 = at(n[2].location, n[1].controlPoint2, 0.5);
    n[5].controlPoint1 = at(n[5].location, n[4].controlPoint2, 0.5);
    n[3].controlPoint2 = at(n[3].location, n[4].controlPoint1, 0.5);
    return n;
}

}  // namespace letteringtest
