#pragma once

// An affine transform with the platform's layout and conventions:
//   x' = a·x + c·y + tx,   y' = b·x + d·y + ty.
// `concat(next)` applies this transform first and `next` second. The `translated`,
// `scaled` and `rotated` forms prepend the operation, as the platform's transform
// functions and the context's CTM operations do (the new operation acts in user space).

#include <Platform/Core/Geometry.h>

#include <optional>

namespace platform {

struct AffineTransform {
    double a = 1;
    double b = 0;
    double c = 0;
    double d = 1;
    double tx = 0;
    double ty = 0;

    constexpr AffineTransform() = default;
    constexpr AffineTransform(double pa, double pb, double pc, double pd, double ptx, double pty)
        : a(pa), b(pb), c(pc), d(pd), tx(ptx), ty(pty) {}

    static constexpr AffineTransform identity() { return {}; }
    static constexpr AffineTransform translation(double x, double y) { return {1, 0, 0, 1, x, y}; }
    static constexpr AffineTransform scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
    static AffineTransform rotation(double radians);

    AffineTransform concat(const AffineTransform& next) const;
    AffineTransform translated(double x, double y) const { return translation(x, y).concat(*this); }
    AffineTransform scaled(double sx, double sy) const { return scale(sx, sy).concat(*this); }
    AffineTransform rotated(double radians) const { return rotation(radians).concat(*this); }

    double determinant() const { return a * d - b * c; }
    bool isFinite() const;
    bool isInvertible() const;       // finite and not singular
    std::optional<AffineTransform> inverted() const;
    bool isIdentity() const { return *this == identity(); }

    Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Size applyToSize(Size s) const { return {a * s.width + c * s.height, b * s.width + d * s.height}; }
    // The bounding box of the transformed rectangle (null stays null).
    Rect applyToRect(const Rect& r) const;

    friend constexpr bool operator==(const AffineTransform&, const AffineTransform&) = default;
};

}  // namespace platform
