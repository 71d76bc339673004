/*
 * Checks that the XML writer may put the recorded text of one key's value into a document, and
 * that the result is byte for byte what a fresh write gives. Each test writes a Graph through the
 * fixture's write(), which hands a recording to a new archiver, so the recording carries the state
 * from one write to the next. A test records first, then may change the graph, writes again and
 * compares the document with that of archive(), which is given no recording.
 */
#include "XMLTestSupport.h"

#include <Platform/Core/Bundle.h>
#include <ZVFoundation/XML/ZVXMLArchiver.h>
#include <ZVFoundation/XML/ZVXMLRecordedValue.h>

#include <functional>

namespace {

using namespace xmltest;
using platform::Value;
using Op = Record::Op;

// A root whose recorded key ("pages") refers to an object written before it, writes an
// object first that a later key refers to, and is referred to conditionally after it.
struct Graph {
    std::shared_ptr<Item> shared = item("shared");
    std::shared_ptr<Item> inner = item("inner");
    std::shared_ptr<Item> later = item("later");
    std::shared_ptr<Record> root = std::make_shared<Record>();

    Graph()
    {
        // This reference leads from inside the recorded key to an object outside it, so the text
        // of "pages" depends on what "head" wrote before.
        inner->next = Value(shared);
        root->fields = {{Op::Object, QStringLiteral("head"), Value(shared)},
                        {Op::Object, QStringLiteral("pages"), Value(platform::ValueList{Value(inner), Value(later)})},
                        {Op::Object, QStringLiteral("tail"), Value(later)},
                        {Op::Conditional, QStringLiteral("owner"), Value(inner)}};
    }
    static std::shared_ptr<Item> item(const char* name)
    {
        auto i = std::make_shared<Item>();
        i->name = QString::fromLatin1(name);
        return i;
    }
};

class ZVXMLRecordedValueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        registerTestClasses();
        platform::Bundle::mainBundle().setInfoValue(platform::CFBundleVersionKey, QStringLiteral("7.1"));
    }

    // The document of `root`, recording (and with `mayTake` taking) the "pages" key.
    static QByteArray write(const std::shared_ptr<Record>& root, ZVXMLRecordedValue* recording, bool mayTake,
                            bool* took = nullptr)
    {
        ZVXMLArchiver archiver(Prefix, URL);
        // The recording has to be set before the root is encoded, and whether it was taken is
        // asked after that.
        archiver.setRecordedValue(recording, mayTake);
        archiver.encodeRootObject(Value(root));
        if (took)
            *took = archiver.tookRecordedValue();
        return archiver.xmlData();
    }

    // The key must be the one Graph gives its second field. The test framework builds a new
    // fixture for each test, so each starts with nothing recorded.
    ZVXMLRecordedValue recording{QStringLiteral("pages")};
};

TEST_F(ZVXMLRecordedValueTest, TakenTextMakesTheDocumentAFreshWriteMakes)
{
    Graph g;
    const QByteArray fresh = archive(g.root);
    // Starts as true, so that the check for false fails if write() leaves it untouched.
    bool took = true;
    EXPECT_EQ(write(g.root, &recording, true, &took), fresh);
    EXPECT_FALSE(took) << "nothing was recorded yet";
    ASSERT_TRUE(recording.isComplete());
    EXPECT_TRUE(recording.text().startsWith("<tf:pages>")) << recording.text().constData();
    // The second round shows that taking the text does not use the recording up.
    for (int save = 0; save < 2; ++save) {
        EXPECT_EQ(write(g.root, &recording, true, &took), fresh);
        EXPECT_TRUE(took);
    }
    // The references after the key point at the objects the taken text wrote.
    QStringList warnings;
    const Value back = unarchive(write(g.root, &recording, true), &warnings);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(u'\n').toStdString();
    ASSERT_TRUE(back.isObject());
}

TEST_F(ZVXMLRecordedValueTest, TextIsNotTakenWhereTheWriterStandsElsewhere)
{
    struct Case {
        const char* what;
        std::function<void(Graph&)> change;
    };
    const Case cases[] = {
        {"an object written before the key, shifting every identity",
         [](Graph& g) { g.root->fields.prepend({Op::Object, QStringLiteral("extra"), Value(Graph::item("extra"))}); }},
        {"the object written before the key is another one",
         [](Graph& g) {
             // The new item has the name and place of the old one, so the two differ just in being
             // different objects, and that alone must stop the taking.
             g.shared = Graph::item("shared");
             g.inner->next = Value(g.shared);
             g.root->fields[0].value = Value(g.shared);
         }},
        {"the key now writes first what was written before it",
         [](Graph& g) { g.root->fields.removeFirst(); }},
        {"an object the key wrote first is gone (the caller's word notwithstanding)",
         [](Graph& g) {
             g.later = Graph::item("later");
             g.root->fields[1].value = Value(platform::ValueList{Value(g.inner), Value(g.later)});
             g.root->fields[2].value = Value(g.later);
         }},
        {"the class registry changed",
         [](Graph&) { ZVXMLArchiver::setClassName(QStringLiteral("Item"), Item::staticClassInfo()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Graph g;
        // Recorded afresh for each case, because the cases share one recording while each has its
        // own Graph. The change has to come after this write.
        write(g.root, &recording, false);
        ASSERT_TRUE(recording.isComplete());
        c.change(g);
        bool took = true;
        EXPECT_EQ(write(g.root, &recording, true, &took), archive(g.root));
        EXPECT_FALSE(took);
        // What was written instead is the recording now.
        EXPECT_EQ(write(g.root, &recording, true, &took), archive(g.root));
        EXPECT_TRUE(took);
    }
}

TEST_F(ZVXMLRecordedValueTest, WithoutTheCallersWordTheValueIsWrittenAndRecordedAgain)
{
    Graph g;
    write(g.root, &recording, false);
    // This item is written in full inside "pages", so its name is part of the recorded text and a
    // stale copy would show.
    g.later->name = QStringLiteral("renamed");
    bool took = true;
    const QByteArray data = write(g.root, &recording, false, &took);
    EXPECT_FALSE(took);
    EXPECT_EQ(data, archive(g.root));
    EXPECT_TRUE(recording.text().contains("renamed"));
}

TEST_F(ZVXMLRecordedValueTest, RecordingsLeaveTheSameOnlyForTheSameText)
{
    Graph g;
    ZVXMLRecordedValue other(QStringLiteral("pages"));
    write(g.root, &recording, false);
    write(g.root, &other, false);
    EXPECT_TRUE(recording.leavesTheSameAs(other));
    g.inner->name = QStringLiteral("changed");
    // Just `other` is written again, so `recording` still holds the text with the name "inner".
    write(g.root, &other, false);
    EXPECT_FALSE(recording.leavesTheSameAs(other));
    other.clear();
    EXPECT_FALSE(other.isComplete());
    EXPECT_FALSE(recording.leavesTheSameAs(other));
}

}  // namespace
