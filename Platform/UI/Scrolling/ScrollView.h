#pragma once

// The platform's scroll view: a document view (any widget, sized to the document) seen
// through the viewport, with scrollers and optional rulers. Everything around the
// viewport lives in the scroll area's viewport margins and is placed by tile(): the
// rulers along the top and the left, the scrollers along the right and the bottom; the
// viewport takes the rest. The scrollers are the scroll view's own (Qt's are off), so
// tile places them like every other margin view, and subclasses can move them.
//
// Coordinates in tile() are the scroll view's widget coordinates (points, y down).
// A document view may have bounds in document units of its own (DocumentBounds); its
// widget size is its frame in view units, so frame ÷ bounds is its scale.
//
// Drags over the scroll view become the platform's destination requests
// (DraggingDestination) when the scroll view answers them.
//
// Main thread only.

#include <Platform/Core/Geometry.h>
#include <Platform/UI/DragAndDrop/DraggingInfo.h>
#include <Platform/UI/Events/Responder.h>
#include <Platform/UI/Rulers/RulerView.h>

#include <QAbstractScrollArea>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QScrollBar>

#include <functional>
#include <optional>

namespace platform {

// A document view whose coordinates are document units: the rectangle of the document
// its widget shows (the widget's size is that rectangle times the scale).
class DocumentBounds {
public:
    virtual ~DocumentBounds() = default;
    virtual Rect documentBounds() const = 0;
};

enum class ScrollerStyle : int { Legacy = 0, Overlay = 1 };

class ScrollView : public QAbstractScrollArea, public Responder {
public:
    explicit ScrollView(QWidget* parent = nullptr);
    ~ScrollView() override;

    // ---- The document
    QWidget* documentView() const { return m_documentView; }
    // Takes the view (the old one goes); it keeps its size.
    void setDocumentView(QWidget* view);
    // The document view's frame (its widget rectangle in the viewport, scrolled) and its
    // bounds (document units; its own rectangle unless it says otherwise).
    Rect documentViewFrame() const;
    Rect documentViewBounds() const;
    // The part of the document view's widget the viewport shows (widget coordinates).
    QRectF documentVisibleRect() const;
    // Scrolls so the document widget's point is at the viewport's top left, as far as it goes.
    void scrollToPoint(QPointF point);
    // Scrolls as little as it takes to show the rectangle of the document widget
    // (widget coordinates); a rectangle larger than the viewport shows its top left.
    void scrollRectToVisible(const QRectF& rect);

    // Points a line step moves, and the part of the viewport a page step keeps in view
    // (the platform's line and page scroll). The document view's resizing re-tiles.
    double verticalLineScroll() const { return m_verticalLineScroll; }
    void setVerticalLineScroll(double points);
    double verticalPageScroll() const { return m_verticalPageScroll; }
    void setVerticalPageScroll(double points);

    // Between a document view's coordinates (document units, y up unless the view is a
    // flipped platform view or a plain widget) and its widget coordinates.
    static QPointF documentPointToWidget(const QWidget* document, Point point);
    // A document view's bounds: what it says (DocumentBounds) or its own rectangle.
    static Rect documentBoundsOf(const QWidget* document);
    static Point widgetPointToDocument(const QWidget* document, QPointF point);

    // ---- Scrollers
    bool hasHorizontalScroller() const { return m_hasHorizontalScroller; }
    void setHasHorizontalScroller(bool flag);
    bool hasVerticalScroller() const { return m_hasVerticalScroller; }
    void setHasVerticalScroller(bool flag);
    QScrollBar* horizontalScroller() const { return m_horizontalScroller; }
    QScrollBar* verticalScroller() const { return m_verticalScroller; }
    ScrollerStyle scrollerStyle() const { return ScrollerStyle::Legacy; }
    // How wide a scroller of the style is (the style's scroll bar extent).
    double scrollerWidthForStyle(ScrollerStyle style) const;

    // ---- Rulers. The class makes the rulers of every scroll view that asks for one
    // later (the application makes its own ruler the rulers of all scroll views).
    using RulerFactory = std::function<RulerView*(ScrollView*, RulerOrientation)>;
    static void setRulerViewClass(RulerFactory factory);
    bool hasHorizontalRuler() const { return m_hasHorizontalRuler; }
    void setHasHorizontalRuler(bool flag);
    bool hasVerticalRuler() const { return m_hasVerticalRuler; }
    void setHasVerticalRuler(bool flag);
    RulerView* horizontalRulerView() const { return m_horizontalRuler; }
    RulerView* verticalRulerView() const { return m_verticalRuler; }
    // Takes the ruler (made with this scroll view); null removes it.
    void setHorizontalRulerView(RulerView* ruler);
    void setVerticalRulerView(RulerView* ruler);
    bool rulersVisible() const { return m_rulersVisible; }
    void setRulersVisible(bool flag);
    // The rulers that take part in the tiling now (made, asked for and visible).
    RulerView* tiledHorizontalRuler() const;
    RulerView* tiledVerticalRuler() const;

    // Places the margin views and sets the viewport margins; subclasses move them after.
    virtual void tile();
    // The frame tile() gave the viewport (the clip view), in widget coordinates.
    QRect viewportFrame() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layoutDocument();
    RulerView* makeRuler(RulerOrientation orientation);

    QPointer<QWidget> m_documentView;
    QScrollBar* m_horizontalScroller;
    QScrollBar* m_verticalScroller;
    bool m_hasHorizontalScroller = true;
    bool m_hasVerticalScroller = true;
    QPointer<RulerView> m_horizontalRuler;
    QPointer<RulerView> m_verticalRuler;
    // The document's place and size, and the viewport's, when the rulers were last told.
    std::optional<QRect> m_rulerGeometry;
    QSize m_rulerShown;
    bool m_hasHorizontalRuler = false;
    bool m_hasVerticalRuler = false;
    bool m_rulersVisible = false;
    bool m_tiling = false;
    double m_verticalLineScroll = 0;   // 0: the scroll bar's own step
    double m_verticalPageScroll = 0;
};

}  // namespace platform
