#pragma once

// One side face of an extruded outline: its outline, its colour, the edge lines drawn
// with it and its corners in 3D, which the renderer uses to cull and order the faces.

#include <ZVGraphicsKit/Paths/ZVBezierPath.h>
#include <ZVGraphicsKit/Brush/ZVFlatQuad.h>
#include <ZVGraphicsKit/Brush/ZVLine.h>

#include <Platform/Core/Object.h>
#include <Platform/Graphics/Color.h>

#include <memory>
#include <vector>

class ZV3DFace : public platform::Object {
public:
    ZV3DFace() = default;

    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }

    const ZVFlatQuad& quad() const { return _quad; }
    void setQuad(const ZVFlatQuad& quad) { _quad = quad; }
    const platform::Color& color() const { return _color; }
    void setColor(const platform::Color& color) { _color = color; }
    const std::shared_ptr<ZVBezierPath>& path() const { return _path; }
    void setPath(std::shared_ptr<ZVBezierPath> path) { _path = std::move(path); }
    const std::vector<std::shared_ptr<ZVLine>>& lines() const { return _lines; }
    void addLine(std::shared_ptr<ZVLine> line) { _lines.push_back(std::move(line)); }
    // Marks the face as placed while the faces are ordered.
    bool done() const { return _done; }
    void setDone(bool done) { _done = done; }

private:
    platform::Color _color;
    std::shared_ptr<ZVBezierPath> _path;
    std::vector<std::shared_ptr<ZVLine>> _lines;
    ZVFlatQuad _quad;
    bool _done = false;
};
