/*
 * Works out where a marker's picture lies on its ruler and paints it there. The rectangle is
 * computed anew at each call from the marker's client location, so it follows zooming and
 * scrolling without being told.
 */
#include <Platform/UI/Rulers/RulerMarker.h>

#include <Platform/UI/Images/Image.h>
#include <Platform/UI/Rulers/RulerView.h>

namespace platform {

RulerMarker::RulerMarker(RulerView* ruler, double location, std::shared_ptr<Image> image, Point imageOrigin)
    : m_ruler(ruler), m_location(location), m_image(std::move(image)), m_imageOrigin(imageOrigin)
{
}

Rect RulerMarker::imageRectInRuler() const
{
    if (!m_ruler || !m_image)
        return Rect();
    const Size size = m_image->size();
    const double position = m_ruler->rulerPositionForClientLocation(m_location);
    // The picture stands on the rule's edge next to the document, its origin on the
    // location.
    const double edge = m_ruler->ruleThickness() + m_ruler->reservedThicknessForMarkers();
    // With a rule of 16, 10 reserved for markers, a picture 12 high and an origin y of 2, the top
    // lies at 26 - 12 + 2 = 16.
    if (m_ruler->isHorizontal())
        return Rect(position - m_imageOrigin.x, edge - size.height + m_imageOrigin.y, size.width, size.height);
    return Rect(edge - size.width + m_imageOrigin.y, position - m_imageOrigin.x, size.width, size.height);
}

void RulerMarker::drawRect(const Rect& rect) const
{
    const Rect r = imageRectInRuler();
    if (r.isEmpty() || !r.intersects(rect))
        return;
    m_image->drawInRect(r, Rect(), BlendMode::Normal, 1.0, true);
}

}  // namespace platform
