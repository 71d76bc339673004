#include <ZVAppKit/Rulers/RulerTicks.h>

#include <algorithm>
#include <cmath>

namespace ZVAppKit {

namespace {

// The position of step `j` from `first`: computed, not accumulated, so that a step too
// small for the position's precision cannot stall the walk.
float stepAt(float first, float step, long j)
{
    return float(double(first) + double(j) * double(step));
}

// The first step of the series from `first` that is not below `from` (the ones before
// it are skipped without walking through them: a page far outside the part being drawn
// would otherwise cost a step per mark).
long firstStepFrom(float first, float step, float from)
{
    const double j = std::ceil((double(from) - double(first)) / double(step)) - 1;
    return j > 0 ? long(std::min(j, 1e15)) : 0;
}

// Whether a position can stand as a whole number of units.
bool representable(double position)
{
    return std::isfinite(position) && std::abs(position) < 1e9;
}

}  // namespace

RulerPageMarks layoutRulerPage(const RulerPageInput& in, float& largestLabelLength,
                               const std::function<float(const QString&)>& labelWidth,
                               const std::function<bool(float)>& needsToDrawLabelAt)
{
    RulerPageMarks out;
    const float s = in.scale, f = in.pointsPerUnit, up = in.stepUp;
    const float u = s * f;   // view units per unit
    // A scale that is not a positive number (none yet, or 0 ÷ 0 without a document) or a
    // step-up factor that cannot grow the spacing would never reach a label step.
    if (!std::isfinite(u) || !(u > 0) || !std::isfinite(up) || !(up > 1))
        return out;
    out.drawn = true;

    // 1. The label step.
    float m = 1, L = u;
    while (L < 60) {
        m *= up;
        L = u * m;
    }
    float m2 = 1, S = u;
    while (S < 6) {
        m2 *= up;
        S = u * m2;
    }
    // A scale so small that the steps overflow draws nothing.
    if (!std::isfinite(L) || !std::isfinite(S) || !std::isfinite(m)) {
        out.drawn = false;
        return out;
    }
    out.labelStep = L;

    // 2. The page along the ruler.
    const float start = float(in.originOffset + 1) + in.pageOffset;
    const float W = in.pageLength * s;
    const float end = start + W;
    const float limit = std::min(end, in.rectMin + in.rectLength);
    const float lo = std::max(start, in.rectMin - 1);
    out.start = start;
    out.end = end;
    const float h = W * 0.5f;

    // 3. The first label; with a centred origin the label 0 stands on the page centre
    // (the label n steps from the first one).
    float p0 = start;
    long k0 = 0;
    if (in.centeredOrigin) {
        const long n = long(std::trunc(h / L + 1));
        const float e = float(n) * L;
        const float d = h - e;
        p0 = start + d;
        k0 = -n;
    }

    // 4. The labels and their marks.
    const float first = std::max(start, lo - L);
    for (long j = firstStepFrom(p0, L, first);; ++j) {
        const float p = stepAt(p0, L, j);
        if (!(p < limit))
            break;
        if (p < first || !needsToDrawLabelAt(p))
            continue;
        const double number = std::trunc(double(float(k0 + j) * m));
        if (!representable(p) || !representable(number))
            continue;
        if (p > lo)
            out.marks.push_back({int(std::trunc(p)), in.thickness});
        const QString text = QString::number(qint64(std::abs(number)));
        largestLabelLength = std::max(largestLabelLength, labelWidth(text));
        out.labels.push_back({p, text});
    }

    // 5. The page's edges (only where they can show: marks far outside the part being
    // drawn are clipped away anyway).
    for (float edge : {start, end})
        if (edge >= in.rectMin - 1 && edge <= in.rectMin + in.rectLength + 1)
            out.marks.push_back({int(std::trunc(edge)), in.thickness});

    // 6. The tick step.
    out.tickStep = S;
    out.snapInterval = m2 * f;
    out.snapOffset = 0;

    // The first of a series of marks `step` apart: the page's edge, or with a centred
    // origin the last position left of the edge from which the series reaches the centre.
    auto firstOf = [&](float step) {
        if (!in.centeredOrigin)
            return start;
        const float difference = h - std::trunc(h / step + 1) * step;
        out.snapOffset = difference / s;
        return start + difference;
    };
    auto series = [&](float step, float length) {
        const float q0 = firstOf(step);
        for (long j = firstStepFrom(q0, step, lo);; ++j) {
            const float q = stepAt(q0, step, j);
            if (!(q < limit))
                break;
            if (q >= lo && representable(q))
                out.marks.push_back({int(std::trunc(q)), length});
        }
    };

    // 7. Ticks between the labels.
    if (L > S)
        series(S, in.vertical || S > largestLabelLength ? 8.0f : 5.0f);

    // 8. Finer ticks, each pass a step further down the cycle, shorter by one.
    if (!in.stepDown.empty()) {
        std::size_t i = 0;
        float g = in.stepDown[0];
        float F = u * g;
        float length = 0;
        bool firstPass = true;
        while (F > 6) {
            if (firstPass)
                length = largestLabelLength + 3.5f > F ? 4.0f : 7.0f;
            firstPass = false;
            out.snapInterval = g * f;
            series(F, length);
            i = (i + 1) % in.stepDown.size();
            g *= in.stepDown[i];
            F = u * g;
            if (!(F > 6))
                break;
            length -= 1;
            if (!(length > 1))
                break;
        }
    }
    return out;
}

}  // namespace ZVAppKit
