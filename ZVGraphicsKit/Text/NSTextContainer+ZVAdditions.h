#pragma once

// Additions to text containers: size and centre wrappers.

#include <Platform/Core/Geometry.h>

namespace platform {
class TextContainer;
}

namespace ZVAdditions {

platform::Size zvContainerSize(const platform::TextContainer& container);
void setZVContainerSize(platform::TextContainer& container, platform::Size size);
// Half the container size, as a point.
platform::Point zvContainerCenter(const platform::TextContainer& container);

}  // namespace ZVAdditions
