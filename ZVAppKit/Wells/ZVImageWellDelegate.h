#pragma once

// What an image well asks its delegate: the items of the shared image palette and
// the picture and title of a represented object. Every request is required.

#include <Platform/Core/Value.h>

#include <QString>

#include <cstddef>
#include <memory>

class ZVImageWell;

namespace platform {
class Image;
}

class ZVImageWellDelegate {
public:
    virtual ~ZVImageWellDelegate() = default;
    virtual std::size_t numberOfItemsInImageWell(ZVImageWell& well) = 0;
    virtual std::shared_ptr<platform::Image> imageWellImageForItemAtIndex(ZVImageWell& well, std::size_t index) = 0;
    virtual QString imageWellLabelForItemAtIndex(ZVImageWell& well, std::size_t index) = 0;
    virtual bool imageWellItemAtIndexIsDraggable(ZVImageWell& well, std::size_t index) = 0;
    virtual platform::Value imageWellRepresentedObjectForItemAtIndex(ZVImageWell& well, std::size_t index) = 0;
    virtual std::shared_ptr<platform::Image> imageWellImageForRepresentedObject(ZVImageWell& well,
                                                                                const platform::Value& object) = 0;
    virtual QString imageWellTitleForRepresentedObject(ZVImageWell& well, const platform::Value& object) = 0;
};
