#pragma once

// Point, size, rectangle and range values with the semantics the system's geometry
// code was written against: y up, double precision, a distinguished null rectangle
// (the result of intersecting disjoint rectangles, ignored by union) and an infinite one.

#include <cstdint>
#include <limits>

namespace platform {

struct Point {
    double x = 0;
    double y = 0;
    constexpr Point() = default;
    constexpr Point(double px, double py) : x(px), y(py) {}
    friend constexpr bool operator==(const Point&, const Point&) = default;
};

struct Size {
    double width = 0;
    double height = 0;
    constexpr Size() = default;
    constexpr Size(double w, double h) : width(w), height(h) {}
    friend constexpr bool operator==(const Size&, const Size&) = default;
};

struct Rect {
    Point origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(Point o, Size s) : origin(o), size(s) {}
    constexpr Rect(double x, double y, double w, double h) : origin(x, y), size(w, h) {}

    // The null rectangle: origin at +infinity, zero size.
    static constexpr Rect null()
    {
        constexpr double inf = std::numeric_limits<double>::infinity();
        return Rect(inf, inf, 0, 0);
    }
    // The infinite rectangle: contains every finite rectangle.
    static constexpr Rect infinite()
    {
        constexpr double half = -std::numeric_limits<double>::max() / 2;
        return Rect(half, half, std::numeric_limits<double>::max(), std::numeric_limits<double>::max());
    }

    bool isNull() const;
    bool isEmpty() const;     // null, or zero width or height
    bool isInfinite() const;

    double minX() const;
    double midX() const;
    double maxX() const;
    double minY() const;
    double midY() const;
    double maxY() const;
    double width() const;     // absolute values, as for a standardized rectangle
    double height() const;

    Rect standardized() const;          // non-negative width and height
    Rect integral() const;              // smallest integral rectangle containing this one
    Rect insetBy(double dx, double dy) const;   // null when the result would be negative
    Rect offsetBy(double dx, double dy) const;
    Rect unionWith(const Rect& other) const;    // null rectangles are ignored
    Rect intersection(const Rect& other) const; // null when disjoint
    bool intersects(const Rect& other) const;
    bool contains(Point p) const;               // min edges inside, max edges outside
    bool contains(const Rect& other) const;

    // Equal after standardizing; two null rectangles are equal.
    bool isEqual(const Rect& other) const;
    friend bool operator==(const Rect& a, const Rect& b) { return a.isEqual(b); }
};

constexpr Rect RectZero{};

// A character or element range: location and length, both unsigned 64-bit.
struct Range {
    static constexpr std::uint64_t NotFound = std::uint64_t(std::numeric_limits<std::int64_t>::max());

    std::uint64_t location = 0;
    std::uint64_t length = 0;

    constexpr Range() = default;
    constexpr Range(std::uint64_t loc, std::uint64_t len) : location(loc), length(len) {}
    static constexpr Range notFound() { return Range(NotFound, 0); }

    constexpr std::uint64_t max() const { return location + length; }
    constexpr bool containsLocation(std::uint64_t loc) const { return loc >= location && loc - location < length; }
    Range intersection(const Range& other) const;   // length 0 when disjoint
    Range unionWith(const Range& other) const;
    friend constexpr bool operator==(const Range&, const Range&) = default;
};

}  // namespace platform
