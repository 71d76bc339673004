#pragma once

// A document view shown magnified by a uniform scale, kept between a minimum and a
// maximum, that zooms about a chosen point (the point comes to the middle of the visible
// area). The base of the comic view.
//
// It is its own scroll view: a QAbstractScrollArea whose viewport is custom-drawn. The
// document view of the platform is kept as its two rectangles: the bounds in document
// units and the frame in view units (points of the viewport), whose size is the bounds'
// size times the scale. The scroll bars move over the frame; drawRect paints the
// document through the drawing context in document units (y up unless isFlipped).
//
// Alt with the wheel zooms in steps of 1.1 and 0.9, and so does Ctrl with the wheel, as
// on Linux desktops; the document point under the pointer stays under it (as far as
// scrolling allows). Other wheel events scroll. After every change of scale the view
// redraws and posts ZVZoomViewDidChangeScaleNotification (object: runtimeObject()).
//
// Cursor and tracking rectangles are in document coordinates, so they follow zoom and
// scroll without being rebuilt. The cursor rectangles are rebuilt (resetCursorRects)
// before the first mouse move or paint after invalidateCursorRects; the front (last
// added) one under the pointer sets the viewport's cursor, none its default. Tracking
// rectangles tell their owner when the pointer enters and leaves them and, unless the
// owner is the view itself (it has the move anyway), each move inside. The viewport
// tracks the mouse while there are any.
//
// Main thread only.

#include <Platform/Core/Geometry.h>
#include <Platform/UI/Events/EventRouter.h>
#include <Platform/UI/Events/Responder.h>
#include <Platform/UI/Views/BackingBitmap.h>

#include <QAbstractScrollArea>
#include <QPointF>
#include <QString>

#include <optional>
#include <vector>

class QCursor;

inline const QString ZVZoomViewDidChangeScaleNotification = QStringLiteral("ZVZoomViewDidChangeScaleNotification");

class ZVZoomView : public QAbstractScrollArea, public platform::Responder {
public:
    // `frame`: the document view's frame; its size is the document's size at scale 1
    // (the bounds start equal to it, at the origin). Scale 1, range 0.01 to 10.
    explicit ZVZoomView(const platform::Rect& frame, QWidget* parent = nullptr);
    ~ZVZoomView() override;

    // y down from the top left of the document when true; y up otherwise.
    virtual bool isFlipped() const { return false; }
    // Paints the dirty part of the document; the current context is in document units.
    virtual void drawRect(const platform::Rect& dirtyRect);

    // ---- The document view's rectangles. The zoom sets them in this order:
    // scaleUnitSquareToSize, setFrame, setBounds, each with currentScale already new.
    const platform::Rect& frame() const { return m_frame; }
    const platform::Rect& bounds() const { return m_bounds; }
    virtual void setFrame(const platform::Rect& frame);
    virtual void setBounds(const platform::Rect& bounds);
    // Divides the bounds' size by the factors, so the same units look that much larger.
    virtual void scaleUnitSquareToSize(platform::Size size);

    // ---- Scale
    float _resolutionAdjustment() const { return float(m_resolutionAdjustment.height); }
    float userScale() const { return m_currentScale / _resolutionAdjustment(); }
    float currentScale() const { return m_currentScale; }
    platform::Size scaleSizeToScreen(platform::Size size) const;
    float minimumScale() const { return m_minimumScale; }
    float maximumScale() const { return m_maximumScale; }
    // The visible area's height over the given height, over the adjustment.
    float calcScaleForHeight(float height) const;
    // Stores the range times the adjustment; the current scale is not clamped again.
    void setZoomRangeMinimum(float minimum, float maximum);

    // The one operation that changes the scale; every zoom ends here, so a subclass
    // that overrides it (and calls this) sees every change.
    virtual void zoomViewByFactor(float factor, platform::Point centerAtPoint);
    void zoomViewByFactor(float factor);
    void zoomViewToAbsoluteScale(float scale);
    void zoomViewToAbsoluteScale(float scale, platform::Point centerAtPoint);
    void zoomToFitHeight(float height, platform::Point centerAtPoint);
    void zoomFitInWindow();
    void zoomViewToFitRect(const platform::Rect& rect);
    void zoomViewToRect(const platform::Rect& rect);
    // 1.1 for a positive delta, 0.9 otherwise.
    void zoomWithScrollWheelDelta(float delta, platform::Point centerAtPoint);
    platform::Size scaleFullSizeToCurrentZoom(platform::Size size) const;

    // ---- Scrolling, in document units
    // The part of the document the viewport shows (within the bounds).
    platform::Rect documentVisibleRect() const;
    platform::Point centeredPointInDocView() const;
    void scrollPointToCenter(platform::Point point);
    // Scrolls so that the point is the visible rectangle's origin, as far as it goes.
    void scrollPoint(platform::Point point);

    void setNeedsDisplay(bool flag = true);
    // Repaints only the part of the viewport (and of its bitmap) that shows the rect.
    void setNeedsDisplayInRect(const platform::Rect& rect);
    // While a drag rests outside the viewport: scrolls toward the event's location by
    // its distance outside (at most a viewport a call) and answers whether the view
    // scrolled; inside, or already at the end that way, NO.
    bool autoscroll(const platform::Event& event);

    // ---- Cursor rectangles. The cursor is not owned; it must outlive its rectangle.
    void addCursorRect(const platform::Rect& rect, const QCursor* cursor);
    // Adds the view's cursor rectangles; called with the list emptied whenever it is
    // rebuilt. None by default.
    virtual void resetCursorRects();
    // The list is rebuilt before the next mouse move or paint (also at the start).
    void invalidateCursorRects();
    // The cursor of the front rectangle containing the document point; null for none.
    const QCursor* cursorAtPoint(platform::Point point) const;
    std::size_t cursorRectCount() const { return m_cursorRects.size(); }

    // ---- Tracking rectangles. `owner` gets mouseEntered, mouseExited (the event's
    // trackingNumber is the tag, its userData the given data) and mouseMoved; it must
    // outlive its rectangle. With assumeInside the pointer counts as inside until a
    // move shows otherwise. Answers the tag (never 0).
    int addTrackingRect(const platform::Rect& rect, platform::Responder* owner, void* userData, bool assumeInside);
    void removeTrackingRect(int tag);

    // Between viewport coordinates (points, y down) and document coordinates.
    platform::Point convertPointFromViewport(QPointF point) const;
    QPointF convertPointToViewport(platform::Point point) const;
    // From window coordinates (events) into document coordinates.
    platform::Point convertPointFromWindow(platform::Point point) const;

    void scrollWheel(const platform::Event& event) override;

    platform::EventRouter& eventRouter() { return m_router; }
    // The viewport's bitmap of the last paint (null before the first); for tests.
    platform::BitmapContext* backingContext() const { return m_backing.context(); }

protected:
    // Keys reach the scroll area, not its viewport: they go to the responder first, and
    // what it passes on scrolls (arrows, pages) as in any scroll area.
    bool event(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    // The viewport's rectangle in document units, whether or not the document fills it.
    platform::Rect viewportRectInDocument() const;
    platform::Size documentScale() const;   // view units per document unit, per axis
    void updateScrollBars();
    void paintViewport(QPaintEvent* event);
    void validateCursorRects();
    void updateMouseTracking();
    // The pointer at a viewport point: the cursor, then the tracking rectangles.
    void pointerMoved(QPointF point, const platform::Event* event);
    void updateCursor(QPointF point);
    void pointerLeft();

    // The edges kept as they are tested: the choice runs at every mouse move.
    struct CursorRect {
        double minX, minY, maxX, maxY;
        const QCursor* cursor;
    };
    struct TrackingRect {
        int tag;
        platform::Rect rect;
        platform::Responder* owner;
        void* userData;
        bool inside;
    };
    std::vector<CursorRect> m_cursorRects;
    bool m_cursorRectsValid = false;
    const QCursor* m_shownCursor = nullptr;
    std::vector<TrackingRect> m_trackingRects;
    int m_nextTrackingTag = 1;
    bool m_tracksForRects = false;   // the viewport tracks the mouse for the rectangles
    std::optional<QPointF> m_pointer;   // in the viewport, while it is there

    platform::Size m_resolutionAdjustment{1.0, 1.0};
    float m_currentScale = 1.0f;
    float m_minimumScale = 0.01f;
    float m_maximumScale = 10.0f;
    platform::Rect m_frame;
    platform::Rect m_bounds;
    platform::BackingBitmap m_backing;
    platform::EventRouter m_router;
};
