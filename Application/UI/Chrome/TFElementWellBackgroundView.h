#pragma once

// The element well's background: "TFDragSourceBackgroundColor" with an edge-colour line
// along the top.

#include <QWidget>

class TFElementWellBackgroundView : public QWidget {
public:
    explicit TFElementWellBackgroundView(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
