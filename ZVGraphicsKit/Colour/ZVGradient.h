#pragma once

// The fill of the system's styled elements: a linear gradient at an angle or a radial
// one around a centre offset, through an ordered list of colour stops; one stop is a
// solid colour. Stops stay in insertion order; the renderer (ZVShadingGradient) orders
// them by offset. The renderer is built on first use and dropped by every change.
//
// Made with std::make_shared (or the factories below), since stops link back to their
// gradient. One thread at a time.

#include <ZVGraphicsKit/Colour/ZVColorStop.h>
#include <ZVGraphicsKit/Colour/ZVShadingGradient.h>

#include <Platform/Core/Geometry.h>
#include <Platform/Core/Object.h>
#include <Platform/Core/Value.h>
#include <Platform/Graphics/Color.h>

#include <memory>
#include <utility>
#include <vector>

class QPainterPath;
class ZVBezierPath;

// Keys of the dictionary form (gradient presets and theme gradients).
inline const QString ZVGradientTypeKey = QStringLiteral("GradientType");
inline const QString ZVGradientAngleKey = QStringLiteral("GradientAngle");
inline const QString ZVGradientOffsetKey = QStringLiteral("GradientOffset");
inline const QString ZVGradientColorStopsKey = QStringLiteral("GradientColorStops");
inline const QString ZVColorStopOffsetKey = QStringLiteral("ColorStopOffset");
inline const QString ZVColorStopColorKey = QStringLiteral("ColorStopColor");

class ZVGradient : public platform::Object {
public:
    enum : std::int32_t { Linear = 0, Radial = 1 };

    // No stops, linear, angle 0, offset (0, 0).
    ZVGradient() = default;

    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }

    // One stop at offset 0.
    static std::shared_ptr<ZVGradient> gradientWithSingleColor(const platform::Color& color);
    // Stops at 0 and 1.
    static std::shared_ptr<ZVGradient> gradientWithStartingColor(const platform::Color& start, const platform::Color& end);
    // One stop per pair, in order; locations narrowed to single precision.
    static std::shared_ptr<ZVGradient> gradientWithColorsAndLocations(
        const std::vector<std::pair<platform::Color, double>>& colorsAndLocations);
    // The dictionary form; see dictionary().
    static std::shared_ptr<ZVGradient> gradientWithDictionary(const platform::ValueMap& dictionary);

    // A copy whose every stop colour has the given alpha.
    std::shared_ptr<ZVGradient> gradientWithAlphaComponent(float alpha) const;

    std::int32_t type() const { return _type; }
    void setType(std::int32_t type);
    float angle() const { return _angle; }
    void setAngle(float angle);
    platform::Point offset() const { return _offset; }
    void setOffset(platform::Point offset);

    const std::vector<std::shared_ptr<ZVColorStop>>& colorStops() const { return _colorStops; }
    std::size_t countOfColorStops() const { return _colorStops.size(); }
    bool isSingleColorGradient() const { return _colorStops.size() == 1; }
    void addColorStopWithColor(const platform::Color& color, float offset);
    // The stop's back-link is set to this gradient. An index beyond the end is a
    // programming error (std::out_of_range).
    void insertObjectInColorStopsAtIndex(std::shared_ptr<ZVColorStop> stop, std::size_t index);
    // The removed stop keeps its back-link.
    void removeObjectFromColorStopsAtIndex(std::size_t index);

    // The renderer, built on first use; null without stops.
    const std::shared_ptr<const ZVShadingGradient>& cachedGradient() const;
    const std::shared_ptr<const ZVShadingGradient>& gradient() const { return cachedGradient(); }
    void clearCachedGradient() const { _cachedGradient.reset(); }
    std::shared_ptr<const ZVShadingGradient> generateGradient() const;

    // Drawing into the current graphics context. One stop fills with its colour (its
    // alpha times `alpha`); otherwise the shading is drawn through the path, radial at
    // the offset or linear at the angle; when printing, a translucent gradient is drawn
    // as a picture of one pixel per point. Other types draw nothing.
    void fillPath(const ZVBezierPath& path) const { fillPath(path, 1.0f); }
    void fillPath(const ZVBezierPath& path, float alpha) const;
    // Radial over the rectangle at the offset (angle unused), or linear at the angle
    // given here (not the gradient's own).
    void fillRect(const platform::Rect& rect, float angle) const;
    // The Qt path of the widgets: no alpha, no difference between screen and print.
    void fillNSBezierPath(const QPainterPath& path) const;
    // fillPath for a drawing-context path; the shading spans `bounds` (for fillPath the
    // path's bounds).
    void fillPlatformPath(const platform::Path& path, platform::FillRule rule, const platform::Rect& bounds,
                          float alpha = 1) const;

    // "GradientType" (integer), "GradientAngle" (real), "GradientOffset" (point text),
    // "GradientColorStops" (dictionaries of "ColorStopOffset", a real, and
    // "ColorStopColor", the colour text), as property-list values.
    platform::ValueMap dictionary() const;

    // Same type and number of stops, the same angle (linear) or offset (other types),
    // and pairwise equal stops.
    bool isEqual(const platform::Object& other) const override;
    std::size_t hash() const override;
    // New stops with the same colours and offsets; no renderer.
    std::shared_ptr<platform::Object> copy() const override;

    void encodeWithCoder(platform::Coder& coder) const override;
    bool initWithCoder(platform::Coder& coder) override;

private:
    void fillOnScreen(const platform::Path& path, platform::FillRule rule, const platform::Rect& bounds) const;
    void rasterizeIntoPath(const platform::Path& path, platform::FillRule rule, const platform::Rect& bounds) const;
    void applyGradientMaskWithBounds(const platform::Rect& bounds) const;
    bool hasTranslucentStop() const;

    std::int32_t _type = Linear;
    platform::Point _offset;
    float _angle = 0;
    mutable std::shared_ptr<const ZVShadingGradient> _cachedGradient;
    std::vector<std::shared_ptr<ZVColorStop>> _colorStops;
};
