#pragma once

// A split view whose dividers take no room: the panes meet edge to edge (their own
// edges draw the line between them), and drag strips (TFSplitDragView) move the
// dividers.

#include <QSplitter>

class TFSplitView : public QSplitter {
public:
    explicit TFSplitView(Qt::Orientation orientation = Qt::Horizontal, QWidget* parent = nullptr);

    double dividerThickness() const { return 0; }
};
