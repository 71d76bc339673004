#pragma once

// The marks and labels of one page of a ruler, as a pure function of the unit, the
// scale and the part of the ruler being drawn. Positions run along the ruler in its own
// coordinates (view units); numbered marks stand at least 60 units apart and the ticks
// between them at least 6, growing by the unit's step-up factor and subdividing by its
// step-down cycle. The finest ticks drawn give the spacing (and, with a centred origin,
// the offset) a dragged guide snaps to.
//
// Arithmetic is in single precision, as the ruler's fields are.

#include <QString>

#include <functional>
#include <vector>

namespace ZVAppKit {

struct RulerPageInput {
    float scale = 0;           // view units per document point
    float pointsPerUnit = 0;
    float stepUp = 0;          // first entry of the unit's step-up cycle
    std::vector<float> stepDown;
    float originOffset = 0;    // the ruler's origin offset
    float pageOffset = 0;      // where the page's scale is offset along the ruler
    float pageLength = 0;      // the page's size along the ruler, in points
    float rectMin = 0;         // the part being drawn, along the ruler
    float rectLength = 0;
    bool centeredOrigin = false;
    bool vertical = false;     // vertical rulers: ticks between labels always 8 long
    float thickness = 16;      // the rule thickness: full-length marks
};

struct RulerMark {
    int position;              // truncated to a whole unit
    float length;
};

struct RulerLabel {
    float position;            // where the label's mark stands
    QString text;              // "%d" of the whole number of units, without a sign
};

struct RulerPageMarks {
    bool drawn = false;        // false: nothing to draw (no usable scale or unit)
    float start = 0, end = 0;  // the page's edges along the ruler
    float labelStep = 0, tickStep = 0;
    std::vector<RulerLabel> labels;
    std::vector<RulerMark> marks;   // label marks, page edges, ticks and fine ticks, in that order
    float snapInterval = 0;    // points
    float snapOffset = 0;      // points
};

// `largestLabelLength` (the widest label the ruler has drawn so far) grows with the
// labels of this page and decides tick lengths. `labelWidth` measures a label;
// `needsToDrawLabelAt` tells whether the label at a position is in the part being
// drawn (labels outside it are neither drawn nor measured).
RulerPageMarks layoutRulerPage(const RulerPageInput& input, float& largestLabelLength,
                               const std::function<float(const QString&)>& labelWidth,
                               const std::function<bool(float position)>& needsToDrawLabelAt);

}  // namespace ZVAppKit
