// The key path the script inspector reads, "document.script.metaData", on the comic
// document itself.

#include <Application/Documents/DodudDocument.h>

#include <ZVDodudKit/Model/Script/Script.h>
#include <ZVDodudKit/Model/Script/ScriptMetaData.h>

#include <Platform/Core/ClassInfo.h>

#include <gtest/gtest.h>

namespace {

using platform::Value;

// What an inspector is to the key path: an object whose "document" is the comic's.
class DocumentHolder : public platform::Object {
public:
    static const platform::ClassInfo& staticClassInfo()
    {
        static const platform::ClassInfo info = platform::ClassBuilder<DocumentHolder, platform::Object>("DocumentHolder")
            .property("document", [](const DocumentHolder& h) { return Value(h.document); }, nullptr)
            .build();
        return info;
    }
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }
    std::shared_ptr<DodudDocument> document = std::make_shared<DodudDocument>();
};

TEST(DocumentScriptKeys, TheInspectorsPathReachesTheDocumentsOwnTables)
{
    DocumentHolder holder;
    // A document that has no script yet answers nil all along the path.
    EXPECT_TRUE(holder.valueForKeyPath(u"document.script.metaData").isNilOrNull());

    auto script = std::make_shared<Script>();
    holder.document->setValueForKey(Value(script), u"script");
    EXPECT_EQ(holder.document->script(), script);
    // The very object the document saves and the editor parses with, not a copy.
    EXPECT_EQ(holder.valueForKeyPath(u"document.script.metaData").objectAs<ScriptMetaData>(), script->metaData());

    holder.valueForKeyPath(u"document").objectAs<DodudDocument>()->setValueForKeyPath(Value(QStringLiteral("Night Shift")),
                                                                                      u"script.metaData.title");
    EXPECT_EQ(script->metaData()->title(), QStringLiteral("Night Shift"));

    // Anything but a script leaves the document's alone.
    holder.document->setValueForKey(Value(QStringLiteral("script.xml")), u"script");
    EXPECT_EQ(holder.document->script(), script);
}

}  // namespace
