#pragma once

// Draws a flat outline as a solid block: the outline pushed back along an offset
// (e = (dX, dY) × depth), optionally shrunk towards the centre of the back outline, its
// side walls built as faces, lit from an angle, culled when they turn away, ordered so
// that nearer faces cover farther ones, and painted behind the outline itself.
//
// Faces are built at the first draw and kept until a parameter that changes geometry or
// colour invalidates them. draw() holds the renderer's recursive lock, so two threads
// may draw one renderer; the setters do not lock: parameters are changed by the owner
// while nobody draws.

#include <ZVGraphicsKit/Brush/ZV3DFace.h>
#include <ZVGraphicsKit/Geometry/ZVAffineTransform.h>
#include <ZVGraphicsKit/Paths/ZVBezierPath.h>

#include <Platform/Core/Geometry.h>
#include <Platform/Core/Object.h>
#include <Platform/Graphics/Color.h>

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class ZVBezier;

using ZV3DFaceArray = std::vector<std::shared_ptr<ZV3DFace>>;

class ZV3DPathRenderer : public platform::Object {
public:
    ZV3DPathRenderer() = default;

    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }

    // Parameters whose change invalidates the faces (nothing happens when the new value
    // equals the current one; paths compare with isEqual).
    const std::shared_ptr<ZVBezierPath>& path() const { return _path; }
    void setPath(std::shared_ptr<ZVBezierPath> path);
    // Kept in calibrated RGB; a colour that cannot be converted is refused.
    platform::Color shadingColor() const { return _shadingColor; }
    void setShadingColor(const platform::Color& color);
    float dX() const { return _dX; }
    void setDX(float dX);
    float dY() const { return _dY; }
    void setDY(float dY);
    float lightAngle() const { return _lightAngle; }   // degrees
    void setLightAngle(float degrees);
    // 0 extrudes in parallel; towards 1 the back outline shrinks to a point.
    float perspective() const { return _perspective; }
    void setPerspective(float perspective);
    float depth() const { return _depth; }
    void setDepth(float depth);
    bool useShading() const { return _useShading; }
    void setUseShading(bool useShading);

    // Parameters that leave the faces alone. The colours may be read and written from
    // any thread.
    bool showEdges() const { return _showEdges; }
    void setShowEdges(bool showEdges) { _showEdges = showEdges; }
    // Fill of the front outline; none leaves it unfilled.
    std::optional<platform::Color> color() const;
    void setColor(std::optional<platform::Color> color);
    // Colour of edge lines and outlines; without one no edges are drawn.
    std::optional<platform::Color> edgesColor() const;
    void setEdgesColor(std::optional<platform::Color> color);
    // The side faces in painting order; none until built.
    const std::optional<ZV3DFaceArray>& faces() const { return _faces; }
    void setFaces(std::optional<ZV3DFaceArray> faces) { _faces = std::move(faces); }
    // The outline's orientation sign, 1 (clockwise, y up) or -1; 0 until computed.
    float normalDirection() const { return _normalDirection; }
    void setNormalDirection(float direction) { _normalDirection = direction; }

    // Drops the faces, the cached bounds and the orientation.
    void invalidate();

    // Everything draw() may paint: the front and the back outline with the widest
    // stroke draw() gives them, grown by 2 for antialiasing. Cached until invalidated.
    platform::Rect bounds();

    // Paints the block into the current graphics context.
    void draw();

    // The extrusion offset e = (dX × depth, dY × depth).
    platform::Point extrusion() const;
    // The transform of back points: a scale by cos(perspective × π/2) around the centre
    // of the pushed-back outline. A back point is T(P + e).
    ZVAffineTransform perspectiveTransform() const;

private:
    void changeGeometry(float& field, float value);
    void _buildFaces();
    float computeNormalDirection() const;
    std::shared_ptr<ZV3DFace> _addBezier(ZVBezier& bezier, const ZVAffineTransform& transform,
                                         std::shared_ptr<ZV3DFace> face, bool split);
    void _addFace(const std::shared_ptr<ZV3DFace>& face, std::shared_ptr<ZVBezierPath> path, const ZVFlatQuad& quad);
    void _addLineFrom(platform::Point point, const ZVAffineTransform& transform,
                      std::optional<platform::Point> prevTangent, std::optional<platform::Point> tangent,
                      const std::shared_ptr<ZV3DFace>& face, const std::shared_ptr<ZV3DFace>& prevFace);
    void _addStraightFace(platform::Point from, platform::Point to, const ZVAffineTransform& transform,
                          const std::shared_ptr<ZV3DFace>& face);
    void _sortFaces();
    void _drawFace(const ZV3DFace& face) const;
    std::shared_ptr<ZVBezierPath> backOutline() const;

    std::shared_ptr<ZVBezierPath> _path;
    std::optional<platform::Color> _color;
    std::optional<platform::Color> _edgesColor;
    platform::Color _shadingColor = platform::Color::redColor();
    float _dX = 20;
    float _dY = 20;
    float _lightAngle = 0;
    float _perspective = 0;
    float _depth = 0.5f;
    bool _useShading = true;
    bool _showEdges = false;
    platform::Rect _cachedBounds = platform::Rect::null();
    std::optional<ZV3DFaceArray> _faces;
    float _normalDirection = 0;
    // Faces being built during _buildFaces.
    ZV3DFaceArray _building;
    mutable std::mutex _colorLock;
    std::recursive_mutex _faceLock;
};
