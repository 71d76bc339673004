/*
 * Fills the shared theme with the values that views look up by key when they paint. The element
 * well takes its background from here and the split drag view its gradient. The edge colour and
 * the toolbar gradient, which the chrome also reads, are not set here.
 */
#include <Application/UI/Chrome/TFColorScheme.h>

#include <ZVAppKit/Theme/ZVAppTheme.h>

#include <ZVGraphicsKit/Colour/NSColor+ZVAdditions.h>
#include <ZVGraphicsKit/Colour/ZVGradient.h>

#include <Platform/Graphics/Color.h>
#include <Platform/Text/Font.h>
#include <Platform/Text/ShadowValue.h>

using platform::Color;
using platform::Value;

namespace {

Value hex(unsigned rgb)
{
    return ZVAdditions::colorWithCalibratedHexRGB(rgb, 1.0f).toValue();
}

// The order of the colours matters: the first lies at the start of the gradient's direction.
// TFSplitDragView draws the soft grey at -90 degrees in a y-up view, so F9F9F9 is at its top and
// D0D0D0 at its bottom.
Value gradient(const Color& from, const Color& to)
{
    return Value(ZVGradient::gradientWithStartingColor(from, to));
}

// The offset is y up, so -4 puts the shadow 4 points below. Pages and decorations share this
// value.
Value pageShadow()
{
    return platform::ShadowValue(platform::Size(0, -4), 6, Color::colorWithCalibratedRed(0.5, 0.5, 0.5, 0.5).toValue())
        .toValue();
}

}  // namespace

void TFColorScheme::deploy()
{
    ZVAppTheme* theme = ZVAppTheme::sharedAppTheme();
    platform::ValueMap colors;
    colors.insert(TFSidebarBackgroundColor, Color::colorWithCalibratedRed(0.87, 0.88, 0.91, 1).toValue());
    colors.insert(TFDragSourceBackgroundColor, hex(0xEDEDED));
    colors.insert(HVDodudViewBackgroundColor, Color::colorWithCalibratedRed(0.73, 0.75, 0.78, 1).toValue());
    colors.insert(TFDodudEditorBackgroundColor, Color::colorWithCalibratedRed(0.73, 0.75, 0.78, 1).toValue());
    theme->registerTheme(colors);

    platform::ValueMap gradients;
    gradients.insert(TFSoftGrayGradient, gradient(ZVAdditions::colorWithCalibratedHexRGB(0xF9F9F9, 1.0f),
                                                  ZVAdditions::colorWithCalibratedHexRGB(0xD0D0D0, 1.0f)));
    gradients.insert(HVPageSelectionGradient, gradient(Color::colorWithCalibratedRed(0.5, 0.56, 0.67, 1),
                                                       Color::colorWithCalibratedRed(0.57, 0.63, 0.73, 1)));
    theme->registerTheme(gradients);

    // These setters take the value first and the key second, the reverse of the map inserts above.
    theme->setShadow(pageShadow(), HVDodudPageShadow);
    theme->setFont(platform::Font::labelFontOfSize(14).toValue(), HVDodudViewDecorationFont);
    theme->setColor(Color::blackColor().toValue(), HVDodudViewDecorationFontColor);
    theme->setColor(Color::colorWithCalibratedRed(1, 1, 0.8, 0.85).toValue(), HVDodudViewDecorationFillColor);
    theme->setShadow(pageShadow(), HVDodudViewDecorationShadow);
}
