#pragma once

// The calibrated grey of the portability layer.

#include <Platform/Graphics/Color.h>

namespace ZVPortability {

inline platform::Color zvColorWithWhite(double white, double alpha)
{
    return platform::Color::colorWithCalibratedWhite(white, alpha);
}

}  // namespace ZVPortability
