#pragma once

// A header strip that can drag the first divider of its enclosing split view. When
// active it shows a grip, sets the resize cursor of its split view's direction (left
// and right for panes side by side, up and down for stacked ones) and, from a press,
// moves divider 0 to the pointer at every move until the release: a state machine on
// the view's own events, never a loop of its own. A release anywhere ends it (the view
// has the mouse from the press on), as does losing the mouse or hiding. Inactive, it
// shows no grip, sets no cursor and lets the mouse through to what is under it.
//
// Drawn y up: the soft grey gradient from the top down, and an edge line along the
// bottom; as the corner view or the top-right strip of a ZVScrollView, edge lines along
// the top and the left side instead.

#include <QPointer>
#include <QWidget>

class QSplitter;

class TFSplitDragView : public QWidget {
public:
    explicit TFSplitDragView(QWidget* parent = nullptr);

    bool active() const { return _active; }
    void setActive(bool active);

    // Whether a drag is under way (between a press and its release).
    bool isTracking() const { return m_tracking; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    // Side by side: the enclosing split view lays its panes out along x.
    bool splitsSideBySide() const;
    void updateCursor();
    void endTracking();

    bool _active = false;
    bool m_tracking = false;
    QPointer<QSplitter> m_splitView;
};
