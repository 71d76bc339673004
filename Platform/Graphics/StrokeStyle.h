#pragma once

// The stroke parameters of the graphics state, with the platform's numbers for caps and
// joins. The miter limit is the platform's: the ratio of the miter length to the line
// width above which a miter join becomes a bevel.

#include <vector>

namespace platform {

enum class LineCap : int { Butt = 0, Round = 1, Square = 2 };
enum class LineJoin : int { Miter = 0, Round = 1, Bevel = 2 };

struct StrokeStyle {
    double lineWidth = 1;
    LineCap cap = LineCap::Butt;
    LineJoin join = LineJoin::Miter;
    double miterLimit = 10;
    std::vector<double> dash;    // on, off, on, ... in user-space units; empty is solid
    double dashPhase = 0;

    bool operator==(const StrokeStyle&) const = default;
};

}  // namespace platform
