/*
 * Pins down the value rules of the geometry types: how rectangles and ranges combine, what counts
 * as null or empty, and how the text forms read back. The tests share no state, so each stands
 * alone.
 */
#include <Platform/Core/Geometry.h>
#include <Platform/Core/GeometryText.h>

#include <gtest/gtest.h>

namespace {

using platform::Point;
using platform::Rect;
using platform::NSPointFromString;
using platform::NSRectFromString;
using platform::NSSizeFromString;
using platform::NSStringFromRect;
using platform::NSStringFromSize;
using platform::Size;

TEST(Geometry, RectSemantics)
{
    const Rect a(0, 0, 10, 10), b(5, 5, 10, 10), far(100, 100, 1, 1);
    EXPECT_EQ(a.unionWith(b), Rect(0, 0, 15, 15));
    EXPECT_EQ(a.unionWith(Rect::null()), a);
    EXPECT_EQ(Rect::null().unionWith(b), b);
    // Spans 0..10 and 5..15 overlap in 5..10 on both axes, which gives origin 5 and length 5.
    EXPECT_EQ(a.intersection(b), Rect(5, 5, 5, 5));
    EXPECT_TRUE(a.intersection(far).isNull());
    EXPECT_TRUE(a.intersection(Rect::null()).isNull());
    EXPECT_FALSE(a.intersects(Rect(10, 0, 5, 5)));   // shares an edge only
    EXPECT_TRUE(a.intersects(b));
    EXPECT_EQ(Rect(10, 10, -4, -6).standardized(), Rect(6, 4, 4, 6));
    // Equality compares standardized forms: a width of -4 from x 10 covers the same area as 6..10.
    EXPECT_EQ(Rect(10, 10, -4, -6), Rect(6, 4, 4, 6));
    // The edges go outward to whole numbers: 0.5..1.5 and 0.25..1.25 both become 0..2.
    EXPECT_EQ(Rect(0.5, 0.25, 1, 1).integral(), Rect(0, 0, 2, 2));
    EXPECT_EQ(a.insetBy(2, 3), Rect(2, 3, 6, 4));
    // Insetting takes the amount off both sides, and 10 - 12 is below zero, so nothing remains.
    EXPECT_TRUE(a.insetBy(6, 0).isNull());
    EXPECT_EQ(a.offsetBy(1, -1), Rect(1, -1, 10, 10));
    EXPECT_TRUE(Rect::null().offsetBy(1, 1).isNull());
    EXPECT_TRUE(a.contains(Point(0, 0)));
    // For points the far edge is outside, yet the contained rectangle in the next line may end
    // exactly on it (2 + 8 = 10).
    EXPECT_FALSE(a.contains(Point(10, 5)));
    EXPECT_TRUE(a.contains(Rect(2, 2, 8, 8)));
    EXPECT_FALSE(a.contains(b));
    EXPECT_TRUE(Rect::infinite().contains(far));
    EXPECT_TRUE(Rect::infinite().isInfinite());
    EXPECT_EQ(Rect::infinite().intersection(a), a);
    EXPECT_TRUE(Rect::null().isEmpty());
    EXPECT_TRUE(Rect(1, 1, 0, 5).isEmpty());
    EXPECT_EQ(Rect::null(), Rect::null());
}

TEST(Geometry, Ranges)
{
    using platform::Range;
    // A range is a location and a length: 2..6 and 4..13 share 4..6, hence (4, 3).
    EXPECT_EQ(Range(2, 5).intersection(Range(4, 10)), Range(4, 3));
    EXPECT_EQ(Range(2, 2).intersection(Range(4, 10)).length, 0u);
    // The union also covers the gap: 2..3 and 6 give 2..6, length 5.
    EXPECT_EQ(Range(2, 2).unionWith(Range(6, 1)), Range(2, 5));
    EXPECT_TRUE(Range(2, 2).containsLocation(3));
    EXPECT_FALSE(Range(2, 2).containsLocation(4));
}

}  // namespace

TEST(Geometry, TextForms)
{
    // One third and the large exponent need full double precision in the text to compare equal
    // after the round trip.
    const Rect r(1.5, -2.25, 1.0 / 3, 6.02214076e23);
    EXPECT_EQ(NSStringFromRect(Rect(10, 15, 100, 50)), QStringLiteral("{{10, 15}, {100, 50}}"));
    EXPECT_EQ(NSRectFromString(NSStringFromRect(r)), r) << "every digit comes back";
    EXPECT_EQ(NSRectFromString(QStringLiteral("1 2 3")), Rect(1, 2, 3, 0)) << "a missing number is 0";
    EXPECT_EQ(NSRectFromString(QStringLiteral("none")), Rect());
    EXPECT_EQ(NSPointFromString(QStringLiteral("{-4.5, 7e1}")), Point(-4.5, 70));
    EXPECT_EQ(NSSizeFromString(NSStringFromSize(Size(0.1, 2))), Size(0.1, 2));
}
