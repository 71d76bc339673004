#pragma once

// A marker of a ruler (a tab stop, a margin, an indent): a picture at a location along
// the ruler, in the client's coordinates; the picture's origin is the point of the
// picture that stands on the location (x along the ruler, y from the ruler's edge next
// to the document). It may be moved or removed by dragging it.

#include <Platform/Core/Geometry.h>
#include <Platform/Core/Value.h>

#include <memory>

namespace platform {

class Image;
class RulerView;

class RulerMarker {
public:
    RulerMarker(RulerView* ruler, double location, std::shared_ptr<Image> image, Point imageOrigin);

    RulerView* ruler() const { return m_ruler; }
    double markerLocation() const { return m_location; }
    void setMarkerLocation(double location) { m_location = location; }
    const std::shared_ptr<Image>& image() const { return m_image; }
    Point imageOrigin() const { return m_imageOrigin; }
    const Value& representedObject() const { return m_representedObject; }
    void setRepresentedObject(const Value& object) { m_representedObject = object; }
    bool isMovable() const { return m_movable; }
    void setMovable(bool flag) { m_movable = flag; }
    bool isRemovable() const { return m_removable; }
    void setRemovable(bool flag) { m_removable = flag; }

    // Where the picture lies in the ruler's coordinates (empty without a ruler or picture).
    Rect imageRectInRuler() const;
    // Draws the picture when its rectangle meets the rect (ruler coordinates).
    void drawRect(const Rect& rect) const;

private:
    RulerView* m_ruler;
    double m_location;
    std::shared_ptr<Image> m_image;
    Point m_imageOrigin;
    Value m_representedObject;
    bool m_movable = true;
    bool m_removable = false;
};

}  // namespace platform
