#include <tests/support/ModelTestSupport.h>
#include "../ScriptTestSupport.h"

#include <ZVDodudKit/Model/Script/HVScriptFragment.h>
#include <ZVDodudKit/Model/Script/ScriptFragmentText.h>
#include <ZVDodudKit/Model/Script/TextElement+ScriptFragmentAdditions.h>

#include <Platform/Text/Font.h>
#include <Platform/Text/TextAttributes.h>

using platform::AttributedString;
using platform::Font;
using platform::Range;
using platform::Value;

namespace {

class FragmentEmphasisTest : public modeltest::ModelTest {};

// A text element as the fragment sees it.
class TestText : public ScriptFragmentText {
public:
    explicit TestText(AttributedString text) : text(std::move(text)) {}
    AttributedString string() const override { return text; }
    // Counts every call, even one with an equal string, so a test can tell "set again unchanged"
    // from "not set at all".
    void setString(const AttributedString& string) override
    {
        text = string;
        ++stringsSet;
    }
    // Reports success without any layout; only the number of calls matters to the tests.
    bool resizeToFitLayout() override
    {
        ++resizes;
        return true;
    }

    AttributedString text;
    int stringsSet = 0;
    int resizes = 0;
};

// Takes the font through a value and back, the same way the fonts in an attributed string are
// read. A missing face is reported by its name, and the test goes on with the null font, as a
// function that returns a value cannot use ASSERT.
Font font(const char* name, double size = 12)
{
    const Font f = Font::fromValue(Font::fontWithName(QString::fromLatin1(name), size).toValue());
    EXPECT_FALSE(f.isNull()) << name;
    return f;
}

const QString Words = QStringLiteral("one two three");
// Location 4, length 3: characters 4 to 6 of the 13 in Words, which spell "two".
const Range Two(4, 3);

AttributedString in(const Font& f, const QString& text = Words)
{
    return AttributedString(text, {{platform::NSFontAttributeName, f.toValue()}});
}

// The font names of `text`, one per character.
QStringList fontNames(const AttributedString& text)
{
    // One entry for each character makes a comparison of lists also check where a change of font
    // begins and ends.
    QStringList names;
    for (std::uint64_t i = 0; i < text.length(); ++i)
        names << Font::fromValue(text.attribute(platform::NSFontAttributeName, i)).fontName();
    return names;
}

// Characters outside the range get a null string, which expected() then replaces with the
// element's own face. With range (4, 3) and length 13, entries 4 to 6 hold the word and the other
// ten are null.
QStringList fontsWith(const QString& word, std::uint64_t length, Range range)
{
    QStringList names;
    for (std::uint64_t i = 0; i < length; ++i)
        names << (range.containsLocation(i) ? word : QString());
    return names;
}

// The element's font everywhere, `word` over the range.
QStringList expected(const char* element, const char* word, Range range = Two, std::uint64_t length = Words.size())
{
    QStringList names = fontsWith(QString::fromLatin1(word), length, range);
    for (QString& name : names)
        if (name.isNull())
            name = QString::fromLatin1(element);
    return names;
}

}  // namespace

// The second word of the fragment has the emphasis in the script's font (any family and
// size); the element's text is set in its own font.
TEST_F(FragmentEmphasisTest, EmphasisFollowsTheFacesOfTheElementsFamily)
{
    // In each row the script's face is from another family than the element's, so a result can
    // only be right if the trait is carried over and not the font. For example, DejaVuSerif-Italic
    // over DejaVuSans gives DejaVuSans-Oblique, the slanted face under the name its own family
    // uses.
    const struct {
        const char* what;
        const char* element;
        const char* scriptFace;   // of the emphasised word
        const char* result;
    } cases[] = {
        {"bold", "DejaVuSans", "DejaVuSansMono-Bold", "DejaVuSans-Bold"},
        {"italic", "DejaVuSans", "DejaVuSerif-Italic", "DejaVuSans-Oblique"},
        {"bold italic", "DejaVuSans", "DejaVuSansMono-BoldOblique", "DejaVuSans-BoldOblique"},
        // An element already in italic keeps it with the bold (its family has the face).
        {"bold italic on italic", "DejaVuSans-Oblique", "DejaVuSansMono-BoldOblique", "DejaVuSans-BoldOblique"},
        {"italic on bold", "DejaVuSans-Bold", "DejaVuSerif-Italic", "DejaVuSans-BoldOblique"},
        // A family without bold italic: bold, then italic in place of it.
        {"bold italic, no bold italic face", "LintMcCreeIntlBB", "DejaVuSansMono-BoldOblique", "LintMcCreeIntlBB-Italic"},
        {"bold, no bold italic face, on italic", "LintMcCreeIntlBB-Italic", "DejaVuSansMono-Bold", "LintMcCreeIntlBB-Bold"},
        // A family without a bold face: nothing changes for bold.
        {"bold, no bold face", "HiredGoonsBB-BoldItalic", "DejaVuSansMono-Bold", "HiredGoonsBB-BoldItalic"},
    };
    for (const auto& c : cases) {
        AttributedString script = in(font("DejaVuSansMono", 14));
        // The emphasis differs from the rest of the script in size too, 20 against 14 points,
        // while the element has 12.
        script.addAttribute(platform::NSFontAttributeName, font(c.scriptFace, 20).toValue(), Two);
        AttributedString element = in(font(c.element));
        ZVDodudModel::applyFragmentEmphasis(script, element);
        EXPECT_EQ(fontNames(element), expected(c.element, c.result)) << c.what;
        // Character 5 lies inside the emphasised word, so 12 here shows that the element keeps its
        // size where its face was changed.
        EXPECT_EQ(Font::fromValue(element.attribute(platform::NSFontAttributeName, 5)).pointSize(), 12) << c.what;
    }
}

TEST_F(FragmentEmphasisTest, UnderlineBecomesBold)
{
    AttributedString script = in(font("DejaVuSansMono"));
    script.addAttribute(platform::NSUnderlineStyleAttributeName, Value(qint64(platform::NSUnderlineStyleSingle)), Two);
    // Range (8, 5) is "three". The expected list has bold on "two" alone, so a double underline
    // does not count as emphasis.
    script.addAttribute(platform::NSUnderlineStyleAttributeName, Value(qint64(platform::NSUnderlineStyleDouble)), Range(8, 5));
    script.addAttribute(platform::NSForegroundColorAttributeName, Value(QStringLiteral("red stands for any colour")), Range(0, 3));
    AttributedString element = in(font("DejaVuSans"));
    ZVDodudModel::applyFragmentEmphasis(script, element);
    EXPECT_EQ(fontNames(element), expected("DejaVuSans", "DejaVuSans-Bold"));
    // The underline is turned into a face and not copied as well; the colour attribute of the
    // script is dropped too.
    for (std::uint64_t i = 0; i < element.length(); ++i) {
        EXPECT_TRUE(element.attribute(platform::NSUnderlineStyleAttributeName, i).isNil()) << i;
        EXPECT_TRUE(element.attribute(platform::NSForegroundColorAttributeName, i).isNil()) << i;
    }
}

TEST_F(FragmentEmphasisTest, EmptyFragmentStillGivesTheStringBack)
{
    TestText element(in(font("DejaVuSans")));
    const AttributedString before = element.text;
    // Even with no text to take styles from, the element gets its string set once and is fitted
    // once, and the string equals the one before.
    ZVDodudModel::applyStylesInFragment(element, HVScriptFragment(AttributedString(), 2, 999));
    EXPECT_EQ(element.text, before);
    EXPECT_EQ(element.stringsSet, 1);
    EXPECT_EQ(element.resizes, 1);

    AttributedString script = in(font("DejaVuSans-Bold"));
    ZVDodudModel::applyStylesInFragment(element, HVScriptFragment(script, 2, 999));
    // The bold runs over the whole script text, so the whole element turns bold. The counters are
    // not reset between the calls and therefore stand at 2.
    EXPECT_EQ(fontNames(element.text), expected("DejaVuSans-Bold", "DejaVuSans-Bold"));
    EXPECT_EQ(element.stringsSet, 2);
    EXPECT_EQ(element.resizes, 2);
}

TEST_F(FragmentEmphasisTest, TextsOfOtherLengthsAndWithoutFonts)
{
    // A fragment longer than the element's text is applied as far as the text goes.
    AttributedString script = in(font("DejaVuSans-Bold"), Words + QStringLiteral(" and on"));
    // The script text has 20 characters and this one 13; the ranges must be cut at 13.
    AttributedString element = in(font("DejaVuSans"));
    ZVDodudModel::applyFragmentEmphasis(script, element);
    EXPECT_EQ(fontNames(element), expected("DejaVuSans-Bold", "DejaVuSans-Bold"));
    // An element text without a font, and a fragment without fonts, change nothing.
    AttributedString bare(Words);
    // The script is bold here, yet no font is added to a text that had none: there is no family in
    // which to look for a bold face.
    ZVDodudModel::applyFragmentEmphasis(script, bare);
    EXPECT_TRUE(bare.attribute(platform::NSFontAttributeName, 0).isNil());
    AttributedString plain(Words);
    AttributedString untouched = in(font("DejaVuSans"));
    ZVDodudModel::applyFragmentEmphasis(plain, untouched);
    EXPECT_EQ(fontNames(untouched), expected("DejaVuSans", "DejaVuSans"));
}
