#pragma once

// A mutable 2-D affine transform built up step by step. Points are row vectors: (x, y)
// maps to (a·x + c·y + tx, b·x + d·y + ty), and "A then B" is the product A·B, so a point
// goes through A first. The step operations (translate, rotate, scale) put the new step
// before the existing transform, as the platform's matrix functions do.

#include <Platform/Core/Geometry.h>
#include <Platform/Graphics/AffineTransform.h>

#include <memory>

class ZVBezierPath;

// The platform's matrix: a, b, c, d, tx, ty.
using ZVAffineTransformStruct = platform::AffineTransform;

class ZVAffineTransform {
public:
    ZVAffineTransform() = default;                         // identity
    explicit ZVAffineTransform(const ZVAffineTransformStruct& m) : _transformStruct(m) {}

    static ZVAffineTransform transform() { return ZVAffineTransform(); }
    // Scales about p: translation by -p, the scale, translation by p.
    static ZVAffineTransform transformToScaleXBy(float sx, float sy, platform::Point p);
    // Rotates about p (degrees, counter-clockwise when y is up).
    static ZVAffineTransform transformToRotateByDegrees(float degrees, platform::Point p);
    // Maps the centre of r1 onto the centre of r2 and scales r1's size to r2's. An axis
    // along which r1 has no extent keeps scale 1, so the matrix stays finite.
    static ZVAffineTransform transformFromRect(const platform::Rect& r1, const platform::Rect& r2);

    const ZVAffineTransformStruct& transformStruct() const { return _transformStruct; }
    void setTransformStruct(const ZVAffineTransformStruct& m) { _transformStruct = m; }

    void translateXBy(double tx, double ty);
    void rotateByDegrees(double degrees);
    void rotateByRadians(double radians);
    void scaleBy(double factor);
    void scaleXBy(double sx, double sy);
    void invert();                                         // a singular matrix stays as it is
    // Multiplies the current drawing context's transformation by this matrix (nothing
    // without a context).
    void concat() const;
    void appendTransform(const ZVAffineTransform& other);  // points go through this, then other
    void prependTransform(const ZVAffineTransform& other); // points go through other, then this

    platform::Point transformPoint(platform::Point p) const;
    platform::Size transformSize(platform::Size s) const;  // without translation
    // Box of the four mapped edge midpoints (not the corners), in single precision.
    platform::Rect transformRect(const platform::Rect& r) const;
    // A transformed copy of the path; the argument is unchanged.
    std::shared_ptr<ZVBezierPath> transformBezierPath(const ZVBezierPath& path) const;

    // Writes the matrix to the system log.
    void dump() const;

private:
    ZVAffineTransformStruct _transformStruct;
};
