#pragma once

// An image view whose picture is dragged out (at half opacity, centred on the
// pointer) with the data its delegate writes to the drag pasteboard; the application's
// element well, from which new elements are dragged onto a page, is one.

#include <ZVAppKit/Additions/NSView+ZVAdditions.h>

#include <Platform/UI/Controls/ImageView.h>

#include <memory>
#include <optional>

class ZVDraggableImageViewDelegate;

namespace platform {
class Image;
class Pasteboard;
}  // namespace platform

// What a drag out of the view carries, made apart from the drag itself.
struct ZVImageViewDragItem {
    std::shared_ptr<platform::Pasteboard> pasteboard;
    std::shared_ptr<platform::Image> image;
    platform::Point imageLocation;   // top left of the drag image, view coordinates
};

class ZVDraggableImageView : public platform::ImageView, public ZVAppKit::ControllerReferences {
public:
    explicit ZVDraggableImageView(QWidget* parent = nullptr);

    ZVDraggableImageViewDelegate* delegate() const { return _delegate; }
    void setDelegate(ZVDraggableImageViewDelegate* delegate) { _delegate = delegate; }
    void clearControllerReferences() override { _delegate = nullptr; }
    const std::shared_ptr<platform::Image>& image() const { return cell()->image(); }

    // The press itself does nothing, so the drag events arrive.
    void mouseDown(const platform::Event&) override {}
    void mouseDragged(const platform::Event& event) override;
    void mouseUp(const platform::Event&) override {}

    // Null without a picture or when the delegate writes nothing.
    std::optional<ZVImageViewDragItem> dragItemForEvent(const platform::Event& event);
    // Runs Qt's drag loop.
    virtual void startDrag(const ZVImageViewDragItem& item);

private:
    ZVDraggableImageViewDelegate* _delegate = nullptr;
    bool m_dragging = false;
};
