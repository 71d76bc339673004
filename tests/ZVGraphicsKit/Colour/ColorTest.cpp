/*
 * Checks colour values and the helpers built on them: text and hexadecimal forms, equality and
 * hashing, ICC profiles, conversion between spaces, web strings, contrast colours and drawing
 * colours. Most tests run a table of cases and convert to calibrated RGB where they need numbers
 * to compare. Exact comparison is the rule, so many inputs are fractions that binary numbers hold
 * exactly, and expected values that pass through single precision are written as double(0.1f). A
 * tolerance appears only where profiles are involved in a conversion.
 */
#include <gtest/gtest.h>

#include <Platform/Core/Value.h>
#include <Platform/Graphics/Color.h>
#include <Platform/Text/AttributedString.h>
#include <Platform/Text/TextAttributes.h>
#include <ZVFoundation/Additions/NSObject+ZVAdditions.h>
#include <ZVGraphicsKit/Colour/NSColor+ZVAdditions.h>

#include <lcms2.h>

#include <clocale>
#include <cmath>
#include <limits>

using platform::Color;
using platform::ColorProfile;
using platform::Value;

namespace {

// The process locale for the scope; back to "C" afterwards.
struct LocaleScope {
    // setlocale returns null for a locale that is not installed and leaves the current one as it
    // was, so a caller has to check ok before relying on the scope.
    explicit LocaleScope(const char* name) { ok = std::setlocale(LC_ALL, name) != nullptr; }
    // Goes back to "C" and not to the locale found on entry, so scopes of this kind cannot be
    // nested.
    ~LocaleScope() { std::setlocale(LC_ALL, "C"); }
    bool ok = false;
};

// An RGB profile with sRGB's primaries and a plain gamma curve.
QByteArray gammaRGBProfileData(double gamma)
{
    cmsCIExyY white;
    cmsWhitePointFromTemp(&white, 6504);
    const cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1}, {0.30, 0.60, 1}, {0.15, 0.06, 1}};
    cmsToneCurve* curve = cmsBuildGamma(nullptr, gamma);
    // One curve serves all three channels and is therefore freed once. The profile keeps its own
    // copy, so the curve can go before the profile is saved.
    cmsToneCurve* curves[3] = {curve, curve, curve};
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsFreeToneCurve(curve);
    cmsUInt32Number size = 0;
    // Asks for the size only. The array below may start uninitialized because the second save
    // overwrites all of it.
    cmsSaveProfileToMem(profile, nullptr, &size);
    QByteArray data(qsizetype(size), Qt::Uninitialized);
    cmsSaveProfileToMem(profile, data.data(), &size);
    cmsCloseProfile(profile);
    return data;
}

// The conversion result is dereferenced unchecked, so this is only for colours that can be
// converted to calibrated RGB. The vector holds red, green, blue and alpha in that order.
std::vector<double> rgbaOf(const Color& c)
{
    return c.colorUsingColorSpaceName(platform::NSCalibratedRGBColorSpace)->components();
}

}  // namespace

TEST(Color, TextFormIsCalibratedRGBWithSixDecimals)
{
    // Every colour is converted before it is printed: white 0.25 fills three channels, and CMYK
    // with only black at 0.5 gives 1 - 0.5 = 0.5 in each. Values are rounded to six decimals, so
    // 1e-7 prints as zero, but they are not clamped, as -0.5 shows.
    const struct {
        Color color;
        const char* text;
    } cases[] = {
        {Color::colorWithCalibratedRed(1, 0.5, 0, 1), "1.000000 0.500000 0.000000 1.000000"},
        {Color::colorWithDeviceRed(1, 0.5, 0, 1), "1.000000 0.500000 0.000000 1.000000"},
        {Color::colorWithCalibratedWhite(0.25, 0.5), "0.250000 0.250000 0.250000 0.500000"},
        {Color::colorWithDeviceCyan(0, 1, 1, 0, 1), "1.000000 0.000000 0.000000 1.000000"},
        {Color::colorWithDeviceCyan(0, 0, 0, 0.5, 0.25), "0.500000 0.500000 0.500000 0.250000"},
        {Color::colorWithCalibratedRed(0.1234567, 1e-7, -0.5, 1), "0.123457 0.000000 -0.500000 1.000000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NSStringFromColor(c.color), QString::fromLatin1(c.text)) << c.text;
}

TEST(Color, TextFormRoundTripsUnderACommaDecimalLocale)
{
    for (const char* locale : {"C", "de_DE.UTF-8"}) {
        // Created inside the loop so that the locale is reset after each pass, also when the
        // assertion below leaves the test early.
        LocaleScope scope(locale);
        ASSERT_TRUE(scope.ok) << locale;
        // These components are exact both in six decimals and in single precision, so the colour
        // read back can be compared with == and no tolerance.
        for (const Color& c : {Color::colorWithCalibratedRed(1, 0, 0, 1), Color::colorWithCalibratedRed(0.25, 0.5, 0.75, 0.5),
                               Color::colorWithCalibratedRed(0, 0, 0, 0)}) {
            const QString text = NSStringFromColor(c);
            EXPECT_FALSE(text.contains(u',')) << locale << ": " << text.toStdString();
            const Color back = NSColorFromString(text);
            EXPECT_EQ(back, c) << locale << ": " << text.toStdString();
            EXPECT_TRUE(ZVAdditions::isEqualToValueOfObject(back.toValue(), c.toValue()));
        }
        // A stored text with a decimal point reads the same whatever the locale.
        EXPECT_EQ(rgbaOf(NSColorFromString(QStringLiteral("0.5 0.25 1.5 0.75"))), (std::vector<double>{0.5, 0.25, 1.5, 0.75}));
    }
}

TEST(Color, ReadingTheTextForm)
{
    // Components that are not reached keep their defaults, 0 for the colour channels and 1 for
    // alpha, so "0.5" reads as 0.5 0 0 1 and an empty text as opaque black. Any whitespace
    // separates numbers, and whatever follows the fourth number is ignored.
    const struct {
        const char* text;
        std::vector<double> rgba;
    } cases[] = {
        {"0.1 0.2 0.3 0.4", {double(0.1f), double(0.2f), double(0.3f), double(0.4f)}},   // single precision
        {"  1\t0.5\n0   1", {1, 0.5, 0, 1}},
        {"1 0 0", {1, 0, 0, 1}},          // three numbers: opaque
        {"0.5", {0.5, 0, 0, 1}},
        {"", {0, 0, 0, 1}},
        {"red", {0, 0, 0, 1}},
        {"1 0.5 x 0.2", {1, 0.5, 0, 1}},  // reading stops at the first non-number
        {"1e-1 2E-1 0 1 9", {double(0.1f), double(0.2f), 0, 1}},
    };
    for (const auto& c : cases) {
        const Color color = NSColorFromString(QString::fromUtf8(c.text));
        EXPECT_EQ(color.colorSpaceName(), platform::NSCalibratedRGBColorSpace);
        EXPECT_EQ(color.components(), c.rgba) << '"' << c.text << '"';
    }
}

TEST(Color, HexadecimalColors)
{
    // Red is taken from bits 16 to 23, green from 8 to 15 and blue from 0 to 7, each divided by
    // 255 in single precision: 0xFF8000 gives 255/255, 128/255 and 0. Alpha comes solely from the
    // second argument.
    const struct {
        std::uint32_t value;
        float alpha;
        std::vector<double> rgba;
    } cases[] = {
        {0xFF8000, 1, {1, double(128.0f / 255.0f), 0, 1}},
        {0x1A2836, 1, {double(26.0f / 255.0f), double(40.0f / 255.0f), double(54.0f / 255.0f), 1}},
        {0xFF123456, 0.5f, {double(0x12 / 255.0f), double(0x34 / 255.0f), double(0x56 / 255.0f), 0.5}},   // top byte ignored
        {0x000000, 0.1f, {0, 0, 0, double(0.1f)}},
    };
    for (const auto& c : cases) {
        const Color color = ZVAdditions::colorWithCalibratedHexRGB(c.value, c.alpha);
        EXPECT_EQ(color.colorSpaceName(), platform::NSCalibratedRGBColorSpace);
        EXPECT_EQ(color.components(), c.rgba) << std::hex << c.value;
    }
}

TEST(Color, EqualityComparesSpaceAndExactComponents)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Color red = Color::colorWithCalibratedRed(1, 0, 0, 1);
    // Equality needs the same space as well as the same numbers, so colours that look alike, such
    // as grey 0.5 and RGB 0.5 0.5 0.5, still differ. The numbers are compared as IEEE doubles:
    // -0.0 equals 0, and NaN does not equal NaN.
    const struct {
        Color a, b;
        bool equal;
        const char* what;
    } cases[] = {
        {red, Color::colorWithCalibratedRed(1, 0, 0, 1), true, "same space and numbers"},
        {red, Color::colorWithDeviceRed(1, 0, 0, 1), false, "device twin"},
        {Color::colorWithCalibratedWhite(0.5, 1), Color::colorWithCalibratedRed(0.5, 0.5, 0.5, 1), false, "grey and RGB"},
        {Color::colorWithCalibratedWhite(0.5, 1), Color::colorWithDeviceWhite(0.5, 1), false, "device grey"},
        {red, Color::colorWithCalibratedRed(1, 0, 0, 0.5), false, "alpha"},
        {red, Color::colorWithCalibratedRed(1, 1e-12, 0, 1), false, "no tolerance"},
        {Color::colorWithCalibratedRed(0, 0, 0, 1), Color::colorWithCalibratedRed(-0.0, 0, 0, 1), true, "signed zero"},
        {Color::colorWithCalibratedRed(nan, 0, 0, 1), Color::colorWithCalibratedRed(nan, 0, 0, 1), false, "NaN"},
    };
    for (const auto& c : cases) {
        // The three ways to compare, on colours, on wrapped values and through the helper, have to
        // agree in every case.
        EXPECT_EQ(c.a == c.b, c.equal) << c.what;
        EXPECT_EQ(c.a.toValue() == c.b.toValue(), c.equal) << c.what;
        EXPECT_EQ(ZVAdditions::isEqualToValueOfObject(c.a.toValue(), c.b.toValue()), c.equal) << c.what;
        // Equal values must hash alike or lookups by hash would miss them. Signed zero is the
        // telling case: 0 and -0.0 are equal but differ in their bits, so a hash over the raw
        // bytes would break this.
        if (c.equal) {
            EXPECT_EQ(c.a.toValue().hash(), c.b.toValue().hash()) << c.what;
        }
    }
    // The same value is equal to itself even with a NaN; a colour is never equal to a
    // value of another kind.
    const Value nanColor = Color::colorWithCalibratedRed(nan, 0, 0, 1).toValue();
    // Here both arguments are one and the same value, unlike the NaN case in the table, where two
    // separately built colours are compared.
    EXPECT_TRUE(ZVAdditions::isEqualToValueOfObject(nanColor, nanColor));
    EXPECT_FALSE(ZVAdditions::isEqualToValueOfObject(red.toValue(), Value(NSStringFromColor(red))));
    EXPECT_EQ(red.toValue().customAs<Color>()->typeName(), QStringLiteral("NSColor"));
}

TEST(Color, ColorsOfTwoProfilesAreEqualOnlyWithEqualProfiles)
{
    const QByteArray srgb = ColorProfile::sRGB()->iccProfileData();
    const QByteArray gray = ColorProfile::genericGray()->iccProfileData();
    ASSERT_FALSE(srgb.isEmpty());
    // Two separate profile objects are made from the same bytes, so the equality below has to come
    // from what the profiles hold and not from their being one object.
    auto a = ColorProfile::createWithICCProfileData(srgb);
    auto b = ColorProfile::createWithICCProfileData(srgb);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->model(), ColorProfile::Model::RGB);
    EXPECT_EQ(a->numberOfColorComponents(), 3);
    const Color inA = *Color::colorWithColorSpace(a, {0.2, 0.4, 0.6, 1});
    EXPECT_EQ(inA, *Color::colorWithColorSpace(b, {0.2, 0.4, 0.6, 1}));
    EXPECT_EQ(inA.colorSpaceName(), platform::NSCustomColorSpace);

    // Another profile: the same numbers mean another colour.
    auto other = ColorProfile::createWithICCProfileData(gammaRGBProfileData(1.8));
    ASSERT_TRUE(other);
    EXPECT_NE(inA, *Color::colorWithColorSpace(other, {0.2, 0.4, 0.6, 1}));
    // Under gamma 1.8 a red of 0.2 is about 0.055 in linear light, which the sRGB curve encodes as
    // roughly 0.26. The bound of 0.22 is thus passed only if the profile is really applied.
    EXPECT_GT(rgbaOf(*Color::colorWithColorSpace(other, {0.2, 0.4, 0.6, 1}))[0], 0.2 + 0.02);
    auto grey = ColorProfile::createWithICCProfileData(gray);
    ASSERT_TRUE(grey);
    // The number of components must fit the profile: grey takes one plus alpha, so four numbers
    // give no colour at all.
    EXPECT_FALSE(Color::colorWithColorSpace(grey, {0.2, 0.4, 0.6, 1}).has_value());   // one component and alpha
    EXPECT_NE(*Color::colorWithColorSpace(grey, {0.2, 1}), *Color::colorWithColorSpace(a, {0.2, 0.2, 0.2, 1}));

    // Covers no data, data too short for a profile, and a block as long as an ICC header that
    // holds only zeros. Each gives a null pointer.
    for (const QByteArray& junk : {QByteArray(), QByteArray("not a profile"), QByteArray(128, '\0')})
        EXPECT_EQ(ColorProfile::createWithICCProfileData(junk), nullptr);
}

TEST(Color, ConversionsBetweenSpaces)
{
    const double tolerance = 2e-3;
    // Device CMYK converts by plain arithmetic, each channel being (1 - ink) * (1 - black): for 0,
    // 0.5, 1 with black 0.5 this gives 0.5, 0.25 and 0. The tolerance is there for the cases that
    // run through an ICC profile.
    const struct {
        Color color;
        std::vector<double> rgba;
    } cases[] = {
        {Color::colorWithCalibratedWhite(0.3, 0.5), {0.3, 0.3, 0.3, 0.5}},
        {Color::colorWithDeviceCyan(1, 0, 0, 0, 1), {0, 1, 1, 1}},
        {Color::colorWithDeviceCyan(0, 0.5, 1, 0.5, 1), {0.5, 0.25, 0, 1}},
        // sRGB colours in the sRGB profile come back (nearly) as they are.
        {*Color::colorWithColorSpace(ColorProfile::sRGB(), {0.2, 0.4, 0.6, 0.7}), {0.2, 0.4, 0.6, 0.7}},
        {*Color::colorWithColorSpace(ColorProfile::genericGray(), {0.5, 1}), {0.5, 0.5, 0.5, 1}},
    };
    for (const auto& c : cases) {
        const std::vector<double> rgba = rgbaOf(c.color);
        // Must stop the test on failure, because the loop below indexes four components.
        ASSERT_EQ(rgba.size(), 4u);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(rgba[std::size_t(i)], c.rgba[std::size_t(i)], tolerance) << c.color.description().toStdString();
    }

    // RGB to CMYK and back; neutral RGB to grey exactly; a coloured one by its luminance.
    const Color orange = Color::colorWithCalibratedRed(1, 0.5, 0.25, 1);
    // The components 1, 0.5 and 0.25 are exact in binary, so the way to CMYK and back loses
    // nothing and the result can be compared exactly.
    const Color cmyk = *orange.colorUsingColorSpaceName(platform::NSDeviceCMYKColorSpace);
    EXPECT_EQ(cmyk.numberOfComponents(), 5);
    EXPECT_EQ(rgbaOf(cmyk), orange.components());
    EXPECT_EQ(Color::colorWithCalibratedRed(0.4, 0.4, 0.4, 1).colorUsingColorSpaceName(platform::NSCalibratedWhiteColorSpace)
                  ->whiteComponent(),
              0.4);
    const double greyOfGreen =
        Color::colorWithCalibratedRed(0, 1, 0, 1).colorUsingColorSpaceName(platform::NSCalibratedWhiteColorSpace)->whiteComponent();
    const double greyOfBlue =
        Color::colorWithCalibratedRed(0, 0, 1, 1).colorUsingColorSpaceName(platform::NSCalibratedWhiteColorSpace)->whiteComponent();
    // With the usual sRGB weights green has a luminance near 0.72 in linear light and about 0.86
    // once encoded, and blue comes to about 0.3. The bounds therefore tell an encoded luminance
    // from a plain average, which would give both the same grey.
    EXPECT_GT(greyOfGreen, 0.8);
    EXPECT_LT(greyOfBlue, 0.5);
    EXPECT_FALSE(orange.colorUsingColorSpaceName(QStringLiteral("NSPatternColorSpace")).has_value());
    // Component getters do not convert: asking a CMYK colour for its red is an error, and the
    // caller has to convert it first.
    EXPECT_THROW(cmyk.redComponent(), std::logic_error);
}

TEST(Color, WebStringAndContrastColor)
{
    // Each channel is clamped to 0 to 1, multiplied by 255 and cut off: 0.999 gives 254.7 and so
    // fe. The contrast colour follows the largest channel, black above 0.5 and white otherwise: a
    // red of 0.51 alone already gets black, while grey at exactly 0.5 gets white.
    const struct {
        Color color;
        const char* web;
        Color contrast;
    } cases[] = {
        {Color::colorWithCalibratedRed(0.999, 0, 1, 1), "fe00ff", Color::blackColor()},   // truncated, not rounded
        {Color::colorWithCalibratedWhite(0.5, 1), "7f7f7f", Color::whiteColor()},          // brightness exactly 0.5
        {Color::colorWithCalibratedRed(0.51, 0, 0, 1), "820000", Color::blackColor()},
        {Color::colorWithCalibratedRed(0.2, 0.1, 0, 1), "331900", Color::whiteColor()},
        {Color::colorWithCalibratedRed(1.5, -0.2, 0.5, 1), "ff007f", Color::blackColor()},  // always two digits
        {Color::colorWithDeviceCyan(0, 0, 1, 0, 1), "ffff00", Color::blackColor()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ZVAdditions::webString(c.color), QString::fromLatin1(c.web)) << c.web;
        EXPECT_EQ(ZVAdditions::monoContrastColor(c.color), c.contrast) << c.web;
    }
}

TEST(Color, DrawingColorIsTheDeviceRGB)
{
    // Calibrated components are passed on with the same numbers, and a grey is spread over three
    // equal channels.
    EXPECT_EQ(ZVColorToCGColor(Color::colorWithCalibratedRed(1, 0.5, 0, 0.25)), platform::RGBAColor(1, 0.5, 0, 0.25));
    EXPECT_EQ(ZVColorToCGColor(Color::grayColor()), platform::RGBAColor(0.5, 0.5, 0.5, 1));
    EXPECT_EQ(ZVColorToCGColor(Color::clearColor()), platform::RGBAColor(0, 0, 0, 0));
}

TEST(Color, AttributedTextMergesRunsOfEqualColours)
{
    platform::AttributedString text(QStringLiteral("abcd"));
    text.addAttribute(platform::NSForegroundColorAttributeName, Color::colorWithCalibratedRed(1, 0, 0, 1).toValue(),
                      platform::Range(0, 2));
    // A second, separately built colour is put on the adjoining range, so the two runs can only
    // merge by comparing values.
    text.addAttribute(platform::NSForegroundColorAttributeName, Color::colorWithCalibratedRed(1, 0, 0, 1).toValue(),
                      platform::Range(2, 2));
    platform::Range run;
    text.attribute(platform::NSForegroundColorAttributeName, 0, &run);
    EXPECT_EQ(run, platform::Range(0, 4));
    // The device twin has the same numbers but is not equal, so it splits the text again and the
    // first run shrinks to two characters.
    text.addAttribute(platform::NSForegroundColorAttributeName, Color::colorWithDeviceRed(1, 0, 0, 1).toValue(),
                      platform::Range(2, 2));
    text.attribute(platform::NSForegroundColorAttributeName, 0, &run);
    EXPECT_EQ(run, platform::Range(0, 2));
}
