// The colour scheme: every entry reads back from the theme with its kind and value.

#include <Application/UI/Chrome/TFColorScheme.h>

#include <ZVAppKit/Theme/ZVAppTheme.h>

#include <ZVGraphicsKit/Colour/ZVColorStop.h>
#include <ZVGraphicsKit/Colour/ZVGradient.h>

#include <Platform/Graphics/Color.h>
#include <Platform/Text/Font.h>
#include <Platform/Text/ShadowValue.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

using platform::RGBAColor;

// Takes 0xRRGGBB and gives an opaque colour with components from 0 to 1: 0xEDEDED has 237 in each
// channel, which is about 0.929.
RGBAColor hex(unsigned rgb)
{
    return RGBAColor{((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, 1};
}

::testing::AssertionResult sameColor(const platform::Value& value, const RGBAColor& expected)
{
    // The checks go from "holds a colour" through "has RGB components" to the numbers, so that a
    // failure says which of the three went wrong.
    const platform::Color* color = platform::Color::fromValue(value);
    if (!color)
        return ::testing::AssertionFailure() << "not a colour";
    const auto rgba = color->rgbaColor();
    if (!rgba)
        return ::testing::AssertionFailure() << "no RGB components";
    const double d = std::max({std::abs(rgba->r - expected.r), std::abs(rgba->g - expected.g),
                               std::abs(rgba->b - expected.b), std::abs(rgba->a - expected.a)});
    // Much finer than one 8-bit step of about 0.0039. A component of 0.87 that had been rounded to
    // 222/255 would be off by about 0.0006 and fail.
    if (d > 1e-6)
        return ::testing::AssertionFailure() << "(" << rgba->r << ", " << rgba->g << ", " << rgba->b << ", " << rgba->a
                                             << ")";
    return ::testing::AssertionSuccess();
}

TEST(ColorScheme, EveryEntryReadsBackWithItsKindAndValue)
{
    // Deployed here as well, so the test does not depend on an environment set up in another file.
    TFColorScheme::deploy();
    ZVAppTheme* theme = ZVAppTheme::sharedAppTheme();

    struct ColorCase {
        const QString& key;
        RGBAColor value;
    };
    const ColorCase colors[] = {
        {TFSidebarBackgroundColor, {0.87, 0.88, 0.91, 1}},
        {TFDragSourceBackgroundColor, hex(0xEDEDED)},
        {HVDodudViewBackgroundColor, {0.73, 0.75, 0.78, 1}},
        {TFDodudEditorBackgroundColor, {0.73, 0.75, 0.78, 1}},
        {HVDodudViewDecorationFontColor, {0, 0, 0, 1}},
        {HVDodudViewDecorationFillColor, {1, 1, 0.8, 0.85}},
    };
    // EXPECT rather than ASSERT, so one run reports each key that is wrong.
    for (const ColorCase& c : colors)
        EXPECT_TRUE(sameColor(theme->colorForKey(c.key), c.value)) << c.key.toStdString();

    struct GradientCase {
        const QString& key;
        RGBAColor from, to;
    };
    const GradientCase gradients[] = {
        {TFSoftGrayGradient, hex(0xF9F9F9), hex(0xD0D0D0)},
        {HVPageSelectionGradient, {0.5, 0.56, 0.67, 1}, {0.57, 0.63, 0.73, 1}},
    };
    for (const GradientCase& c : gradients) {
        // These two have to be ASSERTs: the lines after them dereference the gradient and index
        // stops 0 and 1.
        const auto gradient = theme->gradientForKey(c.key).objectAs<ZVGradient>();
        ASSERT_TRUE(gradient) << c.key.toStdString();
        ASSERT_EQ(gradient->countOfColorStops(), 2u);
        EXPECT_EQ(gradient->colorStops()[0]->offset(), 0.0f);
        EXPECT_EQ(gradient->colorStops()[1]->offset(), 1.0f);
        EXPECT_TRUE(sameColor(gradient->colorStops()[0]->color().toValue(), c.from)) << c.key.toStdString();
        EXPECT_TRUE(sameColor(gradient->colorStops()[1]->color().toValue(), c.to)) << c.key.toStdString();
    }

    // Both keys are expected to hold the same shadow, a half-transparent mid grey, so one set of
    // numbers serves for the two.
    for (const QString& key : {HVDodudPageShadow, HVDodudViewDecorationShadow}) {
        const auto shadow = platform::ShadowValue::fromValue(theme->shadowForKey(key));
        ASSERT_TRUE(shadow) << key.toStdString();
        EXPECT_EQ(shadow->shadowOffset, platform::Size(0, -4));
        EXPECT_EQ(shadow->shadowBlurRadius, 6);
        EXPECT_TRUE(sameColor(shadow->shadowColor, {0.5, 0.5, 0.5, 0.5})) << key.toStdString();
    }

    const platform::Font font = platform::Font::fromValue(theme->fontForKey(HVDodudViewDecorationFont));
    EXPECT_EQ(font, platform::Font::labelFontOfSize(14));
    // The comparison above would still pass if labelFontOfSize gave the same wrong size on both
    // sides, so the size is checked by itself.
    EXPECT_EQ(font.pointSize(), 14);
}

}  // namespace
