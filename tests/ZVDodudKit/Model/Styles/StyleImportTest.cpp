/*
 * Checks how a comic takes over styles from another comic, and how deleting a style moves the
 * objects that use it. An incoming style is compared with those already there, then reused, or
 * added as a copy under its own or a new name, with its pictures taken into the receiving store.
 * The fixture keeps two comics with separate image stores; the receiving one also tracks undo.
 * Tests prepare the other comic, import, and read the receiving comic's style names, which come in
 * the order of addition.
 */
#include <tests/support/LogCapture.h>
#include <tests/support/ModelTestSupport.h>
#include <tests/support/ZVLoggingLevelScope.h>

#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVDodudKit/Model/Elements/Element.h>
#include <ZVDodudKit/Model/Pages/Page.h>
#include <ZVDodudKit/Model/Panels/Panel.h>
#include <ZVDodudKit/Model/Styles/StyleDef.h>
#include <ZVDodudKit/Model/Styles/StyleKeys.h>
#include <ZVDodudKit/Model/Styles/Stylesheet.h>
#include <ZVFoundation/Services/ZVCoalescingUndoManager.h>

using namespace platform;

namespace {

class StyleImportTest : public modeltest::ModelTest {
protected:
    // The undo manager is attached before tracking begins, and tracking begins after the new comic
    // has its default styles, so tests start with nothing to undo. The second comic gets no undo
    // manager here.
    void SetUp() override
    {
        ModelTest::SetUp();
        comic = Dodud::newDodud();
        store = std::make_shared<modeltest::TestImageManager>();
        comic->setImageManager(store);
        undo = std::make_shared<ZVCoalescingUndoManager>();
        comic->setUndoManager(undo);
        comic->beginUndoTracking();
        other = Dodud::newDodud();
        otherStore = std::make_shared<modeltest::TestImageManager>();
        other->setImageManager(otherStore);
    }

    // Keeps the order of the stylesheet, so tests can check where a style was added. A type
    // without a style list gives an empty result.
    QStringList names(const Dodud& d, const QString& type) const
    {
        QStringList list;
        if (const auto* styles = d.stylesheet()->stylesForType(type))
            for (const auto& s : *styles)
                list << s->name();
        return list;
    }
    // Starts from the default settings of the type, so the style differs from a default just in
    // name and stroke width, and the width decides whether two styles of one name are equal.
    std::shared_ptr<StyleDef> otherStyle(const QString& name, float width, const QString& type = QStringLiteral("Balloon"))
    {
        auto s = Stylesheet::defaultStyleForType(type);
        s->setName(name);
        s->changeFloatValue(width, StyleStrokeWidth);
        other->stylesheet()->addStyle(s, type);
        return s;
    }

    std::shared_ptr<Dodud> comic, other;
    std::shared_ptr<modeltest::TestImageManager> store, otherStore;
    std::shared_ptr<ZVCoalescingUndoManager> undo;
};

}  // namespace

TEST_F(StyleImportTest, EqualStylesAreNotImportedAgain)
{
    const Stylesheet::StyleMap before = comic->stylesheet()->styles();
    Error error;
    // The defaults match, so the import succeeds without adding a style or recording an undo step.
    EXPECT_TRUE(comic->importStylesFromDodud(*other, &error)) << "the same defaults on both sides";
    EXPECT_EQ(comic->stylesheet()->styles(), before);
    EXPECT_FALSE(undo->canUndo());
}

TEST_F(StyleImportTest, SameNamedDifferentStylesAreRenamedAndEqualOnesReused)
{
    auto bold = Stylesheet::defaultStyleForType(QStringLiteral("Balloon"));
    bold->setName(QStringLiteral("Bold"));
    bold->changeFloatValue(3.0f, StyleStrokeWidth);
    comic->stylesheet()->addStyle(bold, QStringLiteral("Balloon"));

    otherStyle(QStringLiteral("Bold"), 3.0f);     // equal to ours: reused
    otherStyle(QStringLiteral("Bold"), 4.0f);     // same name, different: renamed
    otherStyle(QStringLiteral("Thin"), 0.5f);     // new name: taken as it is
    // The default of the other comic now differs from ours at width 2.5. Its name is taken by our
    // own default, so the copy has to come in under a different one.
    other->stylesheet()->styleWithName(StyleNameDefault, QStringLiteral("Balloon"))->changeFloatValue(2.5f, StyleStrokeWidth);

    EXPECT_TRUE(comic->importStylesFromDodud(*other));
    // The receiving comic starts with default and Bold. The other's list is then walked in order:
    // its default becomes New Style, Bold at 3 is reused, Bold at 4 becomes Bold 2, and Thin keeps
    // its name.
    EXPECT_EQ(names(*comic, QStringLiteral("Balloon")), (QStringList{"default", "Bold", "New Style", "Bold 2", "Thin"}));
    auto renamed = comic->stylesheet()->styleWithName(QStringLiteral("Bold 2"), QStringLiteral("Balloon"));
    EXPECT_EQ(renamed->floatValueForKey(StyleStrokeWidth), 4.0f);
    EXPECT_EQ(comic->stylesheet()->styleWithName(QStringLiteral("New Style"), QStringLiteral("Balloon"))->floatValueForKey(StyleStrokeWidth),
              2.5f);
    EXPECT_EQ(names(*other, QStringLiteral("Balloon")), (QStringList{"default", "Bold", "Bold", "Thin"})) << "the other comic is left alone";
    EXPECT_FALSE(other->stylesheet()->hasStyle(*renamed)) << "copies are imported";

    // A third comic whose different default style meets our "New Style": the next name.
    auto third = Dodud::newDodud();
    third->stylesheet()->styleWithName(StyleNameDefault, QStringLiteral("Balloon"))->changeFloatValue(6.0f, StyleStrokeWidth);
    EXPECT_TRUE(comic->importStylesOfType(QStringLiteral("Balloon"), *third));
    EXPECT_EQ(names(*comic, QStringLiteral("Balloon")).last(), QStringLiteral("New Style 2"));
    // And the second comic's default once more: equal to "New Style", so nothing new.
    const int count = names(*comic, QStringLiteral("Balloon")).size();
    // The repeat must also recognise Bold at width 4 in our Bold 2. Without matching renamed
    // copies, every further import of the same comic would add them again under yet another
    // number.
    EXPECT_TRUE(comic->importStylesOfType(QStringLiteral("Balloon"), *other));
    EXPECT_EQ(names(*comic, QStringLiteral("Balloon")).size(), count);
}

TEST_F(StyleImportTest, OneUndoStepUndoesTheImport)
{
    otherStyle(QStringLiteral("Loud"), 5.0f);
    otherStyle(QStringLiteral("Square"), 2.0f, QStringLiteral("Panel"));
    const Stylesheet::StyleMap before = comic->stylesheet()->styles();

    // The group spans the additions to both types, Loud and Square, so a single undo() has to take
    // back the two together.
    undo->beginUndoGrouping();
    ASSERT_TRUE(comic->importStylesFromDodud(*other));
    undo->endUndoGrouping();
    EXPECT_EQ(names(*comic, QStringLiteral("Balloon")), (QStringList{"default", "Loud"}));
    EXPECT_EQ(names(*comic, QStringLiteral("Panel")), (QStringList{"default", "Square"}));
    EXPECT_TRUE(comic->isDirty());

    undo->undo();
    EXPECT_EQ(comic->stylesheet()->styles(), before);
    EXPECT_FALSE(undo->canUndo()) << "one step";
    undo->redo();
    EXPECT_EQ(names(*comic, QStringLiteral("Balloon")), (QStringList{"default", "Loud"}));
    EXPECT_EQ(names(*comic, QStringLiteral("Panel")), (QStringList{"default", "Square"}));
}

TEST_F(StyleImportTest, PicturesAreTakenIntoThisComicsStore)
{
    auto picture = otherStore->addImage(QStringLiteral("dots"), QStringLiteral("/pictures/dots.png"));
    auto dotted = otherStyle(QStringLiteral("Dotted"), 1.0f);
    dotted->changeValue(Value(picture), StyleFillImageID);

    EXPECT_TRUE(comic->importStylesOfType(QStringLiteral("Balloon"), *other));
    // The store of the receiving comic was asked to take in the file by its path, once for the one
    // picture.
    EXPECT_EQ(store->trackedPaths, QStringList{"/pictures/dots.png"});
    auto imported = comic->stylesheet()->styleWithName(QStringLiteral("Dotted"), QStringLiteral("Balloon"));
    ASSERT_TRUE(imported);
    auto handle = imported->valueForKey(StyleFillImageID).objectAs<ImageHandle>();
    ASSERT_TRUE(handle);
    // The copy must refer to the receiving comic's store; a handle left on the other store would
    // tie the imported style to the other comic.
    EXPECT_EQ(handle->manager(), store);
    EXPECT_EQ(dotted->valueForKey(StyleFillImageID).toObject(), picture) << "the other comic keeps its reference";
}

TEST_F(StyleImportTest, APictureThatCannotBeTakenStopsTheImport)
{
    otherStyle(QStringLiteral("First"), 1.0f);
    auto picture = otherStore->addImage(QStringLiteral("gone"), QStringLiteral("/pictures/gone.png"));
    otherStyle(QStringLiteral("Second"), 2.0f)->changeValue(Value(picture), StyleTextureImageID);
    otherStyle(QStringLiteral("Third"), 3.0f);
    // Makes the test store turn this path down, so the failure falls on the second of three
    // styles.
    store->refusedPaths << QStringLiteral("/pictures/gone.png");

    Error error;
    // The import is not all or nothing: First was added before the failure and is not taken back,
    // and Third is not reached. A caller who wants no partial result has to undo it.
    EXPECT_FALSE(comic->importStylesFromDodud(*other, &error));
    EXPECT_EQ(error.code(), -1005);
    EXPECT_EQ(names(*comic, QStringLiteral("Balloon")), (QStringList{"default", "First"})) << "what came before stays";
}

TEST_F(StyleImportTest, DeletingAStyleMovesItsUsersToTheDefault)
{
    auto sheet = comic->stylesheet();
    auto loud = Stylesheet::defaultStyleForType(QStringLiteral("Panel"));
    loud->setName(QStringLiteral("Loud"));
    sheet->addStyle(loud, QStringLiteral("Panel"));
    auto pageStyle = Stylesheet::defaultStyleForType(QStringLiteral("Page"));
    pageStyle->setName(QStringLiteral("Paper"));
    sheet->addStyle(pageStyle, QStringLiteral("Page"));

    auto page = std::make_shared<Page>(Size(600, 800), pageStyle);
    comic->insertObjectInPagesAtIndex(page, 0);
    auto panel = std::make_shared<Panel>(Size(100, 100), loud);
    // Written on the panel itself, this value is an override on top of its style. It is there to
    // show that the move to the default also clears overrides.
    panel->setFloatValue(0.5f, StyleFillOpacity);
    // Both users are put into the comic before the deletion, since deleteStyle finds the objects
    // to move through the comic.
    comic->insertObjectInElementsAtIndex(panel, 0);

    comic->deleteStyle(loud, QStringLiteral("Panel"));
    // The panel must end up with the stylesheet's own default object, not with a copy of it.
    EXPECT_EQ(panel->styleDef(), sheet->styleWithName(StyleNameDefault, QStringLiteral("Panel")));
    EXPECT_FALSE(panel->hasStyleOverrides());
    EXPECT_FALSE(sheet->hasStyle(*loud));

    // Pages hold styles as elements do, so the deletion has to reach them too.
    comic->deleteStyle(pageStyle, QStringLiteral("Page"));
    EXPECT_EQ(page->styleDef(), sheet->styleWithName(StyleNameDefault, QStringLiteral("Page")));

    // The level and the capture are in place before the call, so that the message is written and
    // counted; the default style itself must stay in the sheet.
    tftest::ZVLoggingLevelScope level(1);
    tftest::LogCapture log;
    auto fallback = sheet->styleWithName(StyleNameDefault, QStringLiteral("Panel"));
    comic->deleteStyle(fallback, QStringLiteral("Panel"));
    EXPECT_TRUE(sheet->hasStyle(*fallback));
    EXPECT_EQ(log.count(QStringLiteral("attempted to delete the default style!")), 1);
}
