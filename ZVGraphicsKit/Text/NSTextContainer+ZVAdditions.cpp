/*
 * Free functions that forward a text container's size to and from the platform object and derive
 * its centre from that size, keeping no state of their own.
 */
#include <ZVGraphicsKit/Text/NSTextContainer+ZVAdditions.h>

#include <Platform/Text/TextContainer.h>

namespace ZVAdditions {

platform::Size zvContainerSize(const platform::TextContainer& container)
{
    return container.containerSize();
}

void setZVContainerSize(platform::TextContainer& container, platform::Size size)
{
    container.setContainerSize(size);
}

platform::Point zvContainerCenter(const platform::TextContainer& container)
{
    const platform::Size size = container.containerSize();
    return platform::Point(size.width * 0.5, size.height * 0.5);
}

}  // namespace ZVAdditions
