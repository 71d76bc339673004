#pragma once

// What a droppable image view asks its delegate; every request is optional (nullopt:
// not answered).

#include <Platform/Core/Value.h>
#include <Platform/UI/DragAndDrop/DraggingInfo.h>

#include <cstdint>
#include <memory>
#include <optional>

class ZVDroppableImageView;

namespace platform {
class Image;
}

class ZVDroppableImageViewDelegate {
public:
    virtual ~ZVDroppableImageViewDelegate() = default;
    // imageView:imageForRepresentedObject:
    virtual std::optional<std::shared_ptr<platform::Image>> imageViewImageForRepresentedObject(ZVDroppableImageView&,
                                                                                               const platform::Value&)
    {
        return std::nullopt;
    }
    // imageView:validateDrop: (unanswered: refused)
    virtual std::optional<std::uint64_t> imageViewValidateDrop(ZVDroppableImageView&, const platform::DraggingInfo&)
    {
        return std::nullopt;
    }
    // imageView:acceptDrop: (unanswered: NO)
    virtual std::optional<bool> imageViewAcceptDrop(ZVDroppableImageView&, const platform::DraggingInfo&)
    {
        return std::nullopt;
    }
};
