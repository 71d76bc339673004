#pragma once

// A picture pull-down button of the toolbar (45 × 34): no arrow of the platform's, no
// border, no title; its one first item carries the picture, and the toolbar code adds
// the menu items after it.

#include <Platform/UI/Controls/PopUpButton.h>

#include <memory>

namespace platform {
class Image;
}

class ZVToolbarMenuButton : public platform::PopUpButton {
public:
    explicit ZVToolbarMenuButton(std::shared_ptr<platform::Image> image, QWidget* parent = nullptr);
};
