// Tokens in a text element's text: dates in every formatter style, kept or refreshed when
// the comic opens, the page number of the page being drawn and the comic's page count.

#include "TextTestSupport.h"

#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVDodudKit/Model/Drawing/PlainDrawingContext.h>
#include <ZVDodudKit/Model/Pages/Page.h>
#include <ZVFoundation/Additions/NSDate+ZVAdditions.h>

#include <tests/support/Pixels.h>

#include <Platform/Graphics/BitmapContext.h>

#include <QDateTime>

using namespace texttest;
using platform::AttributedString;
using platform::Size;
using platform::Value;
using platform::ValueMap;

namespace {

class TextElementTokensTest : public modeltest::ModelTest {};

constexpr double kStoredDate = 1781000000;   // 2026-06-09

// "Before " + a token of the kind + " after".
AttributedString withToken(const QString& kind, const ValueMap& properties = {})
{
    AttributedString s = text(QStringLiteral("Before ?? after"));
    ValueMap token = properties;
    token.insert(ZVTokenKindKey, Value(kind));
    token.insert(ZVTokenUUIDKey, Value(QStringLiteral("token-1")));
    // "Before " takes up 0 to 6, so the token sits on the two question marks at 7 and 8. The font
    // set by text stays beneath it for the value to take on.
    s.addAttribute(ZVTokenAttributeName, Value(token), platform::Range(7, 2));
    return s;
}

// The text between "Before " and " after".
QString tokenText(const TextElement& element)
{
    const QString s = element.string().string();
    // Seven characters stand before the value and six after it, whatever its length: "Before 10
    // after" has 15, so two are cut out, the "10".
    return s.mid(7, s.size() - 7 - 6);
}

ValueMap tokenProperties(const TextElement& element)
{
    // Index 7 is the first character of the value. This needs a value that is not empty, as
    // otherwise 7 is the space of " after", which carries no token.
    return element.string().attribute(ZVTokenAttributeName, 7).toMap();
}

QString formatted(double seconds, int dateStyle, int timeStyle)
{
    // The date counts seconds and Qt takes milliseconds. Multiplying before the cast keeps
    // fractions of a second.
    return ZVAdditions::descriptionWithDateStyle(QDateTime::fromMSecsSinceEpoch(qint64(seconds * 1000)),
                                                 ZVAdditions::DateFormatterStyle(dateStyle),
                                                 ZVAdditions::DateFormatterStyle(timeStyle));
}

TEST_F(TextElementTokensTest, DatesAreFormattedInTheStylesTheTokenNames)
{
    struct Case {
        std::optional<int> dateStyle, timeStyle;
        int expectedDate, expectedTime;
    };
    // Styles named by the token are used as they are. With both keys left out the date falls back
    // to 3 and the time to 0.
    for (const Case c : {Case{0, 1, 0, 1}, Case{1, 0, 1, 0}, Case{2, 2, 2, 2}, Case{3, 0, 3, 0}, Case{4, 3, 4, 3},
                         Case{std::nullopt, std::nullopt, 3, 0}, Case{1, 4, 1, 4}}) {
        ValueMap properties;
        properties.insert(TFTokenDateDateValuePropertyKey, Value(kStoredDate));
        if (c.dateStyle)
            properties.insert(TFTokenDateDateStylePropertyKey, Value(*c.dateStyle));
        if (c.timeStyle)
            properties.insert(TFTokenDateTimeStylePropertyKey, Value(*c.timeStyle));
        auto element = std::make_shared<TextElement>(Size(300, 50), captionStyle());
        element->setString(withToken(TFTokenDateKindKey, properties));
        // A date needs neither a page nor a comic, and this element has none.
        element->updateAllTokensForPage(nullptr);
        const QString expected = formatted(kStoredDate, c.expectedDate, c.expectedTime);
        EXPECT_EQ(tokenText(*element), expected);
        EXPECT_FALSE(expected.isEmpty());
        EXPECT_EQ(tokenProperties(*element).value(TFTokenDateDateValuePropertyKey).toDouble(), kStoredDate)
            << "the token keeps its date";
        // Index 8 lies inside the value that replaced the question marks, so the font there was
        // put on by the update.
        EXPECT_EQ(element->string().attribute(platform::NSFontAttributeName, 8), dejaVu(12).toValue())
            << "the value takes the text's attributes";
    }
}

TEST_F(TextElementTokensTest, OnOpeningADateThatUpdatesTakesAndStoresTheOpeningDate)
{
    auto comic = Dodud::newDodud();
    auto page = comic->newPage();
    comic->addPage(page);
    // The cast comes before the multiplication because 1790000000 times 1000 does not fit a 32-bit
    // int.
    const QDateTime opening = QDateTime::fromMSecsSinceEpoch(qint64(1790000000) * 1000);
    comic->setOpeningDate(opening);
    comic->setIsOpening(true);

    struct Case {
        std::optional<bool> update;
        double expected;
    };
    // A token that does not mention updating counts as one that updates; it takes an explicit
    // false to keep the stored date.
    for (const Case c : {Case{false, kStoredDate}, Case{true, 1790000000}, Case{std::nullopt, 1790000000}}) {
        ValueMap properties;
        properties.insert(TFTokenDateDateValuePropertyKey, Value(kStoredDate));
        properties.insert(TFTokenDateDateStylePropertyKey, Value(2));
        if (c.update)
            properties.insert(TFTokenDateUpdateOnOpenPropertyKey, Value(*c.update));
        auto element = std::make_shared<TextElement>(Size(300, 50), captionStyle());
        element->setString(withToken(TFTokenDateKindKey, properties));
        // The opening date belongs to the comic, so the element joins it before its tokens are
        // evaluated.
        comic->addElementToElement(element, page);
        element->updateAllTokensForPage(nullptr);
        // The token names a date style but no time style, so the time is expected in the fallback
        // 0.
        EXPECT_EQ(tokenText(*element), formatted(c.expected, 2, 0));
        // The token's own date has to move with the text, or the two would disagree the next time
        // the token is formatted.
        EXPECT_EQ(tokenProperties(*element).value(TFTokenDateDateValuePropertyKey).toDouble(), c.expected);
    }
}

TEST_F(TextElementTokensTest, PageNumbersFollowTheComicsNumberingAndCountsItsPages)
{
    auto comic = Dodud::newDodud();
    // The loop fills the comic up to three pages, whether or not a new one already has some.
    while (comic->pages().size() < 3)
        comic->addPage(comic->newPage());
    const std::shared_ptr<Page> second = comic->pages()[1];
    auto number = std::make_shared<TextElement>(Size(300, 50), captionStyle());
    number->setString(withToken(TFTokenPageNumberKindKey));
    auto count = std::make_shared<TextElement>(Size(300, 50), captionStyle());
    count->setString(withToken(TFTokenPageCountKindKey));
    comic->addElementToElement(number, second);
    comic->addElementToElement(count, second);
    EXPECT_TRUE(number->hasPageNumberToken());
    EXPECT_FALSE(number->hasNumberOfPagesToken());
    EXPECT_TRUE(count->hasNumberOfPagesToken());

    number->updateAllTokensForPage(nullptr);
    EXPECT_EQ(tokenText(*number), QStringLiteral("0")) << "no page yet";
    // The page is held just for the evaluation. Left behind, it could lend its number to a later
    // update that names no page.
    EXPECT_EQ(number->_currentPage(), nullptr) << "only while the tokens are evaluated";
    number->updateAllTokensForPage(second);
    // The expected number is asked of the page, so this line does not depend on where the comic
    // starts counting.
    EXPECT_EQ(tokenText(*number), QString::number(second->currentPageNumber()));

    second->setRestartPageNumber(true);
    second->setNewPageNumber(10);
    ASSERT_EQ(second->currentPageNumber(), 10);
    number->updateAllTokensForPage(second);
    EXPECT_EQ(tokenText(*number), QStringLiteral("10"));

    count->updateAllTokensForPage(second);
    EXPECT_EQ(tokenText(*count), QStringLiteral("3"));
    comic->addPage(comic->newPage());
    // The count works without a page, since it comes from the comic that holds the element,
    // whereas the page number read 0 in the same case.
    count->updateAllTokensForPage(nullptr);
    EXPECT_EQ(tokenText(*count), QStringLiteral("4"));

    // Drawing refreshes the tokens for the page drawn.
    second->setNewPageNumber(21);
    auto bitmap = tftest::makeBitmap(320, 60, 1, true);
    ZVDodudModel::PlainDrawingContext context(bitmap.get());
    context.page = second;
    // The page reaches the tokens through the context; the test makes no update call of its own
    // between the new number and the check.
    number->drawStringWithContext(context);
    EXPECT_EQ(tokenText(*number), QStringLiteral("21"));
}

TEST_F(TextElementTokensTest, ATokenOfAnUnknownKindBecomesEmpty)
{
    auto element = std::make_shared<TextElement>(Size(300, 50), captionStyle());
    element->setString(withToken(QStringLiteral("weather")));
    element->updateAllTokensForPage(nullptr);
    // The question marks are gone and the spaces on both sides stay, hence the two in a row.
    EXPECT_EQ(element->string().string(), QStringLiteral("Before  after"));
}

}  // namespace
