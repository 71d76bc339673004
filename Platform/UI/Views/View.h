#pragma once

// The base of every custom-drawn view: a widget whose drawRect paints through the
// drawing context into a bitmap of the widget's device pixels (BackingBitmap), which
// the widget then shows; the bitmap covers only the part of the widget that is
// visible. isFlipped decides the view's coordinates: y up from the bottom
// left (the default) or y down from the top left; it changes geometry only, drawing code
// is the same either way. The view's input arrives as platform events (Responder), and
// gestures that follow the mouse are drag sessions.
//
// Coordinates of the view are points; the bitmap has devicePixelRatioF() pixels per
// point, so the view is sharp on HiDPI screens.

#include <Platform/Core/Geometry.h>
#include <Platform/UI/Events/DragSession.h>
#include <Platform/UI/Events/Event.h>
#include <Platform/UI/Events/EventRouter.h>
#include <Platform/UI/Events/Responder.h>
#include <Platform/UI/Views/BackingBitmap.h>

#include <QWidget>

namespace platform {

class View : public QWidget, public Responder {
public:
    explicit View(QWidget* parent = nullptr);
    ~View() override;

    // y down from the top left when true; y up from the bottom left otherwise.
    virtual bool isFlipped() const { return false; }
    // An opaque view paints every pixel of its bounds, so nothing behind it is drawn.
    virtual bool isOpaque() const { return false; }
    // Paints the dirty part; the current drawing context is the view's bitmap, already
    // clipped to `dirtyRect` (view coordinates).
    virtual void drawRect(const Rect& dirtyRect);

    // The view's own rectangle: origin (0, 0), its size in points.
    Rect bounds() const;
    void setNeedsDisplay(bool flag = true);
    void setNeedsDisplayInRect(const Rect& rect);
    // Device pixels per point of the screen the view is on.
    double backingScaleFactor() const { return devicePixelRatioF(); }

    // Between the view's coordinates and its widget coordinates (points, y down).
    Point convertPointFromWidget(QPointF point) const;
    QPointF convertPointToWidget(Point point) const;
    Rect convertRectFromWidget(const QRectF& rect) const;
    QRectF convertRectToWidget(const Rect& rect) const;
    // From another widget's coordinates (a View's own, any other widget's widget
    // coordinates); a null widget stands for the window (the top-level widget's
    // coordinates, as events carry them).
    Point convertPointFromView(Point point, const QWidget* view) const;
    Point convertPointToView(Point point, const QWidget* view) const;

    // The bitmap of the last paint (null before the first), covering the view's visible
    // part from backingOrigin() (widget points); for tests.
    BitmapContext* backingContext() const { return m_backing.context(); }
    QPointF backingOrigin() const { return m_backing.origin(); }

    // ---- Input arrives as the platform's events through the Responder handlers. A
    // handler that follows a drag hands the gesture to a session here.
    void beginDragSession(std::shared_ptr<DragSession> session, const Event& press);
    DragSession* dragSession() const { return m_router.dragSession(); }
    EventRouter& eventRouter() { return m_router; }

protected:
    // Glyphs drawn from kept masks in the view's bitmap (BackingBitmap::setCachesGlyphMasks).
    void setCachesGlyphMasks(bool caches) { m_backing.setCachesGlyphMasks(caches); }
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    BackingBitmap m_backing;
    EventRouter m_router;
};

}  // namespace platform
