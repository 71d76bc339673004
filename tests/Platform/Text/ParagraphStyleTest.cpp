/*
 * Checks the values a new ParagraphStyle starts with, then reads and writes its fields by key.
 * Each key case starts from a fresh style, so a refused write must leave the default to be read
 * back.
 */
#include <Platform/Text/ParagraphStyle.h>

#include <gtest/gtest.h>

using namespace platform;

TEST(ParagraphStyle, DefaultStyle)
{
    const ParagraphStyle& style = ParagraphStyle::defaultParagraphStyle();
    EXPECT_EQ(style.alignment, NSNaturalTextAlignment);
    ASSERT_EQ(style.tabStops.size(), 12u);
    // Stops lie 28 points apart: i = 0 gives 28, i = 11 gives 336.
    for (std::size_t i = 0; i < 12; ++i)
        EXPECT_EQ(style.tabStops[i], TextTab(NSLeftTabStopType, 28.0 * double(i + 1)));
    EXPECT_EQ(ParagraphStyle(), style);
}

TEST(ParagraphStyle, KeyValueAccess)
{
    struct Case {
        const char* key;
        Value value;
        bool accepted;
        Value readBack;   // nil: same as value
    } cases[] = {
        {"alignment", Value(2ul), true, {}},
        {"alignment", Value(9), false, Value(4ul)},   // not an alignment
        {"lineHeightMultiple", Value(1.5), true, {}},
        {"paragraphSpacingBefore", Value(4), true, Value(4.0)},
        {"tailIndent", Value(-20.0), true, {}},
        {"lineBreakMode", Value(4ul), true, {}},
        {"baseWritingDirection", Value(1l), true, {}},
        {"headIndent", Value(QStringLiteral("12")), false, Value(0.0)},   // not a number
        {"noSuchKey", Value(1), false, Value()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        ParagraphStyle style;
        const QString key = QString::fromLatin1(c.key);
        EXPECT_EQ(style.setValueForKey(c.value, key), c.accepted);
        // The condition groups as (nil && accepted). An accepted 4 still reads back as 4.0 because
        // readBack is set; "noSuchKey" is refused and must read back nil.
        EXPECT_EQ(style.valueForKey(key), c.readBack.isNil() && c.accepted ? c.value : c.readBack);
    }
    ParagraphStyle style;
    EXPECT_TRUE(style.setValueForKey(Value(ValueList{TextTab(NSCenterTabStopType, 50).toValue()}), u"tabStops"));
    EXPECT_EQ(style.tabStops, std::vector<TextTab>({TextTab(NSCenterTabStopType, 50)}));
    // A list holding something other than a tab is refused, and the stop stored before must
    // survive.
    EXPECT_FALSE(style.setValueForKey(Value(ValueList{Value(3)}), u"tabStops"));
    EXPECT_EQ(style.tabStops.size(), 1u);
    EXPECT_NE(style.toValue(), ParagraphStyle().toValue());
}
