// The text following its style and writing edits back into it, the alignment map, the
// text attributes over the whole text, and the text element in documents.

#include "TextTestSupport.h"

#include <functional>

#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVDodudKit/Model/Pages/Page.h>
#include <ZVFoundation/Services/ZVCoalescingUndoManager.h>
#include <ZVGraphicsKit/Type/ZVAttributedStringAdditions.h>

#include <Platform/Graphics/Color.h>
#include <Platform/Text/ParagraphStyle.h>

using namespace texttest;
using modeltest::ChangeRecorder;
using platform::AttributedString;
using platform::Color;
using platform::Range;
using platform::Size;
using platform::Value;
using platform::ValueMap;

namespace {

class TextElementStylesTest : public modeltest::ModelTest {};

// The same wrapped colour serves as a text attribute and as a style value, so the tests can
// compare the two directly.
Value red()
{
    return Color::colorWithCalibratedRed(1, 0, 0, 1).toValue();
}

TEST_F(TextElementStylesTest, TheAlignmentMapRunsBothWays)
{
    struct Case {
        int justification, alignment, back;
    };
    // left, centre, right, justified; anything else reads as left, natural reads back as left.
    for (const Case c : {Case{0, 0, 0}, Case{1, 2, 1}, Case{2, 1, 2}, Case{3, 3, 3}, Case{9, 0, 0}, Case{-1, 0, 0}}) {
        // Centre and right swap their numbers between the two scales: justification 1 gives
        // alignment 2, and alignment 2 gives 1 back. For 9 and -1 the way back starts from the 0
        // they became, so it yields 0 and not the input.
        EXPECT_EQ(TextElement::paragraphAlignmentForJustification(c.justification), c.alignment) << c.justification;
        EXPECT_EQ(TextElement::justificationForParagraphAlignment(c.alignment), c.back) << c.alignment;
    }
    // The cases above produce alignments 0 to 3, so 4 needs a check of its own.
    EXPECT_EQ(TextElement::justificationForParagraphAlignment(4), 0) << "natural";

    auto element = textElement(Size(100, 60), QStringLiteral("One\nTwo"));
    // Writing the style key is enough to align the text; no update call stands between the write
    // and the check of the string.
    element->setIntValue(1, StyleTextHorizontalJustification);
    EXPECT_EQ(ZVGraphicsKit::textAlignmentOfFirstParagraph(element->string()), platform::NSCenterTextAlignment);
    EXPECT_EQ(element->textAlignment(), 2);
    // The setter takes a number of the alignment scale and the style stores the justification: 1
    // goes in, 2 is stored, and the getter turns it into 1 again.
    element->setTextAlignment(1);   // right
    EXPECT_EQ(element->intValueForKey(StyleTextHorizontalJustification), 2);
    EXPECT_EQ(element->textAlignment(), 1);
    // "One" and its line break take up 0 to 3, so this range is "Two". The first paragraph alone
    // would not show that the setter reaches the rest.
    EXPECT_EQ(ZVGraphicsKit::valueForParagraphAttribute(element->string(), u"alignment", Range(4, 3)).toInt(), 1)
        << "every paragraph";
}

TEST_F(TextElementStylesTest, AStyleKeyChangeWritesOnlyItsAttributeIntoTheWholeText)
{
    auto element = textElement(Size(100, 60), QStringLiteral("Pow"));
    AttributedString s = element->string();
    // The "o" gets 20 points between two letters of 12. This mix shows later whether a style write
    // has touched the fonts: it must survive the colour and the underline.
    s.addAttribute(platform::NSFontAttributeName, dejaVu(20).toValue(), Range(1, 1));
    element->setString(s);
    ASSERT_TRUE(element->isMultipleFont());

    element->setValueForKey(red(), StyleFontColor);
    // Index 2 is the last letter, outside the run with its own font, so the colour has crossed the
    // borders between the runs.
    EXPECT_EQ(element->string().attribute(platform::NSForegroundColorAttributeName, 2), red());
    EXPECT_TRUE(element->isMultipleFont()) << "only the colour changed";

    element->setBoolValue(true, StyleFontUnderlined);
    EXPECT_TRUE(element->underlined());
    EXPECT_TRUE(element->isMultipleFont());

    // A font written into the style goes over all the letters, so the mix ends here, with 30
    // points in place of both 12 and 20.
    element->setValueForKey(dejaVu(30).toValue(), StyleFontFont);
    EXPECT_FALSE(element->isMultipleFont());
    EXPECT_FLOAT_EQ(element->valueForFontAspect(ZVFontAspectPointSize).toFloat(), 30);

    // With no key (a new style) font, colour and underline all apply.
    auto plain = std::make_shared<TextElement>(Size(100, 60), captionStyle(14));
    // This string carries no attributes of its own, so the font found at the end must have come
    // from the style.
    plain->setString(AttributedString(QStringLiteral("abc")));
    plain->setValueForKey(red(), StyleFontColor);
    // The colour write above may already have coloured the text. A bare string is set again so
    // that the red found below proves that updateStringFromStyle applies it.
    plain->setString(AttributedString(QStringLiteral("abc")));
    plain->updateStringFromStyle();
    const ValueMap a = plain->string().attributesAtIndex(1);
    EXPECT_EQ(a.value(platform::NSFontAttributeName), dejaVu(14).toValue());
    EXPECT_EQ(a.value(platform::NSForegroundColorAttributeName), red());
    EXPECT_FALSE(plain->underlined());
}

TEST_F(TextElementStylesTest, TheEditorsCommitWritesTheFirstCharacterIntoTheStyle)
{
    auto element = std::make_shared<TextElement>(Size(100, 60), captionStyle(12));
    element->setString(AttributedString(QStringLiteral("Boom")));
    // The text takes its attributes from the style first. Without this the bare string and the
    // style would not be known to agree, and the check for silence below would mean nothing.
    element->updateStringFromStyle();

    // Equal to the style already: nothing is written, nothing announced.
    auto recorder = std::make_shared<ChangeRecorder>();
    // The recorder is registered as a raw pointer and is destroyed before the element, being
    // declared after it, so the loop at the end takes it off each key again.
    for (const QString& key : {StyleFontFont, StyleFontColor, StyleFontUnderlined, StyleTextHorizontalJustification})
        element->addObserver(recorder.get(), key, platform::KeyValueObservingOptionNew, nullptr);
    // These two calls carry the text's look into the style. With equal values they must neither
    // notify nor leave an override behind, since an override would cut the element off from later
    // changes of its style.
    element->updateStyleFont();
    element->updateStyleTextAlignment();
    EXPECT_TRUE(recorder->changes.empty()) << recorder->keyPaths().join(u',').toStdString();
    EXPECT_FALSE(element->hasStyleOverrides());

    // The editor changed font, colour, underline and alignment.
    AttributedString edited = element->string();
    const Range all(0, edited.length());
    edited.addAttribute(platform::NSFontAttributeName, dejaVu(18).toValue(), all);
    edited.addAttribute(platform::NSForegroundColorAttributeName, red(), all);
    // The text holds the underline as a number and the style holds it as a boolean: 1 here is read
    // back as true below.
    edited.addAttribute(platform::NSUnderlineStyleAttributeName, Value(1), all);
    ZVGraphicsKit::setTextAlignment(edited, platform::NSRightTextAlignment, all);
    element->setString(edited);
    element->updateStyleFont();
    element->updateStyleTextAlignment();
    // The comparison includes the order: colour, underline and font come before the justification,
    // as updateStyleFont runs before updateStyleTextAlignment.
    EXPECT_EQ(recorder->keyPaths(), (QStringList{StyleFontColor, StyleFontUnderlined, StyleFontFont,
                                                 StyleTextHorizontalJustification}));
    EXPECT_EQ(element->valueForKey(StyleFontFont), dejaVu(18).toValue());
    EXPECT_EQ(element->valueForKey(StyleFontColor), red());
    EXPECT_TRUE(element->boolValueForKey(StyleFontUnderlined));
    // Right is 1 on the text's alignment scale but 2 as a justification, so the commit has to
    // convert and not copy the number.
    EXPECT_EQ(element->intValueForKey(StyleTextHorizontalJustification), 2);
    // A style write normally goes on into the text, as the tests above rely on. During the commit
    // this way back has to stay shut, or the style would overwrite the edit it was just read from.
    EXPECT_EQ(element->string(), edited) << "writing into the style does not write back into the text";
    for (const QString& key : {StyleFontFont, StyleFontColor, StyleFontUnderlined, StyleTextHorizontalJustification})
        element->removeObserver(recorder.get(), key);
}

TEST_F(TextElementStylesTest, FontAspectsReadTheTextThenTheStyle)
{
    auto element = std::make_shared<TextElement>(Size(100, 60), captionStyle(16));
    // No string has been set yet, so the aspects have the style's font as their source.
    EXPECT_FLOAT_EQ(element->valueForFontAspect(ZVFontAspectPointSize).toFloat(), 16) << "from the style";
    EXPECT_EQ(element->valueForFontAspect(ZVFontAspectFamily).toString(), QStringLiteral("DejaVu Sans"));
    EXPECT_FALSE(element->bold());
    // With no text there is no kerning to read, and the answer is nil and not 0, so a caller can
    // tell the two apart.
    EXPECT_TRUE(element->valueForFontAspect(ZVFontAspectKerning).isNilOrNull());

    element->setString(text(QStringLiteral("Zap"), 11));
    // The 11 points of the text win over the 16 the style was made with.
    EXPECT_FLOAT_EQ(element->valueForFontAspect(ZVFontAspectPointSize).toFloat(), 11) << "from the text";

    // Setting an aspect changes the whole text and the style's font with it.
    element->setBold(true);
    EXPECT_TRUE(element->bold());
    EXPECT_EQ(platform::Font::fromValue(element->valueForKey(StyleFontFont)).fontName(),
              QStringLiteral("DejaVuSans-Bold"));
    // The step is relative: 11 points plus 2 gives 13. Counted from the style's first 16 points it
    // would give 18, so the result also shows that the step starts from the text.
    element->setValueForFontAspect(Value(2), ZVFontAspectSizeStep);
    EXPECT_FLOAT_EQ(element->valueForFontAspect(ZVFontAspectPointSize).toFloat(), 13);
    EXPECT_FLOAT_EQ(platform::Font::fromValue(element->valueForKey(StyleFontFont)).pointSize(), 13);
}

TEST_F(TextElementStylesTest, SpacingReadsOneOnAnEmptyTextAndIsSetOnlyOnText)
{
    auto element = std::make_shared<TextElement>(Size(100, 60), captionStyle());
    element->setString(AttributedString());
    EXPECT_FLOAT_EQ(element->lineSpacing(), 1);
    EXPECT_FLOAT_EQ(element->paragraphSpacing(), 1);
    EXPECT_FLOAT_EQ(element->paragraphSpacingBefore(), 1);

    auto recorder = std::make_shared<ChangeRecorder>();
    element->addObserver(recorder.get(), u"string", platform::KeyValueObservingOptionNew, nullptr);
    // Paragraph attributes need characters to sit on. With a length of zero these three setters
    // leave the string alone and send no change, while setKerning below stores it all the same.
    element->setLineSpacing(2);
    element->setParagraphSpacing(3);
    element->setParagraphSpacingBefore(4);
    EXPECT_TRUE(recorder->changes.empty()) << "nothing to set them on";
    element->setKerning(1.5f);
    EXPECT_EQ(recorder->changes.size(), 1u) << "kerning stores the empty text again";
    element->removeObserver(recorder.get(), u"string");

    element->setString(text(QStringLiteral("Whoosh")));
    // The defaults depend on whether there is text: both paragraph spacings read 1 on an empty
    // text but 0 on a text without paragraph settings. The line spacing reads 1 either way.
    EXPECT_FLOAT_EQ(element->lineSpacing(), 1);
    EXPECT_FLOAT_EQ(element->paragraphSpacing(), 0);
    EXPECT_FLOAT_EQ(element->paragraphSpacingBefore(), 0);
    // All four are set before the first is read, and to different values, so a setter that drops
    // or overwrites what another one stored shows up.
    element->setLineSpacing(1.25f);
    element->setParagraphSpacing(3);
    element->setParagraphSpacingBefore(4);
    element->setKerning(0.5f);
    EXPECT_FLOAT_EQ(element->lineSpacing(), 1.25f);
    EXPECT_FLOAT_EQ(element->paragraphSpacing(), 3);
    EXPECT_FLOAT_EQ(element->paragraphSpacingBefore(), 4);
    EXPECT_FLOAT_EQ(element->kerning(), 0.5f);
}

TEST_F(TextElementStylesTest, UndoPutsBackTheTextItsStyleAndTheSizeGrowthGave)
{
    auto comic = Dodud::newDodud();
    auto page = comic->newPage();
    comic->addPage(page);
    auto undo = std::make_shared<ZVCoalescingUndoManager>();
    // With grouping by event off, the undo steps are exactly the groups that step opens and closes
    // by hand.
    undo->setGroupsByEvent(false);
    comic->setUndoManager(undo);
    auto caption = std::make_shared<Caption>(Size(120, 30), captionStyle());
    caption->setString(text(QStringLiteral("Short.")));
    comic->addElementToElement(caption, page);
    // Tracking starts once the caption is in place, so the undos below are about the three edits
    // and not about building the page.
    comic->beginUndoTracking();
    auto step = [&](const std::function<void()>& edit) {
        undo->beginUndoGrouping();
        edit();
        undo->endUndoGrouping();
    };

    const AttributedString before = caption->string();
    const Size size = caption->size();
    step([&] { caption->setString(text(kLorem())); });
    step([&] { caption->setValueForKey(red(), StyleFontColor); });
    // The long text does not fit a frame of 120 by 30, so the call returns true and grows the
    // height. The new size is an undo step of its own.
    step([&] { EXPECT_TRUE(caption->resizeToFitLayout()); });
    EXPECT_GT(caption->height(), size.height);

    undo->undo();
    EXPECT_EQ(caption->size(), size);
    undo->undo();
    // One undo has to take back both halves of the colour write: the override in the style and the
    // attribute it put into the text.
    EXPECT_FALSE(caption->hasOverrideForKey(StyleFontColor));
    EXPECT_NE(caption->string().attribute(platform::NSForegroundColorAttributeName, 0), red())
        << "the text's colour comes back with the style's";
    undo->undo();
    EXPECT_EQ(caption->string(), before);
    // The text has just been swapped back, so the layout is renewed before the element is asked
    // whether it fits.
    caption->relayoutText();
    EXPECT_FALSE(caption->isTooSmall());
    // Redo starts with the step undone last, which is the change of text, not the colour or the
    // size.
    undo->redo();
    EXPECT_EQ(caption->string().string(), kLorem());
    comic->endUndoTracking();
}

TEST_F(TextElementStylesTest, AttributedTextRoundTripsThroughTheDocumentWithEveryAttribute)
{
    auto element = std::make_shared<TextElement>(Size(160, 90), captionStyle());
    AttributedString s = text(QStringLiteral("Ka-BLAM!\nSaid the 2nd page."), 12);
    const Range all(0, s.length());
    // The ranges overlap on purpose: the font covers "Ka-BLAM!", the colour "BLAM!", the kerning
    // "Ka" and the underline "Said". Attributes thus start and stop inside a line, and the
    // document has to keep each border.
    s.addAttribute(platform::NSFontAttributeName, dejaVu(20).toValue(), Range(0, 8));
    s.addAttribute(platform::NSForegroundColorAttributeName, red(), Range(3, 5));
    s.addAttribute(platform::NSUnderlineStyleAttributeName, Value(2), Range(9, 4));
    s.addAttribute(platform::NSKernAttributeName, Value(1.5), Range(0, 2));
    ZVGraphicsKit::setTextAlignment(s, platform::NSCenterTextAlignment, all);
    ZVGraphicsKit::setParagraphAttribute(s, u"lineHeightMultiple", Value(1.2), all);
    ZVGraphicsKit::setParagraphAttribute(s, u"paragraphSpacing", Value(3.0), all);
    ZVGraphicsKit::setParagraphAttribute(s, u"paragraphSpacingBefore", Value(2.0), all);
    ValueMap token;
    token.insert(ZVTokenKindKey, Value(TFTokenPageNumberKindKey));
    token.insert(ZVTokenUUIDKey, Value(QStringLiteral("p")));
    // Position 18 is the digit 2 of "2nd", so the token sits on a single character in the middle
    // of the second paragraph.
    s.addAttribute(ZVTokenAttributeName, Value(token), Range(18, 1));
    element->setString(s);
    element->setFloatValue(7, StyleTextMargin);

    const QByteArray bytes = write(Value(std::static_pointer_cast<platform::Object>(element)));
    // The variable is already in scope inside its own initializer, so the function of the same
    // name must be reached through ModelTest.
    auto read = std::dynamic_pointer_cast<TextElement>(ModelTest::read(bytes).toObject());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->string(), s);
    EXPECT_TRUE(read->hasPageNumberToken());
    // This getter reads the paragraph's lineHeightMultiple, stored above as the double 1.2 and
    // returned as a float.
    EXPECT_FLOAT_EQ(read->lineSpacing(), 1.2f);
    EXPECT_EQ(read->textAlignment(), 2);
    EXPECT_FLOAT_EQ(read->floatValueForKey(StyleTextMargin), 7);
    // An element fresh from a document has not been laid out yet and must say so, or it would be
    // taken for up to date.
    EXPECT_TRUE(read->needsRelayout());
    EXPECT_TRUE(bytes.contains("margin")) << bytes.constData();

    // An element without text reads back without text.
    auto empty = std::make_shared<TextElement>(Size(10, 10), captionStyle());
    auto readEmpty = std::dynamic_pointer_cast<TextElement>(
        ModelTest::read(write(Value(std::static_pointer_cast<platform::Object>(empty)))).toObject());
    ASSERT_TRUE(readEmpty);
    // Having no string differs from having an empty one, and reading must not turn the first into
    // the second.
    EXPECT_FALSE(readEmpty->hasString());
}

TEST_F(TextElementStylesTest, ADecodedMarginBesideTheStyleBecomesAnOverrideOnlyWhenItDiffers)
{
    // Documents of older versions kept the margin as "margin" only.
    for (const float margin : {6.0f, 8.0f}) {
        auto style = captionStyle();
        // The style's margin is fixed at 6, so the loop covers one margin equal to it and one, 8,
        // that differs.
        style->changeValue(Value(6.0f), StyleTextMargin);
        auto element = std::make_shared<TextElement>(Size(60, 40), style);
        element->setFloatValue(margin, StyleTextMargin);
        QByteArray bytes = write(Value(std::static_pointer_cast<platform::Object>(element)));
        // Drop the override from the document: only "margin" is left to carry the value.
        ASSERT_TRUE(bytes.contains("styleOverrides"));
        // The new key has as many letters as the old one, so nothing else in the document shifts,
        // but the decoder no longer finds the overrides.
        bytes.replace("styleOverrides", "styleOverridez");
        auto read = std::dynamic_pointer_cast<TextElement>(ModelTest::read(bytes).toObject());
        ASSERT_TRUE(read) << bytes.constData();
        EXPECT_FLOAT_EQ(read->floatValueForKey(StyleTextMargin), margin);
        // A margin of 6 matches the style and needs no override, so the element goes on following
        // its style; 8 can be kept only as an override.
        EXPECT_EQ(read->hasOverrideForKey(StyleTextMargin), margin != 6.0f);
    }
}

}  // namespace
