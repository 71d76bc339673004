#pragma once

// A pane header: its title on the soft grey gradient, engraved (the bottom etch shadow),
// with a white line along the top and edge-colour lines along the bottom and the right.
// A cell of a control, so its coordinates are flipped (y down): the white line at y is
// the top row, the edge line at y + h − 1 the bottom row.

#include <QRectF>
#include <QString>
#include <QWidget>

class TFTexturedLabelCell : public QWidget {
public:
    explicit TFTexturedLabelCell(const QString& title = QString(), QWidget* parent = nullptr);

    const QString& title() const { return m_title; }
    void setTitle(const QString& title);
    Qt::Alignment alignment() const { return m_alignment; }
    void setAlignment(Qt::Alignment alignment);

    // Where the title is drawn within the bounds: the bounds less 2 points at either side
    // (the platform's text-field inset).
    virtual QRectF titleRectForBounds(const QRectF& bounds) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_title;
    Qt::Alignment m_alignment = Qt::AlignLeft | Qt::AlignVCenter;
};
