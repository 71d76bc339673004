#pragma once

// The cell of image views: its picture fitted into the frame (shrunk proportionally,
// never enlarged) and centred.

#include <Platform/UI/Controls/Cell.h>

namespace platform {

class ImageCell : public Cell {
public:
    Rect imageRectForBounds(const Rect& bounds) const override;
    void drawInteriorWithFrame(const Rect& frame, QWidget* view) override;
};

}  // namespace platform
