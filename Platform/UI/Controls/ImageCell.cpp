/*
 * Works out where a picture goes in a frame and draws it there, at half opacity when disabled.
 */
#include <Platform/UI/Controls/ImageCell.h>

#include <Platform/UI/Images/Image.h>

#include <algorithm>

namespace platform {

Rect ImageCell::imageRectForBounds(const Rect& bounds) const
{
    if (!image())
        return Rect();
    const Size s = image()->size();
    if (s.width <= 0 || s.height <= 0)
        return Rect();
    // The 1.0 prevents enlarging. A 200 by 100 picture in a 100 by 100 frame scales by 0.5 and
    // starts 25 down.
    const double scale = std::min({1.0, bounds.width() / s.width, bounds.height() / s.height});
    const double w = s.width * scale, h = s.height * scale;
    return Rect(bounds.minX() + (bounds.width() - w) / 2, bounds.minY() + (bounds.height() - h) / 2, w, h);
}

void ImageCell::drawInteriorWithFrame(const Rect& frame, QWidget*)
{
    if (image())
        image()->drawInRect(imageRectForBounds(frame), Rect(), BlendMode::Normal, isEnabled() ? 1.0 : 0.5, true);
}

}  // namespace platform
