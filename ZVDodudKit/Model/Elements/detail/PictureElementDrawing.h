#pragma once

// The drawing of the elements that show one picture in their frame (photos, stamps): the
// panel clip, the rotation, the flips, then either the frame's shadow, outlines, fill,
// picture and stroke, or the picture alone with its shadow.

#include <Platform/Core/Value.h>

class DodudDrawingContext;
class Element;
class ImageHelper;

namespace ZVDodudModel {

void drawPictureElement(Element& element, ImageHelper& picture, const DodudDrawingContext& context,
                        const platform::ValueMap& options, bool flipHorizontal, bool flipVertical);

}  // namespace ZVDodudModel
