/*
 * Checks a page that carries a list of guides and one artwork, from its XML form through editing,
 * copying and undo. Fixture helpers build a minimal page document and guides with known values.
 * The tests read or write pages through the base class's archiving helpers and compare what comes
 * back. Two kinds of state run through the tests: the ordered guide list, and the use count of
 * image handles, which has to follow whichever artwork the page holds.
 */
#include <tests/support/ModelTestSupport.h>

#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVDodudKit/Model/Pages/ArtGuide.h>
#include <ZVDodudKit/Model/Pages/ArtPage.h>
#include <ZVDodudKit/Model/Pages/PerspectiveArtGuide.h>
#include <ZVDodudKit/Model/Pictures/ImageHandle.h>
#include <ZVFoundation/Services/ZVCoalescingUndoManager.h>

using namespace platform;

namespace {

class ArtPageTest : public modeltest::ModelTest {
protected:
    // Wraps a fragment in a 400 by 600 page. The root declares the tf, zv and zva prefixes, so
    // fragments can use them undeclared, and it takes oid 1, so objects in a fragment number from
    // 2. The size stands before the fragment here although the writer puts guides first, so
    // reading must not depend on the order of the keys.
    static QByteArray artPageDocument(const QByteArray& body)
    {
        return document("<tf:ArtPage zva:oid=\"1\" xmlns:tf=\"http://www.zorvane.com/xml/tf\" "
                        "xmlns:zv=\"http://www.zorvane.com/xml/zv\" xmlns:zva=\"http://www.zorvane.com/xml/zva\">"
                        "<tf:physicalSize><zv:size zva:w=\"400\" zva:h=\"600\"/></tf:physicalSize>"
                        + body + "</tf:ArtPage>");
    }

    // The default centre and size give a frame from (40, 45) to (60, 55). Two calls with the same
    // tag return equal but separate objects, which the list test relies on.
    static std::shared_ptr<ArtGuide> guide(std::int32_t tag, Point center = Point(50, 50), Size size = Size(20, 10))
    {
        auto g = std::make_shared<ArtGuide>();
        g->setTag(tag);
        g->setCenter(center);
        g->setSize(size);
        return g;
    }

    // Builds a new guide on each call, so a test can put one on a page and compare the result with
    // another. The values differ from zero and from the starting field of view of 53, so a key
    // lost in writing or copying shows up. The fractions, such as 80.25 and 12.5, are exact in
    // binary and survive an exact comparison.
    static std::shared_ptr<PerspectiveArtGuide> perspective()
    {
        auto g = std::make_shared<PerspectiveArtGuide>();
        g->setCenter(Point(120.5, 80.25));
        g->setSize(Size(300, 200));
        g->setAngle(12.5f);
        g->setTag(7);
        g->setLocked(true);
        g->setXRot(-30);
        g->setYRot(45);
        g->setZRot(5.5f);
        g->setOffset(Point(3, -4));
        g->setFov(70);
        g->setType(3);
        return g;
    }

    // Compares value by value and exactly, without a tolerance; the text in what tells which
    // caller failed. A property added to the perspective guide needs a line here and a distinctive
    // value in perspective(), or its loss goes unnoticed.
    static void expectSamePerspective(const PerspectiveArtGuide& a, const PerspectiveArtGuide& b, const char* what)
    {
        EXPECT_EQ(a.center(), b.center()) << what;
        EXPECT_EQ(a.size(), b.size()) << what;
        EXPECT_EQ(a.angle(), b.angle()) << what;
        EXPECT_EQ(a.tag(), b.tag()) << what;
        EXPECT_EQ(a.locked(), b.locked()) << what;
        EXPECT_EQ(a.xRot(), b.xRot()) << what;
        EXPECT_EQ(a.yRot(), b.yRot()) << what;
        EXPECT_EQ(a.zRot(), b.zRot()) << what;
        EXPECT_EQ(a.offset(), b.offset()) << what;
        EXPECT_EQ(a.fov(), b.fov()) << what;
        EXPECT_EQ(a.type(), b.type()) << what;
    }
};

}  // namespace

TEST_F(ArtPageTest, AnArtPageWithoutGuidesOrArtworkReadsAsEmpty)
{
    auto page = read(artPageDocument("")).objectAs<ArtPage>();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->countOfArtGuides(), 0u);
    EXPECT_FALSE(page->artWork());
    EXPECT_EQ(page->size(), Size(400, 600)) << "the page's own keys are read after the art page's";
}

TEST_F(ArtPageTest, GuidesAndArtworkAreWrittenFirstAndReadBack)
{
    auto page = std::make_shared<ArtPage>(Size(400, 600), nullptr);
    page->addArtGuide(guide(1, Point(10.5, 20.25), Size(30, 40)));
    page->addArtGuide(perspective());
    page->setArtWork(std::make_shared<ImageHandle>(nullptr, QStringLiteral("art-1")));

    const QByteArray written = write(Value(page));
    EXPECT_LT(written.indexOf("artGuides"), written.indexOf("artWork"));
    EXPECT_LT(written.indexOf("artWork"), written.indexOf("physicalSize")) << "then the page's keys";

    auto back = read(written).objectAs<ArtPage>();
    ASSERT_TRUE(back);
    ASSERT_EQ(back->countOfArtGuides(), 2u);
    // The list hands out base pointers for both kinds, so the class name is what tells a plain
    // guide from a perspective one here.
    const auto& plain = back->artGuideAtIndex(0);
    EXPECT_EQ(plain->classInfo().name(), QStringLiteral("ArtGuide"));
    EXPECT_EQ(plain->center(), Point(10.5, 20.25));
    EXPECT_EQ(plain->size(), Size(30, 40));
    EXPECT_EQ(plain->tag(), 1);
    auto perspectiveBack = std::dynamic_pointer_cast<PerspectiveArtGuide>(back->artGuideAtIndex(1));
    ASSERT_TRUE(perspectiveBack) << "a perspective guide stays one";
    expectSamePerspective(*perspectiveBack, *perspective(), "every key of the perspective guide");
    ASSERT_TRUE(back->artWork());
    EXPECT_EQ(back->artWork()->imageID(), QStringLiteral("art-1"));
    EXPECT_TRUE(back->artWork()->isUsed()) << "the decoded artwork is counted as used";
    // Writing the decoded page again catches what the single comparisons above miss, such as a
    // changed key order or number format.
    EXPECT_EQ(write(Value(back)), written) << "read back, the same bytes";
}

TEST_F(ArtPageTest, DecodedGuidesStartFromZero)
{
    // Only a tag and a type: every other value is zero, also the field of view of a new
    // perspective guide (53).
    const QByteArray body =
        "<tf:artGuides><zv:array>"
        "<tf:PerspectiveArtGuide zva:oid=\"2\">"
        "<tf:tag><zv:number zva:number=\"4\" zva:type=\"i\"/></tf:tag>"
        "<tf:type><zv:number zva:number=\"2\" zva:type=\"i\"/></tf:type>"
        "</tf:PerspectiveArtGuide>"
        "<tf:ArtGuide zva:oid=\"3\"/>"
        "</zv:array></tf:artGuides>";
    // The warnings serve as the failure message if no page comes back; the test does not require
    // the list to be empty.
    QList<ZVXMLUnarchiver::Warning> warnings;
    auto page = read(artPageDocument(body), &warnings).objectAs<ArtPage>();
    ASSERT_TRUE(page) << warningTypes(warnings).join(u", ").toStdString();
    // The second guide has no keys at all and still counts as an entry.
    ASSERT_EQ(page->countOfArtGuides(), 2u);
    auto p = std::dynamic_pointer_cast<PerspectiveArtGuide>(page->artGuideAtIndex(0));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->tag(), 4);
    EXPECT_EQ(p->type(), 2);
    EXPECT_EQ(p->fov(), 0.0f) << "no field of view in the document";
    EXPECT_EQ(p->center(), Point(0, 0));
    EXPECT_EQ(p->size(), Size(0, 0));
    EXPECT_FALSE(p->locked());
    EXPECT_EQ(p->xRot(), 0.0f);

    auto copy = std::dynamic_pointer_cast<PerspectiveArtGuide>(p->copy());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->fov(), 0.0f) << "a copy keeps the source's field of view";
    // The starting value of 53 belongs to a newly made guide, so decoding and copying must both
    // replace it, even with zero.
    EXPECT_EQ(PerspectiveArtGuide().fov(), 53.0f) << "a new guide";
}

TEST_F(ArtPageTest, ResetGivesEachKindItsStartingRotations)
{
    struct Case {
        std::int32_t type;
        float xRot, yRot;
    };
    // Each row holds a type and the x and y rotations expected after a reset. Type 9 stands for a
    // value outside 0 to 3 and gets no rotation, like type 0.
    const Case cases[] = {{0, 0, 0}, {1, 0, 45}, {2, 45, 45}, {3, -45, 45}, {9, 0, 0}};
    for (const Case& c : cases) {
        auto g = perspective();
        // The type has to be set before the reset, which picks the rotations by it. The guide
        // starts at x -30, y 45 and z 5.5, so for type 2 the reset must give 45, 45 and 0.
        g->setType(c.type);
        g->reset();
        EXPECT_EQ(g->fov(), 53.0f) << c.type;
        EXPECT_EQ(g->offset(), Point(0, 0)) << c.type;
        EXPECT_EQ(g->xRot(), c.xRot) << c.type;
        EXPECT_EQ(g->yRot(), c.yRot) << c.type;
        EXPECT_EQ(g->zRot(), 0.0f) << c.type;
        EXPECT_EQ(g->center(), Point(120.5, 80.25)) << c.type << ": the guide's own values stay";
        EXPECT_EQ(g->type(), c.type);
    }
}

TEST_F(ArtPageTest, TheGuideListKeepsEachGuideOnceAndFindsTheFirstOfATag)
{
    auto page = std::make_shared<ArtPage>(Size(400, 600), nullptr);
    // The first two have equal values and the same tag, yet both find a place in the list below:
    // an entry is recognised by the object, not by its values.
    auto first = guide(5), second = guide(5), other = guide(6);
    page->addArtGuide(first);
    page->addArtGuide(first);
    // Inserting at 0 makes the order second, first, so a search for tag 5 has to stop at the later
    // addition.
    page->insertObjectInArtGuidesAtIndex(second, 0);
    ASSERT_EQ(page->countOfArtGuides(), 2u) << "the same guide twice is one entry";
    EXPECT_EQ(page->artGuideAtIndex(0), second);
    EXPECT_EQ(page->artGuideWithTag(5), second) << "the earlier of two guides of one tag";
    EXPECT_EQ(page->artGuideWithTag(6), nullptr);

    page->removeArtGuide(other);
    EXPECT_EQ(page->countOfArtGuides(), 2u) << "a guide that is not on the page";
    page->removeArtGuide(second);
    ASSERT_EQ(page->countOfArtGuides(), 1u);
    EXPECT_EQ(page->artGuideWithTag(5), first);
    // One guide is left, so index 5 lies beyond the end for inserting, and index 1 is the first
    // one that cannot be removed.
    EXPECT_THROW(page->insertObjectInArtGuidesAtIndex(other, 5), std::out_of_range);
    EXPECT_THROW(page->removeObjectFromArtGuidesAtIndex(1), std::out_of_range);

    // The frame is centred; the angle does not turn it.
    auto turned = guide(1, Point(50, 50), Size(20, 10));
    // The frame starts at 50 - 20/2 = 40 and 50 - 10/2 = 45. A frame turned by 90 degrees would
    // span 45 to 55 across and 40 to 60 down, so it would leave out (58, 46) and take in (50, 58).
    // The two points are picked to tell these cases apart.
    turned->setAngle(90);
    EXPECT_EQ(turned->frame(), Rect(40, 45, 20, 10));
    EXPECT_TRUE(turned->containsPoint(Point(58, 46)));
    EXPECT_FALSE(turned->containsPoint(Point(50, 58)));
}

TEST_F(ArtPageTest, TheArtworkStaysCountedWhileThePageHoldsIt)
{
    auto store = std::make_shared<modeltest::TestImageManager>();
    const auto art = store->addImage(QStringLiteral("art"), QStringLiteral("/tmp/art.png"));
    const auto other = store->addImage(QStringLiteral("other"), QStringLiteral("/tmp/other.png"));
    {
        // The page lives inside this block, while the handles outlive it; its destruction is what
        // releases the last artwork.
        auto page = std::make_shared<ArtPage>(Size(100, 100), nullptr);
        page->setArtWork(art);
        // Setting the same handle twice must not count it twice, or replacing it below would leave
        // it marked as used.
        page->setArtWork(art);
        EXPECT_TRUE(art->isUsed()) << "the current artwork set again";
        page->setArtWork(other);
        EXPECT_FALSE(art->isUsed());
        EXPECT_TRUE(other->isUsed());
        EXPECT_TRUE(page->isUsingImage(*other));
        EXPECT_TRUE(page->isUsingImage(ImageHandle(nullptr, QStringLiteral("other")))) << "equal by identifier";
        EXPECT_FALSE(page->isUsingImage(*art));
        const auto handles = page->imageHandles();
        // Stops the test on an empty list, where front() would be undefined.
        ASSERT_FALSE(handles.empty());
        EXPECT_EQ(handles.front(), other) << "the artwork first";
    }
    EXPECT_FALSE(other->isUsed()) << "freed with the page";
}

TEST_F(ArtPageTest, ReconnectingTakesTheComicsHandleOfTheArtwork)
{
    auto comic = Dodud::newDodud();
    auto store = std::make_shared<modeltest::TestImageManager>();
    comic->setImageManager(store);
    const auto stored = store->addImage(QStringLiteral("art"), QStringLiteral("/tmp/art.png"));
    auto page = std::make_shared<ArtPage>(Size(612, 792), nullptr);
    // Stands in the place of a handle fresh from a document: it has the identifier but no image
    // manager. The stored handle shares that identifier, which is how the two are matched.
    auto decoded = std::make_shared<ImageHandle>(nullptr, QStringLiteral("art"));
    page->setArtWork(decoded);
    page->reconnectImagesFromDodud(*comic);
    // Compares pointers: the page must hold the store's own handle, not one that is equal to it.
    EXPECT_EQ(page->artWork(), stored);
    EXPECT_TRUE(stored->isUsed());
    EXPECT_FALSE(decoded->isUsed()) << "the decoded handle is let go";
}

TEST_F(ArtPageTest, ACopyHasCopiesOfTheGuidesAndTheArtwork)
{
    auto page = std::make_shared<ArtPage>(Size(400, 600), nullptr);
    page->addArtGuide(guide(1));
    page->addArtGuide(perspective());
    auto art = std::make_shared<ImageHandle>(nullptr, QStringLiteral("art"));
    page->setArtWork(art);
    page->addElement(std::make_shared<Element>(Size(10, 10), nullptr));

    // Both ways of copying have to meet the same expectations.
    for (const auto& copy : {std::dynamic_pointer_cast<ArtPage>(page->copy()),
                             std::dynamic_pointer_cast<ArtPage>(page->deepCopy())}) {
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->elements().size(), 1u);
        ASSERT_EQ(copy->countOfArtGuides(), 2u);
        EXPECT_NE(copy->artGuideAtIndex(0), page->artGuideAtIndex(0)) << "new guides";
        EXPECT_EQ(copy->artGuideAtIndex(0)->tag(), 1);
        auto p = std::dynamic_pointer_cast<PerspectiveArtGuide>(copy->artGuideAtIndex(1));
        ASSERT_TRUE(p);
        expectSamePerspective(*p, *perspective(), "the copied perspective guide");
        ASSERT_TRUE(copy->artWork());
        EXPECT_NE(copy->artWork(), art);
        // Equal by content although the line above requires a different object; the copy's handle
        // also carries a use count of its own.
        EXPECT_TRUE(copy->artWork()->isEqual(*art));
        EXPECT_TRUE(copy->artWork()->isUsed());
    }
    EXPECT_EQ(page->countOfArtGuides(), 2u) << "the source keeps its guides";
}

TEST_F(ArtPageTest, GuideChangesAreAnnouncedAndUndone)
{
    auto comic = Dodud::newDodud();
    auto undo = std::make_shared<ZVCoalescingUndoManager>();
    // Without grouping by event the test opens and closes the groups itself, so each edit below is
    // one undo step.
    undo->setGroupsByEvent(false);
    comic->setUndoManager(undo);
    auto page = std::make_shared<ArtPage>(Size(612, 792), nullptr);
    // Added before tracking begins, so this guide is not on the undo stack and remains after both
    // steps are undone.
    page->addArtGuide(guide(1));
    comic->addPage(page);
    comic->beginUndoTracking();

    auto recorder = std::make_shared<modeltest::ChangeRecorder>();
    // The observer is passed as a raw pointer, so the recorder has to live until it is removed.
    // That happens before the undo calls, which keeps their changes out of the recorded key paths.
    page->addObserver(recorder.get(), u"artGuides", KeyValueObservingOptionNew | KeyValueObservingOptionOld, nullptr);
    undo->beginUndoGrouping();
    page->addArtGuide(guide(2));
    undo->endUndoGrouping();
    undo->beginUndoGrouping();
    page->removeObjectFromArtGuidesAtIndex(0);
    undo->endUndoGrouping();
    page->removeObserver(recorder.get(), u"artGuides");
    EXPECT_EQ(recorder->keyPaths(), (QStringList{QStringLiteral("artGuides"), QStringLiteral("artGuides")}));

    // By tag the list went from 1 to 1, 2 and then to 2. The first undo gives 1, 2 again with the
    // guide back at index 0, the second gives 1, and the redo gives 1, 2.
    ASSERT_EQ(page->countOfArtGuides(), 1u);
    undo->undo();
    ASSERT_EQ(page->countOfArtGuides(), 2u) << "undo puts the removed guide back";
    EXPECT_EQ(page->artGuideAtIndex(0)->tag(), 1);
    undo->undo();
    EXPECT_EQ(page->countOfArtGuides(), 1u) << "and takes the added one away";
    undo->redo();
    EXPECT_EQ(page->countOfArtGuides(), 2u);
    comic->endUndoTracking();
}
