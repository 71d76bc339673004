// Files no first version wrote: too many points, counts and depths beyond reason,
// elements missing their parts, other encodings, identities shared between documents.
// Each opens or fails with a clear error.

#include "LegacyTestSupport.h"

#include <ZVDodudKit/Model/Images/Image.h>
#include <ZVDodudKit/Model/Lettering/Lettering.h>
#include <ZVDodudKit/Model/Pages/Page.h>
#include <ZVDodudKit/Model/Panels/Panel.h>
#include <ZVDodudKit/Model/Text/Caption.h>
#include <ZVFoundation/Errors/ZVFileIOError.h>

#include <tests/support/LogCapture.h>

using namespace legacytest;

namespace {

// Adds nothing to the base; it gives the suite its own name, and the tests, being derived from it,
// can reach the protected `comic`, `page` and `all`.
class LegacyHostileTest : public LegacyTest {};

// x runs from 10 to 59 and y from 20 to 79, so the points lie inside the 100 by 100 frame of
// `irregularPanel` whatever `n` is. Point 0 is (10, 20), point 1 is (11, 27) and point 9 is (19,
// 23), since 63 % 60 is 3.
QByteArray points(int n)
{
    QByteArray xml;
    for (int i = 0; i < n; ++i)
        xml += "<point x=\"" + QByteArray::number(10 + i % 50) + "\" y=\"" + QByteArray::number(20 + (i * 7) % 60) + "\"/>";
    return xml;
}

// The count is passed as text, apart from the number of points written, so that the two can
// disagree and the count can be negative or absurdly large.
QByteArray irregularPanel(int pointCount, const QByteArray& count)
{
    return "<element type=\"panel\" oid=\"c\" x=\"0\" y=\"0\" w=\"100\" h=\"100\"><attributes><setting name=\"irregular\">1</setting>"
           "</attributes><points count=\""
        + count + "\">" + points(pointCount) + "</points></element>";
}

// The warnings give the surplus, not the total: 100 points against 8 leave 92 ignored, 50 against
// 6 leave 44. A count that is too high does not cost the panel its shape as long as enough points
// were read, as with 3 points counted as 6; a negative count or 2 points do.
TEST_F(LegacyHostileTest, PointsAndCountsBeyondWhatTheElementsHold)
{
    tftest::LogCapture log;
    const struct {
        const char* name;
        QByteArray elements;
        const char* warning;   // null: none expected
        bool panelShaped;
    } cases[] = {
        {"a panel of 100 points", irregularPanel(100, "100"), "panel with more than 8 points - ignoring 92", true},
        {"a count of a million", irregularPanel(8, "1000000"), "panel point count 1000000 beyond the 8 points read", true},
        {"a count beyond the points", irregularPanel(3, "6"), "panel point count 6 beyond the 3 points read", true},
        {"a negative count", irregularPanel(8, "-5"), "irregular panel with -5 points", false},
        {"too few points", irregularPanel(2, "2"), "irregular panel with 2 points", false},
        {"a lettering of 50 points",
         "<element type=\"lettering\" oid=\"l\" x=\"0\" y=\"0\" w=\"100\" h=\"50\"><attributes><setting name=\"text\">POW</setting>"
         "</attributes><points>"
             + points(50) + "</points></element>",
         "lettering with more than 6 points - ignoring 44", false},
    };
    // An ASSERT here leaves the whole test, so the rows after a comic that did not open are not
    // run; the row's name in the message tells which one it was.
    for (const auto& c : cases) {
        log.clear();
        const Opened opened = openXML(comic(page(c.elements)));
        ASSERT_TRUE(opened.dodud) << c.name;
        // The warnings are joined and searched for a part of the text, so further warnings of the
        // same comic do not fail the row.
        EXPECT_TRUE(opened.warningDescriptions().join(QLatin1Char('\n')).contains(QString::fromLatin1(c.warning)))
            << c.name << ": " << opened.warningDescriptions().join(QLatin1Char('\n')).toStdString();
        // The lettering row has no panel in its XML, hence the guard before the first one is
        // taken.
        const auto panels = all<Panel>(*opened.dodud);
        if (!panels.empty())
            EXPECT_EQ(panels[0]->hasUserShape(), c.panelShaped) << c.name;
    }
}

TEST_F(LegacyHostileTest, ElementsMissingTheirParts)
{
    tftest::LogCapture log;
    // One page holds all the damaged elements together, so each of them must also leave its
    // neighbours readable. The frame of the image mixes a nan, an infinity, a negative width and a
    // number beyond the range of a double.
    const Opened opened = openXML(comic(page(
        // No type: skipped. No attributes, frame or identity: read as zero and none.
        "<element oid=\"x\" x=\"1\" y=\"1\" w=\"1\" h=\"1\"/>"
        "<element type=\"caption\"/>"
        "<element type=\"panel\"><attributes/></element>"
        "<element type=\"image\" x=\"nan\" y=\"inf\" w=\"-50\" h=\"1e999\"/>"
        "<element type=\"balloon\"/>"
        "<element type=\"subballoon\"><attributes><setting name=\"master\">missing</setting></attributes></element>"
        "<element type=\"balloontail\"/>"
        "<element type=\"lettering\"/>"
        "<element type=\"hologram\"/>"
        // A setting without content is left out.
        "<element type=\"caption\" x=\"5\" y=\"5\" w=\"50\" h=\"20\"><style><setting name=\"Caption.DrawFrame\"/></style></element>")));
    ASSERT_TRUE(opened.dodud);
    const QString warnings = opened.warningDescriptions().join(QLatin1Char('\n'));
    EXPECT_TRUE(warnings.contains(QStringLiteral("element without a type - ignoring")));
    EXPECT_TRUE(warnings.contains(QStringLiteral("setting 'Caption.DrawFrame' has no value - ignoring")));
    // An unknown type is looked for in the log, not among the warnings of the opened comic, which
    // is why the capture has to exist before the open.
    EXPECT_TRUE(log.contains(QStringLiteral("unmatched element type: hologram")));
    // The bare caption and the one with the empty setting: a missing frame or a setting without a
    // value does not cost the element itself.
    EXPECT_EQ(all<Caption>(*opened.dodud).size(), 2u);
    const auto images = all<Image>(*opened.dodud);
    ASSERT_EQ(images.size(), 1u);
    // The x was written as nan and the height as 1e999. `isfinite` is false for a nan as well as
    // for an infinity, so one check covers both ways of going wrong.
    EXPECT_TRUE(std::isfinite(images[0]->center().x) && std::isfinite(images[0]->size().height));
    // The bubble whose balloon never came is on no page.
    for (const auto& element : opened.dodud->pages()[0]->elements())
        EXPECT_NE(element->className(), QStringLiteral("Bubble"));
}

// Each row either opens, and then has its page and master page, or gives no document and the
// damaged data error. Nothing between the two is accepted.
TEST_F(LegacyHostileTest, DocumentLevelDamage)
{
    tftest::LogCapture log;
    QByteArray deep;
    // Each round opens two tags, an element and its list of elements, so 10,000 rounds nest 20,000
    // tags inside the page.
    for (int i = 0; i < 10000; ++i)
        deep += "<element type=\"panel\" x=\"0\" y=\"0\" w=\"10\" h=\"10\"><elements>";
    // As many closing tags as were opened keep the XML well formed, so that the depth is the one
    // thing wrong with it.
    for (int i = 0; i < 10000; ++i)
        deep += "</elements></element>";
    // In the Latin-1 row the byte E9 announces a longer UTF-8 sequence but is followed by "<",
    // which cannot continue it, so the text is invalid under the encoding it declares.
    const struct {
        const char* name;
        QByteArray xml;
        bool opens;
    } cases[] = {
        {"nesting 10,000 levels deep", comic(page(deep)), false},
        {"Latin-1 bytes declared UTF-8",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><dodud><pages>" + page("<element type=\"caption\"><text><tspan>Caf\xE9</tspan></text></element>")
             + "</pages></dodud>",
         false},
        {"an encoding nobody knows", "<?xml version=\"1.0\" encoding=\"X-NOTHING\"?><dodud/>", false},
        {"a setting without content", comic(page(""), {}, "<setting name=\"gridInterval\"/><setting name=\"showGrid\"></setting>"), true},
        {"no pages element", "<?xml version=\"1.0\"?><dodud><attributes/></dodud>", true},
        {"a pages element of other things",
         "<dodud><pages><element type=\"caption\"/><element/><page/></pages></dodud>", true},
    };
    for (const auto& c : cases) {
        const Opened opened = openXML(c.xml);
        EXPECT_EQ(bool(opened.dodud), c.opens) << c.name;
        if (!c.opens) {
            // Whatever the damage, the code is the same one; the checks below need a document, so
            // a failed row stops here.
            EXPECT_EQ(opened.error.code(), ZVFileIODamagedData) << c.name;
            continue;
        }
        // Every comic read has a page, and a master page.
        ASSERT_TRUE(opened.dodud);
        // This holds for the rows without a usable page too: an absent or empty list of pages
        // still gives exactly one.
        EXPECT_EQ(opened.dodud->pages().size(), 1u) << c.name;
        EXPECT_TRUE(opened.dodud->masterPage()) << c.name;
    }
}

TEST_F(LegacyHostileTest, ALatin1FileDeclaredAsSuchIsConverted)
{
    // The bytes E9 and E8 are the ones a UTF-8 declaration makes unreadable; here the declaration
    // fits them, and they become U+00E9 and U+00E8. A hex escape in C++ takes in every hex digit
    // that follows it, so the space and the "m" after the two escapes matter: a letter from a to f
    // there would become part of the number.
    const QByteArray xml = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><dodud><pages>"
        + page("<element type=\"caption\" x=\"0\" y=\"0\" w=\"100\" h=\"40\"><text><tspan>Caf\xE9 cr\xE8me</tspan></text></element>")
        + "</pages></dodud>";
    const Opened opened = openXML(xml);
    ASSERT_TRUE(opened.dodud) << opened.error.localizedDescription().toStdString();
    const auto captions = all<Caption>(*opened.dodud);
    ASSERT_EQ(captions.size(), 1u);
    EXPECT_EQ(captions[0]->string().string(), QStringLiteral("Caf\u00e9 cr\u00e8me"));
}

TEST_F(LegacyHostileTest, IdentitiesOfOneDocumentNeverResolveInAnother)
{
    // The first document stays open while the second is read, so an identity kept from one reading
    // to the next would still find a living element.
    const Opened first = openXML(comic(page("<element type=\"panel\" oid=\"shared\" x=\"0\" y=\"0\" w=\"100\" h=\"100\"/>"
                                            "<element type=\"balloon\" oid=\"B\"/>")));
    ASSERT_TRUE(first.dodud);
    // The same identities name nothing in the second document.
    const Opened second = openXML(comic(page(
        "<element type=\"image\" oid=\"i\" x=\"0\" y=\"0\" w=\"10\" h=\"10\"><attributes><setting name=\"clipSource\">shared</setting>"
        "</attributes></element>"
        "<element type=\"subballoon\" oid=\"b\" x=\"0\" y=\"0\" w=\"10\" h=\"10\"><attributes><setting name=\"master\">B</setting>"
        "</attributes></element>")));
    ASSERT_TRUE(second.dodud);
    const auto images = all<Image>(*second.dodud);
    ASSERT_EQ(images.size(), 1u);
    // The panel called "shared" exists, but in the other document, so the image must end up
    // without one.
    EXPECT_FALSE(images[0]->panel());
    // The subballoon of the second document names "B" as its master. Had it been attached to the
    // balloon of the first, that balloon would now hold an element.
    for (const auto& element : first.dodud->elements())
        EXPECT_TRUE(element->elements().empty()) << element->className().toStdString();
}

}  // namespace
