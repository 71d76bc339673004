/*
 * Converts between pixels, points and dots per inch at 72 points to the inch; 600 pixels across
 * 144 points are 300 dpi.
 */
#include <ZVAppKit/Additions/NSBitmapImageRep+ZVAdditions.h>

#include <Platform/UI/Images/BitmapImageRep.h>

namespace ZVAppKit {

// The point size is the divisor, so it must not be zero.
float dpiX(const platform::BitmapImageRep& rep)
{
    return float(rep.pixelsWide() * 72.0 / rep.size().width);
}

float dpiY(const platform::BitmapImageRep& rep)
{
    return float(rep.pixelsHigh() * 72.0 / rep.size().height);
}

void setdpiX(platform::BitmapImageRep& rep, int dpi)
{
    if (dpi <= 0)
        return;
    rep.setSize(platform::Size(rep.pixelsWide() * 72.0 / dpi, rep.size().height));
}

void setdpiY(platform::BitmapImageRep& rep, int dpi)
{
    if (dpi <= 0)
        return;
    rep.setSize(platform::Size(rep.size().width, rep.pixelsHigh() * 72.0 / dpi));
}

}  // namespace ZVAppKit
