#pragma once

// The pixels behind a custom-drawn widget: a bitmap drawing context of the widget's
// device pixels (points times the device pixel ratio), ARGB32 premultiplied, that the
// drawing code paints into through the drawing context and that the widget then shows
// with QPainter, without a copy. Kept from one paint to the next and made anew only
// when the size, the ratio or the orientation changes.
//
// User space of the bitmap is the view's coordinate system: points, origin at the
// bottom left with y up, or at the top left with y down for a flipped view.

#include <Platform/Core/Geometry.h>
#include <Platform/Graphics/BitmapContext.h>

#include <QRect>
#include <QSizeF>

#include <functional>
#include <memory>

class QPainter;

namespace platform {

class BackingBitmap {
public:
    // Draws the part `dirty` (widget coordinates: points, y down) of a view of `size`
    // points: the bitmap's part is cleared to transparent, clipped, made the thread's
    // current context while `draw` runs with the dirty rect in view coordinates, and
    // then painted by `painter` at its place.
    using DrawFunction = std::function<void(GraphicsContext& context, const Rect& dirtyRect)>;
    void paint(QPainter& painter, const QRect& dirty, QSizeF size, double ratio, bool flipped, const DrawFunction& draw);

    // The context of the last paint (null before the first); tests read its pixels.
    BitmapContext* context() const { return m_context.get(); }

    // A rect in widget coordinates as a rect in view coordinates of a view of `height`
    // points, and back.
    static Rect viewRectFromWidgetRect(const QRectF& rect, double height, bool flipped);
    static QRectF widgetRectFromViewRect(const Rect& rect, double height, bool flipped);

private:
    bool prepare(QSizeF size, double ratio, bool flipped);

    std::unique_ptr<BitmapContext> m_context;
    double m_ratio = 0;
    bool m_flipped = false;
};

}  // namespace platform
