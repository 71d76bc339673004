#pragma once

// The generic RGB colour space, which is sRGB here: the space of every drawing into a
// picture, of the one-pixel sampling context and of rgbImage. Never null.

#include <Platform/Graphics/ColorSpace.h>

#include <memory>

std::shared_ptr<const platform::ColorSpace> ZVColorSpaceCreateRGB();
