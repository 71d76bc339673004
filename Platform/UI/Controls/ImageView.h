#pragma once

// An image view: a control with an image cell.

#include <Platform/UI/Controls/Control.h>
#include <Platform/UI/Controls/ImageCell.h>

namespace platform {

class ImageView : public Control {
public:
    explicit ImageView(QWidget* parent = nullptr);
    explicit ImageView(std::unique_ptr<ImageCell> cell, QWidget* parent = nullptr);

    void setImage(std::shared_ptr<Image> image) { cell()->setImage(std::move(image)); }
};

}  // namespace platform
