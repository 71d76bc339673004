#pragma once

// An image cell that draws its picture with high-quality interpolation.

#include <Platform/UI/Controls/ImageCell.h>

class ZVHQImageCell : public platform::ImageCell {
public:
    // Sets the current context's interpolation to high (and leaves it so), then draws.
    void drawInteriorWithFrame(const platform::Rect& frame, QWidget* view) override;
};
