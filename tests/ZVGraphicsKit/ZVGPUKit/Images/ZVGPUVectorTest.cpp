/*
 * Checks how vectors and colours are made from text, from value arrays and from platform colours.
 * All these routes end in a list of floats, which the tests compare through values, count,
 * valueAtIndex or the colour accessors. A piece of text with no leading number and a component
 * past the end both read as 0.
 */
#include <ZVGraphicsKit/ZVGPUKit/Images/ZVGPUColor.h>
#include <ZVGraphicsKit/ZVGPUKit/Images/ZVGPUVector.h>

#include <gtest/gtest.h>

#include <typeinfo>
#include <vector>

TEST(ZVGPUVector, TheTextFormIsNumbersBetweenBracketsSeparatedBySingleBlanks)
{
    // The brackets go only as a pair, then the text is split at each blank. With nothing between
    // the brackets the empty text still counts as one piece, so the vector has a single 0 and not
    // zero components.
    const struct {
        const char* text;
        std::vector<float> values;
    } cases[] = {
        {"[0.5 2 -3]", {0.5f, 2, -3}},
        {"0.5 2 -3", {0.5f, 2, -3}},
        {"[1  2]", {1, 0, 2}},        // two blanks: an empty piece between
        {"[1 2", {0, 2}},             // the bracket stays, so "[1" reads as 0
        {"1 2]", {1, 2}},             // "2]" reads its leading number
        {"[0.25 1e1 x]", {0.25f, 10, 0}},
        {"[]", {0}},
    };
    for (const auto& c : cases) {
        const std::shared_ptr<ZVGPUVector> vector = ZVGPUVector::vectorWithString(QString::fromLatin1(c.text));
        EXPECT_EQ(vector->values(), c.values) << c.text;
        EXPECT_EQ(vector->count(), c.values.size()) << c.text;
    }
    EXPECT_EQ(ZVGPUVector::vectorWithString(QStringLiteral("[4 5]"))->valueAtIndex(1), 5.0f);
    EXPECT_EQ(ZVGPUVector::vectorWithString(QStringLiteral("[4 5]"))->valueAtIndex(2), 0.0f);
}

TEST(ZVGPUVector, ArraysMakeVectorsOfTheAskingClass)
{
    // Float, double, int and bool in one list: each is converted to float, true to 1.
    const platform::ValueList values{platform::Value(0.1f), platform::Value(0.2), platform::Value(3), platform::Value(true)};
    const std::shared_ptr<ZVGPUVector> vector = ZVGPUVector::vectorWithArray(values);
    EXPECT_EQ(typeid(*vector), typeid(ZVGPUVector));
    EXPECT_EQ(vector->values(), (std::vector<float>{0.1f, 0.2f, 3, 1}));

    const std::shared_ptr<ZVGPUColor> color = ZVGPUColor::colorWithArray(values);
    EXPECT_EQ(typeid(*color), typeid(ZVGPUColor));
    EXPECT_EQ(typeid(*ZVGPUColor::vectorWithArray(values)), typeid(ZVGPUColor));
    EXPECT_EQ(typeid(*ZVGPUColor::colorWithString(QStringLiteral("[1 0 0 1]"))), typeid(ZVGPUColor));
    EXPECT_FLOAT_EQ(float(color->red()), 0.1f);
    EXPECT_FLOAT_EQ(float(color->green()), 0.2f);
    // 3 comes back as 3, so components are not clamped to the range 0 to 1.
    EXPECT_FLOAT_EQ(float(color->blue()), 3);
    EXPECT_FLOAT_EQ(float(color->alpha()), 1);
    EXPECT_TRUE(color->isKindOfClass(ZVGPUVector::staticClassInfo()));
}

TEST(ZVGPUColor, ColoursAreTakenInCalibratedRGB)
{
    const std::shared_ptr<ZVGPUColor> grey = ZVGPUColor::initWithColor(platform::Color::colorWithDeviceWhite(0.5, 0.8));
    EXPECT_EQ(grey->values(), (std::vector<float>{0.5f, 0.5f, 0.5f, 0.8f}));
    // The arguments are cyan, magenta, yellow, black and alpha. Full cyan takes away all red, 1 -
    // 1 = 0, and leaves green and blue at 1.
    const std::shared_ptr<ZVGPUColor> cmyk = ZVGPUColor::initWithColor(platform::Color::colorWithDeviceCyan(1, 0, 0, 0, 1));
    EXPECT_EQ(cmyk->values(), (std::vector<float>{0, 1, 1, 1}));
    // Missing components read as 0.
    EXPECT_EQ(ZVGPUColor::colorWithString(QStringLiteral("[1 0.5]"))->blue(), 0.0);
}
