#pragma once

// A printed-comic dot screen: a grid of circular dots over an outline's bounds whose
// diameters follow the darkness of a gradient laid over those bounds, painted in a
// second gradient or colour. The fill does not clip: the caller clips to the outline.
//
// Made for one drawing; the sample of the gradient lives only during a fill.

#include <ZVGraphicsKit/Colour/ZVGradient.h>

#include <Platform/Core/Geometry.h>

#include <memory>
#include <vector>

class ZVBezierPath;

namespace platform {
class BitmapContext;
}

class ZVHalftone {
public:
    // A linear gradient from black to white, size 10, no stagger.
    ZVHalftone();
    // The size (the distance between dot centres along a row and the diameter of the
    // largest dot) is raised to 5 when smaller.
    ZVHalftone(std::shared_ptr<const ZVGradient> gradient, double size, bool stagger);
    ~ZVHalftone();
    static std::shared_ptr<ZVHalftone> halftoneWithGradient(std::shared_ptr<const ZVGradient> gradient, double size,
                                                            bool stagger);

    const std::shared_ptr<const ZVGradient>& gradient() const { return _gradient; }
    double size() const { return _size; }
    bool stagger() const { return _stagger; }

    // Paints the dots over the outline's bounds grown by one spacing on every side. A
    // dot paint of one opaque colour paints each dot on its own; any other paint fills
    // all the dots as one shape, so that overlaps do not add up and its gradient spans
    // the whole screen.
    void fillPath(const ZVBezierPath& outline, const ZVGradient& dotPaint);

    // One dot: its centre and diameter.
    struct Dot {
        platform::Point center;
        double diameter = 0;
    };
    // The dots of a fill of the outline in painting order, each walk along a row ending
    // with a break; dots whose square lies outside `visible` are left out (a null rect
    // keeps all). `bounds` receives the union of every dot's square, left out or not.
    // The sample of the gradient is made for the call and dropped after it; when it
    // cannot be made (bounds too large for a picture) there are no dots.
    struct DotScreen {
        std::vector<Dot> dots;
        std::vector<std::size_t> walkEnds;   // index after the last dot of each walk
        platform::Rect bounds;
    };
    DotScreen dotScreenForPath(const ZVBezierPath& outline, const platform::Rect& visible = platform::Rect::null());

private:
    // The HSB brightness of the sample at a point, within the bounds the sample was
    // prepared for (0 for bounds less than 1 point a side).
    double brightnessAtPoint(platform::Point point, const platform::Rect& bounds) const;
    void prepareSampleImageForPath(const ZVBezierPath& outline);
    void cleanupSampleImage();
    void paintDotsSeparately(const DotScreen& screen, const ZVGradient& dotPaint) const;
    void paintDotsAsOneShape(const DotScreen& screen, const ZVGradient& dotPaint) const;
    // Bitmap targets: the dots as one coverage mask of device pixels; false when the
    // target or its state needs the dots drawn as paths.
    bool paintThroughCoverageMask(const DotScreen& screen, const ZVGradient& dotPaint, bool opaqueColor) const;

    std::shared_ptr<const ZVGradient> _gradient;
    double _size = 10;
    bool _stagger = false;
    // The gradient drawn over the outline's bounds, during one fill: premultiplied
    // ARGB, 32 bits a pixel in native byte order, rows from the top, read directly.
    std::unique_ptr<platform::BitmapContext> _sample;
};
