#pragma once

// The pixels behind a custom-drawn widget: a bitmap drawing context of the widget's
// device pixels (points times the device pixel ratio), ARGB32 premultiplied, that the
// drawing code paints into through the drawing context and that the widget then shows
// with QPainter, without a copy. Kept from one paint to the next and made anew only
// when the size, the ratio or the orientation changes.
//
// A view taller or wider than a bitmap can be (a long script) is backed only where it
// is visible: the bitmap covers the visible part, and follows a scroll by moving its
// pixels when the part moves by whole device pixels.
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
    // The same, with the bitmap covering only `visible` (widget coordinates; what the
    // enclosing viewports leave of the widget). A dirty part outside it widens it.
    void paint(QPainter& painter, const QRect& dirty, const QRect& visible, QSizeF size, double ratio, bool flipped,
               const DrawFunction& draw);
    // Where the bitmap's top left pixel lies in the widget (points).
    QPointF origin() const { return m_origin; }

    // Whether the bitmap draws glyphs from kept masks (GraphicsContext::setCachesGlyphMasks):
    // views that paint the same text again and again (text views) say so.
    void setCachesGlyphMasks(bool caches);

    // The context of the last paint (null before the first); tests read its pixels.
    BitmapContext* context() const { return m_context.get(); }

    // A rect in widget coordinates as a rect in view coordinates of a view of `height`
    // points, and back.
    static Rect viewRectFromWidgetRect(const QRectF& rect, double height, bool flipped);
    static QRectF widgetRectFromViewRect(const Rect& rect, double height, bool flipped);

private:
    // The bitmap for the widget rect `area`; `redrawAll` says its pixels are not the
    // view's any longer and the whole area must be drawn.
    // `redrawn`: the whole area is drawn now anyway, so a scroll moves no pixels.
    bool prepare(const QRect& area, QSizeF size, double ratio, bool flipped, bool redrawn, bool* redrawAll);

    std::unique_ptr<BitmapContext> m_context;
    QPointF m_origin;
    double m_height = 0;
    double m_ratio = 0;
    bool m_flipped = false;
    bool m_cachesGlyphMasks = false;
};

}  // namespace platform
