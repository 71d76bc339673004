/*
 * Checks script fragments on their way to and from the pasteboard, and how they are made from
 * parsed stanzas. The pasteboard tests write a fragment as XML into mime data and read it back,
 * then feed the reader documents with wrong content and use a counting class to show that no
 * foreign object was decoded. The stanza test parses a short script and turns its stanzas into
 * fragments with a type, a subtype, a text and continuations. The last test ties type names to
 * their numbers and icons.
 */
#include <tests/support/ModelTestSupport.h>
#include "../ScriptTestSupport.h"
#include "../Parser/ParserTestSupport.h"

#include <ZVDodudKit/Model/Coding/DocumentNamespace.h>
#include <ZVDodudKit/Model/Script/HVScriptAppKitFragment.h>
#include <ZVDodudKit/Model/Script/HVScriptFragment.h>
#include <ZVDodudKit/Model/Script/ScriptElementTypes.h>
#include <ZVDodudKit/Model/Script/ScriptFragmentTypes.h>
#include <ZVDodudKit/Model/Script/ScriptMetaData.h>
#include <ZVFoundation/XML/ZVXMLArchiver.h>

#include <Platform/Core/ClassRegistry.h>
#include <Platform/Core/Coder.h>
#include <Platform/Text/Font.h>
#include <Platform/Text/ParagraphStyle.h>
#include <Platform/Text/TextAttributes.h>
#include <Platform/Text/TextTab.h>

#include <QMimeData>

using platform::AttributedString;
using platform::Range;
using platform::Value;

namespace {

class ScriptFragmentTest : public modeltest::ModelTest {};

// A stored class that counts the instances any reader made.
class Intruder : public platform::Object {
public:
    static const platform::ClassInfo& staticClassInfo()
    {
        // The name given here is also the element name in the XML below and the key used to
        // unregister the class.
        static const platform::ClassInfo info = platform::ClassBuilder<Intruder, platform::Object>("Intruder").build();
        return info;
    }
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }
    bool initWithCoder(platform::Coder&) override
    {
        // Decoding is the only place that counts, and it succeeds, so an object of this class
        // could not be missing merely because its own reading failed.
        ++made;
        return true;
    }
    // Static, so it lasts beyond a single object; the test that uses it sets it to 0 first.
    static inline int made = 0;
};

AttributedString styledText()
{
    const platform::Font regular = platform::Font::fontWithName(QStringLiteral("DejaVuSans"), 12);
    const platform::Font bold = platform::Font::fontWithName(QStringLiteral("DejaVuSans-Bold"), 12);
    EXPECT_FALSE(regular.isNull() || bold.isNull());
    AttributedString text(QStringLiteral("Hello there, you."), {{platform::NSFontAttributeName, regular.toValue()}});
    // "Hello there, you." has 17 characters: (6, 5) is "there" in bold and, below, (13, 3) is
    // "you" underlined. The paragraph style covers the whole text, so the round trip has runs that
    // overlap as well as a nested tab stop to keep.
    text.addAttribute(platform::NSFontAttributeName, bold.toValue(), Range(6, 5));
    text.addAttribute(platform::NSUnderlineStyleAttributeName, Value(qint64(platform::NSUnderlineStyleSingle)), Range(13, 3));
    platform::ParagraphStyle style;
    style.tabStops = {platform::TextTab(platform::NSLeftTabStopType, 144)};
    text.addAttribute(platform::NSParagraphStyleAttributeName, style.toValue(), Range(0, text.length()));
    return text;
}

QByteArray fragmentDocument(const QByteArray& body)
{
    // The root declares the three prefixes tf, zv and zva, so a body can use them without
    // declaring them again. It also takes object id 1, which is why the intruder element below has
    // another one.
    return "<?xml version=\"1.0\"?>\n<tf:HVScriptAppKitFragment xmlns:tf=\"" + ZVDodudModel::DocumentNamespaceURL.toUtf8() +
           "\" xmlns:zv=\"http://www.zorvane.com/xml/zv\" xmlns:zva=\"http://www.zorvane.com/xml/zva\" zva:oid=\"1\">" + body +
           "</tf:HVScriptAppKitFragment>";
}

}  // namespace

TEST_F(ScriptFragmentTest, PasteboardRoundTrip)
{
    auto fragment = HVScriptFragment::scriptFragmentWithText<HVScriptAppKitFragment>(styledText(), HVScriptFragmentTypeBalloon, 4);
    fragment->addContinuation(AttributedString(QStringLiteral("And more.")));
    // One plain and one styled continuation, so both kinds must come back equal and in this order.
    fragment->addContinuation(styledText());
    EXPECT_EQ(fragment->writableTypesForPasteboard(), QStringList{HVScriptFragmentUTI});
    EXPECT_EQ(HVScriptAppKitFragment::readableTypesForPasteboard(), QStringList{HVScriptFragmentUTI});
    EXPECT_TRUE(fragment->pasteboardPropertyListForType(QStringLiteral("public.utf8-plain-text")).isNull());

    QMimeData data;
    // Plain text is put in first to show that writing the fragment adds its own type and leaves
    // the other data in place.
    data.setText(QStringLiteral("Hello there, you."));
    fragment->writeToPasteboard(data);
    EXPECT_TRUE(data.hasText());
    EXPECT_TRUE(data.data(HVScriptFragmentUTI).contains("<tf:HVScriptAppKitFragment"));
    const auto fragments = HVScriptAppKitFragment::readFromPasteboard(data);
    // Stops the test here if nothing was read, since front() needs an element.
    ASSERT_EQ(fragments.size(), 1);
    const auto& back = *fragments.front();
    EXPECT_EQ(back.text(), fragment->text());
    EXPECT_EQ(back.type(), HVScriptFragmentTypeBalloon);
    EXPECT_EQ(back.subtype(), 4);
    EXPECT_EQ(back.continuations(), fragment->continuations());
    // The same bytes when written again.
    EXPECT_EQ(back.pasteboardPropertyListForType(HVScriptFragmentUTI), data.data(HVScriptFragmentUTI));

    QMimeData other;
    other.setText(QStringLiteral("plain"));
    EXPECT_TRUE(HVScriptAppKitFragment::readFromPasteboard(other).isEmpty());
}

TEST_F(ScriptFragmentTest, ForeignDataMakesNothingElse)
{
    // The class has to be registered for the zero count at the end to mean something: a reader
    // that looked classes up by name could then find and make it.
    platform::registerClass<Intruder>();
    Intruder::made = 0;
    const QByteArray text = "<tf:text><zv:text><zv:tspan><zv:property-map zva:version=\"3\"/><![CDATA[hi]]></zv:tspan></zv:text></tf:text>";
    // The well-formed document comes first, so that the failures below are due to their one change
    // and not to the frame. Type 2 is the caption, and a document without continuations gives an
    // empty list.
    const QByteArray good = fragmentDocument(text + "<tf:type><zv:number zva:number=\"2\" zva:type=\"i\"/></tf:type>");
    const auto fragment = HVScriptAppKitFragment::fragmentWithPasteboardPropertyList(good);
    ASSERT_TRUE(fragment) << good.constData();
    EXPECT_EQ(fragment->text().string(), QStringLiteral("hi"));
    EXPECT_EQ(fragment->type(), HVScriptFragmentTypeCaption);
    EXPECT_TRUE(fragment->continuations().isEmpty());

    const QByteArray intruder = "<tf:Intruder zva:oid=\"9\"/>";
    const struct {
        const char* what;
        QByteArray data;
    } cases[] = {
        {"a stored class as the text", fragmentDocument("<tf:text>" + intruder + "</tf:text>")},
        {"a string among the continuations",
         fragmentDocument(text + "<tf:continuations><zv:array><zv:string zva:string=\"x\"/></zv:array></tf:continuations>")},
        {"another root", "<?xml version=\"1.0\"?>\n<tf:Intruder xmlns:tf=\"" + ZVDodudModel::DocumentNamespaceURL.toUtf8() +
                             "\" xmlns:zva=\"http://www.zorvane.com/xml/zva\" zva:oid=\"1\"/>"},
        {"the model's own classes", write(Value(std::make_shared<ScriptMetaData>()))},
        {"no XML", QByteArray("JOHN: hello")},
        {"nothing", QByteArray()},
    };
    // Each of these gives null as a whole, not a fragment with parts missing.
    for (const auto& c : cases)
        EXPECT_EQ(HVScriptAppKitFragment::fragmentWithPasteboardPropertyList(c.data), nullptr) << c.what;
    // A stored class among the continuations is left out of them.
    const auto without = HVScriptAppKitFragment::fragmentWithPasteboardPropertyList(
        fragmentDocument(text + "<tf:continuations><zv:array>" + intruder + "</zv:array></tf:continuations>"));
    ASSERT_TRUE(without);
    EXPECT_TRUE(without->continuations().isEmpty());
    // Covers all the documents above, also the one whose fragment was accepted without its
    // intruder.
    EXPECT_EQ(Intruder::made, 0);
    // The registry is shared by the whole process, so the class is taken out again for the tests
    // that follow.
    platform::ClassRegistry::shared().unregisterClass(QStringLiteral("Intruder"));
}

TEST_F(ScriptFragmentTest, FragmentsOfStanzas)
{
    // Seven stanzas: the page, the caption, three lines of JOHN, the sound effect and the panel.
    // The indices below count in this order from 0.
    const QString plain = QStringLiteral("PAGE 1\n\nCAP:\t Meanwhile,\tat night.  \n\nJOHN: One.\nJOHN (CONT): Two.\nJOHN (CONT): Three.\n\n"
                                         "SFX: BOOM\n\nPANEL 2: A street.");
    const auto parser = parsertest::parserFor(plain);
    const auto& stanzas = parser->stanzas();
    ASSERT_EQ(stanzas.size(), 7u);
    const AttributedString script(plain);

    const auto caption = ZVDodudModel::scriptFragmentForStanzas(parser->stanzaArrayForStanza(stanzas[1]), script);
    ASSERT_TRUE(caption);
    EXPECT_EQ(caption->type(), HVScriptFragmentTypeCaption);
    EXPECT_EQ(caption->subtype(), kHVScriptStanzaSubTypeNotFound);
    // The spaces and the tab around the text are gone, and the inner tab is removed without a
    // space in its place, hence "Meanwhile,at night."
    EXPECT_EQ(caption->text().string(), QStringLiteral("Meanwhile,at night."));
    EXPECT_TRUE(caption->continuations().isEmpty());

    // Starting from JOHN's first line, the array also holds the two (CONT) stanzas. The first
    // becomes the text and the others the continuations, in script order, so index 1 is "Three."
    const auto balloon = ZVDodudModel::scriptFragmentForStanzas(parser->stanzaArrayForStanza(stanzas[2]), script);
    ASSERT_TRUE(balloon);
    EXPECT_EQ(balloon->type(), HVScriptFragmentTypeBalloon);
    EXPECT_EQ(balloon->subtype(), 0);
    EXPECT_EQ(balloon->text().string(), QStringLiteral("One."));
    ASSERT_EQ(balloon->continuations().size(), 2);
    EXPECT_EQ(AttributedString::fromValue(balloon->continuations()[1])->string(), QStringLiteral("Three."));

    const auto page = ZVDodudModel::scriptFragmentForStanzas({stanzas[0]}, script);
    EXPECT_EQ(page->type(), HVScriptFragmentTypePage);
    // A page stanza gives a fragment with its type but an empty text, while an empty list of
    // stanzas gives no fragment at all.
    EXPECT_EQ(page->text().length(), 0u);
    EXPECT_EQ(ZVDodudModel::scriptFragmentForStanzas({}, script), nullptr);

    // A stanza of a type of its own is plain text.
    auto odd = std::make_shared<HVScriptStanza>(*stanzas[5]);
    // The type is changed on a copy, so the parser's own stanza stays as it was.
    odd->type = QStringLiteral("stamp");
    EXPECT_EQ(ZVDodudModel::scriptFragmentForStanzas({odd}, script)->type(), HVScriptFragmentTypeText);
}

TEST_F(ScriptFragmentTest, TypesAndIcons)
{
    // The numbers are written out instead of using the enumerators because they are stored in
    // documents, as the type 2 in the XML above: renumbering must fail here.
    const struct {
        const QString& name;
        int type;
        const char* icon;
    } cases[] = {
        {ScriptElementTypePage, 0, nullptr},
        {ScriptElementTypePanel, 1, "well-panel-down"},
        {ScriptElementTypeCaption, 2, "script-caption"},
        {ScriptElementTypeBalloon, 3, "well-balloon-speech-down"},
        {ScriptElementTypeLettering, 4, "script-lettering"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ZVDodudModel::scriptTypeForTypeName(c.name), c.type);
        // A null icon in the table stands for no icon, as for the page, and is compared as an
        // empty string.
        EXPECT_EQ(ZVDodudModel::iconNameForTypeName(c.name), c.icon ? QString::fromLatin1(c.icon) : QString()) << c.type;
    }
    // An unknown name gives -1, which is none of the numbers in the table, and no icon.
    EXPECT_EQ(ZVDodudModel::scriptTypeForTypeName(QStringLiteral("stamp")), -1);
    EXPECT_TRUE(ZVDodudModel::iconNameForTypeName(QStringLiteral("stamp")).isNull());
    // Plain text has no row in the table; looked up by number, it shares the caption's icon.
    EXPECT_EQ(ZVDodudModel::iconNameForType(HVScriptFragmentTypeText), QStringLiteral("script-caption"));
}
