/*
 * Checks what the XML reader makes of documents: graphs written by the archiver, and hand-written
 * texts with damaged, unknown or unusual parts. Most tests pass a text through unarchive() and
 * compare the root value, the recorded warnings and captured log lines. Keyed reads are tested
 * from inside Record::onDecode, and value decoders from inside a registered callback, so those
 * expectations run in the middle of a read. The hook, the class names and the value coders are
 * static state shared by the tests, and a test that changes them has to put them back.
 */
#include "XMLTestSupport.h"

#include <tests/support/LogCapture.h>

#include <Platform/Core/ClassRegistry.h>
#include <Platform/Core/IndexPath.h>
#include <Platform/Core/NumberText.h>
#include <ZVFoundation/Errors/ZVFileIOError.h>
#include <ZVFoundation/Logging/ZVLog.h>
#include <ZVFoundation/XML/ZVXMLArchiver.h>

#include <optional>


namespace {

using namespace xmltest;
using namespace tftest;
using platform::Value;
using Op = Record::Op;

class ZVXMLUnarchiverTest : public ::testing::Test {
protected:
    void SetUp() override { registerTestClasses(); }
    // The hook is static, and the tests store lambdas in it that refer to their local variables.
    // Left in place, it would run with dangling references when a later test decodes a Record.
    void TearDown() override { Record::onDecode = nullptr; }
};

TEST_F(ZVXMLUnarchiverTest, GraphWithSharedObjectsCycleAndConditionalReferencesRoundTrips)
{
    auto sheet = std::make_shared<Sheet>();
    sheet->title = QStringLiteral("Sheet");
    auto a = std::make_shared<Item>();
    a->name = QStringLiteral("a");
    auto b = std::make_shared<Item>();
    b->name = QStringLiteral("b");
    // Kept alive by this variable until the graph is archived, so b's owner is missing from the
    // document because it was not written, not because it had expired.
    auto unwritten = std::make_shared<Sheet>();
    a->owner = sheet;        // written: a reference
    b->owner = unwritten;    // never written in full: an empty key
    a->next = Value(b);      // a cycle: a -> b -> a
    b->next = Value(a);
    auto self = std::make_shared<Item>();
    self->name = QStringLiteral("self");
    self->next = Value(self);   // a cycle of one
    // Item a comes twice, so the second time must be a reference. Since a leads to b, b is already
    // reached through a->next before its own turn in the list.
    sheet->items = {Value(a), Value(b), Value(a), Value(self)};

    QStringList warnings;
    const auto back = unarchive(archive(sheet), &warnings).objectAs<Sheet>();
    a->next = Value();   // break the cycles of the originals
    self->next = Value();
    ASSERT_TRUE(back);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(u'\n').toStdString();
    ASSERT_EQ(back->items.size(), 4);
    const auto a2 = back->items[0].objectAs<Item>();
    const auto b2 = back->items[1].objectAs<Item>();
    const auto self2 = back->items[3].objectAs<Item>();
    // Stops the test here if an item is missing, because the lines below dereference all three.
    ASSERT_TRUE(a2 && b2 && self2);
    EXPECT_EQ(back->items[2].toObject(), a2);   // shared: the same instance
    EXPECT_EQ(a2->next.toObject(), b2);
    EXPECT_EQ(b2->next.toObject(), a2);
    EXPECT_EQ(self2->next.toObject(), self2);
    EXPECT_EQ(a2->owner.lock(), back);
    EXPECT_EQ(b2->owner.lock(), nullptr);
    // The item received its owner while the owner was still being decoded.
    EXPECT_FALSE(a2->ownerWasDecodedFirst);
    EXPECT_EQ(a2->name, QStringLiteral("a"));
    EXPECT_EQ(back->title, QStringLiteral("Sheet"));
    // The decoded graph has the same cycles of shared pointers and would otherwise never be freed.
    // One cut is enough for the pair: without b2->next nothing in the graph leads from b2 back to
    // a2.
    b2->next = Value();
    self2->next = Value();
}

// Hand-written documents, each with the root it gives and the warnings it records.
TEST_F(ZVXMLUnarchiverTest, WarningsOfDamagedAndForeignParts)
{
    struct Case {
        const char* body;
        std::function<bool(const Value&)> rootIsRight;
        // Compared as a whole, so an unexpected warning, a repeated one or a different order fails
        // the case.
        QStringList warnings;
        // Each fragment has to occur somewhere in the log; other lines are allowed.
        QStringList logged = {};   // fragments of WARN lines
    };
    // The inner lambda copies n, because it outlives the call of listOf that made it.
    auto listOf = [](qsizetype n) { return [n](const Value& v) { return v.isList() && v.toList().size() == n; }; };
    auto isNil = [](const Value& v) { return v.isNil(); };
    // The class reads "(null)" where no class was found for the element's name; a class that was
    // found but failed is named.
    const QString invalidNull = QStringLiteral("Invalid object: Invalid object of class (null) ignored.");
    // The list sizes count what was kept: a <zv:null/> stays as an entry, while a failed object or
    // a reference that leads nowhere is dropped. With null, three Failing objects and null the
    // list has 2 entries, and the three failures give one warning. In the reference case 9 is
    // unknown and 5 has failed, but 6 was decoded inside 5 and can still be referred to, so 1
    // entry is left.
    const Case cases[] = {
        {"<zv:array><zv:string zva:string=\"a\"/><zv:string zva:string=\"b\"/></zv:array>", listOf(2), {}},
        // A class that does not exist, twice: one warning.
        {"<zv:array><tf:Nope zva:oid=\"1\"/><zv:string zva:string=\"a\"/><tf:Nope zva:oid=\"2\"/></zv:array>", listOf(1), {invalidNull}},
        {"<zv:array><zv:unheard-of/></zv:array>", listOf(0), {invalidNull}},
        // Platform classes are never made from a document.
        {"<zv:array><tf:NSDate zva:oid=\"1\"/></zv:array>", listOf(0), {QStringLiteral("Undecodable class: Unknown object class found:NSDate.")}},
        {"<zv:array><zv:text/></zv:array>", listOf(0),
         {QStringLiteral("Undecodable class: Unknown object class found:NSMutableAttributedString.")}},
        // Only boxed points are read.
        {"<zv:array><zv:value zva:type=\"{CGSize=dd}\" zva:w=\"1\" zva:h=\"2\"/><zv:value/></zv:array>", listOf(0),
         {QStringLiteral("Invalid object: Invalid object of class NSValue ignored.")}},
        // Elements without their attributes do not crash the read.
        {"<zv:array><zv:string/><zv:object-ref/><zv:number/><zv:index-path><zv:index/></zv:index-path></zv:array>",
         [](const Value& v) { return v.toList().size() == 2 && v.toList()[0] == Value(0LL); },
         {QStringLiteral("Invalid object: Invalid object of class NSString ignored.")},
         {QStringLiteral("unarchiving number of unknown type '' as a long long")}},
        // A failing object in the middle of an array: the array is one shorter, and the
        // parent goes on whether the object refused, threw a decoding error or another one.
        {"<zv:array><zv:null/><tf:Failing zva:oid=\"1\"><tf:mode><zv:number zva:number=\"0\" zva:type=\"i\"/></tf:mode></tf:Failing>"
         "<tf:Failing zva:oid=\"2\"><tf:mode><zv:number zva:number=\"1\" zva:type=\"i\"/></tf:mode></tf:Failing>"
         "<tf:Failing zva:oid=\"3\"><tf:mode><zv:number zva:number=\"2\" zva:type=\"i\"/></tf:mode></tf:Failing><zv:null/></zv:array>",
         listOf(2), {QStringLiteral("Invalid object: Invalid object of class Failing ignored.")},
         {QStringLiteral("Exception when decoding Failing : unusable data"), QStringLiteral("Exception when decoding Failing : broken invariant")}},
        // References: to an object not (yet) decoded, to a failed one, and to the later
        // of two elements with one identity.
        {"<zv:array><zv:object-ref zva:oid=\"9\"/>"
         "<tf:Failing zva:oid=\"5\"><tf:inside><tf:Item zva:oid=\"6\"/></tf:inside></tf:Failing><zv:object-ref zva:oid=\"5\"/>"
         "<zv:object-ref zva:oid=\"6\"/></zv:array>",
         [](const Value& v) { return v.toList().size() == 1 && v.toList()[0].objectAs<Item>(); },
         {QStringLiteral("Invalid object: Invalid object of class Failing ignored.")}},
        {"<zv:array><tf:Item zva:oid=\"1\"><tf:name><zv:string zva:string=\"first\"/></tf:name></tf:Item>"
         "<tf:Item zva:oid=\"1\"><tf:name><zv:string zva:string=\"second\"/></tf:name></tf:Item><zv:object-ref zva:oid=\"1\"/></zv:array>",
         [](const Value& v) { return v.toList().size() == 3 && v.toList()[2].objectAs<Item>()->name == QStringLiteral("second"); }, {}},
        // A root that fails gives nil with its warning.
        {"<tf:Nope zva:oid=\"1\"/>", isNil, {invalidNull}},
        // Keys: version 3 takes them from the entries, other versions from the entry names;
        // keys beginning with "NS" are skipped, entries without a value left out.
        {"<zv:property-map zva:version=\"3\"><zv:property-key zva:value=\"NSFont\"><zv:null/></zv:property-key>"
         "<zv:property-key zva:value=\"k\"><zv:null/></zv:property-key><zv:property-key zva:value=\"empty\"/>"
         "<zv:property-key zva:value=\"bad\"><tf:Nope/></zv:property-key></zv:property-map>",
         [](const Value& v) { return v.toMap().keys() == QStringList{QStringLiteral("k")}; }, {invalidNull}},
        {"<zv:property-map><tf:first><zv:number zva:number=\"1\" zva:type=\"i\"/></tf:first><NSBad><zv:null/></NSBad></zv:property-map>",
         [](const Value& v) { return v.toMap().keys() == QStringList{QStringLiteral("first")}; }, {}},
    };
    for (const Case& c : cases) {
        // A new log and a new warning list for each case, so nothing an earlier case reported can
        // satisfy or spoil this one.
        LogCapture log;
        QStringList warnings;
        const Value root = unarchive(document(c.body), &warnings);
        EXPECT_TRUE(c.rootIsRight(root)) << c.body << "\n gives " << root.description().toStdString();
        EXPECT_EQ(warnings, c.warnings) << c.body;
        for (const QString& line : c.logged)
            EXPECT_TRUE(log.contains(line)) << line.toStdString() << "\n" << log.lines().join(u'\n').toStdString();
    }
}

TEST_F(ZVXMLUnarchiverTest, IdentitiesAreOpaqueStrings)
{
    // Items named after their identities, then a reference to each identity. "1100" is
    // first far beyond the numbers seen and later near them, given to a second item;
    // "02" and "2" are different identities.
    auto item = [](const QByteArray& oid, const QByteArray& name) {
        return "<tf:Item zva:oid=\"" + oid + "\"><tf:name><zv:string zva:string=\"" + name + "\"/></tf:name></tf:Item>";
    };
    // The last identity has twenty digits and does not fit into 64 bits, so a reader that turned
    // identities into integers could not keep it.
    const QList<QByteArray> first = {"1100", "2", "02", "abc", "0", "99999999999999999999"};
    QByteArray body = "<zv:array>";
    for (const QByteArray& oid : first)
        body += item(oid, oid);
    // Adds the identities 3 to 59, a dense run that makes "59" a known identity and "60" the first
    // unknown one after it.
    for (int i = 3; i < 60; ++i)
        body += item(QByteArray::number(i), QByteArray::number(i));
    // From here on "1100" means this second item, as a later element replaces an earlier one of
    // the same identity.
    body += item("1100", "1100 again");
    const QList<QByteArray> referred = {"1100", "2", "02", "abc", "0", "99999999999999999999", "59", "60"};
    for (const QByteArray& oid : referred)
        body += "<zv:object-ref zva:oid=\"" + oid + "\"/>";
    body += "</zv:array>";
    const platform::ValueList list = unarchive(document(body.constData())).toList();
    QStringList names;
    // Looks at the references alone, at the end of the list. There are 6 + 57 + 1 = 64 items
    // before them, and 7 of the 8 references are kept, so the list has 71 entries and i runs from
    // 64 to 70.
    for (qsizetype i = list.size() - (referred.size() - 1); i < list.size(); ++i)
        names << list[i].objectAs<Item>()->name;
    // The reference to "60", which no element has, reads as nil and is left out.
    EXPECT_EQ(names, (QStringList{"1100 again", "2", "02", "abc", "0", "99999999999999999999", "59"}));
}

TEST_F(ZVXMLUnarchiverTest, KeyedReadsOfMissingAndEmptyKeys)
{
    // The record has one key without an element, one small and one large number, and a point
    // without its y; "missing" does not occur at all.
    const QByteArray data = document(
        "<tf:Record zva:oid=\"1\"><tf:empty/><tf:two><zv:number zva:number=\"2\" zva:type=\"c\"/></tf:two>"
        "<tf:big><zv:number zva:number=\"5000000000\" zva:type=\"q\"/></tf:big>"
        "<tf:where><zv:point zva:x=\"1.5\"/></tf:where></tf:Record>");
    LogCapture log;
    // The messages about keys that are checked at the end are looked for at debug level; the level
    // is global and is set to warnings again after the read.
    zvSetLoggingLevel(ZVLogLevelDebug);
    // The expectations sit in the hook, and a hook that never ran would pass unnoticed without
    // this flag.
    bool checked = false;
    Record::onDecode = [&](Record&, platform::Coder& coder) {
        EXPECT_TRUE(coder.containsValueForKey(u"empty"));
        EXPECT_TRUE(coder.decodeObjectForKey(u"empty").isNil());
        EXPECT_FALSE(coder.containsValueForKey(u"missing"));
        EXPECT_TRUE(coder.decodeObjectForKey(u"missing").isNil());
        EXPECT_EQ(coder.decodeIntForKey(u"missing"), 0);
        EXPECT_EQ(coder.decodeDoubleForKey(u"empty"), 0.0);
        EXPECT_EQ(coder.decodeRectForKey(u"missing"), platform::Rect());
        // The key is there but holds a number, and reading it as bytes gives null instead of the
        // digits.
        EXPECT_TRUE(coder.decodeBytesForKey(u"two").isNull());
        // "2" is not YES for the keyed reading, but a true number object.
        EXPECT_FALSE(coder.decodeBoolForKey(u"two"));
        EXPECT_EQ(coder.decodeObjectForKey(u"two"), Value(true));
        // 5000000000 - 4294967296 = 705032704; the two wider reads below give the full number.
        EXPECT_EQ(coder.decodeIntForKey(u"big"), 705032704);   // the low 32 bits
        EXPECT_EQ(coder.decodeInt64ForKey(u"big"), 5000000000LL);
        EXPECT_EQ(coder.decodeIntegerForKey(u"big"), 5000000000LL);
        // A missing attribute reads as 0, whatever the element's name.
        EXPECT_EQ(coder.decodePointForKey(u"where"), platform::Point(1.5, 0));
        // The same element read as a size: a point has neither a width nor a height, so both are
        // 0, and the x of 1.5 is not used in their place.
        EXPECT_EQ(coder.decodeSizeForKey(u"where"), platform::Size(0, 0));
        checked = true;
        // Accepts the record, so the read gives an object; the hook's answer decides this.
        return true;
    };
    EXPECT_TRUE(unarchive(data).isObject());
    zvSetLoggingLevel(ZVLogLevelWarn);
    EXPECT_TRUE(checked);
    EXPECT_TRUE(log.contains(QStringLiteral("no keyChild for key: tf:missing")));
    EXPECT_TRUE(log.contains(QStringLiteral("no element for key: tf:empty")));
    // The two messages tell a key that is absent from a key that is present but empty, so "empty"
    // must not be reported as absent.
    EXPECT_FALSE(log.contains(QStringLiteral("no keyChild for key: tf:empty")));
}

TEST_F(ZVXMLUnarchiverTest, KeyedReadsFindTheFirstElementOfTheKeyInAnyOrder)
{
    // "a" twice; the inner record also has "a" twice and is read in the middle.
    const QByteArray data = document(
        "<tf:Record zva:oid=\"1\"><tf:a><zv:number zva:number=\"1\" zva:type=\"i\"/></tf:a>"
        "<tf:b><zv:number zva:number=\"2\" zva:type=\"i\"/></tf:b>"
        "<tf:a><zv:number zva:number=\"3\" zva:type=\"i\"/></tf:a>"
        "<tf:inner><tf:Record zva:oid=\"2\"><tf:a><zv:number zva:number=\"10\" zva:type=\"i\"/></tf:a>"
        "<tf:a><zv:number zva:number=\"30\" zva:type=\"i\"/></tf:a></tf:Record></tf:inner>"
        "<tf:c><zv:number zva:number=\"4\" zva:type=\"i\"/></tf:c></tf:Record>");
    // The keys the outer record reads, in turn; "inner" decodes the inner record,
    // "-" asks whether "missing" is there. Each read gives its first element's number.
    const struct {
        // The values match the keys one to one. "inner" and "-" give no number of their own and
        // add 0 when they went as expected, -1 when not. So a, b, inner, a, c gives 1, 2, 0, 1, 4.
        QStringList keys;
        QList<int> values;
    } cases[] = {
        {{"a", "b", "a", "c"}, {1, 2, 1, 4}},
        {{"a", "a", "b", "c", "c"}, {1, 1, 2, 4, 4}},
        {{"b", "a", "c", "a"}, {2, 1, 4, 1}},
        {{"a", "b", "inner", "a", "c"}, {1, 2, 0, 1, 4}},
        {{"a", "-", "b", "-", "a", "inner", "c"}, {1, 0, 2, 0, 1, 0, 4}},
        {{"c", "b", "a"}, {4, 2, 1}},
    };
    for (const auto& c : cases) {
        // Counts the calls of the hook within one read and has to start at 0 for each case,
        // because it is not counted down again.
        int depth = 0;
        QList<int> values, innerValues;
        Record::onDecode = [&](Record&, platform::Coder& coder) {
            // The first call is for the outer record. Decoding "inner" in the loop below calls the
            // same hook again, before the outer call has returned, and that second call ends here.
            if (++depth > 1) {
                // Reads "a" twice to show that a read does not use the element up: both give 10,
                // not 10 and then 30.
                innerValues << coder.decodeIntForKey(u"a") << coder.decodeIntForKey(u"a");
                return true;
            }
            for (const QString& key : c.keys) {
                // The outer record's keys that follow must still be looked up in the outer record:
                // "a" after "inner" is 1, not the 10 of the inner one.
                if (key == u"inner")
                    values << (coder.decodeObjectForKey(key).objectAs<Record>() ? 0 : -1);
                else if (key == u"-")
                    values << (coder.containsValueForKey(u"missing") ? -1 : 0);
                else
                    values << coder.decodeIntForKey(key);
            }
            return true;
        };
        EXPECT_TRUE(unarchive(data).isObject());
        EXPECT_EQ(values, c.values) << c.keys.join(u' ').toStdString();
        // The inner record is decoded on request, so without "inner" among the keys there are no
        // inner values to compare.
        if (c.keys.contains(u"inner")) {
            EXPECT_EQ(innerValues, (QList<int>{10, 10})) << c.keys.join(u' ').toStdString();
        }
    }
}

TEST_F(ZVXMLUnarchiverTest, OnlyRegisteredClassesAreMade)
{
    // The writer stores an object of a class the reader has not been told about; the refusal
    // happens when reading. The number after it shows that the list is read on.
    const QByteArray data = archive(Value(platform::ValueList{Value(std::make_shared<Secret>()), Value(1)}));
    EXPECT_TRUE(data.contains("<tf:Secret zva:oid=\"1\"/>"));
    QStringList warnings;
    EXPECT_EQ(unarchive(data, &warnings).toList(), platform::ValueList{Value(1)});
    // The static counter proves that no instance was decoded, which the missing list entry alone
    // would not.
    EXPECT_EQ(Secret::instancesDecoded, 0);
    EXPECT_EQ(warnings, QStringList{QStringLiteral("Invalid object: Invalid object of class (null) ignored.")});

    // Registered for one element name, under which the writer also stores it.
    ZVXMLArchiver::setClassName(QStringLiteral("secret-thing"), Secret::staticClassInfo());
    // Writer and reader have separate registries, one from class to name and one from name to
    // class, so the name has to be given to both for a round trip.
    ZVXMLUnarchiver::setClass(&Secret::staticClassInfo(), QStringLiteral("secret-thing"));
    EXPECT_EQ(ZVXMLArchiver::classNameForClass(Secret::staticClassInfo()), QStringLiteral("secret-thing"));
    EXPECT_EQ(ZVXMLUnarchiver::classForClassName(QStringLiteral("secret-thing")), &Secret::staticClassInfo());
    const QByteArray renamed = archive(Value(std::make_shared<Secret>()));
    EXPECT_TRUE(renamed.contains("<tf:secret-thing zva:oid=\"1\" ")) << renamed.toStdString();
    EXPECT_TRUE(unarchive(renamed).objectAs<Secret>());
    EXPECT_EQ(Secret::instancesDecoded, 1);
    // With a null class the very text that was read two lines above gives nil again.
    ZVXMLUnarchiver::setClass(nullptr, QStringLiteral("secret-thing"));
    EXPECT_TRUE(unarchive(renamed).isNil());
    ZVXMLArchiver::setClassName(QString(), Secret::staticClassInfo());
}

TEST_F(ZVXMLUnarchiverTest, DamagedTextsFailToLoad)
{
    // Each text breaks at a different place: nothing at all, no root, an unfinished root, an error
    // within the root, and an error after a complete root. The last one shows that a usable root
    // does not excuse what follows it.
    const char* const texts[] = {
        "",
        "<?xml version=\"1.0\"?>\n",
        // Ends before the root element is complete.
        "<?xml version=\"1.0\"?>\n<zv:array><zv:string zva:string=\"a\"/>",
        // Complete, with a syntax error inside.
        "<?xml version=\"1.0\"?>\n<zv:array><zv:string zva:string=\"a\"></zv:array></zv:array>",
        "<?xml version=\"1.0\"?>\n<zv:array><zv:string zva:string=a/></zv:array>",
        // Complete root, then damage.
        "<?xml version=\"1.0\"?>\n<zv:array/><zv:null",
    };
    for (const char* text : texts) {
        LogCapture log;
        // Holds one entry from before the call. The size of 1 checked below means that a failed
        // load neither clears the caller's list nor adds to it.
        QList<ZVXMLUnarchiver::Warning> warnings{{{QStringLiteral("type"), Value("earlier")}}};
        platform::Error error;
        const Value root = ZVXMLUnarchiver::unarchiveObjectWithData(QByteArray(text), Prefix, URL, &warnings, &error);
        EXPECT_TRUE(root.isNil()) << text;
        EXPECT_EQ(warnings.size(), 1) << text;
        EXPECT_EQ(error.domain(), ZVFileIOErrorDomain) << text;
        EXPECT_EQ(error.code(), ZVFileIODamagedData) << text;
        EXPECT_TRUE(log.contains(QStringLiteral("XML text cannot be read"))) << text;
    }
}

TEST_F(ZVXMLUnarchiverTest, NoEntityIsExpanded)
{
    // If entities were expanded, "&b;" would become ten times ten letters. Each further level of
    // such definitions would multiply the length by ten again.
    const QByteArray data = document(
        "<!DOCTYPE zv:array [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]>"
        "<zv:array><zv:string zva:string=\"&b;&amp;&#65;\"/></zv:array>");
    const Value root = unarchive(data);
    ASSERT_EQ(root.toList().size(), 1);
    // The declared entity stays as the text it was written with, while the predefined "&amp;" and
    // the character reference "&#65;" are still turned into "&" and "A".
    EXPECT_EQ(root.toList().first().toString(), QStringLiteral("&b;&A"));
}

TEST_F(ZVXMLUnarchiverTest, NameSwizzlerRenamesKeysBack)
{
    const QByteArray data = document(
        "<zv:property-map zva:version=\"3\"><zv:property-key zva:value=\"zv:font-name\"><zv:null/></zv:property-key>"
        "<zv:property-key zva:value=\"Token\"><zv:null/></zv:property-key>"
        "<zv:property-key zva:value=\"NSLink\"><zv:null/></zv:property-key></zv:property-map>");
    auto reader = ZVXMLUnarchiver::initWithData(data);
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->currentNameSwizzler(), nullptr);
    // Maps the name in the document to the name the caller gets, and has to be pushed before
    // decoding starts. The new name begins with "NS" and is kept all the same, whereas "NSLink",
    // which stands in the document like that, is skipped.
    reader->pushNameSwizzler({{QStringLiteral("zv:font-name"), QStringLiteral("NSFontAttributeName")}});
    LogCapture log;
    const Value root = reader->decodeRootObject();
    reader->popNameSwizzler();
    EXPECT_EQ(reader->currentNameSwizzler(), nullptr);
    EXPECT_EQ(root.toMap().keys(), (QStringList{QStringLiteral("NSFontAttributeName"), QStringLiteral("Token")}));
    EXPECT_TRUE(log.contains(QStringLiteral("skipping decoding key: 'NSLink'")));
}

// A value kind of another kit, plugged in the way the graphics kit adds its values.
class Swatch final : public platform::CustomValue {
public:
    explicit Swatch(double g) : grey(g) {}
    QString typeName() const override { return QStringLiteral("ZVSwatch"); }
    // The cast is unchecked, so `other` has to be a Swatch. The comparison of the whole lists
    // below ends up here, as the decoded swatch is a different instance.
    bool isEqual(const CustomValue& other) const override { return grey == static_cast<const Swatch&>(other).grey; }
    // Uses the same field as isEqual, so that equal swatches have equal hashes.
    std::size_t hash() const override { return std::hash<double>()(grey); }
    double grey;
};

TEST_F(ZVXMLUnarchiverTest, KitValueCodersJoinThroughTheRegistries)
{
    const Value list(platform::ValueList{Value(std::make_shared<Swatch>(0.25))});
    // Without the kit: an element named after the class, refused by the reader.
    EXPECT_EQ(rootContent(archive(list)), QByteArray("<tf:ZVSwatch zva:oid=\"1\"/>"));

    // The encoder writes the whole element itself, which is why the element has no zva:oid, unlike
    // the one written without the kit. Each openElement needs its closeElement.
    ZVXMLArchiver::setValueEncoder(QStringLiteral("ZVSwatch"), [](ZVXMLArchiver& archiver, const Value& v) {
        archiver.openElement("zv:swatch");
        archiver.addRealAttribute("zva:w", v.customAs<Swatch>()->grey);
        archiver.closeElement();
    });
    // The reader goes from element name to class name here and from class name to decoder below,
    // so both must be registered with the same class name. The null string answers for names this
    // kit does not know.
    ZVXMLUnarchiver::setGraphicsKitClassLookup([](const QString& name) {
        return name == QLatin1String("zv:swatch") ? QStringLiteral("ZVSwatch") : QString();
    });
    ZVXMLUnarchiver::setValueDecoder(QStringLiteral("ZVSwatch"), [](ZVXMLUnarchiver& unarchiver) {
        // The optional read tells a missing attribute from a grey of 0; the plain read would make
        // a valid swatch of both.
        const std::optional<double> w = unarchiver.element().optionalRealAttribute("zva:w");
        return w ? Value(std::make_shared<Swatch>(*w)) : Value();
    });
    const QByteArray data = archive(list);
    EXPECT_EQ(rootContent(data), QByteArray("<zv:swatch zva:w=\"0.25\"/>"));
    QStringList warnings;
    EXPECT_EQ(unarchive(data, &warnings), list);
    // A decoder's nil is an invalid object of its class.
    EXPECT_TRUE(unarchive(document("<zv:array><zv:swatch/></zv:array>"), &warnings).toList().isEmpty());
    EXPECT_EQ(warnings, QStringList{QStringLiteral("Invalid object: Invalid object of class ZVSwatch ignored.")});

    // These registries are static too, and the swatch coders would otherwise stay in force for the
    // tests that follow.
    ZVXMLArchiver::setValueEncoder(QStringLiteral("ZVSwatch"), {});
    ZVXMLUnarchiver::setValueDecoder(QStringLiteral("ZVSwatch"), {});
    ZVXMLUnarchiver::setGraphicsKitClassLookup({});
}

// What value decoders read elements with: attributes by type (missing and damaged ones
// answer 0, nothing or false), children, the nodes after an element, and a null element
// that answers every question safely.
TEST_F(ZVXMLUnarchiverTest, ElementAccessorsOfValueDecoders)
{
    using Element = ZVXMLUnarchiver::Element;
    ZVXMLUnarchiver::setGraphicsKitClassLookup([](const QString& name) {
        return name == QLatin1String("zv:probe") ? QStringLiteral("ZVProbe") : QString();
    });
    bool decoded = false;
    // The decoder refers to the local `decoded`, so it has to be taken out again before this test
    // returns.
    ZVXMLUnarchiver::setValueDecoder(QStringLiteral("ZVProbe"), [&](ZVXMLUnarchiver& unarchiver) {
        decoded = true;
        const Element e = unarchiver.element();
        EXPECT_EQ(e.name(), QByteArrayView("zv:probe"));
        EXPECT_TRUE(e.hasName("zv:probe"));

        struct Real {
            const char* attribute;
            double value;
            std::optional<double> optional;
        };
        // A number is read as far as it goes: "2.5cm" gives 2.5 and "1e-3" gives 0.001. "x1" does
        // not begin with a number, so like the empty and the missing attribute it gives 0 from the
        // plain read and nothing from the optional one.
        for (const Real& r : {Real{"zva:r", 1.5, 1.5}, Real{"zva:prefix", 2.5, 2.5}, Real{"zva:e", 0.001, 0.001},
                              Real{"zva:bad", 0, std::nullopt}, Real{"zva:empty", 0, std::nullopt},
                              Real{"zva:missing", 0, std::nullopt}}) {
            SCOPED_TRACE(r.attribute);
            EXPECT_EQ(e.realAttribute(r.attribute), r.value);
            EXPECT_EQ(e.optionalRealAttribute(r.attribute), r.optional);
        }
        EXPECT_EQ(e.integerAttribute("zva:n"), -42);
        EXPECT_EQ(e.integerAttribute("zva:missing"), 0);
        EXPECT_TRUE(e.attributeIs("zva:s", "caf\xc3\xa9"));
        // Compares text, not numbers: the attribute is "1.5", which is not "1.50".
        EXPECT_FALSE(e.attributeIs("zva:r", "1.50"));
        EXPECT_FALSE(e.attributeIs("zva:missing", ""));
        EXPECT_EQ(e.stringAttribute("zva:s"), QString::fromUtf8("caf\xc3\xa9"));
        EXPECT_TRUE(e.stringAttribute("zva:missing").isNull());
        // An empty attribute gives an empty string that is not null, a missing one a null string;
        // callers can tell the two apart by isNull().
        EXPECT_TRUE(e.stringAttribute("zva:empty").isEmpty());
        EXPECT_FALSE(e.stringAttribute("zva:empty").isNull());
        EXPECT_TRUE(e.hasAttribute("zva:empty"));
        EXPECT_FALSE(e.hasAttribute("zva:missing"));
        EXPECT_TRUE(e.attributeText("zva:missing").isNull());
        // The attribute is "a%20b%": the complete escape becomes a space, and the lone percent
        // sign at the end stays as it is.
        EXPECT_EQ(e.unescapedStringAttribute("zva:escaped"), QStringLiteral("a b%"));

        const Element first = e.firstChild();
        EXPECT_EQ(first.integerAttribute("zva:k"), 1);
        // Between the second child and the last one lies a CDATA section, which nextSibling passes
        // over, as it gives elements only.
        EXPECT_EQ(e.firstChild("zv:second").nextSibling().integerAttribute("zva:k"), 2);
        EXPECT_EQ(first.nextSibling("zv:first").integerAttribute("zva:k"), 2);
        // At the end of the children the result is a null element, which tests as false.
        EXPECT_FALSE(first.nextSibling("zv:first").nextSibling());
        EXPECT_FALSE(e.firstChild("zv:none"));
        QStringList following;
        // Visits what comes after `first`, not `first` itself, in document order. For text the
        // element is null, so the element is tested first; CDATA arrives as ordinary text.
        first.forEachFollowingNode([&](QByteArrayView text, Element element) {
            following << (element ? QStringLiteral("<%1>").arg(QString::fromUtf8(element.name())) : QString::fromUtf8(text));
        });
        EXPECT_EQ(following, (QStringList{QStringLiteral("one"), QStringLiteral("<zv:second>"), QStringLiteral("two"),
                                          QStringLiteral("<zv:first>")}));

        // A default-constructed element stands for "not there", as the searches above return it,
        // so decoders can chain calls without testing each step.
        const Element none;
        EXPECT_TRUE(none.name().isEmpty());
        EXPECT_FALSE(none.hasName("zv:probe"));
        EXPECT_EQ(none.realAttribute("zva:r"), 0);
        EXPECT_EQ(none.optionalRealAttribute("zva:r"), std::nullopt);
        EXPECT_FALSE(none.attributeIs("zva:s", "caf\xc3\xa9"));
        EXPECT_TRUE(none.stringAttribute("zva:s").isNull());
        EXPECT_FALSE(none.firstChild() || none.nextSibling());
        bool visited = false;
        none.forEachFollowingNode([&](QByteArrayView, Element) { visited = true; });
        EXPECT_FALSE(visited);
        EXPECT_EQ(unarchiver.decodeObject(none), Value());
        return Value(true);
    });
    QStringList warnings;
    unarchive(document("<zv:array><zv:probe zva:r=\"1.5\" zva:n=\"-42\" zva:bad=\"x1\" zva:prefix=\"2.5cm\" "
                       "zva:e=\"1e-3\" zva:s=\"caf\xc3\xa9\" zva:escaped=\"a%20b%\" zva:empty=\"\">"
                       "<zv:first zva:k=\"1\"/>one<zv:second/><![CDATA[two]]><zv:first zva:k=\"2\"/>"
                       "</zv:probe></zv:array>"),
              &warnings);
    // Without this the test would pass even if the decoder was never called and none of its
    // expectations ran.
    EXPECT_TRUE(decoded);
    ZVXMLUnarchiver::setValueDecoder(QStringLiteral("ZVProbe"), {});
    ZVXMLUnarchiver::setGraphicsKitClassLookup({});
}

}  // namespace

TEST_F(ZVXMLUnarchiverTest, AllowedClassesLimitWhatIsMade)
{
    auto sheet = std::make_shared<Sheet>();
    sheet->title = QStringLiteral("Sheet");
    auto item = std::make_shared<Item>();
    item->name = QStringLiteral("a");
    sheet->items = {Value(item), Value(QStringLiteral("text")), Value(7)};
    const QByteArray data = archive(sheet);

    // Makes a new reader for each call, because the list of allowed classes belongs to the reader
    // and has to be set before it reads.
    auto read = [&](const QStringList& allowed, QList<ZVXMLUnarchiver::Warning>* warnings) {
        std::unique_ptr<ZVXMLUnarchiver> reader = ZVXMLUnarchiver::initWithData(data);
        // An ASSERT would not compile here, since it returns without a value and this lambda
        // returns one.
        EXPECT_TRUE(reader);
        reader->setAllowedClasses(allowed);
        return reader->unarchiveObjectWithCustomNamespacePrefix(Prefix, URL, warnings);
    };
    // The sheet may be made, its item not: the item is left out of the list, the other
    // values are read.
    QList<ZVXMLUnarchiver::Warning> warnings;
    const auto limited = read({QStringLiteral("Sheet")}, &warnings).objectAs<Sheet>();
    ASSERT_TRUE(limited);
    EXPECT_EQ(limited->title, QStringLiteral("Sheet"));
    EXPECT_EQ(limited->items, (platform::ValueList{Value(QStringLiteral("text")), Value(7)}));
    ASSERT_EQ(warnings.size(), 1);
    // The warning names Item, because the class is registered and was found but is not allowed
    // here; an unregistered class is reported as "(null)".
    EXPECT_EQ(warnings[0].value(QStringLiteral("description")).toString(), QStringLiteral("Invalid object of class Item ignored."));
    // A root of another class is nothing at all.
    EXPECT_TRUE(read({QStringLiteral("Item")}, nullptr).isNil());
    // Without a list every registered class is made.
    const auto all = read({}, nullptr).objectAs<Sheet>();
    ASSERT_TRUE(all);
    // The item, the text and the number are all back, so an empty list means no limit and not that
    // nothing is allowed.
    EXPECT_EQ(all->items.size(), 3);
}
