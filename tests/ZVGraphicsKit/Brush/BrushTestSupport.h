#pragma once

// Helpers of the brush and extrusion tests: printing of platform values, colours and
// their comparison.

#include <tests/support/Printers.h>

#include <tests/support/Pixels.h>

#include <ZVGraphicsKit/Colour/NSColor+ZVAdditions.h>

#include <Platform/Graphics/BitmapContext.h>
#include <Platform/Graphics/Color.h>
#include <Platform/Graphics/RGBAColor.h>

#include <gtest/gtest.h>

#include <QImage>

#include <memory>
#include <ostream>

namespace brushtest {

// A colour in calibrated RGB.
inline platform::Color rgb(double r, double g, double b, double a = 1)
{
    return platform::Color::colorWithCalibratedRed(r, g, b, a);
}

// Colours compare by the components they draw with (tftest::colorNear).
inline ::testing::AssertionResult colorNear(const platform::RGBAColor& a, const platform::Color& b, double tolerance)
{
    return tftest::colorNear(a, ZVColorToCGColor(b), tolerance);
}
inline ::testing::AssertionResult colorNear(const platform::Color& a, const platform::Color& b, double tolerance)
{
    return tftest::colorNear(ZVColorToCGColor(a), ZVColorToCGColor(b), tolerance);
}

}  // namespace brushtest
