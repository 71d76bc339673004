#pragma once

// The four corners of a side face in 3D (single precision): a and b on the front
// outline (z 0), c and d their points on the back outline, c behind b and d behind a.

namespace ZVGraphicsKit {

struct Point3D {
    float x = 0;
    float y = 0;
    float z = 0;
    friend constexpr bool operator==(const Point3D&, const Point3D&) = default;
};

}  // namespace ZVGraphicsKit

struct ZVFlatQuad {
    ZVGraphicsKit::Point3D a;
    ZVGraphicsKit::Point3D b;
    ZVGraphicsKit::Point3D c;
    ZVGraphicsKit::Point3D d;
};
