// The vertical justification search, the first-line offset of the typesetter, and the
// bidirectional reordering of glyphs.

#include <Platform/Text/Font.h>
#include <Platform/Text/LayoutManagerDelegate.h>
#include <Platform/Text/ParagraphStyle.h>
#include <Platform/Text/TextAttributes.h>
#include <Platform/Text/TextContainer.h>
#include <Platform/Text/TextStorage.h>
#include <ZVGraphicsKit/Paths/ZVBezierPath.h>
#include <ZVGraphicsKit/Text/ZVBidiReorder.h>
#include <ZVGraphicsKit/Text/ZVShapeTextContainer.h>
#include <ZVGraphicsKit/Text/ZVTypesetter.h>
#include <ZVGraphicsKit/Text/ZVVerticalLayoutManager.h>

#include <gtest/gtest.h>

#include <string>

using namespace platform;

namespace {

// Lines exactly 12 points high, so the used heights are round numbers.
AttributedString twelvePointLines(const QString& string)
{
    ParagraphStyle style;
    style.minimumLineHeight = 12;
    style.maximumLineHeight = 12;
    return AttributedString(string, {{NSFontAttributeName, Font::fontWithName(QStringLiteral("DejaVuSans"), 10).toValue()},
                                     {NSParagraphStyleAttributeName, style.toValue()}});
}

struct Vertical {
    std::shared_ptr<TextStorage> storage;
    std::shared_ptr<ZVVerticalLayoutManager> layoutManager;
    std::shared_ptr<TextContainer> container;
};

Vertical vertical(const AttributedString& string, std::shared_ptr<TextContainer> container, int justification)
{
    Vertical v{std::make_shared<TextStorage>(string), std::make_shared<ZVVerticalLayoutManager>(), std::move(container)};
    v.container->setLineFragmentPadding(0);
    v.layoutManager->addTextContainer(v.container);
    v.storage->addLayoutManager(v.layoutManager);
    v.layoutManager->setJustification(justification);
    return v;
}

double firstLineTop(Vertical& v)
{
    v.layoutManager->glyphRangeForTextContainer(v.container.get());
    return v.layoutManager->lineFragmentRectForGlyphAtIndex(0).minY();
}

}  // namespace

TEST(ZVVerticalLayoutManager, OffsetsOfTheFirstLine)
{
    struct Case {
        const char* name;
        QString string;
        double height;
        int justification;
        double offset;
    };
    const Case cases[] = {
        {"top", QStringLiteral("One line"), 100, 0, 0},
        {"centre", QStringLiteral("One line"), 100, 1, 44},
        {"any other value is centre", QStringLiteral("One line"), 100, 7, 44},
        {"bottom", QStringLiteral("One line"), 100, 2, 88},
        {"two lines at the bottom", QStringLiteral("One line\nTwo lines"), 30, 2, 6},
        {"odd free space rounds half away from zero", QStringLiteral("One line"), 101, 1, 45},
        // Three lines never fit 30 points: the search comes back to the top instead of
        // pushing the text out.
        {"does not fit", QStringLiteral("One\nTwo\nThree"), 30, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Vertical v = vertical(twelvePointLines(c.string), std::make_shared<TextContainer>(Size(200, c.height)),
                              c.justification);
        EXPECT_NEAR(firstLineTop(v), c.offset, 1e-9);
        EXPECT_EQ(v.layoutManager->yOffset(), float(c.offset));
        EXPECT_NEAR(v.layoutManager->usedRectForTextContainer(v.container.get()).minY(), c.offset, 1e-9);
    }
}

TEST(ZVVerticalLayoutManager, CentresTextInAShape)
{
    // An ellipse: lines are cut narrower towards its ends; the block sits in its middle.
    auto ellipse = ZVBezierPath::bezierPathWithOvalInRect(Rect(10, 20, 200, 120));
    auto container = std::make_shared<ZVShapeTextContainer>(Size(1, 1));
    container->setShape(ellipse);
    container->setMargin(4);
    Vertical v = vertical(twelvePointLines(QStringLiteral("A few words that take three or four lines in here")),
                          container, 1);
    const Range glyphs = v.layoutManager->glyphRangeForTextContainer(container.get());
    EXPECT_EQ(glyphs.max(), v.storage->length());
    const Rect used = v.layoutManager->usedRectForTextContainer(container.get());
    // Centred on the container's half height (its size is the outline's far corner).
    EXPECT_NEAR(used.midY(), 140.0 / 2, 1.0);
    EXPECT_FALSE(v.layoutManager->needsVerticalRelayout());
    // The shape's own centre is another number, not used by the search.
    EXPECT_EQ(container->containerCenter(), Point(110, 80));

    // Bottom justification in the same ellipse ends above its inset bottom.
    v.layoutManager->setJustification(2);
    EXPECT_TRUE(v.layoutManager->needsVerticalRelayout());
    v.layoutManager->glyphRangeForTextContainer(container.get());
    const Rect bottom = v.layoutManager->usedRectForTextContainer(container.get());
    EXPECT_GT(bottom.minY(), used.minY());
    EXPECT_LE(bottom.maxY(), 140 - 4 + 1e-9);
}

TEST(ZVVerticalLayoutManager, MarksAndHooks)
{
    struct Counting : ZVShapeTextContainer {
        using ZVShapeTextContainer::ZVShapeTextContainer;
        void layoutWillStart() override { ++calls; }
        int calls = 0;
    };
    auto container = std::make_shared<Counting>(Size(1, 1));
    container->setShape(ZVBezierPath::bezierPathWithRect(Rect(0, 0, 200, 100)));
    Vertical v = vertical(twelvePointLines(QString()), container, 1);
    ZVVerticalLayoutManager& lm = *v.layoutManager;
    EXPECT_FALSE(lm.backgroundLayoutEnabled());
    EXPECT_NE(dynamic_cast<ZVTypesetter*>(lm.typesetter().get()), nullptr);

    // No glyphs: nothing happens, the offset and the mark stay.
    lm.setYOffset(17);
    lm.glyphRangeForTextContainer(container.get());
    EXPECT_EQ(lm.yOffset(), 17);
    EXPECT_EQ(container->calls, 0);
    EXPECT_TRUE(lm.needsVerticalRelayout());

    // Top justification lays out once and keeps the mark.
    v.storage->replaceCharactersInRange(Range(0, 0), twelvePointLines(QStringLiteral("Some text")));
    lm.setJustification(0);
    lm.glyphRangeForTextContainer(container.get());
    EXPECT_EQ(lm.yOffset(), 0);
    EXPECT_EQ(container->calls, 1);
    EXPECT_TRUE(lm.needsVerticalRelayout());

    // Centre: the search calls the hook before each pass; the same value is no change.
    lm.setJustification(1);
    lm.setJustification(1);
    lm.verticalLayoutIfNeeded();
    EXPECT_EQ(lm.yOffset(), 44);
    EXPECT_GT(container->calls, 2);
    EXPECT_FALSE(lm.needsVerticalRelayout());
    const int calls = container->calls;
    lm.verticalLayoutIfNeeded();   // nothing to do
    EXPECT_EQ(container->calls, calls);
    lm.glyphRangeForTextContainer(container.get());   // every question repeats the search
    EXPECT_GT(container->calls, calls);
}

TEST(ZVVerticalLayoutManager, FirstLineTakesTheOffsetWithoutSpacingBefore)
{
    ParagraphStyle style;
    style.paragraphSpacingBefore = 10;
    AttributedString string(QStringLiteral("First\nSecond"),
                            {{NSFontAttributeName, Font::fontWithName(QStringLiteral("DejaVuSans"), 10).toValue()},
                             {NSParagraphStyleAttributeName, style.toValue()}});
    Vertical v = vertical(string, std::make_shared<TextContainer>(Size(200, 300)), 0);
    ZVVerticalLayoutManager& lm = *v.layoutManager;
    lm.glyphRangeForTextContainer(v.container.get());
    const Rect first = lm.lineFragmentRectForGlyphAtIndex(0);
    EXPECT_EQ(first.minY(), 0);
    EXPECT_EQ(lm.lineFragmentUsedRectForGlyphAtIndex(0).minY(), 0);   // no spacing before the first line
    EXPECT_NEAR(lm.lineFragmentUsedRectForGlyphAtIndex(6).minY() - lm.lineFragmentRectForGlyphAtIndex(6).minY(), 10, 1e-9);

    // The offset moves the first line only when a layout runs, and only that line is proposed there.
    lm.setYOffset(25);
    EXPECT_EQ(lm.lineFragmentRectForGlyphAtIndex(0).minY(), 0);
    lm.textContainerChangedGeometry(v.container.get());
    EXPECT_EQ(lm.lineFragmentRectForGlyphAtIndex(0).minY(), 25);
    EXPECT_NEAR(lm.lineFragmentRectForGlyphAtIndex(6).minY(), first.size.height + 25, 1e-9);

    // A plain layout manager keeps the spacing before the first line.
    auto plain = std::make_shared<LayoutManager>();
    plain->setTypesetter(std::make_shared<ZVTypesetter>());
    auto container = std::make_shared<TextContainer>(Size(200, 300));
    container->setLineFragmentPadding(0);
    plain->addTextContainer(container);
    auto storage = std::make_shared<TextStorage>(string);
    storage->addLayoutManager(plain);
    EXPECT_EQ(plain->lineFragmentUsedRectForGlyphAtIndex(0).minY(), 10);
}

TEST(ZVBidiReorder, ReordersRunsByLevel)
{
    struct Case {
        std::string glyphs;
        std::vector<std::uint8_t> levels;
        std::string expected;
    };
    const Case cases[] = {
        {"abcdef", {0, 0, 1, 1, 1, 0}, "abedcf"},
        {"abcdefg", {0, 1, 1, 2, 2, 1, 0}, "afdecbg"},
        {"abc", {0, 0, 0}, "abc"},
        {"abc", {1, 1, 1}, "cba"},
        {"abcd", {0, 2, 2, 0}, "abcd"},            // an even level inside an odd one: order kept
        {"abcde", {1, 2, 3, 2, 1}, "ebcda"},      // c reversed three times, b c d twice, all once
        {"", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.glyphs);
        std::vector<std::uint16_t> glyphs(c.glyphs.begin(), c.glyphs.end());
        EXPECT_EQ(ZVBidiReorder(0, glyphs.data(), c.levels.data(), int(glyphs.size())), int(glyphs.size()));
        EXPECT_EQ(std::string(glyphs.begin(), glyphs.end()), c.expected);
    }
    // One run at level 1 of "bcd" in "abcde": its length is 3.
    std::vector<std::uint16_t> glyphs{'b', 'c', 'd', 'e'};
    const std::vector<std::uint8_t> levels{1, 1, 1, 0};
    EXPECT_EQ(ZVBidiReorderLevel(1, glyphs.data(), levels.data(), 4, false), 3);
    EXPECT_EQ(std::string(glyphs.begin(), glyphs.end()), "dcbe");
    // Levels below the start level stay where they are and the walk ends.
    std::vector<std::uint16_t> low{'a', 'b', 'c'};
    const std::vector<std::uint8_t> lowLevels{0, 1, 1};
    EXPECT_EQ(ZVBidiReorder(1, low.data(), lowLevels.data(), 3), 3);
    EXPECT_EQ(std::string(low.begin(), low.end()), "acb");
}
