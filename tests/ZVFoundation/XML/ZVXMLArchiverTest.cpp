/*
 * Builds small object graphs, archives them to XML bytes in memory, compares the text with
 * literals and in many tests reads the bytes back to compare the values. The tests go through
 * archive, unarchive and rootContent, or drive a ZVXMLArchiver directly when they need a swizzler
 * or a value encoder. Record is the flexible piece: its fields say which encode call is made for
 * which key, and its static onDecode hook lets a test issue the matching decode calls. The hook,
 * the bundle values, class names, value encoders, log level and locale are process-wide, so a test
 * that changes one must restore it or rely on the fixture to set it again.
 */
#include "XMLTestSupport.h"

#include <tests/support/LogCapture.h>

#include <Platform/Core/Bundle.h>
#include <Platform/Core/IndexPath.h>
#include <ZVFoundation/Logging/ZVLog.h>
#include <ZVFoundation/XML/ZVXMLArchiver.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>

#include <tinyxml2.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

using namespace xmltest;
using namespace tftest;
using platform::Value;
using Op = Record::Op;

// Puts the process-wide inputs of the output, the registered classes and the bundle values, into a
// known state before each test, so that the literals in the tests hold in whatever order they run.
class ZVXMLArchiverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        registerTestClasses();
        platform::Bundle& bundle = platform::Bundle::mainBundle();
        // These two values come out in the root tag as zv:version and zv:generator. They are set
        // anew for each test because RootAttributesAndNamesFollowPrefixAndBundle clears them on
        // the shared main bundle and leaves them cleared.
        bundle.setInfoValue(platform::CFBundleVersionKey, QStringLiteral("7.1"));
        bundle.setInfoValue(platform::CFBundleIdentifierKey, QStringLiteral("com.zorvane.toonfold"));
    }
    // The hooks assigned in the tests capture locals by reference. One left in place after its
    // test would write through dangling references the next time a Record is decoded.
    void TearDown() override { Record::onDecode = nullptr; }

    // Takes the list by value and moves it in, so a braced list can be passed directly. The fields
    // come out as children of the root in list order, which is the order the literals compared
    // with rootContent rely on.
    static std::shared_ptr<Record> record(QList<Record::Field> fields)
    {
        auto r = std::make_shared<Record>();
        r->fields = std::move(fields);
        return r;
    }

    // The sheet of the format's example: two items, the second naming the sheet as its
    // owner conditionally.
    static std::shared_ptr<Sheet> exampleSheet()
    {
        auto sheet = std::make_shared<Sheet>();
        sheet->title = QStringLiteral("Page one");
        // Chosen to show the six significant digits of geometry: 1234.5678 is written as 1234.57,
        // while 0.1 stays 0.1.
        sheet->origin = platform::Point(1234.5678, 0.1);
        auto a = std::make_shared<Item>();
        a->name = QStringLiteral("a");
        auto b = std::make_shared<Item>();
        b->name = QStringLiteral("b");
        // The sheet is already being written under oid 1 when b is reached, so this conditional
        // reference comes out as an object-ref to 1. Item a has no owner and gets no owner element
        // at all.
        b->owner = sheet;
        sheet->items = {Value(a), Value(b)};
        return sheet;
    }

    // The build date is the compiler's; put a marker in its place after checking its form.
    static QByteArray withoutBuildDate(QByteArray data)
    {
        // The day is padded to two characters with a blank, hence the blank in the first class.
        // The blank before the attribute name is part of the match, so the replacement has to
        // start with one as well.
        static const QRegularExpression date(QStringLiteral(R"re( zv:app_build_date="([A-Z][a-z]{2} [ 1-3][0-9] [0-9]{4})")re"));
        QString text = QString::fromUtf8(data);
        // A fatal assertion cannot be used here because the function returns a value. If the form
        // is wrong, the text goes on without the marker and the caller's comparison with DATE
        // fails too.
        EXPECT_TRUE(date.match(text).hasMatch()) << text.left(400).toStdString();
        text.replace(date, QStringLiteral(" zv:app_build_date=\"DATE\""));
        return text.toUtf8();
    }
};

TEST_F(ZVXMLArchiverTest, SheetExampleHasTheDescribedElementsByteForByte)
{
    const QByteArray data = archive(exampleSheet());
    // With the break at index 21 the root tag starts at byte 22, the offset that other tests pass
    // to mid() to skip the declaration. The count below shows that no further break or indentation
    // stands between the elements.
    ASSERT_EQ(data.indexOf('\n'), 21);   // the declaration line is 22 bytes with its break
    EXPECT_EQ(data.count('\n'), 1);
    // Attribute order is part of the check: the root's own oid comes first, then the namespace
    // declarations, then the zv attributes. Nested objects carry just their oid.
    const QByteArray expected =
        "<?xml version=\"1.0\"?>\n"
        "<tf:Sheet zva:oid=\"1\" xmlns:tf=\"http://www.zorvane.com/toonfold/2014\" xmlns:zv=\"http://www.zorvane.com/xml/zv\" "
        "xmlns:zva=\"http://www.zorvane.com/xml/zva\" zv:app_build_date=\"DATE\" zv:system-version=\"1000\" zv:version=\"7.1\" "
        "zv:generator=\"com.zorvane.toonfold\" zv:platform=\"OS X\">"
        "<tf:title><zv:string zva:string=\"Page%20one\"/></tf:title>"
        "<tf:origin><zv:point zva:x=\"1234.57\" zva:y=\"0.1\"/></tf:origin>"
        "<tf:items><zv:array>"
        "<tf:Item zva:oid=\"2\"><tf:name><zv:string zva:string=\"a\"/></tf:name></tf:Item>"
        "<tf:Item zva:oid=\"3\"><tf:name><zv:string zva:string=\"b\"/></tf:name><tf:owner><zv:object-ref zva:oid=\"1\"/></tf:owner></tf:Item>"
        "</zv:array></tf:items>"
        "</tf:Sheet>";
    EXPECT_EQ(withoutBuildDate(data), expected);
}

TEST_F(ZVXMLArchiverTest, RootAttributesAndNamesFollowPrefixAndBundle)
{
    // The expected generator when the bundle has no identifier. Section -1 is what follows the
    // last slash, so "/opt/t/runner" gives "runner".
    const QString process = QCoreApplication::applicationFilePath().section(u'/', -1);
    struct Case {
        const char* prefix;
        const char* url;
        // False clears the bundle values before archiving. Nothing in the loop sets them again, so
        // such a case has to stay after the cases that need them.
        bool bundleInfo;
        // Compared as a prefix of the root tag, so a case may stop early. The second one ends once
        // xmlns:zv directly follows the oid, which shows that the tf declaration is gone.
        QString startTag;
    };
    const Case cases[] = {
        {"tf", "http://x.example/tf", true,
         QStringLiteral("<tf:Item zva:oid=\"1\" xmlns:tf=\"http://x.example/tf\" xmlns:zv=\"http://www.zorvane.com/xml/zv\" "
                        "xmlns:zva=\"http://www.zorvane.com/xml/zva\" zv:app_build_date=\"DATE\" zv:system-version=\"1000\" "
                        "zv:version=\"7.1\" zv:generator=\"com.zorvane.toonfold\" zv:platform=\"OS X\"><tf:name>")},
        // A prefix without a URL names the elements but declares nothing.
        {"tf", "", true,
         QStringLiteral("<tf:Item zva:oid=\"1\" xmlns:zv=\"http://www.zorvane.com/xml/zv\" ")},
        // No prefix: bare class and key names; no bundle values: the fallbacks.
        {"", "http://x.example/tf", false,
         QStringLiteral("<Item zva:oid=\"1\" xmlns:zv=\"http://www.zorvane.com/xml/zv\" xmlns:zva=\"http://www.zorvane.com/xml/zva\" "
                        "zv:app_build_date=\"DATE\" zv:system-version=\"1000\" zv:version=\"1.0\" zv:generator=\"") +
             process + QStringLiteral("\" zv:platform=\"OS X\"><name>")},
    };
    for (const Case& c : cases) {
        if (!c.bundleInfo) {
            platform::Bundle::mainBundle().setInfoValue(platform::CFBundleVersionKey, Value());
            platform::Bundle::mainBundle().setInfoValue(platform::CFBundleIdentifierKey, Value());
        }
        auto item = std::make_shared<Item>();
        item->name = QStringLiteral("n");
        const QByteArray data = withoutBuildDate(archive(item, QString::fromLatin1(c.prefix), QString::fromLatin1(c.url)));
        EXPECT_TRUE(data.mid(22).startsWith(c.startTag.toUtf8())) << c.prefix << "\n" << data.toStdString();
    }
}

TEST_F(ZVXMLArchiverTest, KeyedNumbersAndGeometryHaveTheirTextAndReadBack)
{
    struct Case {
        // Selects the encode call that Record makes and, in the switch below, the decode call, so
        // that the two are tested as a pair. An operation added to the table needs its own case
        // there, or decoded stays empty.
        Op op;
        Value value;
        const char* element;   // inside the key element
        // Differs from value only where the text lost digits: 1234.5678 goes out as 1234.57, and
        // 1234.57 is then what has to come back.
        Value readBack;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // The type letter follows the encode call and not the size of the number: Int and Integer both
    // write i, Int32 writes l and Int64 writes q. Floats have up to nine and doubles up to
    // seventeen significant digits, enough to restore the exact value, which is why 0.1f reads
    // 0.100000001 and 0.1 reads 0.10000000000000001.
    const Case cases[] = {
        {Op::Bool, Value(true), "<zv:number zva:number=\"1\" zva:type=\"c\"/>", Value(true)},
        {Op::Bool, Value(false), "<zv:number zva:number=\"0\" zva:type=\"c\"/>", Value(false)},
        {Op::Int, Value(-42), "<zv:number zva:number=\"-42\" zva:type=\"i\"/>", Value(-42)},
        {Op::Int32, Value(2147483647), "<zv:number zva:number=\"2147483647\" zva:type=\"l\"/>", Value(2147483647)},
        {Op::Int64, Value(std::numeric_limits<long long>::min()), "<zv:number zva:number=\"-9223372036854775808\" zva:type=\"q\"/>",
         Value(std::numeric_limits<long long>::min())},
        // Written in full; read back in full (not cut to 32 bits).
        {Op::Integer, Value(5000000000LL), "<zv:number zva:number=\"5000000000\" zva:type=\"i\"/>", Value(5000000000LL)},
        {Op::Float, Value(0.1f), "<zv:number zva:number=\"0.100000001\" zva:type=\"f\"/>", Value(0.1f)},
        {Op::Float, Value(std::numeric_limits<float>::max()), "<zv:number zva:number=\"3.40282347e+38\" zva:type=\"f\"/>",
         Value(std::numeric_limits<float>::max())},
        {Op::Double, Value(0.1), "<zv:number zva:number=\"0.10000000000000001\" zva:type=\"d\"/>", Value(0.1)},
        {Op::Double, Value(1e-300), "<zv:number zva:number=\"1e-300\" zva:type=\"d\"/>", Value(1e-300)},
        {Op::Double, Value(-inf), "<zv:number zva:number=\"-inf\" zva:type=\"d\"/>", Value(-inf)},
        // Geometry keeps six significant digits.
        {Op::Point, Value(platform::Point(1234.5678, 0.1)), "<zv:point zva:x=\"1234.57\" zva:y=\"0.1\"/>",
         Value(platform::Point(1234.57, 0.1))},
        {Op::Size, Value(platform::Size(1e-7, 123456789)), "<zv:size zva:w=\"1e-07\" zva:h=\"1.23457e+08\"/>",
         Value(platform::Size(1e-7, 123457000))},
        {Op::Rect, Value(platform::Rect(-1.5, 2, 3, 4)), "<zv:rect zva:x=\"-1.5\" zva:y=\"2\" zva:w=\"3\" zva:h=\"4\"/>",
         Value(platform::Rect(-1.5, 2, 3, 4))},
    };
    for (const Case& c : cases) {
        const QByteArray data = archive(record({{c.op, QStringLiteral("k"), c.value}}));
        EXPECT_EQ(rootContent(data), QByteArray("<tf:k>") + c.element + "</tf:k>");

        Value decoded;
        // Decoding by key needs the element of the object being decoded, so the calls are made
        // from inside the hook while the root Record is read. It is assigned anew in each pass
        // because it captures that pass's c and decoded.
        Record::onDecode = [&](Record&, platform::Coder& coder) {
            switch (c.op) {
            case Op::Bool: decoded = Value(coder.decodeBoolForKey(u"k")); break;
            case Op::Int: decoded = Value(coder.decodeIntForKey(u"k")); break;
            case Op::Int32: decoded = Value(coder.decodeInt32ForKey(u"k")); break;
            // The cast fixes the type at long long, the one the expected Value was built from,
            // whatever integer type the decode call returns.
            case Op::Int64: decoded = Value(static_cast<long long>(coder.decodeInt64ForKey(u"k"))); break;
            case Op::Integer: decoded = Value(static_cast<long long>(coder.decodeIntegerForKey(u"k"))); break;
            case Op::Float: decoded = Value(coder.decodeFloatForKey(u"k")); break;
            case Op::Double: decoded = Value(coder.decodeDoubleForKey(u"k")); break;
            case Op::Point: decoded = Value(coder.decodePointForKey(u"k")); break;
            case Op::Size: decoded = Value(coder.decodeSizeForKey(u"k")); break;
            case Op::Rect: decoded = Value(coder.decodeRectForKey(u"k")); break;
            default: break;
            }
            return true;
        };
        // Stops at a root that did not decode. The hook might not have run then, and comparing an
        // empty decoded value would hide the real cause.
        ASSERT_TRUE(unarchive(data).isObject()) << c.element;
        EXPECT_EQ(decoded, c.readBack) << c.element << " read back as " << decoded.description().toStdString();
    }
}

// Key names and map keys go in as UTF-8 whatever their script and length: plain ASCII
// is narrowed straight into the text, anything else takes the UTF-8 form.
TEST_F(ZVXMLArchiverTest, KeysOfAnyScriptAndLengthAreWrittenAsUTF8)
{
    // Lengths around 128, once in pure ASCII and once with an accented letter last, so that the
    // first non-ASCII character is met only after a long ASCII run. 127 letters and the accented
    // one make 128 UTF-16 units but 129 bytes of UTF-8, so a length counted in the wrong unit
    // shows up.
    const QString keys[] = {
        QStringLiteral("k"),
        QString::fromUtf8("clé"),
        QString::fromUtf8("日本"),
        QString::fromUtf8("a😀"),
        QString(127, u'a'),
        QString(128, u'a'),
        QString(129, u'a'),
        QString(127, u'a') + QString::fromUtf8("é"),
        QString(128, u'a') + QString::fromUtf8("é"),
    };
    for (const QString& key : keys) {
        SCOPED_TRACE(key.toStdString());
        const QByteArray name = "tf:" + key.toUtf8();
        // The second key is the first with one more character, and its field goes through another
        // encode call. Both have to be written in full and found again without one being taken for
        // the other.
        const QByteArray keyed = archive(record({{Op::Int, key, Value(7)}, {Op::Point, key + u'p', Value(platform::Point(1, 2))}}));
        EXPECT_EQ(rootContent(keyed), "<" + name + "><zv:number zva:number=\"7\" zva:type=\"i\"/></" + name + "><" + name + "p><zv:point zva:x=\"1\" zva:y=\"2\"/></" + name + "p>");
        int decoded = 0;
        platform::Point point;
        Record::onDecode = [&](Record&, platform::Coder& coder) {
            decoded = coder.decodeIntForKey(key);
            point = coder.decodePointForKey(key + u'p');
            return true;
        };
        ASSERT_TRUE(unarchive(keyed).isObject());
        EXPECT_EQ(decoded, 7);
        EXPECT_EQ(point, platform::Point(1, 2));

        // The appended ampersand needs an escape at the very end of the key, so all the text
        // before it has to come through whole: "k&" is written as "k&amp;".
        const Value map(platform::ValueMap{{key, Value(1)}, {key + u'&', Value(2)}});
        const QByteArray mapped = archive(map);
        EXPECT_TRUE(mapped.contains("<zv:property-key zva:value=\"" + key.toUtf8() + "\"><zv:number zva:number=\"1\" zva:type=\"i\"/>"))
            << mapped.toStdString();
        EXPECT_TRUE(mapped.contains("<zv:property-key zva:value=\"" + key.toUtf8() + "&amp;\"><zv:number zva:number=\"2\" zva:type=\"i\"/>"))
            << mapped.toStdString();
        EXPECT_EQ(unarchive(mapped), map);
    }
}

TEST_F(ZVXMLArchiverTest, NumberObjectsKeepTheirTypeCodes)
{
    using platform::NumberType;
    struct Case {
        Value number;
        const char* element;
        char readBackCode;   // the reader knows c, i, l, q, I, L, Q, f, d; others come back as q
        bool warns;
    };
    // The extremes catch a detour through a narrower or signed type: 18446744073709551615 would
    // turn into -1 as a signed 64-bit number, and 9007199254740993, which is 2^53 + 1, would be
    // rounded to 9007199254740992 as a double. The smallest int is spelled -2147483647 - 1 because
    // 2147483648 does not fit an int before the minus sign is applied.
    const Case cases[] = {
        {Value(true), "<zv:number zva:number=\"1\" zva:type=\"c\"/>", 'c', false},
        {Value::numberWithType(NumberType::Char, 65), "<zv:number zva:number=\"65\" zva:type=\"c\"/>", 'c', false},
        {Value::numberWithType(NumberType::Short, -3), "<zv:number zva:number=\"-3\" zva:type=\"s\"/>", 'q', true},
        {Value::numberWithType(NumberType::Int, -2147483647 - 1), "<zv:number zva:number=\"-2147483648\" zva:type=\"i\"/>", 'i', false},
        {Value::numberWithType(NumberType::Long, 1LL << 40), "<zv:number zva:number=\"1099511627776\" zva:type=\"l\"/>", 'l', false},
        {Value::numberWithType(NumberType::LongLong, -7), "<zv:number zva:number=\"-7\" zva:type=\"q\"/>", 'q', false},
        {Value::numberWithType(NumberType::UnsignedChar, 200), "<zv:number zva:number=\"200\" zva:type=\"C\"/>", 'q', true},
        {Value::numberWithType(NumberType::UnsignedShort, 65535), "<zv:number zva:number=\"65535\" zva:type=\"S\"/>", 'q', true},
        {Value::numberWithType(NumberType::UnsignedInt, 4294967295U), "<zv:number zva:number=\"4294967295\" zva:type=\"I\"/>", 'I', false},
        {Value::numberWithType(NumberType::UnsignedLong, 18446744073709551615ULL),
         "<zv:number zva:number=\"18446744073709551615\" zva:type=\"L\"/>", 'L', false},
        {Value::numberWithType(NumberType::UnsignedLongLong, 9007199254740993ULL),
         "<zv:number zva:number=\"9007199254740993\" zva:type=\"Q\"/>", 'Q', false},
        {Value(0.5f), "<zv:number zva:number=\"0.5\" zva:type=\"f\"/>", 'f', false},
        {Value(-2.25), "<zv:number zva:number=\"-2.25\" zva:type=\"d\"/>", 'd', false},
    };
    for (const Case& c : cases) {
        // Wrapped in a list so that rootContent yields the number's element alone, without a key
        // element around it.
        const QByteArray data = archive(Value(platform::ValueList{c.number}));
        EXPECT_EQ(rootContent(data), QByteArray(c.element)) << c.element;
        // Starts after the archiving, so it holds only what is logged while reading.
        LogCapture log;
        QStringList warnings;
        const Value list = unarchive(data, &warnings);
        ASSERT_EQ(list.toList().size(), 1) << c.element;
        const Value back = list.toList().first();
        EXPECT_EQ(back.typeCode(), c.readBackCode) << c.element;
        // The conditional operator binds last, so this reads: a number that is a boolean or whose
        // code is not c comes back equal to itself, anything else as true. The one row that takes
        // the second branch is the Char 65, because code c is read as a boolean.
        EXPECT_EQ(back, c.number.isBoolean() || c.number.typeCode() != 'c' ? c.number : Value(true)) << c.element;
        // A type code the reader does not know is reported in the log and not in the warnings
        // list, which has to stay empty even for s, C and S.
        EXPECT_EQ(log.contains(QStringLiteral("unarchiving number of unknown type")), c.warns) << c.element;
        EXPECT_TRUE(warnings.isEmpty());
    }
}

TEST_F(ZVXMLArchiverTest, StringsEscapeEveryByteThatMayNotStandInAURL)
{
    struct Case {
        QString text;
        const char* attribute;   // as it stands in the file, after the XML escapes
    };
    // Two escapes apply in turn, percent first and XML second. An ampersand or apostrophe may
    // stand in a URL and is left to the XML step, while a quote or "<" has already become %22 or
    // %3C. Escapes are made per UTF-8 byte, so the row of three characters gives 2 + 3 + 4 = 9 of
    // them.
    const Case cases[] = {
        {QStringLiteral("Az09-_.!~*'()"), "Az09-_.!~*&apos;()"},
        {QStringLiteral(";/?:@&=+$,"), ";/?:@&amp;=+$,"},
        {QStringLiteral("a b\tc\nd\re"), "a%20b%09c%0Ad%0De"},
        {QString::fromLatin1("\x01\x1f\x7f"), "%01%1F%7F"},
        {QStringLiteral("%\"<>\\^`{}|[]#"), "%25%22%3C%3E%5C%5E%60%7B%7D%7C%5B%5D%23"},
        {QString::fromUtf8("é日😀"), "%C3%A9%E6%97%A5%F0%9F%98%80"},
        {QStringLiteral("  two blanks each side  "), "%20%20two%20blanks%20each%20side%20%20"},
        {QString(), ""},
    };
    for (const Case& c : cases) {
        const QByteArray data = archive(Value(platform::ValueList{Value(c.text)}));
        EXPECT_EQ(rootContent(data), QByteArray("<zv:string zva:string=\"") + c.attribute + "\"/>");
        const Value back = unarchive(data);
        ASSERT_EQ(back.toList().size(), 1);
        // QString compares null and empty as equal, so the row without text does not pin down
        // which of the two comes back.
        EXPECT_EQ(back.toList().first().toString(), c.text) << c.attribute;
    }
    // The reader undoes lower-case escapes too and keeps a "%" that starts no escape.
    EXPECT_EQ(ZVXMLUnarchiver::percentUnescapedString("%c3%a9 100% %4"), QString::fromUtf8("é 100% %4"));
}

TEST_F(ZVXMLArchiverTest, ContainersHaveTheirElements)
{
    // A value that cannot be encoded leaves no trace: the date and the bytes are missing from the
    // list, and in the map the whole entry "when" goes, key included, so that no key is left
    // without a value.
    const Value list(platform::ValueList{
        Value(1), Value("x"), Value::null(), platform::IndexPath::value({0, 7}), Value(platform::Point(1, 2)),
        Value(QDateTime::fromSecsSinceEpoch(0)), Value(QByteArray("raw")),   // no encoder: left out
        Value(platform::ValueMap{{QStringLiteral("when"), Value(QDateTime::fromSecsSinceEpoch(0))}, {QStringLiteral("k&<"), Value(2.5)}}),
    });
    // Inside a container a point is a zv:value with a type attribute, unlike the zv:point written
    // when it is encoded for a key.
    EXPECT_EQ(rootContent(archive(list)),
              QByteArray("<zv:number zva:number=\"1\" zva:type=\"i\"/>"
                         "<zv:string zva:string=\"x\"/>"
                         "<zv:null/>"
                         "<zv:index-path><zv:index zva:value=\"0\"/><zv:index zva:value=\"7\"/></zv:index-path>"
                         "<zv:value zva:type=\"point\" zva:x=\"1\" zva:y=\"2\"/>"
                         "<zv:property-map zva:version=\"3\"><zv:property-key zva:value=\"k&amp;&lt;\">"
                         "<zv:number zva:number=\"2.5\" zva:type=\"d\"/></zv:property-key></zv:property-map>"));
}

TEST_F(ZVXMLArchiverTest, ContainersRoundTrip)
{
    // Mixes the two ways text is stored: keys get XML escapes only, while strings are
    // percent-escaped first. The empty list and the empty map have to come back as empty
    // containers and not as null.
    const Value inner(platform::ValueMap{
        {QStringLiteral("path"), platform::IndexPath::value({3, 0, 4294967295ULL})},
        {QStringLiteral("none"), Value::null()},
        {QStringLiteral("list"), Value(platform::ValueList{Value(1.5), Value(platform::ValueList{}), Value(platform::ValueMap{})})},
        {QStringLiteral("key with blanks & <marks>"), Value(QStringLiteral("line\nbreak"))},
    });
    const Value graph(platform::ValueList{inner, Value(platform::Point(-0.5, 3)), Value(false), Value(QString())});
    QStringList warnings;
    const Value back = unarchive(archive(graph), &warnings);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(u'\n').toStdString();
    // Index positions are written as 32-bit signed numbers.
    platform::ValueMap expectedInner = inner.toMap();
    // 4294967295 has all of its low 32 bits set, which is -1 as a signed number. It is stored as
    // -1 and widens on reading to a 64-bit position with every bit set.
    expectedInner[QStringLiteral("path")] = platform::IndexPath::value({3, 0, std::uint64_t(-1)});
    platform::ValueList expected = graph.toList();
    expected[0] = Value(expectedInner);
    EXPECT_EQ(back, Value(expected)) << back.description().toStdString();
}

TEST_F(ZVXMLArchiverTest, DictionaryKeysWithAndWithoutSwizzler)
{
    const Value map(platform::ValueMap{
        {QStringLiteral("NSColor"), Value(1)},
        {QStringLiteral("_UIHidden"), Value(2)},
        {QStringLiteral("_NSPrivate"), Value(3)},
        {QStringLiteral("plain"), Value(4)},
        {QStringLiteral("NSFontAttributeName"), Value(5)},
    });
    struct Case {
        // With the swizzler in place, NSColor, _NSPrivate and _UIHidden have no replacement and
        // are dropped with a log message. "plain" has none either but is kept under its own name.
        bool swizzle;
        // Map order is by the original key: capitals sort before the underscore, and that before
        // small letters. A replaced name keeps the place of its original, so zv:font-name stands
        // before plain.
        QStringList written;   // in map order
        QStringList warned;
    };
    const Case cases[] = {
        {false, {"NSColor", "NSFontAttributeName", "_NSPrivate", "_UIHidden", "plain"}, {}},
        {true, {"zv:font-name", "plain"}, {"NSColor", "_NSPrivate", "_UIHidden"}},
    };
    for (const Case& c : cases) {
        LogCapture log;
        ZVXMLArchiver archiver;
        if (c.swizzle)
            archiver.pushNameSwizzler({{QStringLiteral("NSFontAttributeName"), QStringLiteral("zv:font-name")}});
        // The swizzler has to be pushed before the root is encoded for it to apply to the keys.
        archiver.encodeRootObject(map);
        const QByteArray data = archiver.xmlData();
        QStringList written;
        static const QRegularExpression key(QStringLiteral("<zv:property-key zva:value=\"([^\"]*)\""));
        for (const auto& m : key.globalMatch(QString::fromUtf8(data)))
            written << m.captured(1);
        EXPECT_EQ(written, c.written);
        for (const QString& k : c.warned)
            EXPECT_TRUE(log.contains(QStringLiteral("not encoding key: '%1'").arg(k))) << k.toStdString();
        // The count rules out further messages. Without a swizzler nothing at all may be logged.
        EXPECT_EQ(log.lines().size(), c.warned.size());
    }
}

// A key is an attribute value, which can carry neither control characters other than
// tab, line feed and carriage return (not even as references) nor U+FFFE and U+FFFF.
// Such a key is written with U+FFFD in their place and also percent-escaped, and reads
// back whole; a lone surrogate reads back as U+FFFD, in a key as in a string.
TEST_F(ZVXMLArchiverTest, MapKeysThatXMLCannotCarryTravelEscaped)
{
    const QString fffd(QChar::ReplacementCharacter);
    struct Case {
        QString key;
        // Shows whether a key needed the second attribute. The reader takes the key from
        // zva:escaped-value where there is one and otherwise from zva:value.
        QByteArray attributes;   // of the property key, as they stand in the file
        QString readBack;
    };
    // Tab, line feed and carriage return are written as references because a parser turns the bare
    // characters into blanks inside an attribute. The literal "a\x01" "b\x1f" is split since
    // "\x01b" would be read as the single character 0x1b. The lone surrogate gets no escaped copy,
    // so its replacement by U+FFFD is final.
    const Case cases[] = {
        {QStringLiteral("plain & 100%"), R"(zva:value="plain &amp; 100%")", QStringLiteral("plain & 100%")},
        {QStringLiteral("tab\tlf\ncr\r"), R"(zva:value="tab&#x09;lf&#x0A;cr&#x0D;")", QStringLiteral("tab\tlf\ncr\r")},
        {QString::fromLatin1("a\x01" "b\x1f"), "zva:value=\"a" + fffd.toUtf8() + "b" + fffd.toUtf8() + "\" zva:escaped-value=\"a%01b%1F\"",
         QString::fromLatin1("a\x01" "b\x1f")},
        {QStringLiteral("nul") + QChar(0), "zva:value=\"nul" + fffd.toUtf8() + "\" zva:escaped-value=\"nul%00\"",
         QStringLiteral("nul") + QChar(0)},
        {QString(QChar(0xFFFE)) + QChar(0xFFFF) + u'&',
         "zva:value=\"" + fffd.toUtf8() + fffd.toUtf8() + "&amp;\" zva:escaped-value=\"%EF%BF%BE%EF%BF%BF&amp;\"",
         QString(QChar(0xFFFE)) + QChar(0xFFFF) + u'&'},
        {QStringLiteral("x") + QChar(0xD800) + u'y', "zva:value=\"x" + fffd.toUtf8() + "y\"", QStringLiteral("x") + fffd + u'y'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes.toStdString());
        // The key also stands as the entry's value, a string.
        const QByteArray data = archive(Value(platform::ValueMap{{c.key, Value(c.key)}}));
        EXPECT_TRUE(data.contains("<zv:property-key " + c.attributes + "><zv:string ")) << data.toStdString();
        // Parsing with tinyxml2 directly shows that the text is well-formed by itself, apart from
        // what the unarchiver makes of the escaped attribute.
        tinyxml2::XMLDocument strict;
        EXPECT_EQ(strict.Parse(data.constData(), size_t(data.size())), tinyxml2::XML_SUCCESS);
        QStringList warnings;
        EXPECT_EQ(unarchive(data, &warnings), Value(platform::ValueMap{{c.readBack, Value(c.readBack)}}));
        EXPECT_TRUE(warnings.isEmpty());
    }
}

TEST_F(ZVXMLArchiverTest, RootDictionaryCarriesTheRootAttributesAfterItsVersion)
{
    const QByteArray data = archive(Value(platform::ValueMap{{QStringLiteral("a"), Value(1)}}));
    // For an object the oid comes before the namespace declarations, for a map its version does.
    // The comparison stops there because the attributes that follow are checked in the tests
    // above.
    EXPECT_TRUE(data.mid(22).startsWith("<zv:property-map zva:version=\"3\" xmlns:tf=")) << data.toStdString();
}

TEST_F(ZVXMLArchiverTest, ObjectsAreWrittenOnceAndReferredToAfterwards)
{
    auto shared = std::make_shared<Item>();
    shared->name = QStringLiteral("s");
    // No other field holds this item, so nothing writes it in full. The conditional field then has
    // nothing to refer to and leaves the empty element tf:maybe, the same form that an empty Value
    // gives tf:nothing.
    auto onlyConditional = std::make_shared<Item>();
    auto root = record({
        {Op::Object, QStringLiteral("first"), Value(shared)},
        {Op::Object, QStringLiteral("again"), Value(platform::ValueList{Value(shared)})},
        {Op::Conditional, QStringLiteral("maybe"), Value(onlyConditional)},
        {Op::Object, QStringLiteral("nothing"), Value()},
    });
    // The root record takes oid 1, so the shared item is 2. Its second use sits inside a list,
    // which shows that references are found across nesting levels and not just among the fields of
    // one object.
    EXPECT_EQ(rootContent(archive(root)),
              QByteArray("<tf:first><tf:Item zva:oid=\"2\"><tf:name><zv:string zva:string=\"s\"/></tf:name></tf:Item></tf:first>"
                         "<tf:again><zv:array><zv:object-ref zva:oid=\"2\"/></zv:array></tf:again>"
                         "<tf:maybe/><tf:nothing/>"));
}

// At DEBUG every value written is logged under the class it stands for, built-in values
// too; a reference to an object written before is not.
TEST_F(ZVXMLArchiverTest, EveryValueWrittenIsLoggedUnderItsClass)
{
    auto item = std::make_shared<Item>();
    item->name = QStringLiteral("s");
    const Value graph(platform::ValueList{
        Value(1), Value("x"), Value::null(), platform::IndexPath::value({2}), Value(platform::Point(1, 2)),
        Value(platform::ValueMap{{QStringLiteral("k"), Value(2.5)}}), Value(item), Value(item),
    });
    // The level applies to the whole process. It is saved here and restored before the
    // expectation, so that later tests do not run at DEBUG.
    const ZVLogLevel level = zvLoggingLevel();
    zvSetLoggingLevel(ZVLogLevelDebug);
    QStringList logged;
    {
        // The capture has a block of its own so that it ends before the level is changed back.
        LogCapture log;
        archive(graph);
        static const QRegularExpression line(QStringLiteral("\\| archiving object of class: (.*)$"));
        for (const QString& l : log.lines()) {
            if (const QRegularExpressionMatch m = line.match(l); m.hasMatch())
                logged << m.captured(1);
        }
    }
    zvSetLoggingLevel(level);
    // The order is that of writing, a container before its contents. Map keys and index positions
    // get no line of their own: the map gives NSDictionary and then NSNumber for 2.5. The last
    // NSString is the item's name, and the second use of the item adds nothing.
    EXPECT_EQ(logged.join(u' ').toStdString(), "NSArray NSNumber NSString NSNull NSIndexPath NSValue NSDictionary NSNumber Item NSString");
}

TEST_F(ZVXMLArchiverTest, ElementsOfValueEncodersHaveTheByteForm)
{
    ZVXMLArchiver archiver;
    // Nothing of this null may show up in the result below, so the second encodeRootObject has to
    // start the document over.
    archiver.encodeRootObject(Value::null());
    // Encoders are looked up by class name. This one takes effect for Record only once
    // setClassName has given that class the name ZVRun, and both have to be set before the root is
    // encoded.
    ZVXMLArchiver::setValueEncoder(QStringLiteral("ZVRun"), [](ZVXMLArchiver& a, const Value&) {
        a.openElement("zv:text");
        a.openElement("zv:tspan");
        a.addAttribute("zva:note", "a\"b&c");
        // In order: U+0001, U+FFFE, U+FFFF, U+FFFD and a tab. XML cannot carry the first three,
        // which become U+FFFD. The fourth is legal and stays, so four equal characters are
        // expected, followed by the tab as a reference.
        a.addAttribute("zva:odd", "\x01\xEF\xBF\xBE\xEF\xBF\xBF\xEF\xBF\xBD\t");
        a.addRealAttribute("zva:x", 2.5);
        a.addIntegerAttribute("zva:n", -3);
        a.encodeObject(Value(1.5), u"zv:kern");
        // A CDATA section cannot contain "]]>", so the writer splits the text between "]]" and
        // ">". "x]]>y]]]>z" becomes three sections holding "x]]", ">y]]]" and ">z".
        a.addCData("x]]>y]]]>z");
        a.closeElement();
        a.openElement("zv:tspan");
        a.closeElement();
        // Once a child has been written, the start tag of zv:text is finished and can take no more
        // attributes. The call has to throw and leave the output as it was, which the comparison
        // below confirms.
        EXPECT_THROW(a.addAttribute("zva:late", "1"), std::logic_error) << "an attribute after the content";
        a.closeElement();
    });
    auto run = std::make_shared<Record>();
    ZVXMLArchiver::setClassName(QStringLiteral("ZVRun"), Record::staticClassInfo());
    archiver.encodeRootObject(Value(platform::ValueList{Value(run)}));
    // Both registrations are static. They are undone before the fatal assertion further down,
    // which could leave the test early and have later Records written through this encoder.
    ZVXMLArchiver::setClassName(QString(), Record::staticClassInfo());
    ZVXMLArchiver::setValueEncoder(QStringLiteral("ZVRun"), {});
    const QByteArray data = archiver.xmlData();
    EXPECT_EQ(rootContent(data),
              QByteArray("<zv:text><zv:tspan zva:note=\"a&quot;b&amp;c\" "
                         "zva:odd=\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD&#x09;\" zva:x=\"2.5\" zva:n=\"-3\">"
                         "<zv:kern><zv:number zva:number=\"1.5\" zva:type=\"d\"/></zv:kern>"
                         "<![CDATA[x]]]]><![CDATA[>y]]]]]><![CDATA[>z]]></zv:tspan><zv:tspan/></zv:text>"));
    // The parser gives the sections as adjacent text that joins to the text written.
    tinyxml2::XMLDocument document;
    ASSERT_EQ(document.Parse(data.constData(), size_t(data.size())), tinyxml2::XML_SUCCESS);
    QByteArray text;
    // The steps lead from the root zv:array to zv:text, to its first zv:tspan and to zv:kern. The
    // sibling after zv:kern is the first of the CDATA sections.
    const tinyxml2::XMLNode* node = document.RootElement()->FirstChildElement()->FirstChildElement()->FirstChildElement()->NextSibling();
    for (; node && node->ToText(); node = node->NextSibling())
        text += node->Value();
    EXPECT_EQ(text, QByteArray("x]]>y]]]>z"));
}

TEST_F(ZVXMLArchiverTest, OutputIsTheSameForTheSameGraphUnderAnyLocale)
{
    auto graph = [] {
        auto r = std::make_shared<Record>();
        r->fields = {{Op::Double, QStringLiteral("d"), Value(1.5)},
                     {Op::Float, QStringLiteral("f"), Value(-0.25f)},
                     {Op::Rect, QStringLiteral("r"), Value(platform::Rect(0.5, 1.25, 1e10, 3))},
                     {Op::Object, QStringLiteral("o"), Value(platform::ValueList{Value(2.5), Value(0.75f), Value(platform::Point(1.5, 2))})}};
        return r;
    };
    // Made before any locale is changed, so it serves as the yardstick for the German run.
    const QByteArray reference = archive(graph());
    EXPECT_EQ(archive(graph()), reference);   // new objects at new addresses, same bytes

    // The string that setlocale returns may be overwritten by the next call, so the name is copied
    // before the locale changes.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr) << "the de_DE.UTF-8 locale is not installed";
    // German writes a decimal comma, so formatting through either setting would give "1,5" and
    // parsing "1.5" could stop at 1. The C locale and Qt's default are separate settings and both
    // are switched.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QByteArray german = archive(graph());
    double d = 0;
    Record::onDecode = [&](Record&, platform::Coder& coder) {
        d = coder.decodeDoubleForKey(u"d");
        return true;
    };
    // Read while the German settings are still on. The result is only stored here and judged after
    // the locales have been put back.
    const bool read = unarchive(reference).isObject();
    std::setlocale(LC_ALL, saved.c_str());
    // Qt's default goes to the C locale and not to a saved earlier value.
    QLocale::setDefault(QLocale::c());

    EXPECT_EQ(german, reference);
    EXPECT_TRUE(reference.contains("zva:number=\"1.5\"")) << reference.toStdString();
    EXPECT_TRUE(read);
    EXPECT_EQ(d, 1.5);
}

TEST_F(ZVXMLArchiverTest, EveryGraphThatIsWrittenCanBeReadBack)
{
    // Each item of a chain nests two elements deeper than the one before it. The
    // writer refuses the chains that would nest deeper than a reader accepts.
    int longestWritten = 29;
    for (int length = 30; length <= 70; ++length) {
        std::vector<std::shared_ptr<Item>> chain(length);
        // Built from the far end so that chain[i + 1] exists by the time chain[i] links to it. The
        // last item keeps an empty next, which ends the walk below.
        for (int i = length - 1; i >= 0; --i) {
            chain[i] = std::make_shared<Item>();
            chain[i]->name = QString::number(i);
            if (i + 1 < length)
                chain[i]->next = Value(chain[i + 1]);
        }
        const QByteArray data = archive(chain[0]);
        // A refused graph gives a null array and no exception. The loop goes on, so that a longer
        // chain accepted after a refused one would be noticed.
        if (data.isNull())
            continue;
        // Lengths grow by one, so the last chain written must have been length - 1. If 50 were
        // refused and 51 written, longestWritten would still be 49 and not 50.
        EXPECT_EQ(longestWritten, length - 1) << "a shorter chain was refused before " << length;
        longestWritten = length;
        QStringList warnings;
        int readLength = 0;
        for (Value v = unarchive(data, &warnings); v.isObject(); v = v.objectAs<Item>()->next)
            ++readLength;
        EXPECT_EQ(readLength, length);
        EXPECT_TRUE(warnings.isEmpty());
    }
    // The exact limit is not named here, only bracketed: the longest chain written has to lie
    // between 41 and 69 items. The upper bound also shows that some chain in the range was
    // refused.
    EXPECT_GT(longestWritten, 40);
    EXPECT_LT(longestWritten, 70);
}

}  // namespace
