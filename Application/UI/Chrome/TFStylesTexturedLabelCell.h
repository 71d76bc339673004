#pragma once

// The styles pane's header: a textured label whose title is centred on x = 76, over the
// pane's style column rather than the whole header.

#include <Application/UI/Chrome/TFTexturedLabelCell.h>

class TFStylesTexturedLabelCell : public TFTexturedLabelCell {
public:
    // Centred, so the title's middle is at 76.
    explicit TFStylesTexturedLabelCell(const QString& title = QString(), QWidget* parent = nullptr);

    // The base's rectangle with its x at 76 minus half its width.
    QRectF titleRectForBounds(const QRectF& bounds) const override;
};
