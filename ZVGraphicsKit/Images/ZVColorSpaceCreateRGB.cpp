/*
 * Asks the platform for its generic RGB colour space by name.
 */
#include <ZVGraphicsKit/Images/ZVColorSpaceCreateRGB.h>

std::shared_ptr<const platform::ColorSpace> ZVColorSpaceCreateRGB()
{
    return platform::ColorSpace::createWithName(platform::ColorSpaceGenericRGB);
}
