// The theme registry: the built-in entries, lookups of absent keys, registration that
// replaces entries, no kind checks, flags, removal, and every new theme becoming the
// shared one.

#include <ZVAppKit/Theme/ZVAppTheme.h>

#include <ZVGraphicsKit/Colour/ZVColorStop.h>
#include <ZVGraphicsKit/Colour/ZVGradient.h>

#include <Platform/Graphics/Color.h>
#include <Platform/Text/ShadowValue.h>

#include <gtest/gtest.h>

using platform::Color;
using platform::Value;

namespace {

// Unpacks 0xRRGGBB, red in the highest of the three bytes, into fractions of 255 with alpha fixed
// at 1. For 0x75838E the bytes are 117, 131 and 142, so red is 117 / 255, about 0.459. Bits above
// the lowest 24 are masked away.
Color hex(unsigned rgb)
{
    return Color::colorWithCalibratedRed(((rgb >> 16) & 0xff) / 255.0f, ((rgb >> 8) & 0xff) / 255.0f,
                                         (rgb & 0xff) / 255.0f, 1.0);
}

TEST(ZVAppTheme, BuiltInColours)
{
    const ZVAppTheme* theme = ZVAppTheme::sharedAppTheme();
    const struct {
        // Held by reference, so a row is only good while the key it names exists.
        const QString& key;
        Color colour;
    } cases[] = {
        {ZVAppThemeEdgeColor, Color::colorWithCalibratedRed(0.72, 0.72, 0.72, 1.0)},
        {ZVAppThemeBackgroundColor, Color::whiteColor()},
        {ZVAppThemeForegroundColor, Color::darkGrayColor()},
        {ZVAppThemeDisabledTintColor, Color::colorWithCalibratedWhite(1.0, 0.3)},
        {ZVAppThemeHighlightTintColor, Color::colorWithCalibratedWhite(0.0, 0.2)},
        {ZVAppThemeTextColor, Color::blackColor()},
        {ZVAppThemeWindowColor, hex(0x75838E)},
        {ZVAppThemeWindowTitleFontColor, Color::whiteColor()},
    };
    for (const auto& c : cases) {
        // The value stays in a named local for as long as the pointer taken from it is in use.
        const Value value = theme->colorForKey(c.key);
        const Color* colour = Color::fromValue(value);
        // A null here ends the whole test, since the next line dereferences the pointer; the key
        // in the message tells which row stopped it.
        ASSERT_NE(colour, nullptr) << qPrintable(c.key);
        // Compared exactly, without a tolerance, so the expected components must be written with
        // the same numbers as the registered ones.
        EXPECT_EQ(*colour, c.colour) << qPrintable(c.key) << " " << qPrintable(colour->description());
    }
}

TEST(ZVAppTheme, BuiltInShadowsAndGradients)
{
    const ZVAppTheme* theme = ZVAppTheme::sharedAppTheme();
    const struct {
        const QString& key;
        // The vertical offset; the horizontal one is expected to be 0 for both shadows.
        double height;
        Color colour;
    } shadows[] = {
        {ZVAppThemeBottomEtchShadow, -1, Color::whiteColor()},
        {ZVAppThemeTopEtchShadow, +1, Color::blackColor()},
    };
    for (const auto& s : shadows) {
        const Value value = theme->shadowForKey(s.key);
        const auto* shadow = platform::ShadowValue::fromValue(value);
        ASSERT_NE(shadow, nullptr) << qPrintable(s.key);
        EXPECT_EQ(shadow->shadowOffset, platform::Size(0, s.height));
        EXPECT_EQ(shadow->shadowBlurRadius, 0);
        // The shadow holds its colour as a Value, so the expected colour is wrapped before
        // comparing.
        EXPECT_EQ(shadow->shadowColor, s.colour.toValue());
    }
    const struct {
        const QString& key;
        Color from, to;
    } gradients[] = {
        {ZVAppThemeToolbarGradient, hex(0x131D28), hex(0x334657)},
        {ZVAppThemeScrollAccessoryGradient, Color::colorWithCalibratedWhite(0.85), Color::colorWithCalibratedWhite(0.99)},
    };
    for (const auto& g : gradients) {
        const auto gradient = theme->gradientForKey(g.key).objectAs<ZVGradient>();
        ASSERT_NE(gradient, nullptr) << qPrintable(g.key);
        // Must stop the test on a mismatch: stops 0 and 1 are indexed below.
        ASSERT_EQ(gradient->countOfColorStops(), 2u);
        EXPECT_EQ(gradient->type(), ZVGradient::Linear);
        EXPECT_EQ(gradient->colorStops()[0]->offset(), 0.0f);
        EXPECT_EQ(gradient->colorStops()[0]->color(), g.from);
        EXPECT_EQ(gradient->colorStops()[1]->offset(), 1.0f);
        EXPECT_EQ(gradient->colorStops()[1]->color(), g.to);
    }
}

TEST(ZVAppTheme, AbsentKeysGiveNilAndNo)
{
    const ZVAppTheme* theme = ZVAppTheme::sharedAppTheme();
    EXPECT_TRUE(theme->colorForKey(QStringLiteral("NoSuchKey")).isNil());
    EXPECT_TRUE(theme->fontForKey(QStringLiteral("NoSuchKey")).isNil());
    // A flag lookup has no nil to return, so an absent flag reads the same as one stored as false.
    EXPECT_FALSE(theme->boolForKey(QStringLiteral("NoSuchKey")));
}

TEST(ZVAppTheme, RegistrationReplacesAndAdds)
{
    ZVAppTheme* theme = ZVAppTheme::sharedAppTheme();
    // Taken before registering, to compare an entry that the scheme does not mention.
    const Value before = theme->colorForKey(ZVAppThemeTextColor);
    platform::ValueMap scheme;
    scheme.insert(ZVAppThemeEdgeColor, Color::redColor().toValue());
    scheme.insert(QStringLiteral("TFPageShadowColor"), Color::blueColor().toValue());
    theme->registerTheme(scheme);
    EXPECT_EQ(theme->colorForKey(ZVAppThemeEdgeColor), Color::redColor().toValue());
    EXPECT_EQ(theme->colorForKey(QStringLiteral("TFPageShadowColor")), Color::blueColor().toValue());
    // Identity, not mere equality: registering merges the scheme into the entries and leaves the
    // others holding the very same value.
    EXPECT_TRUE(theme->colorForKey(ZVAppThemeTextColor).isIdenticalTo(before));
    // The shared theme outlives this test, so the built-in edge colour is put back; BuiltInColours
    // would fail if it ran later against the red one. The added key stays, but no other test here
    // reads it.
    theme->setColor(Color::colorWithCalibratedRed(0.72, 0.72, 0.72, 1.0).toValue(), ZVAppThemeEdgeColor);
}

TEST(ZVAppTheme, LookupsDoNotCheckTheKind)
{
    ZVAppTheme* theme = ZVAppTheme::sharedAppTheme();
    const Value shadow = platform::ShadowValue(platform::Size(2, -2), 3, Color::blackColor().toValue()).toValue();
    theme->setShadow(shadow, QStringLiteral("TestShadowKey"));
    // Entries of different kinds share one set of keys, so a shadow comes back unconverted from
    // the colour and gradient lookups. A caller has to check the kind itself, as the tests above
    // do with fromValue and objectAs.
    EXPECT_TRUE(theme->colorForKey(QStringLiteral("TestShadowKey")).isIdenticalTo(shadow));
    EXPECT_TRUE(theme->gradientForKey(QStringLiteral("TestShadowKey")).isIdenticalTo(shadow));
}

TEST(ZVAppTheme, FlagsAndRemoval)
{
    ZVAppTheme* theme = ZVAppTheme::sharedAppTheme();
    theme->setBool(true, QStringLiteral("TestFlag"));
    EXPECT_TRUE(theme->boolForKey(QStringLiteral("TestFlag")));
    theme->setBool(false, QStringLiteral("TestFlag"));
    EXPECT_FALSE(theme->boolForKey(QStringLiteral("TestFlag")));
    // Setting false stores an entry instead of erasing it. Only a lookup that can return nil shows
    // the difference, which is why colorForKey is asked about a flag.
    EXPECT_FALSE(theme->colorForKey(QStringLiteral("TestFlag")).isNil());
    theme->removeObjectForKey(QStringLiteral("TestFlag"));
    EXPECT_TRUE(theme->colorForKey(QStringLiteral("TestFlag")).isNil());
}

TEST(ZVAppTheme, EveryNewThemeBecomesTheSharedOne)
{
    ZVAppTheme* first = ZVAppTheme::sharedAppTheme();
    EXPECT_EQ(ZVAppTheme::sharedAppTheme(), first);
    // Set before the second theme is made, so that its absence there shows that entries are not
    // carried over.
    first->setBool(true, QStringLiteral("OnlyOnTheFirst"));
    // Allocation alone replaces the shared theme. Pointers obtained earlier, such as first, keep
    // referring to the old one, and tests run after this in the same process get the second.
    ZVAppTheme* second = ZVAppTheme::alloc();
    EXPECT_NE(second, first);
    EXPECT_EQ(ZVAppTheme::sharedAppTheme(), second);
    // The new one has its own built-in entries and nothing of the first.
    EXPECT_FALSE(second->boolForKey(QStringLiteral("OnlyOnTheFirst")));
    EXPECT_FALSE(second->colorForKey(ZVAppThemeEdgeColor).isNil());
    // Asking again does not make it anew.
    second->setBool(true, QStringLiteral("OnTheSecond"));
    // The flag was set through second and is read through a fresh call, so the shared theme must
    // still be that same object with its entries kept.
    EXPECT_TRUE(ZVAppTheme::sharedAppTheme()->boolForKey(QStringLiteral("OnTheSecond")));
    // The first lives on.
    EXPECT_TRUE(first->boolForKey(QStringLiteral("OnlyOnTheFirst")));
}

}  // namespace
