// Comics of older model versions, each a small document written by hand, read the way
// a package's index is read: the upgrade runs inside decoding.

#include <tests/support/Files.h>
#include <tests/support/LogCapture.h>
#include <tests/support/ModelTestSupport.h>
#include <tests/support/TestPaths.h>
#include <tests/support/ZVLoggingLevelScope.h>

#include <ZVDodudKit/Model/Balloons/Balloon.h>
#include <ZVDodudKit/Model/Balloons/Bubble.h>
#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVDodudKit/Model/Elements/Element.h>
#include <ZVDodudKit/Model/Elements/GroupElement.h>
#include <ZVDodudKit/Model/Images/Image.h>
#include <ZVDodudKit/Model/Pages/Page.h>
#include <ZVDodudKit/Model/Pictures/ImageFile.h>
#include <ZVDodudKit/Model/Pictures/ImageManager.h>
#include <ZVDodudKit/Model/Panels/Panel.h>
#include <ZVDodudKit/Model/Shapes/Shape.h>
#include <ZVDodudKit/Model/Styles/StyleDef.h>
#include <ZVDodudKit/Model/Styles/StyleKeys.h>
#include <ZVDodudKit/Model/Styles/Stylesheet.h>

using namespace platform;
using modeltest::near;

namespace {

// Each test reads a fixture through load, which runs the upgrade as part of decoding, and then
// compares the resulting model with values worked out by hand.
class ModelUpgradeTest : public modeltest::ModelTest {
protected:
    // An unreadable or empty fixture fails with its name but is still returned, so the load that
    // follows fails as well.
    static QByteArray fixture(const char* name)
    {
        const QByteArray bytes = tftest::readFile(tftest::sourcePath(QStringLiteral("tests/fixtures/upgrade/") + QString::fromLatin1(name)));
        EXPECT_FALSE(bytes.isEmpty()) << name;
        return bytes;
    }
    // The comic of the document; the document must read without warnings.
    static std::shared_ptr<Dodud> load(const QByteArray& xml)
    {
        // A null result is reported with EXPECT, because gtest's ASSERT macros only compile in
        // functions returning void. Callers therefore assert the returned comic before using it.
        QList<ZVXMLUnarchiver::Warning> warnings;
        auto comic = read(xml, &warnings).objectAs<Dodud>();
        EXPECT_TRUE(comic);
        EXPECT_TRUE(warnings.isEmpty()) << warningTypes(warnings).join(u", ").toStdString();
        return comic;
    }
    static std::shared_ptr<StyleDef> style(const Dodud& comic, const char* type, const char* name = "default")
    {
        auto found = comic.stylesheet()->styleWithName(QString::fromLatin1(name), QString::fromLatin1(type));
        EXPECT_TRUE(found) << type << " " << name;
        return found;
    }
    // Takes style definitions and elements alike. An element without an override of its own
    // answers the width of its style.
    static float width(const StyleAccess& object) { return object.floatValueForKey(StyleStrokeWidth); }
    // Whether the fixture's one picture record ignores the orientation its file states.
    static bool ignoresOrientation(const Dodud& comic)
    {
        // A missing record fails the test and then answers false, so the pointer is not followed
        // when it is null.
        const auto file = comic.imageManager()->imageFileForID(QStringLiteral("5B1D2C3A-0000-4000-8000-000000000001"));
        EXPECT_TRUE(file);
        return file && file->ignoreImageOrientation();
    }

    // Holds the log at the info level for the life of the fixture, since the tests look for the
    // messages the upgrade writes.
    tftest::ZVLoggingLevelScope level{ZVLogLevelInfo};
};

Point offsetBy(Point p, double dx, double dy)
{
    return Point(p.x + dx, p.y + dy);
}

}  // namespace

TEST_F(ModelUpgradeTest, AVersion50ComicHasItsPanelContentsOnThePageAndItsPositionsShiftedByTheMargins)
{
    // Capturing has to start before load, because the upgrade logs while the comic is being
    // decoded.
    tftest::LogCapture log;
    const auto comic = load(fixture("panels-v50.xml"));
    ASSERT_TRUE(comic);
    EXPECT_TRUE(log.contains(QStringLiteral("Model is starting at version: 50")));
    // Version 50 lies below both 100 and 300, so both steps run, each of them once.
    EXPECT_EQ(log.count(QStringLiteral("upgrading model to version: 100")), 1);
    EXPECT_EQ(log.count(QStringLiteral("upgrading model to version: 300")), 1);
    EXPECT_EQ(comic->modelVersion(), 50u) << "the upgrade does not change the version read";
    EXPECT_FALSE(comic->isDirty());
    ASSERT_TRUE(comic->masterPage());

    // The page holds the panel followed directly by its two pictures in their old order,
    // each clipped by the panel; the panel holds nothing.
    const auto page = comic->pages().at(0);
    // A reference into the upgraded comic, which is compared with the reread one at the end of the
    // test.
    const Element::ElementList& onPage = page->elements();
    ASSERT_EQ(onPage.size(), 6u);
    const auto panel = std::dynamic_pointer_cast<Panel>(onPage[1]);
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->elements().empty());
    const auto first = std::dynamic_pointer_cast<Image>(onPage[2]);
    const auto second = std::dynamic_pointer_cast<Image>(onPage[3]);
    ASSERT_TRUE(first && second);
    for (const auto& picture : {first, second}) {
        EXPECT_EQ(picture->panel(), panel);
        EXPECT_EQ(picture->page(), page);
        EXPECT_TRUE(comic->containsElement(*picture));
    }

    // Every element moves by the margin offset (36, 18) exactly once: an unclipped
    // element by itself, a clipped picture with its panel, a bubble with its balloon, a
    // group's member with its group.
    const double dx = 36, dy = 18;
    EXPECT_TRUE(near(onPage[0]->center(), offsetBy(Point(5, 5), dx, dy)));
    // From (150, 100) the panel goes to (186, 118). A picture shifted both by itself and with its
    // panel would end up (72, 36) away from its old place, which the next two checks would catch.
    EXPECT_TRUE(near(panel->center(), offsetBy(Point(150, 100), dx, dy)));
    EXPECT_TRUE(near(first->center(), offsetBy(Point(80, 75), dx, dy)));
    EXPECT_TRUE(near(second->center(), offsetBy(Point(145, 90), dx, dy)));
    const auto balloon = std::dynamic_pointer_cast<Balloon>(onPage[4]);
    ASSERT_TRUE(balloon);
    // This is (100, 100) plus the offset. The bubble shares the balloon's centre, so a second
    // shift of the bubble would show as (172, 136).
    EXPECT_TRUE(near(balloon->center(), Point(136, 118)));
    ASSERT_EQ(balloon->bubbles().size(), 1u);
    EXPECT_TRUE(near(balloon->bubbles()[0]->center(), Point(136, 118)));
    const auto group = std::dynamic_pointer_cast<GroupElement>(onPage[5]);
    ASSERT_TRUE(group);
    ASSERT_EQ(group->elements().size(), 1u);
    EXPECT_TRUE(near(group->elements()[0]->center(), offsetBy(Point(310, 310), dx, dy)));
    EXPECT_TRUE(near(group->center(), offsetBy(Point(310, 310), dx, dy)));

    // A template page's panel gives up its picture silently: onto the page right above
    // it, its clipping panel left as it was; both move by the offset.
    const auto templatePage = comic->templatePages().at(0);
    ASSERT_EQ(templatePage->elements().size(), 2u);
    const auto templatePanel = std::dynamic_pointer_cast<Panel>(templatePage->elements()[0]);
    ASSERT_TRUE(templatePanel);
    EXPECT_TRUE(templatePanel->elements().empty());
    const auto templatePicture = templatePage->elements()[1];
    EXPECT_EQ(templatePicture->page(), templatePage);
    EXPECT_EQ(templatePicture->panel(), nullptr);
    EXPECT_TRUE(near(templatePanel->center(), offsetBy(Point(50, 50), dx, dy)));
    EXPECT_TRUE(near(templatePicture->center(), offsetBy(Point(20, 20), dx, dy)));

    // Saved, it is a current comic: read again, nothing moves any more.
    log.clear();
    // The upgraded comic still reports version 50 in memory, but it is written out as 300. The log
    // is cleared first so that the messages of the first reading are not counted again.
    const auto again = load(write(Value(comic)));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->modelVersion(), 300u);
    EXPECT_TRUE(log.contains(QStringLiteral("Dodud model is up to date")));
    EXPECT_EQ(log.count(QStringLiteral("upgrading model")), 0);
    const auto reread = again->pages().at(0)->elements();
    ASSERT_EQ(reread.size(), 6u);
    for (std::size_t i = 0; i < reread.size(); ++i)
        EXPECT_TRUE(near(reread[i]->center(), onPage[i]->center())) << i;
}

TEST_F(ModelUpgradeTest, AVersion100ComicHasItsBalloonStrokesHalved)
{
    const auto comic = load(fixture("strokes-v100.xml"));
    ASSERT_TRUE(comic);
    // The stored width is 3, as the test with the version raised to 300 shows, so halving gives
    // 1.5. A width of 0 stays 0.
    EXPECT_FLOAT_EQ(width(*style(*comic, "Balloon")), 1.5f);
    EXPECT_FLOAT_EQ(width(*style(*comic, "Balloon", "No Outline")), 0.0f);
    EXPECT_FLOAT_EQ(width(*style(*comic, "Shape")), 3.0f) << "only balloons were stroked twice as thick";

    const auto& elements = comic->pages().at(0)->elements();
    ASSERT_EQ(elements.size(), 3u);
    EXPECT_TRUE(elements[0]->hasOverrideForKey(StyleStrokeWidth));
    EXPECT_FLOAT_EQ(width(*elements[0]), 2.0f) << "an overriding balloon";
    // Halving must not write a width onto a balloon that takes it from its style, or the balloon
    // would stop following that style.
    EXPECT_FALSE(elements[1]->hasOverrideForKey(StyleStrokeWidth));
    EXPECT_FLOAT_EQ(width(*elements[1]), 0.0f);
    EXPECT_FLOAT_EQ(width(*elements[2]), 4.0f) << "an overriding shape";
    // The first version's step is not taken from version 100.
    EXPECT_EQ(style(*comic, "Shape")->boolValueForKey(StyleStrokeOutlineCompact),
              Stylesheet::defaultStyleForType(QStringLiteral("Shape"))->boolValueForKey(StyleStrokeOutlineCompact));
    EXPECT_TRUE(ignoresOrientation(*comic)) << "pictures of older comics were shown as stored";
    EXPECT_FALSE(comic->isDirty());
}

TEST_F(ModelUpgradeTest, AVersion0ComicHasItsOutlinedStrokesInPoints)
{
    const auto comic = load(fixture("outlines-v0.xml"));
    ASSERT_TRUE(comic);
    const auto shapes = style(*comic, "Shape");
    // Widths that were multiplied carry float rounding, hence a tolerance instead of an exact
    // comparison.
    EXPECT_NEAR(width(*shapes), 3.0f, 1e-6);
    EXPECT_TRUE(shapes->boolValueForKey(StyleStrokeOutlineCompact));
    // Halved as a balloon first, then multiplied.
    const auto balloons = style(*comic, "Balloon");
    EXPECT_NEAR(width(*balloons), 1.5f, 1e-6);
    EXPECT_TRUE(balloons->boolValueForKey(StyleStrokeOutlineCompact));
    // One outline: only made compact.
    const auto panels = style(*comic, "Panel");
    EXPECT_NEAR(width(*panels), 0.3f, 1e-7);
    EXPECT_TRUE(panels->boolValueForKey(StyleStrokeOutlineCompact));

    const auto& elements = comic->pages().at(0)->elements();
    ASSERT_EQ(elements.size(), 2u);
    // The balance between override and style matters here: this element has its own width but
    // takes the number of outlines from its style, so its width is multiplied. The next one states
    // a single outline itself, and its 0.5 stays.
    EXPECT_NEAR(width(*elements[0]), 5.0f, 1e-6) << "its style's two outlines";
    EXPECT_NEAR(width(*elements[1]), 0.5f, 1e-7) << "its own single outline";
    // The compact flag is set on the style and reaches the element from there; no override is
    // added to the element.
    EXPECT_FALSE(elements[0]->hasOverrideForKey(StyleStrokeOutlineCompact));
}

TEST_F(ModelUpgradeTest, ACurrentOrNewerComicIsLeftAsItIs)
{
    struct Case {
        const char* version;
        bool upToDate;
    };
    // 300 is the current version and is reported as up to date. 301 is newer, so that message is
    // absent, yet no upgrade step may run either.
    for (const Case& c : {Case{"300", true}, Case{"301", false}}) {
        SCOPED_TRACE(c.version);
        QByteArray xml = fixture("strokes-v100.xml");
        // Only the version number in the fixture's text is exchanged. If the text did not match,
        // nothing would be replaced, and the modelVersion check below would fail with 100.
        xml.replace("<tf:modelVersion><zv:number zva:number=\"100\"",
                    QByteArray("<tf:modelVersion><zv:number zva:number=\"") + c.version + "\"");
        tftest::LogCapture log;
        const auto comic = load(xml);
        ASSERT_TRUE(comic);
        EXPECT_EQ(comic->modelVersion(), QByteArray(c.version).toULongLong());
        EXPECT_EQ(log.contains(QStringLiteral("Dodud model is up to date")), c.upToDate);
        EXPECT_EQ(log.count(QStringLiteral("upgrading model")), 0);
        // The same widths that become 1.5 and 2 when the document says version 100 stay at 3 and 4
        // here, and the picture record keeps respecting its orientation.
        EXPECT_FLOAT_EQ(width(*style(*comic, "Balloon")), 3.0f);
        EXPECT_FLOAT_EQ(width(*comic->pages().at(0)->elements()[0]), 4.0f);
        EXPECT_FALSE(ignoresOrientation(*comic));
    }
}
