#pragma once

// A light background: a gradient from 0xE0E0E0 at the top to 0xB0B0B0 at the bottom
// (one gradient shared by every such view) with an edge-colour line along the top.

#include <QWidget>

class TFTexturedBackgroundView : public QWidget {
public:
    explicit TFTexturedBackgroundView(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
