#pragma once

// A stroke brush made of coloured vector shapes, read from a small subset of SVG
// (groups, paths, polylines and polygons with fill, stroke, color and opacity
// attributes) and painted bent along any target outline, so that an outline can be
// drawn as a hand-made stroke instead of a plain line.
//
// A brush is shared by everyone who draws with it, on any thread: painting only reads
// it. The width and start offset therefore go with each painting call; the `width` and
// `startOffset` properties are what the calls without them use, and like every other
// change of the brush they must not be made while others paint with it.

#include <ZVGraphicsKit/MergeWarp/ZVBezierPathMerge.h>
#include <ZVGraphicsKit/Geometry/ZVAffineTransform.h>
#include <ZVGraphicsKit/Paths/ZVBezierPath.h>

#include <Platform/Core/Geometry.h>
#include <Platform/Core/Object.h>
#include <Platform/Graphics/Color.h>

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace tinyxml2 {
class XMLElement;
}

class ZVVectorBrush : public platform::Object {
public:
    // An empty brush.
    ZVVectorBrush() = default;

    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }

    // A brush with the shapes of the file; an empty brush (and an error line) when the
    // file cannot be read or parsed. Never null.
    static std::shared_ptr<ZVVectorBrush> vectorBrushWithSVGFile(const QString& path);
    static std::shared_ptr<ZVVectorBrush> initWithSVGFile(const QString& path);
    // Copies of every shape and colour in order, with the width and offset of a new brush.
    std::shared_ptr<platform::Object> copy() const override;

    // How wide the brush is laid across the target; 10 at creation.
    float width() const { return _width; }
    void setWidth(float width) { _width = width; }
    // Where along a closed target the brush starts, as a fraction of its length; 0 at creation.
    float startOffset() const { return _startOffset; }
    void setStartOffset(float offset) { _startOffset = offset; }
    // The shapes in file order and one colour per shape. Change them only through the brush.
    const std::vector<std::shared_ptr<ZVBezierPath>>& paths() const { return _paths; }
    const std::vector<platform::Color>& colors() const { return _colors; }
    // The union of the shapes' bounds; the null rect for an empty brush.
    platform::Rect bounds() const { return _bounds; }

    void addPath(std::shared_ptr<ZVBezierPath> path, const platform::Color& color);
    void transformUsingAffineTransform(const ZVAffineTransform& transform);
    // Moves the shapes so that the bounds start at x = 0 and are centred on y = 0.
    void center();

    // Painting along a target, into the current context. The brush's length (its bounds'
    // width) is laid along each subpath of the target, its height across it scaled to
    // `width`; `startOffset` shifts it along closed targets. A brush without width or
    // height paints nothing.
    //
    // Each shape filled in the colour, with the shape's own alpha. The operation the
    // element drawing uses.
    void fillPath(const ZVBezierPath& target, const platform::Color& color, float width, float startOffset) const;
    void fillPath(const ZVBezierPath& target, const platform::Color& color) const;
    // The shapes bent along the target, one per shape in order (empty paths where the
    // target has no length), for callers that keep a stroke and paint it again while
    // neither the target nor the width changes.
    std::vector<std::shared_ptr<ZVBezierPath>> warpedPaths(const ZVBezierPath& target, float width, float startOffset) const;
    // Fills what warpedPaths answered (for this brush) in the colour with each shape's alpha.
    void fillWarpedPaths(const std::vector<std::shared_ptr<ZVBezierPath>>& warped, const platform::Color& color) const;

    // Each shape filled in its own colour; neighbours of one colour are filled together.
    void fillPath(const ZVBezierPath& target, float width, float startOffset) const;
    void fillPath(const ZVBezierPath& target) const;
    // Each shape stroked, in the colour with the shape's alpha, or in its own colour.
    void strokePath(const ZVBezierPath& target, const platform::Color& color, float width,
                    float startOffset) const;
    void strokePath(const ZVBezierPath& target, const platform::Color& color) const;
    void strokePath(const ZVBezierPath& target, float width, float startOffset) const;
    void strokePath(const ZVBezierPath& target) const;

    // The shapes as they are, without warping: filled in their own colours or in the
    // colour with each shape's alpha; stroked in the first shape's colour, or in the
    // colour with the first shape's alpha.
    void fill() const;
    void fillWithColor(const platform::Color& color) const;
    void stroke() const;
    void strokeWithColor(const platform::Color& color) const;

    // Reads one element and everything inside it, the colour inherited from its parent.
    void _parseXMLElement(const tinyxml2::XMLElement& element, const platform::Color& inherited);
    // "rgb(r,g,b)" or "#RRGGBB"; nothing for any other text.
    static std::optional<platform::Color> deSerializeColor(const char* text);

private:
    // How a painting call treats the shapes.
    enum class Paint { Fill, Stroke };
    void paintWarped(const ZVBezierPath& target, const platform::Color* color, float width, float startOffset,
                     Paint paint) const;
    void paintUnwarped(const platform::Color* color, Paint paint) const;
    // The given colour with the shape's alpha, or the shape's own colour without one.
    platform::Color paintColor(const platform::Color* color, std::size_t index) const;
    void updateBounds();
    // The shape laid along each guide subpath; round a closed one the brush's ends overlap
    // by twice its end length, so that its thinning ends leave no seam.
    std::shared_ptr<ZVBezierPath> warpedAlong(const ZVBezierPath& shape, const std::vector<ZVBeziersSubpath>& guides,
                                              float width, float startOffset) const;

    std::vector<std::shared_ptr<ZVBezierPath>> _paths;
    std::vector<platform::Color> _colors;
    float _width = 10;
    float _startOffset = 0;
    platform::Rect _bounds = platform::Rect::null();
    // How far, as a part of the brush's length, its thicker end takes to grow to most of
    // the brush's usual thickness; kept up to date with the bounds.
    float _endLength = 0;
};
