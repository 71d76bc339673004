#pragma once

// An edge line that the 3D renderer draws with a side face: from a point of the front
// outline to its point on the back outline.

#include <Platform/Core/Geometry.h>
#include <Platform/Core/Object.h>

#include <memory>

class ZVLine : public platform::Object {
public:
    ZVLine() = default;
    ZVLine(platform::Point from, platform::Point to) : _from(from), _to(to) {}

    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }

    platform::Point from() const { return _from; }
    void setFrom(platform::Point p) { _from = p; }
    platform::Point to() const { return _to; }
    void setTo(platform::Point p) { _to = p; }

    // The object's description, a colon and both points: "<ZVLine: 0x…>:{1, 2} {3, 4}".
    QString description() const override;

private:
    platform::Point _from;
    platform::Point _to;
};
