#pragma once

// A split view with 12-point dividers drawn as a grip bar: the soft grey gradient
// between two edge lines, with a small etched grip in the middle. Split views are
// flipped, so the divider's lines run along its top (y) and bottom (y + h − 1). Panes
// stacked one above the other get the bar as drawn; side by side, the same turned by
// 90 degrees.

#include <QSplitter>

class TFTabSplitView : public QSplitter {
public:
    explicit TFTabSplitView(Qt::Orientation orientation = Qt::Vertical, QWidget* parent = nullptr);

    double dividerThickness() const { return 12; }

protected:
    QSplitterHandle* createHandle() override;
};
