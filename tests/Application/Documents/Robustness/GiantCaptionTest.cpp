// A caption of millions of characters: what one text element lays out is capped (lowered
// here), on every way into its layout, with a warning naming the element; the whole text
// is kept and saved.

#include "RobustnessSupport.h"

#include <Application/Documents/Files/TFDocumentTypes.h>

#include <tests/support/LogCapture.h>

#include <ZVDodudKit/Logic/Rendering/HVPageImager.h>
#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVDodudKit/Model/Formats/PageFormat.h>
#include <ZVDodudKit/Model/Pages/Page.h>
#include <ZVDodudKit/Model/Styles/StyleDef.h>
#include <ZVDodudKit/Model/Styles/StyleKeys.h>
#include <ZVDodudKit/Model/Styles/Stylesheet.h>
#include <ZVDodudKit/Model/Text/Caption.h>

#include <Platform/Text/AttributedString.h>
#include <Platform/Text/TextStorage.h>

#include <QDir>

namespace {

using namespace ToonfoldDocuments;

// Builds a comic with one A4 page and adds a caption holding the text to that page. The caption
// gets its place and its string before it joins the page.
std::shared_ptr<Dodud> comicWithCaption(const QString& text)
{
    auto comic = Dodud::newDodudWithPageFormat(*PageFormat::pageFormatWithName(QStringLiteral("A4")));
    comic->addPage(comic->newPage());
    auto caption = std::make_shared<Caption>(platform::Size(300, 200),
                                             comic->stylesheet()->styleWithName(StyleNameDefault, QStringLiteral("Caption")));
    caption->setCenter(platform::Point(300, 400));
    caption->setString(platform::AttributedString(text));
    comic->addElementToElement(caption, comic->pages().front());
    return comic;
}

// Returns the first element in the comic's list that casts to Caption, or null when there is none.
std::shared_ptr<Caption> captionOf(const Dodud& comic)
{
    for (const auto& element : comic.elements())
        if (auto caption = std::dynamic_pointer_cast<Caption>(element))
            return caption;
    return nullptr;
}

class GiantCaption : public robustness::DocumentTest {
protected:
    void TearDown() override
    {
        // The cap is static, so it outlives the test that set it. Putting it back here also covers
        // a test that an ASSERT ended early; otherwise later tests would run with a cap of 5 or
        // 20000.
        TextElement::setMaximumLaidOutLength(0);
        robustness::DocumentTest::TearDown();
    }
};

TEST_F(GiantCaption, TheCapEndsOnACharacter)
{
    TextElement::setMaximumLaidOutLength(5);
    struct Case {
        const char16_t* text;
        std::uint64_t laidOut;
    };
    // Lengths count UTF-16 units. In the last case the emoji takes units 5 and 6, so a cut at 5
    // would split it and only the 4 units before it are laid out.
    const Case cases[] = {
        {u"abc", 3},
        {u"abcde", 5},
        {u"abcdefgh", 5},
        {u"abcd\U0001F600fg", 4},   // not between the halves of the pair
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(text.toStdString());
        const auto comic = comicWithCaption(text);
        const auto caption = captionOf(*comic);
        caption->relayoutText();
        ASSERT_TRUE(caption->textStorage());
        EXPECT_EQ(caption->textStorage()->length(), c.laidOut);
        // The cap shortens the layout's copy alone: "abcdefgh" lays out 5 units but its string
        // still has 8.
        EXPECT_EQ(caption->string().length(), std::uint64_t(text.size()));
    }
}

TEST_F(GiantCaption, AComicWithAHugeCaptionOpensAndKeepsItsText)
{
    constexpr std::uint64_t cap = 20000;
    TextElement::setMaximumLaidOutLength(cap);
    QString text;
    const QString words = QStringLiteral("the sea keeps every word it was told ");
    // Whole 37-character phrases are appended, so the text ends at 3000034 characters, just past
    // the limit.
    while (text.size() < 3'000'000)
        text += words;
    const std::uint64_t length = std::uint64_t(text.size());

    // Drawn into a page picture, and grown to fit: both lay it out.
    const auto comic = comicWithCaption(text);
    // Capturing starts before the first drawing, so a warning from either layout below is seen.
    tftest::LogCapture log;
    HVPageImager imager(comic->pageRect(), comic);
    EXPECT_TRUE(imager.iconForPage(comic->pages().front()));
    const auto caption = captionOf(*comic);
    caption->resizeToFitLayout();
    // Exactly the cap, as the text is plain ASCII and has no pair to keep whole.
    EXPECT_EQ(caption->textStorage()->length(), cap);
    EXPECT_TRUE(log.contains(QStringLiteral("Caption <0x"))) << log.lines().join(u'\n').left(2000).toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("has %1 characters: only the first %2 are laid out").arg(length).arg(cap)));

    // Saved, its thumbnails taken away, opened (the thumbnails are made again), saved.
    auto document = std::static_pointer_cast<DodudDocument>(controller->makeUntitledDocumentOfType(TFDocumentUTIType, nullptr));
    opened.push_back(document);
    // A newly built comic, so no layout from the drawing above carries over into the save.
    document->setDodud(comicWithCaption(text));
    const QString first = in(QStringLiteral("first.toonfold")), second = in(QStringLiteral("second.toonfold"));
    platform::Error error;
    ASSERT_TRUE(saveAs(*document, first, TFDocumentUTIType, &error)) << error.localizedFailureReason().toStdString();
    // With the saved pictures left in place, the open could use them and never lay the caption
    // out.
    ASSERT_TRUE(QDir(first + QStringLiteral("/Thumbnails")).removeRecursively());
    const auto reopened = open(first, &error);
    ASSERT_TRUE(reopened && reopened->dodud()) << error.localizedFailureReason().toStdString();
    const auto read = captionOf(*reopened->dodud());
    // Nothing here calls relayoutText, so the storage has to come from the open itself.
    ASSERT_TRUE(read && read->textStorage());
    EXPECT_EQ(read->textStorage()->length(), cap);
    // A save that wrote only the laid-out part would give 20000 here.
    EXPECT_EQ(read->string().length(), length);
    ASSERT_TRUE(saveAs(*reopened, second, TFDocumentUTIType, &error)) << error.localizedFailureReason().toStdString();
    const auto again = open(second, &error);
    ASSERT_TRUE(again && again->dodud());
    // Compares content after two round trips, which a length check alone would not cover.
    // EXPECT_TRUE on the comparison keeps a failure from printing both texts of three million
    // characters.
    EXPECT_TRUE(captionOf(*again->dodud())->string().string() == text);
}

}  // namespace
