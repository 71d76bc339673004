#pragma once

// A shading: an axial gradient between two points or a radial one between two circles,
// running through colour stops, each end optionally extended with its end colour. The
// colour kit's gradient class is built on it; the context draws it over the current clip.

#include <Platform/Core/Geometry.h>
#include <Platform/Graphics/RGBAColor.h>

#include <vector>

typedef struct _cairo_pattern cairo_pattern_t;

namespace platform {

class Gradient {
public:
    enum class Type { Axial, Radial };

    struct ColorStop {
        double offset = 0;   // 0 at the start, 1 at the end
        RGBAColor color;
        bool operator==(const ColorStop&) const = default;
    };

    static Gradient axial(Point start, Point end, std::vector<ColorStop> stops = {},
                          bool extendStart = false, bool extendEnd = false);
    static Gradient radial(Point startCenter, double startRadius, Point endCenter, double endRadius,
                           std::vector<ColorStop> stops = {}, bool extendStart = false, bool extendEnd = false);

    // Stops are kept sorted by offset; stops of equal offset keep the order they were
    // added in, so the later one lies beyond the jump. Offsets are limited to 0..1.
    void addColorStop(double offset, RGBAColor color);
    void setExtends(bool start, bool end);

    Type type() const { return m_type; }
    Point startPoint() const { return m_start; }
    Point endPoint() const { return m_end; }
    double startRadius() const { return m_startRadius; }
    double endRadius() const { return m_endRadius; }
    bool extendsStart() const { return m_extendStart; }
    bool extendsEnd() const { return m_extendEnd; }
    const std::vector<ColorStop>& colorStops() const { return m_stops; }

    // The colour at position t along the gradient (stops interpolated linearly in
    // unpremultiplied components, the first and last stop's colour beyond them).
    RGBAColor colorAt(double t) const;

    // A new cairo pattern for user space, or null when the gradient shows nothing (no
    // stops, both radii negative, non-finite geometry). The caller destroys it.
    cairo_pattern_t* createPattern() const;

    bool operator==(const Gradient&) const = default;

private:
    Gradient() = default;
    void setStopsAndExtends(const std::vector<ColorStop>& stops, bool extendStart, bool extendEnd);

    Type m_type = Type::Axial;
    Point m_start;
    Point m_end;
    double m_startRadius = 0;
    double m_endRadius = 0;
    bool m_extendStart = false;
    bool m_extendEnd = false;
    std::vector<ColorStop> m_stops;
};

}  // namespace platform
