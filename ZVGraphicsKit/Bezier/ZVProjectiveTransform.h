#pragma once

// A perspective mapping of the plane that carries four source corners onto four
// destination corners: x' = (a x + b y + c) / (g x + h y + 1) and
// y' = (d x + e y + f) / (g x + h y + 1).

#include <Platform/Core/Geometry.h>
#include <Platform/Core/Object.h>

#include <array>
#include <memory>

class ZVProjectiveTransform : public platform::Object {
public:
    using Point = platform::Point;
    using Corners = std::array<Point, 4>;

    static std::shared_ptr<ZVProjectiveTransform> projectiveTransformFromCorners(const Corners& source,
                                                                                 const Corners& destination);
    // Copies the corners and computes the coefficients.
    ZVProjectiveTransform(const Corners& source, const Corners& destination);

    // Corner index 0 to 3; any other index is a programming error (std::out_of_range).
    Point sourcePointAtIndex(unsigned index) const;
    Point destPointAtIndex(unsigned index) const;

    // Solves the eight mapping equations; false when they are singular (three
    // collinear corners, for instance).
    bool computeCoefficients();
    // The mapped point. A source corner maps exactly onto its destination corner; an
    // invalid transform maps every point to itself; a point where the denominator
    // vanishes maps to the destination of the nearest source corner.
    Point mapSourcePoint(Point p) const;
    bool isValid() const { return _isValid; }

private:
    Corners _sourcePoints;
    Corners _destPoints;
    std::array<double, 8> _vc{};   // a, b, c, d, e, f, g, h
    bool _isValid = false;
};
