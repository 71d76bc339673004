#pragma once

// The 2-point edge-colour frame of TFScrollView: a child above everything else that
// lets the mouse through.

#include <QWidget>

namespace ToonfoldUI {

class EdgeBorderOverlay : public QWidget {
public:
    explicit EdgeBorderOverlay(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace ToonfoldUI
