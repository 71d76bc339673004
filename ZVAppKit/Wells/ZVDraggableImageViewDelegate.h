#pragma once

// What a draggable image view asks before it drags its picture out (optional: a
// delegate that does not answer gets no drag).

#include <optional>

class ZVDraggableImageView;

namespace platform {
class Pasteboard;
}

class ZVDraggableImageViewDelegate {
public:
    virtual ~ZVDraggableImageViewDelegate() = default;
    // imageView:writeDataToPasteboard: — true when the drag pasteboard was written.
    virtual std::optional<bool> imageViewWriteDataToPasteboard(ZVDraggableImageView&, platform::Pasteboard&)
    {
        return std::nullopt;
    }
};
