#pragma once

// The scroll view around the document window's comic view: beside the platform's
// scrollers and rulers it keeps four views in its margins and lays the scrollers and
// rulers out around them: a corner view between the two scrollers, a ruler origin view
// where the rulers meet, an accessory strip left of the horizontal scroller and one
// above the vertical scroller. Their sizes are their own: tile moves them, never sizes
// them.

#include <Platform/UI/Scrolling/ScrollView.h>

#include <QPointer>

class ZVScrollView : public platform::ScrollView {
public:
    using platform::ScrollView::ScrollView;
    ~ZVScrollView() override;

    // Setting the view already set does nothing; otherwise the old view goes and the
    // new one (owned from now on) becomes a subview. None re-tiles: the next tile
    // places it.
    QWidget* cornerView() const { return _zvCornerView; }
    void setCornerView(QWidget* view);
    QWidget* rulerOriginView() const { return _rulerOriginView; }
    void setRulerOriginView(QWidget* view);
    QWidget* bottomLeftAccessoryView() const { return _bottomLeftAccessoryView; }
    void setBottomLeftAccessoryView(QWidget* view);
    QWidget* topRightAccessoryView() const { return _topRightAccessoryView; }
    void setTopRightAccessoryView(QWidget* view);

    // The platform's tiling, then the margin views placed and the rulers and scrollers
    // fitted between them (the viewport keeps its frame).
    void tile() override;

private:
    void replace(QPointer<QWidget>& field, QWidget* view);

    QPointer<QWidget> _zvCornerView;
    QPointer<QWidget> _rulerOriginView;
    QPointer<QWidget> _bottomLeftAccessoryView;
    QPointer<QWidget> _topRightAccessoryView;
};
