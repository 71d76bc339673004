// The copied-style pasteboard: what is written reads back; anything else reads as no
// style.

#include <ZVDodudKit/AppKit/Styles/HVStylePasteboard.h>

#include <ZVDodudKit/Model/Coding/DocumentNamespace.h>
#include <ZVDodudKit/Model/Formats/ViewSettings.h>
#include <ZVDodudKit/Model/Styles/StyleDef.h>
#include <ZVDodudKit/Model/Styles/Stylesheet.h>
#include <ZVFoundation/XML/ZVXMLArchiver.h>

#include <Platform/Core/PropertyListSerialization.h>
#include <Platform/UI/Pasteboard/Pasteboard.h>

#include <tests/support/LogCapture.h>

#include <gtest/gtest.h>

namespace {

using platform::Value;

// Each call makes a fresh copy, so renaming it does not touch the default style.
std::shared_ptr<StyleDef> balloonStyle()
{
    auto style = std::static_pointer_cast<StyleDef>(Stylesheet::defaultStyleForType(QStringLiteral("Balloon"))->copy());
    style->setName(QStringLiteral("Shout"));
    return style;
}

// Builds the pasteboard's property list by hand, so a test can put in values that writeStyle would
// not take. A nil type or nil style data leaves the key out altogether, which is how the "no type"
// case is made.
QByteArray dictionaryData(const Value& type, const Value& styleData, const Value& source = Value(QStringLiteral("view-1")))
{
    platform::ValueMap dictionary;
    dictionary.insert(HVStylePasteboardStyleDataSourceKey, source);
    if (!type.isNil())
        dictionary.insert(HVStylePasteboardStyleTypeKey, type);
    if (!styleData.isNil())
        dictionary.insert(HVStylePasteboardStyleDataKey, styleData);
    return platform::PropertyListSerialization::dataWithPropertyList(Value(dictionary), platform::PropertyListFormat::XML);
}

// Archives any root with the document's own namespace. The result is a well-formed archive even
// when its root is not a style, so a refusal must come from the root's class.
QByteArray objectGraph(const Value& root)
{
    ZVXMLArchiver archiver(ZVDodudModel::DocumentNamespacePrefix, ZVDodudModel::DocumentNamespaceURL);
    archiver.encodeRootObject(root);
    return archiver.xmlData();
}

TEST(HVStylePasteboard, WrittenAndReadBack)
{
    HVStylePasteboard pasteboard(platform::Pasteboard::pasteboardWithUniqueName());
    // A new pasteboard holds no style, so what is read later comes from the write below.
    EXPECT_FALSE(pasteboard.readStyle());
    const std::shared_ptr<StyleDef> style = balloonStyle();
    ASSERT_TRUE(pasteboard.writeStyle(*style, QStringLiteral("Balloon"), QStringLiteral("view-1")));
    EXPECT_TRUE(pasteboard.hasStyleData());
    EXPECT_EQ(pasteboard.pasteboard()->types(), QStringList{HVStyleDataPboardType});

    const auto read = pasteboard.readStyle();
    ASSERT_TRUE(read);
    EXPECT_EQ(read->source, QStringLiteral("view-1"));
    EXPECT_EQ(read->type, QStringLiteral("Balloon"));
    ASSERT_TRUE(read->style);
    // The pointers must differ while the contents are equal: reading builds a new object instead
    // of handing back the written one.
    EXPECT_NE(read->style, style) << "a style of its own";
    EXPECT_EQ(read->style->name(), QStringLiteral("Shout"));
    EXPECT_TRUE(read->style->isEqualToStyleDef(*style));

    // The process's named pasteboard is the one the views share.
    EXPECT_EQ(HVStylePasteboard().pasteboard(), platform::Pasteboard::pasteboardWithName(HVStylePasteboardName));
}

TEST(HVStylePasteboard, AnythingElseReadsAsNoStyle)
{
    const QByteArray good = objectGraph(Value(std::static_pointer_cast<platform::Object>(balloonStyle())));
    QByteArray foreignRoot = good;
    // A root of a class the model does not have.
    foreignRoot.replace("tf:StyleDef", "tf:QProcess");
    // Guards the replacement: if the archive did not contain that text, the data would still be
    // good and the case below would test nothing.
    ASSERT_NE(foreignRoot, good);
    struct Case {
        const char* name;
        QByteArray data;
    };
    // The rows go from the outside in: first data that is no dictionary, then a missing or
    // mistyped entry, then an archive that cannot be used. The damaged archive is the first half
    // of the good one, so it breaks off in the middle of the XML.
    const Case cases[] = {
        {"nothing", QByteArray()},
        {"not a property list", QByteArrayLiteral("<plist><dict><key>")},
        {"a list, not a dictionary", platform::PropertyListSerialization::dataWithPropertyList(Value(platform::ValueList{Value(1)}),
                                                                                             platform::PropertyListFormat::XML)},
        {"no type", dictionaryData(Value(), Value(good))},
        {"a type that is no string", dictionaryData(Value(3), Value(good))},
        {"the style as text, not data", dictionaryData(Value(QStringLiteral("Balloon")), Value(QString::fromUtf8(good)))},
        {"a damaged archive", dictionaryData(Value(QStringLiteral("Balloon")), Value(good.left(good.size() / 2)))},
        {"a class outside the model", dictionaryData(Value(QStringLiteral("Balloon")), Value(foreignRoot))},
        {"a model object that is no style",
         dictionaryData(Value(QStringLiteral("Balloon")), Value(objectGraph(Value(std::static_pointer_cast<platform::Object>(std::make_shared<ViewSettings>())))))},
    };
    tftest::LogCapture log;
    for (const Case& c : cases)
        EXPECT_FALSE(HVStylePasteboard::contentsWithData(c.data)) << c.name;
    // The counterpart to the table: the same helper with an intact type and archive is accepted,
    // so the refusals come from what each row changed and not from how dictionaryData builds the
    // list.
    EXPECT_TRUE(HVStylePasteboard::contentsWithData(dictionaryData(Value(QStringLiteral("Balloon")), Value(good))));
}

}  // namespace
