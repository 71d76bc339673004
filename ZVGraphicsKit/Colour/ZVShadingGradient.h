#pragma once

// The renderer of a gradient: its stops as calibrated RGB colours sorted by position,
// drawn as axial or radial shadings clipped to a rectangle or a path in the current
// graphics context. Built by ZVGradient from its stops and kept until they change.

#include <Platform/Core/Geometry.h>
#include <Platform/Graphics/Gradient.h>
#include <Platform/Graphics/Path.h>

#include <vector>

class QPainterPath;
class ZVBezierPath;

// One stop: calibrated RGB components, not premultiplied, and the position.
struct ZVShadingGradientElement {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;
    float position = 0;
};

class ZVShadingGradient {
public:
    ZVShadingGradient() = default;

    // Inserted after every element whose position is at or below the new one's, so
    // elements of equal position keep the order they were added in.
    void addElement(const ZVShadingGradientElement& element);
    const std::vector<ZVShadingGradientElement>& elements() const { return m_elements; }

    // The colour at t: the first element's before it, the last one's beyond it,
    // interpolated linearly in between (opaque white without elements).
    platform::RGBAColor colorAt(double t) const;

    // The shadings as the drawing context draws them. Axial: across the rectangle at
    // the angle in degrees (0 left to right, 90 bottom to top), ends not extended.
    // Radial: around the centre placed at `relativeCenter` half-sizes from the middle,
    // from radius -1 to half the larger side, both ends extended.
    platform::Gradient axialShading(const platform::Rect& rect, float angle) const;
    platform::Gradient radialShading(const platform::Rect& rect, platform::Point relativeCenter) const;

    // Draw into the current graphics context (nothing without one), clipped to the
    // rectangle, with the state saved and restored.
    void fillRect(const platform::Rect& rect, float angle) const;
    void drawInRect(const platform::Rect& rect, float angle) const { fillRect(rect, angle); }
    void radialFillRect(const platform::Rect& rect, platform::Point relativeCenter) const;
    void drawInRect(const platform::Rect& rect, platform::Point relativeCenterPosition) const
    {
        radialFillRect(rect, relativeCenterPosition);
    }
    // Clipped to the path (by its winding rule), over the path's bounds; a null path
    // gives a zero rectangle.
    void drawInBezierPath(const ZVBezierPath* path, float angle) const;
    void drawInBezierPath(const ZVBezierPath* path, platform::Point relativeCenterPosition) const;
    void drawInNSBezierPath(const QPainterPath& path, float angle) const;
    void drawInNSBezierPath(const QPainterPath& path, platform::Point relativeCenterPosition) const;
    // The same for a drawing-context path, with the rectangle the shading spans.
    void drawInPath(const platform::Path& path, platform::FillRule rule, const platform::Rect& bounds, float angle) const;
    void drawInPath(const platform::Path& path, platform::FillRule rule, const platform::Rect& bounds,
                    platform::Point relativeCenterPosition) const;

private:
    std::vector<platform::Gradient::ColorStop> stops() const;
    void drawClipped(const platform::Rect& rect, const platform::Gradient& shading) const;

    std::vector<ZVShadingGradientElement> m_elements;
};
