/*
 * Maps an exact name to a grey or RGB model and keeps that name in the result, so spaces of equal
 * model can still differ by name. Each successful call makes a new object; compare names, not
 * pointers.
 */
#include <Platform/Graphics/ColorSpace.h>

namespace platform {

std::shared_ptr<const ColorSpace> ColorSpace::createWithName(const QString& name)
{
    if (name == ColorSpaceGenericRGB || name == ColorSpaceSRGB || name == ColorSpaceDeviceRGB)
        return std::make_shared<const ColorSpace>(ColorSpaceModel::RGB, name);
    if (name == ColorSpaceGenericGray || name == ColorSpaceDeviceGray)
        return std::make_shared<const ColorSpace>(ColorSpaceModel::Monochrome, name);
    return nullptr;
}

std::shared_ptr<const ColorSpace> ColorSpace::createDeviceRGB()
{
    return createWithName(ColorSpaceDeviceRGB);
}

std::shared_ptr<const ColorSpace> ColorSpace::createDeviceGray()
{
    return createWithName(ColorSpaceDeviceGray);
}

}  // namespace platform
