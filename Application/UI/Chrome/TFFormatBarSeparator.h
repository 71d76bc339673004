#pragma once

// The format bar's vertical separator: one grey line down the middle column.

#include <QWidget>

class TFFormatBarSeparator : public QWidget {
public:
    explicit TFFormatBarSeparator(QWidget* parent = nullptr);

    QSize sizeHint() const override { return QSize(9, 24); }

protected:
    void paintEvent(QPaintEvent* event) override;
};
