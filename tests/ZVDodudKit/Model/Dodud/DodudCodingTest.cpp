/*
 * Writes a Dodud to XML, reads it back and checks what survives, what reading adds and what it
 * repairs. sampleComic() builds the common input, and the helpers beside it cut elements out of
 * the XML or mask its dates, so that older or incomplete documents can be made from a fresh one. A
 * save is not neutral: it puts a revision entry into the document, so tests that compare bytes
 * empty the history or fix the clock first. Saving as a template is a switch for the next write
 * and must be set before it.
 */
#include <tests/support/ModelTestSupport.h>

#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVDodudKit/Model/Dodud/DodudClock.h>
#include <ZVDodudKit/Model/Elements/Element.h>
#include <ZVDodudKit/Model/Formats/PageFormat.h>
#include <ZVDodudKit/Model/Formats/ViewSettings.h>
#include <ZVDodudKit/Model/Pages/Page.h>
#include <ZVDodudKit/Model/Panels/Panel.h>
#include <ZVDodudKit/Model/Styles/StyleKeys.h>
#include <ZVDodudKit/Model/Styles/Stylesheet.h>

#include <QRegularExpression>
#include <QTimeZone>

using namespace platform;

namespace {

class DodudCodingTest : public modeltest::ModelTest {
protected:
    // A comic of two pages with a panel and an element on the first, a master page
    // element and a template page.
    static std::shared_ptr<Dodud> sampleComic()
    {
        auto comic = Dodud::newDodud();
        comic->setMasterPage(comic->newPage());
        for (int i = 0; i < 2; ++i)
            comic->addPage(comic->newPage());
        const auto page = comic->pages()[0];
        auto panel = std::make_shared<Panel>(Size(200, 100), comic->stylesheet()->styleWithName(StyleNameDefault, "Panel"));
        panel->setCenter(Point(150, 100));
        // The panel goes in before the clipped element. Later tests reach them as elements 0 and 1
        // of the first page, and one casts element 0 to Panel, so this order has to stay.
        comic->addElementToElement(panel, page);
        auto inside = std::make_shared<Element>(Size(20, 20), nullptr);
        inside->setShouldClip(true);
        inside->setPanel(panel);
        comic->addElementToElement(inside, page);
        comic->addElementToElement(std::make_shared<Element>(Size(30, 30), nullptr), comic->masterPage());
        comic->addDefaultTemplatePage();
        comic->setLeftMargin(36);
        comic->setFacingPages(true);
        comic->setFilterDPI(200);
        return comic;
    }

    // The document with an element of the root removed (<tf:key>...</tf:key>).
    static QByteArray without(QByteArray xml, const char* key)
    {
        // The match is on the bare tag without attributes and runs to the first closing tag of
        // that name, so it suits keys that do not contain themselves.
        const QByteArray open = QByteArray("<tf:") + key + ">";
        const QByteArray close = QByteArray("</tf:") + key + ">";
        const qsizetype from = xml.indexOf(open);
        // A key that was not written leaves the document as it is. The version test relies on this
        // when it asks for "pages" to be cut from a template, which has none.
        if (from < 0)
            return xml;
        const qsizetype to = xml.indexOf(close, from);
        return xml.remove(from, to + close.size() - from);
    }
    static bool has(const QByteArray& xml, const char* key) { return xml.contains(QByteArray("<tf:") + key + ">"); }
    // The date of the newest revision entry blanked, so that two writes compare.
    static QByteArray undated(QByteArray xml)
    {
        // Accepts a plain space or its escaped form %20 between the parts. The replacement runs
        // over every match in the text and not just over one entry.
        static const QRegularExpression date(QStringLiteral("\\d{4}-\\d\\d-\\d\\d(%20| )\\d\\d:\\d\\d:\\d\\d(%20| )\\+0000"));
        return QString::fromUtf8(xml).replace(date, QStringLiteral("DATE")).toUtf8();
    }
    static std::shared_ptr<Dodud> readComic(const QByteArray& xml) { return read(xml).objectAs<Dodud>(); }
};

}  // namespace

TEST_F(DodudCodingTest, AComicReadBackWritesTheSameBytes)
{
    auto comic = sampleComic();
    const QByteArray first = write(Value(comic));
    auto again = readComic(first);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->pages().size(), 2u);
    EXPECT_EQ(again->countOfElements(), 3u) << "the master page's element, then the pages'";
    EXPECT_EQ(again->elements()[0]->page(), again->masterPage());
    EXPECT_EQ(again->leftMargin(), 36.0f);
    EXPECT_TRUE(again->facingPages());
    EXPECT_EQ(again->filterDPI(), 200.0f);
    EXPECT_EQ(again->pageFormat()->name(), QStringLiteral("US Letter"));
    EXPECT_EQ(again->modelVersion(), 300u);
    EXPECT_EQ(again->revisionHistory().size(), 1) << "the save wrote its entry";
    for (const auto& element : again->elements())
        EXPECT_EQ(element->dodud(), again);
    EXPECT_EQ(again->stylesheet()->dodud(), again);
    // The first reading completes the stylesheet (a "Stamp" style); from then on a comic
    // written with the history it was read from gives the same bytes but for the date.
    again->resetRevisionHistory();
    const QByteArray second = write(Value(again));
    auto third = readComic(second);
    // Emptied like the one before it, so both writes carry a single entry. Without this the last
    // write would hold two entries against one and the bytes would differ.
    third->resetRevisionHistory();
    EXPECT_EQ(undated(write(Value(third))), undated(second));
}

TEST_F(DodudCodingTest, TheRevisionHistoryGrowsByOneEntryPerSave)
{
    auto comic = sampleComic();
    // The sample starts without a history. Its write adds one entry, which is read into the first
    // copy, and writing that copy adds the second.
    auto once = readComic(write(Value(comic)));
    auto twice = readComic(write(Value(once)));
    ASSERT_EQ(twice->revisionHistory().size(), 2);
    const ValueMap newest = twice->revisionHistory()[0].toMap();
    EXPECT_EQ(newest.value(QStringLiteral("Model")), Value(300));
    EXPECT_TRUE(newest.contains(QStringLiteral("Version")));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d \\+0000$"))
                    .match(newest.value(QStringLiteral("Date")).toString())
                    .hasMatch());
    twice->resetRevisionHistory();
    EXPECT_TRUE(twice->revisionHistory().isEmpty());
}

// With the comic's clock fixed, a save dates its revision entry at the fixed moment (in
// UTC), a comic read back is opened on it, and writing the same comic twice gives the
// same bytes; let run again, the clock follows the system's.
TEST_F(DodudCodingTest, TheFixedClockDatesTheRevisionAndTheOpening)
{
    // The zone is one hour ahead of UTC, so 15:09:26 here must be stored as 14:09:26; a date
    // written in local time would fail the check below.
    const QDateTime fixed(QDate(2026, 3, 14), QTime(15, 9, 26), QTimeZone(3600));
    ZVDodudModel::DodudClock::setFixedDate(fixed);
    auto comic = sampleComic();
    const QByteArray first = write(Value(comic));
    // Equal bytes also show that a save puts its entry into the document without keeping it in the
    // comic, or the second write would hold one more.
    EXPECT_EQ(first, write(Value(comic)));
    auto opened = readComic(first);
    // The clock is shared by the whole process. It is let go before the first assertion that can
    // leave the test, so a failure here does not fix the date for the tests that follow.
    ZVDodudModel::DodudClock::setFixedDate(std::nullopt);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->revisionHistory()[0].toMap().value(QStringLiteral("Date")), Value(QStringLiteral("2026-03-14 14:09:26 +0000")));
    EXPECT_EQ(opened->openingDate(), fixed);
    EXPECT_FALSE(ZVDodudModel::DodudClock::isFixed());
    EXPECT_LE(std::abs(ZVDodudModel::DodudClock::now().secsTo(QDateTime::currentDateTime())), 5);
}

TEST_F(DodudCodingTest, ATemplateKeepsItsPagesAsTemplatePagesAndOpensWithTheFirstOne)
{
    auto comic = sampleComic();
    comic->setSavingAsTemplate(true);
    const QByteArray templ = write(Value(comic));
    EXPECT_FALSE(has(templ, "pages"));
    EXPECT_FALSE(has(templ, "viewSettings"));
    EXPECT_FALSE(has(templ, "revisionHistory"));
    EXPECT_TRUE(has(templ, "templatePages"));
    const QByteArray normal = write(Value(comic));
    EXPECT_TRUE(has(normal, "pages")) << "the next encoding is a normal one";
    EXPECT_TRUE(has(normal, "revisionHistory"));

    auto opened = readComic(templ);
    ASSERT_TRUE(opened);
    // The sample also has a default template page of its own. Two and not three means that the
    // comic's pages take its place in the saved template.
    ASSERT_EQ(opened->templatePages().size(), 2u) << "the comic's pages";
    ASSERT_EQ(opened->pages().size(), 1u);
    EXPECT_NE(opened->pages()[0], opened->templatePages()[0]) << "a copy";
    EXPECT_EQ(opened->pages()[0]->elements().size(), 2u) << "of the first template page";
    // One element from the master page and two from the page copied out of the first template
    // page. The elements on the template pages themselves are not counted.
    EXPECT_EQ(opened->countOfElements(), 3u);
    EXPECT_EQ(opened->modelVersion(), 300u);
    EXPECT_EQ(readComic(without(templ, "modelVersion"))->modelVersion(), 300u) << "no version, no history";
}

TEST_F(DodudCodingTest, TheModelVersionOfOlderDocumentsComesFromTheirHistory)
{
    const QByteArray stored = without(write(Value(sampleComic())), "modelVersion");
    const auto withModel = [&](const char* number) {
        QByteArray xml = stored;
        static const QRegularExpression model(QStringLiteral("(zva:value=\"Model\"><zv:number zva:number=\")300"));
        // The text after the group reference starts with a digit, as in \140. Qt takes a second
        // digit into the group number just when that many groups exist, and this pattern has one,
        // so the 40 is kept as text.
        return QString::fromUtf8(xml).replace(model, QStringLiteral("\\1") + QString::fromLatin1(number)).toUtf8();
    };
    struct Case {
        const char* what;
        QByteArray xml;
        std::uint64_t version;
    };
    auto templ = sampleComic();
    templ->setSavingAsTemplate(true);
    const QByteArray storedTemplate = without(write(Value(templ)), "modelVersion");
    // A stored version wins. Without it the first history entry decides, where 40 comes back as 50
    // and 120 stays 120. Pages with no history, and a template with an empty history, count as 50,
    // while a template with no history at all counts as 300.
    const Case cases[] = {
        {"the first entry says 40", withModel("40"), 50},
        {"the first entry says 120", withModel("120"), 120},
        {"pages without history", without(stored, "revisionHistory"), 50},
        {"a template with history", without(storedTemplate, "pages").replace("<tf:filterDPI>",
                                                                             "<tf:revisionHistory><zv:array/></tf:revisionHistory><tf:filterDPI>"),
         50},
        {"a template without history", storedTemplate, 300},
        {"a stored version", write(Value(sampleComic())), 300},
    };
    for (const Case& c : cases) {
        auto comic = readComic(c.xml);
        ASSERT_TRUE(comic) << c.what;
        EXPECT_EQ(comic->modelVersion(), c.version) << c.what;
    }
}

TEST_F(DodudCodingTest, AComicWithoutPagesOrMasterPageGetsThemFromItsFormat)
{
    auto comic = Dodud::newDodud();   // no pages, no master page
    QByteArray xml = write(Value(comic));
    auto opened = readComic(without(xml, "masterPage"));
    ASSERT_TRUE(opened) << "the document still opens";
    ASSERT_EQ(opened->pages().size(), 1u);
    EXPECT_EQ(opened->pages()[0]->size(), Size(612, 792));
    EXPECT_EQ(opened->pages()[0]->dodud(), opened);
    // The page made on reading gets the default Page style, whereas the master page made the same
    // way has no style.
    EXPECT_EQ(opened->pages()[0]->styleDef(), opened->stylesheet()->styleWithName(StyleNameDefault, "Page"));
    ASSERT_TRUE(opened->masterPage());
    EXPECT_EQ(opened->masterPage()->size(), Size(612, 792));
    EXPECT_EQ(opened->masterPage()->styleDef(), nullptr);

    auto templ = Dodud::newDodud();
    templ->setSavingAsTemplate(true);
    // Nothing is left to copy a page from here, so the page and the master page both have to be
    // made anew.
    auto fromTemplate = readComic(without(write(Value(templ)), "masterPage"));
    ASSERT_TRUE(fromTemplate) << "a template without template pages";
    EXPECT_EQ(fromTemplate->pages().size(), 1u);
    EXPECT_TRUE(fromTemplate->masterPage());
}

TEST_F(DodudCodingTest, DecodingFixesUpPagesAndTheIndex)
{
    auto comic = sampleComic();
    comic->pages()[1]->setSize(Size(10, 10));
    // A panel clipped by a panel is not kept.
    auto second = std::make_shared<Panel>(Size(20, 20), nullptr);
    // Element 0 of the first page is the sample's panel, which is what makes the unchecked cast
    // hold. The new panel then lands at index 2.
    second->setPanel(std::static_pointer_cast<Panel>(comic->pages()[0]->elements()[0]));
    comic->addElementToElement(second, comic->pages()[0]);
    QByteArray xml = write(Value(comic));
    // The text must match the writer's output to the letter. If it did not, the replacement would
    // find nothing and the stored 200 would come back in place of the default 150.
    xml.replace("<tf:filterDPI><zv:number zva:number=\"200\"", "<tf:filterDPI><zv:number zva:number=\"0\"");

    auto opened = readComic(xml);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->pages()[1]->size(), Size(612, 792));
    // The centre is set along with the size, to half of 612 x 792, so the page's origin is at zero
    // again.
    EXPECT_EQ(opened->pages()[1]->center(), Point(306, 396));
    EXPECT_EQ(opened->filterDPI(), 150.0f) << "a stored 0 is the default";
    const auto& elements = opened->pages()[0]->elements();
    ASSERT_EQ(elements.size(), 3u);
    EXPECT_EQ(elements[2]->panel(), nullptr);
    EXPECT_EQ(elements[1]->panel(), elements[0]) << "other elements keep their panel";
}

TEST_F(DodudCodingTest, ANewComicHasNoStampStyleUntilItIsReadBack)
{
    auto comic = Dodud::newDodud();
    // A type without styles answers with a null pointer and not with an empty list.
    EXPECT_EQ(comic->stylesheet()->stylesForType(QStringLiteral("Stamp")), nullptr);
    auto opened = readComic(write(Value(comic)));
    ASSERT_TRUE(opened);
    EXPECT_TRUE(opened->stylesheet()->styleWithName(StyleNameDefault, QStringLiteral("Stamp")));
}
