#pragma once

// A plain white box behind the controls of some panes.

#include <QWidget>

class TFWhiteBox : public QWidget {
public:
    explicit TFWhiteBox(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
