/*
 * Reads picture data from a pasteboard through its best representation, so both functions judge by
 * the same choice.
 */
#include <ZVAppKit/Additions/NSPasteboard+ZVAdditions.h>

#include <ZVAppKit/Additions/NSImage+ZVAdditions.h>
#include <ZVAppKit/Additions/NSImageRep+ZVAdditions.h>

#include <Platform/UI/Images/Image.h>
#include <Platform/UI/Pasteboard/Pasteboard.h>

namespace ZVAppKit {

bool hasVectorImageData(const platform::Pasteboard& pasteboard)
{
    const std::shared_ptr<platform::ImageRep> rep = bestImageRepWithPasteboard(pasteboard);
    return rep && isVector(*rep);
}

QByteArray bestImageData(const platform::Pasteboard& pasteboard)
{
    const std::shared_ptr<platform::ImageRep> rep = bestImageRepWithPasteboard(pasteboard);
    if (rep && isVector(*rep))
        return vectorRepresentation(*rep);
    std::shared_ptr<platform::Image> image;
    if (rep) {
        // TIFF data is made from a picture, so a bare representation is first wrapped in one of
        // its own size.
        image = std::make_shared<platform::Image>(rep->size());
        image->addRepresentation(rep);
    } else {
        // With no representation to be had, the pasteboard may still yield a picture directly.
        image = platform::Image::imageWithPasteboard(pasteboard);
    }
    return image ? bestRepresentation(*image) : QByteArray();
}

}  // namespace ZVAppKit
