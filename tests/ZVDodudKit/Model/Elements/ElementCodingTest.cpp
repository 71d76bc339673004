/*
 * Checks how element trees are written to XML and read back. One test builds a page in memory,
 * writes it, reads it and writes it again; the others put XML together by hand from small helper
 * fragments, to reach older keys, missing keys and damaged content that the writer would not
 * produce. References between objects go by the oid attribute, so the tests compare pointers to
 * see that links end at the same decoded object. Damaged input is expected to cost as little as
 * possible: a bad member is dropped with a warning, and a bad root makes the whole result nil.
 */
#include <tests/support/ModelTestSupport.h>

#include <ZVDodudKit/Model/Elements/Element.h>
#include <ZVDodudKit/Model/Elements/GroupElement.h>
#include <ZVDodudKit/Model/Pages/Page.h>
#include <ZVDodudKit/Model/Panels/Panel.h>
#include <ZVDodudKit/Model/Styles/StyleDef.h>

using namespace platform;

namespace {

// The helpers join text without escaping it, so their arguments must already be valid XML content.
class ElementCodingTest : public modeltest::ModelTest {
protected:
    // A page document by hand: the root element with the namespaces and `body` inside.
    static QByteArray pageDocument(const QByteArray& body, const QByteArray& root = "Page")
    {
        // The root takes oid 1, so members need other ids and can refer back to the root through
        // 1. The three prefixes are declared here once, which lets the fragments below use them
        // freely.
        return document("<tf:" + root + " zva:oid=\"1\" xmlns:tf=\"http://www.zorvane.com/xml/tf\" "
                        "xmlns:zv=\"http://www.zorvane.com/xml/zv\" xmlns:zva=\"http://www.zorvane.com/xml/zva\">"
                        + body + "</tf:" + root + ">");
    }
    // Wraps the members in the array that is the value of the elements key; their order here is
    // the order of the decoded list.
    static QByteArray elements(const QByteArray& members)
    {
        return "<tf:elements><zv:array>" + members + "</zv:array></tf:elements>";
    }
    // Coordinates are passed as text so that a test can also write something that is no usable
    // number, such as "nan".
    static QByteArray frame(const char* x, const char* y, const char* w, const char* h)
    {
        return QByteArray("<tf:frame><zv:rect zva:x=\"") + x + "\" zva:y=\"" + y + "\" zva:w=\"" + w + "\" zva:h=\"" + h
               + "\"/></tf:frame>";
    }
    // The type is the one-letter number code kept next to the text: 'c' for flags, 'i' for
    // integers and 'f' for floats in these documents.
    static QByteArray number(const char* key, const char* text, char type)
    {
        return QByteArray("<tf:") + key + "><zv:number zva:number=\"" + text + "\" zva:type=\"" + type + "\"/></tf:" + key
               + ">";
    }

    // An element is placed by its centre, so the frame is converted: (12.5, 40.25, 30, 20) becomes
    // size 30 by 20 at centre (27.5, 50.25).
    static std::shared_ptr<Element> element(const std::shared_ptr<StyleDef>& style, Rect frame)
    {
        auto e = std::make_shared<Element>(frame.size, style);
        e->setCenter(Point(frame.midX(), frame.midY()));
        return e;
    }
};

}  // namespace

// The byte comparison alone would miss a field that is lost in the first write, since both writes
// would then agree. The checks field by field close that gap.
TEST_F(ElementCodingTest, EveryFieldSurvivesARoundTripAndWritesBackTheSameBytes)
{
    // The page, the group's member and the clipped element all use this style, which must come
    // back as one object and not as three equal ones.
    auto shared = std::make_shared<StyleDef>();
    shared->setName(QStringLiteral("Bold"));
    auto own = std::make_shared<StyleDef>();
    own->setName(QStringLiteral("Panels"));

    auto page = std::make_shared<Page>(Size(600, 800), shared);
    auto panel = std::make_shared<Panel>(Size(200, 100), own);
    // The fractions used in this test are exact in binary, so they can be compared with EXPECT_EQ
    // after passing through text.
    panel->setCenter(Point(110.5, 60.25));
    panel->setAngle(-7.25f);
    // The missing style is deliberate: null has to survive the round trip as null.
    auto group = std::make_shared<GroupElement>(Size(50, 40), nullptr);
    auto member = element(shared, Rect(0, 0, 20, 10));
    // Adding an element to a list sets no links, so group, page and panel are set by hand.
    member->setGroup(group);
    member->setPage(page);
    group->addElement(member);
    auto clipped = element(shared, Rect(12.5, 40.25, 30, 20));
    clipped->setLocked(true);
    clipped->setAngle(33.5f);
    clipped->setShouldClip(true);
    clipped->setPanel(panel);
    clipped->setPage(page);
    // The casts give the braced list a single element type, which the range loop needs. The order
    // panel, group, clipped is the one the indices below rely on.
    for (const auto& e : {std::static_pointer_cast<Element>(panel), std::static_pointer_cast<Element>(group), clipped})
        page->addElement(e);

    const QByteArray first = write(Value(page));
    QList<ZVXMLUnarchiver::Warning> warnings;
    auto decoded = read(first, &warnings).objectAs<Page>();
    ASSERT_TRUE(decoded);
    EXPECT_TRUE(warnings.isEmpty()) << warningTypes(warnings).join(u", ").toStdString();
    EXPECT_EQ(write(Value(decoded)), first) << "a second write gives the same bytes";

    EXPECT_EQ(decoded->size(), Size(600, 800));
    // The page was not moved, so its centre is still half its size.
    EXPECT_EQ(decoded->center(), Point(300, 400));
    ASSERT_EQ(decoded->elements().size(), 3u);
    auto decodedPanel = std::dynamic_pointer_cast<Panel>(decoded->elements()[0]);
    auto decodedGroup = std::dynamic_pointer_cast<GroupElement>(decoded->elements()[1]);
    auto decodedClipped = decoded->elements()[2];
    // The two casts give null if a member came back as another class; the test stops here before
    // the pointers are used.
    ASSERT_TRUE(decodedPanel && decodedGroup && decodedClipped);

    EXPECT_EQ(decodedPanel->center(), Point(110.5, 60.25));
    EXPECT_EQ(decodedPanel->angle(), -7.25f);
    EXPECT_EQ(decodedPanel->styleDef()->name(), QStringLiteral("Panels"));

    EXPECT_TRUE(decodedClipped->locked());
    EXPECT_EQ(decodedClipped->angle(), 33.5f);
    EXPECT_TRUE(decodedClipped->shouldClip());
    // The frame is worked out from centre and size, so this covers both, and it shows that the
    // angle of 33.5 leaves the frame unturned.
    EXPECT_EQ(decodedClipped->frame(), Rect(12.5, 40.25, 30, 20));
    // Pointer equality: the link has to lead to the panel in the decoded list, not to a second
    // copy of it.
    EXPECT_EQ(decodedClipped->panel(), decodedPanel);
    EXPECT_EQ(decodedClipped->page(), decoded);
    EXPECT_TRUE(decodedClipped->isClipped());
    EXPECT_FALSE(decodedClipped->virgin()) << "read elements are not fresh";
    EXPECT_EQ(decodedClipped->dodud(), nullptr) << "the comic link is not stored";
    EXPECT_EQ(decodedClipped->styleDef(), decoded->styleDef()) << "one style object for both";

    ASSERT_EQ(decodedGroup->elements().size(), 1u);
    EXPECT_EQ(decodedGroup->elements()[0]->group(), decodedGroup);
    EXPECT_EQ(decodedGroup->elements()[0]->page(), decoded);
    EXPECT_EQ(decodedGroup->styleDef(), nullptr);
}

TEST_F(ElementCodingTest, OverridesKeepTheirValuesAndNumberKinds)
{
    // The root here is a plain Element, so the variable named page holds an Element and not a
    // Page.
    const QByteArray doc = pageDocument(
        frame("0", "0", "100", "100")
        + "<tf:styleOverrides><zv:property-map zva:version=\"3\">"
          "<zv:property zva:value=\"fill_opacity\"><zv:number zva:number=\"0.25\" zva:type=\"f\"/></zv:property>"
          "<zv:property zva:value=\"stroke_outlineCount\"><zv:number zva:number=\"3\" zva:type=\"i\"/></zv:property>"
          "<zv:property zva:value=\"shadow_enabled\"><zv:number zva:number=\"1\" zva:type=\"c\"/></zv:property>"
          "<zv:property zva:value=\"image_filterID\"><zv:string zva:string=\"Pen\"/></zv:property>"
          "</zv:property-map></tf:styleOverrides>",
        "Element");
    auto page = read(doc).objectAs<Element>();
    ASSERT_TRUE(page);
    // This is a reference into the decoded element, which stays alive to the end of the test, so
    // it can still be compared after the second round trip.
    const ValueMap& overrides = page->styleOverrides();
    EXPECT_EQ(overrides.value(QStringLiteral("fill_opacity")), Value(0.25f));
    // The value and its kind are checked apart, because a number that came back equal but with
    // another type letter would be written differently.
    EXPECT_EQ(overrides.value(QStringLiteral("fill_opacity")).typeCode(), 'f');
    EXPECT_EQ(overrides.value(QStringLiteral("stroke_outlineCount")).typeCode(), 'i');
    EXPECT_TRUE(overrides.value(QStringLiteral("shadow_enabled")).isBoolean());
    EXPECT_EQ(overrides.value(QStringLiteral("image_filterID")), Value("Pen"));

    const QByteArray first = write(Value(page));
    auto again = read(first).objectAs<Element>();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->styleOverrides(), overrides);
    EXPECT_EQ(write(Value(again)), first);
    // Copying takes a different path from coding and must keep the overrides as well.
    EXPECT_EQ(copyOf(*again)->styleOverrides(), overrides);
}

TEST_F(ElementCodingTest, MissingOptionalKeysReadAsTheDefaults)
{
    // The root has an oid and nothing else, so every value below is what reading gives without a
    // key.
    auto page = read(pageDocument("")).objectAs<Page>();
    ASSERT_TRUE(page);
    EXPECT_FALSE(page->locked());
    EXPECT_EQ(page->angle(), 0.0f);
    EXPECT_FALSE(page->shouldClip());
    EXPECT_TRUE(page->elements().empty());
    EXPECT_EQ(page->frame(), RectZero);
    EXPECT_EQ(page->page(), page) << "a page is its own page";
    EXPECT_EQ(page->panel(), nullptr);
    EXPECT_EQ(page->group(), nullptr);
    EXPECT_EQ(page->styleDef(), nullptr);
    EXPECT_TRUE(page->styleOverrides().isEmpty());
    // A newly constructed element is virgin, while one that was read is not, even from an empty
    // document.
    EXPECT_FALSE(page->virgin());

    // Only "lock" is read only when present; the others read their zero when absent.
    auto locked = read(pageDocument(number("lock", "1", 'c'))).objectAs<Page>();
    ASSERT_TRUE(locked);
    EXPECT_TRUE(locked->locked());
}

TEST_F(ElementCodingTest, OlderClipSourceBecomesThePanelWhenNoneWasRead)
{
    // Members are numbered from 2, so list index i belongs to oid i + 2. The two panels come first
    // and are already read when the later elements refer to them. The last element points at the
    // root, which is a Page and not a Panel.
    const QByteArray doc = pageDocument(elements(
        "<tf:Panel zva:oid=\"2\">" + frame("0", "0", "50", "50") + "</tf:Panel>"
        "<tf:Panel zva:oid=\"3\">" + frame("0", "0", "60", "60") + "</tf:Panel>"
        // clipSource alone, the clip flag from clipToFrame
        "<tf:Element zva:oid=\"4\">" + number("clipToFrame", "1", 'c')
        + "<tf:clipSource><zv:object-ref zva:oid=\"2\"/></tf:clipSource></tf:Element>"
        // a panel read wins over clipSource
        "<tf:Element zva:oid=\"5\"><tf:panel><zv:object-ref zva:oid=\"3\"/></tf:panel>"
        "<tf:clipSource><zv:object-ref zva:oid=\"2\"/></tf:clipSource></tf:Element>"
        // a clipSource that is no panel is ignored
        "<tf:Element zva:oid=\"6\"><tf:clipSource><zv:object-ref zva:oid=\"1\"/></tf:clipSource></tf:Element>"));
    auto page = read(doc).objectAs<Page>();
    ASSERT_TRUE(page);
    ASSERT_EQ(page->elements().size(), 5u);
    const auto& list = page->elements();
    EXPECT_EQ(list[2]->panel(), list[0]);
    // The flag comes from clipToFrame. The element after this one has a clipSource but no such
    // key, and its flag stays off, so a clip source does not switch clipping on by itself.
    EXPECT_TRUE(list[2]->shouldClip());
    EXPECT_TRUE(list[2]->isClipped());
    EXPECT_EQ(list[3]->panel(), list[1]);
    EXPECT_FALSE(list[3]->shouldClip());
    EXPECT_EQ(list[4]->panel(), nullptr);
}

TEST_F(ElementCodingTest, DamagedElementsAreDroppedAndTheRestKept)
{
    const QByteArray good = frame("0", "0", "10", "10");
    // Nine members, of which 2, 10 and 13 survive and end up at indices 0, 1 and 2. Style 9 is
    // defined inside element 2, and the root refers to it after the list.
    const QByteArray doc = pageDocument(
        elements(
            "<tf:Element zva:oid=\"2\">" + good
            + "<tf:style><tf:StyleDef zva:oid=\"9\"><tf:_name><zv:string zva:string=\"default\"/></tf:_name>"
              "</tf:StyleDef></tf:style></tf:Element>"
            // a class no one registered
            "<tf:Bogus zva:oid=\"3\">" + good + "</tf:Bogus>"
            // overrides that are no map
            "<tf:Element zva:oid=\"4\"><tf:styleOverrides><zv:string zva:string=\"red\"/></tf:styleOverrides></tf:Element>"
            // a style that is no style
            "<tf:Element zva:oid=\"5\"><tf:style><zv:object-ref zva:oid=\"1\"/></tf:style></tf:Element>"
            // a page link to something that is no page
            "<tf:Element zva:oid=\"6\"><tf:page><zv:object-ref zva:oid=\"9\"/></tf:page></tf:Element>"
            // sub-elements that are no list
            "<tf:Element zva:oid=\"7\"><tf:elements><zv:number zva:number=\"1\" zva:type=\"i\"/></tf:elements></tf:Element>"
            // a frame that is no number
            "<tf:Element zva:oid=\"8\">" + frame("nan", "0", "10", "10") + "</tf:Element>"
            // an element with one member that is no element: the member goes, the element stays
            "<tf:Element zva:oid=\"10\">" + elements("<tf:StyleDef zva:oid=\"11\"/><tf:Element zva:oid=\"12\"/>")
            + "</tf:Element>"
            "<tf:Panel zva:oid=\"13\">" + good + "</tf:Panel>")
        + "<tf:style><zv:object-ref zva:oid=\"9\"/></tf:style>");
    QList<ZVXMLUnarchiver::Warning> warnings;
    auto page = read(doc, &warnings).objectAs<Page>();
    ASSERT_TRUE(page);
    ASSERT_EQ(page->elements().size(), 3u);
    EXPECT_EQ(page->elements()[0]->frame(), Rect(0, 0, 10, 10));
    // The style defined inside the first element and the one the root refers to must be the same
    // object.
    EXPECT_EQ(page->elements()[0]->styleDef(), page->styleDef());
    // Element 10 loses the style that was listed among its members and keeps element 12.
    EXPECT_EQ(page->elements()[1]->elements().size(), 1u);
    EXPECT_TRUE(std::dynamic_pointer_cast<Panel>(page->elements()[2]));
    EXPECT_EQ(page->styleDef()->name(), QStringLiteral("default"));
    // The check asks for the kind of warning and not for a number, so it does not depend on how
    // many are raised for one damaged object.
    EXPECT_TRUE(warningTypes(warnings).contains(QStringLiteral("Invalid object")));

    // A damaged root reads as nothing, with the warning; nothing else happens.
    warnings.clear();
    // The same damage as in element 4 above, but the root sits in no list it could be dropped
    // from, so the result is nil. The list was cleared first, so that an earlier warning cannot
    // satisfy the next check.
    EXPECT_TRUE(read(pageDocument("<tf:styleOverrides><zv:string zva:string=\"x\"/></tf:styleOverrides>"), &warnings).isNil());
    EXPECT_TRUE(warningTypes(warnings).contains(QStringLiteral("Invalid object")));
}
