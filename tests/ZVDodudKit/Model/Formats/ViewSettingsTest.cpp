/*
 * Checks the view settings stored with a document: their defaults, their XML form and the change
 * notifications they send. The fixture builds small documents by hand or takes what write()
 * produced, then decodes them and expects no warnings. Defaults come in two sets, one for a new
 * object and one for keys absent from stored settings, and they differ on purpose. Keys that are
 * not built in go into a dictionary of other properties, which is stored and read back too.
 * Observers are registered by raw pointer, so the tests remove them before the recorder goes.
 */
#include <tests/support/ModelTestSupport.h>

#include <ZVDodudKit/Model/Formats/ViewSettings.h>

using namespace modeltest;
using platform::Value;
using platform::ValueList;
using platform::ValueMap;

namespace {

class ViewSettingsTest : public ModelTest {
protected:
    // Settings stored with exactly these keys (each a number element of the given type).
    static QByteArray stored(const QList<std::pair<QByteArray, QByteArray>>& numbers, const QByteArray& more = {})
    {
        // Elements are written in the order of the list, and text in "more" follows them. That
        // leaves room for elements that are not plain numbers, such as arrays.
        QByteArray body;
        for (const auto& [key, number] : numbers)
            body += "<tf:" + key + ">" + number + "</tf:" + key + ">";
        return document("<tf:ViewSettings zva:oid=\"1\" xmlns:tf=\"http://www.zorvane.com/xml/tf\" "
                        "xmlns:zv=\"http://www.zorvane.com/xml/zv\" xmlns:zva=\"http://www.zorvane.com/xml/zva\">"
                        + body + more + "</tf:ViewSettings>");
    }
    // The type is a one-letter code, as in the archive: number("36", 'f') gives a number element
    // with text 36 and type f. The text is not checked, so tests can pass zero or negative values.
    static QByteArray number(const QByteArray& text, char type)
    {
        return "<zv:number zva:number=\"" + text + "\" zva:type=\"" + QByteArray(1, type) + "\"/>";
    }
    // The warnings are checked here for each caller, so a test that gets its settings back also
    // knows that the input was read without complaint. The pointer can still be null, hence the
    // ASSERT_TRUE after each call.
    static std::shared_ptr<ViewSettings> decode(const QByteArray& doc)
    {
        QList<ZVXMLUnarchiver::Warning> warnings;
        auto settings = read(doc, &warnings).objectAs<ViewSettings>();
        EXPECT_TRUE(warnings.isEmpty());
        return settings;
    }
};

TEST_F(ViewSettingsTest, EverySettingSurvivesARoundTripAndASecondWriteIsIdentical)
{
    auto settings = std::make_shared<ViewSettings>();
    // Each built-in setting is given a value other than its default, so one that was not stored
    // would come back changed.
    settings->setZoomLevel(2.5f);
    settings->setShowAlignmentGuides(false);
    settings->setMajorGridSpacing(36.5f);
    settings->setMinorGridSteps(6);
    settings->setShowGrid(true);
    settings->setSnapToGrid(true);
    settings->setLayoutsAndPhotosShown(false);
    settings->setPagesAndStylesShown(false);
    settings->setElementsWellShown(false);
    settings->addHorizontalGuide(12.25f);
    settings->addHorizontalGuide(400);
    // A guide may have a negative position, and it must come back with its sign.
    settings->addVerticalGuide(-3.5f);
    settings->setManualGuidesLocked(true);
    settings->setTwoPagesPerRowMode(true);
    settings->setDodudVisible(false);
    settings->setScriptVisible(false);
    settings->setScriptVerticalLayout(true);
    // These two keys are not built in and so take the way through the other properties, one as
    // text and one as a number.
    settings->setValueForKey(Value(QStringLiteral("Caption")), u"lastInsertedKind");
    settings->setValueForKey(Value(3), u"exportCount");

    const QByteArray first = write(Value(settings));
    auto back = decode(first);
    ASSERT_TRUE(back);
    // Exact comparison works because the fractions used here, such as 2.5 and 12.25, have an exact
    // binary form.
    EXPECT_EQ(back->zoomLevel(), 2.5f);
    EXPECT_FALSE(back->showAlignmentGuides());
    EXPECT_FALSE(back->sglEnabled());
    EXPECT_EQ(back->majorGridSpacing(), 36.5f);
    EXPECT_EQ(back->minorGridSteps(), 6);
    EXPECT_TRUE(back->showGrid());
    EXPECT_TRUE(back->snapToGrid());
    EXPECT_FALSE(back->layoutsAndPhotosShown());
    EXPECT_FALSE(back->pagesAndStylesShown());
    EXPECT_FALSE(back->elementsWellShown());
    EXPECT_EQ(back->horizontalGuides(), (ValueList{Value(12.25f), Value(400.0f)}));
    EXPECT_EQ(back->verticalGuides(), (ValueList{Value(-3.5f)}));
    // The lock is read because horizontal guides are stored too; without them it would come back
    // off.
    EXPECT_TRUE(back->manualGuidesLocked());
    EXPECT_TRUE(back->twoPagesPerRowMode());
    EXPECT_FALSE(back->dodudVisible());
    EXPECT_FALSE(back->scriptVisible());
    EXPECT_TRUE(back->scriptVerticalLayout());
    EXPECT_EQ(back->otherProperties(),
              (ValueMap{{QStringLiteral("exportCount"), Value(3)}, {QStringLiteral("lastInsertedKind"), Value("Caption")}}));
    // Writing the decoded object must give the same bytes, so reading and saving a document again
    // does not alter its settings.
    EXPECT_EQ(write(Value(back)), first);
}

TEST_F(ViewSettingsTest, ANewInstanceHasTheDocumentDefaults)
{
    ViewSettings settings;
    EXPECT_EQ(settings.zoomLevel(), 1.0f);
    EXPECT_EQ(settings.majorGridSpacing(), 72.0f);
    // Together with a spacing of 72 this makes a snapping interval of 72 / 4 = 18.
    EXPECT_EQ(settings.minorGridSteps(), 4);
    EXPECT_FALSE(settings.showGrid());
    EXPECT_FALSE(settings.snapToGrid());
    EXPECT_TRUE(settings.sglEnabled());
    EXPECT_TRUE(settings.showAlignmentGuides());
    EXPECT_TRUE(settings.layoutsAndPhotosShown() && settings.pagesAndStylesShown() && settings.elementsWellShown());
    EXPECT_TRUE(settings.scriptVisible() && settings.dodudVisible());
    EXPECT_FALSE(settings.scriptVerticalLayout() || settings.manualGuidesLocked() || settings.twoPagesPerRowMode());
    EXPECT_TRUE(settings.horizontalGuides().isEmpty() && settings.verticalGuides().isEmpty());
}

TEST_F(ViewSettingsTest, AbsentKeysReadAsTheFormatSays)
{
    // Vertical guides and a lock without horizontal guides are not read either.
    auto settings = decode(stored({{"manualGuidesLocked", number("1", 'c')}},
                                  "<tf:verticalGuides><zv:array>" + number("5", 'f') + "</zv:array></tf:verticalGuides>"));
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->zoomLevel(), 1.0f);
    // A new document has the alignment guides on; stored settings without the key have them off.
    EXPECT_FALSE(settings->showAlignmentGuides());
    // Absent keys do not share one default: these two panels read as hidden, while the elements
    // well reads as shown. In a new instance the three are shown.
    EXPECT_FALSE(settings->layoutsAndPhotosShown());
    EXPECT_FALSE(settings->pagesAndStylesShown());
    EXPECT_TRUE(settings->elementsWellShown());
    EXPECT_TRUE(settings->dodudVisible());
    EXPECT_TRUE(settings->scriptVisible());
    EXPECT_TRUE(settings->verticalGuides().isEmpty());
    EXPECT_TRUE(settings->horizontalGuides().isEmpty());
    EXPECT_FALSE(settings->manualGuidesLocked());
    // Absent or skipped built-in keys must not turn up as other properties.
    EXPECT_TRUE(settings->otherProperties().isEmpty());
}

// The snapping interval is the spacing divided by the steps, and the grid is drawn in
// steps of it: a zero (or negative) grid read from a document would divide by zero and
// loop for ever.
TEST_F(ViewSettingsTest, GridValuesThatCannotBeDrawnDecodeAsTheDefaults)
{
    // A case lists what is stored, followed by the spacing and steps expected after decoding.
    struct Case {
        const char* name;
        QList<std::pair<QByteArray, QByteArray>> stored;
        float spacing;
        int steps;
    };
    // Spacing and steps are repaired separately: 36 with 0 steps keeps 36 and gets 4, while 0 with
    // 8 steps gets 72 and keeps 8. A gridInterval stands for one small step, so the spacing is
    // four times it: 9 gives 36 with 4 steps, and the stored 50 and 5 are ignored. An interval of
    // 0 gives the defaults.
    const Case cases[] = {
        {"no grid keys at all", {}, 72, 4},
        {"zero spacing and steps", {{"majorGridSpacing", number("0", 'f')}, {"minorGridSteps", number("0", 'i')}}, 72, 4},
        {"zero steps only", {{"majorGridSpacing", number("36", 'f')}, {"minorGridSteps", number("0", 'i')}}, 36, 4},
        {"zero spacing only", {{"majorGridSpacing", number("0", 'f')}, {"minorGridSteps", number("8", 'i')}}, 72, 8},
        {"negative values", {{"majorGridSpacing", number("-10", 'f')}, {"minorGridSteps", number("-2", 'i')}}, 72, 4},
        {"an older grid interval", {{"gridInterval", number("18", 'i')}}, 72, 4},
        {"an older grid interval wins",
         {{"gridInterval", number("9", 'i')}, {"majorGridSpacing", number("50", 'f')}, {"minorGridSteps", number("5", 'i')}},
         36,
         4},
        {"an older zero grid interval", {{"gridInterval", number("0", 'i')}}, 72, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // decode also expects no warnings, so unusable values are replaced silently.
        auto settings = decode(stored(c.stored));
        ASSERT_TRUE(settings);
        EXPECT_EQ(settings->majorGridSpacing(), c.spacing);
        EXPECT_EQ(settings->minorGridSteps(), c.steps);
    }
}

TEST_F(ViewSettingsTest, AlignmentGuidesAreTheSmartGuideFlag)
{
    auto settings = std::make_shared<ViewSettings>();
    auto recorder = std::make_shared<ChangeRecorder>();
    // Only showAlignmentGuides is observed, which makes a change through the other name visible as
    // a notification for this key.
    settings->addObserver(recorder.get(), u"showAlignmentGuides", platform::KeyValueObservingOptionNew, nullptr);
    settings->setShowAlignmentGuides(false);
    EXPECT_FALSE(settings->sglEnabled());
    // Both names lead to one flag, so this setter must announce the observed key as well.
    settings->setSglEnabled(true);
    EXPECT_TRUE(settings->valueForKey(u"showAlignmentGuides").toBool());
    // One entry for each of the two changes: a setter that announced both by hand and
    // automatically would give more.
    EXPECT_EQ(recorder->keyPaths(), (QStringList{"showAlignmentGuides", "showAlignmentGuides"}));
    settings->removeObserver(recorder.get(), u"showAlignmentGuides");

    settings->setShowAlignmentGuides(false);
    // The off state is written out with type c and not left to the default for an absent key.
    EXPECT_TRUE(write(Value(settings)).contains("<tf:showAlignmentGuides><zv:number zva:number=\"0\" zva:type=\"c\"/>"));
}

TEST_F(ViewSettingsTest, OtherKeysLiveInTheOtherProperties)
{
    ViewSettings settings;
    // The class has no such property, so the value goes into the dictionary. The three reads below
    // must agree on it.
    settings.setValueForKey(Value(2.5), u"pageListWidth");
    EXPECT_EQ(settings.otherProperties().value(QStringLiteral("pageListWidth")), Value(2.5));
    EXPECT_EQ(settings.objectForKeyedSubscript(u"pageListWidth"), Value(2.5));
    EXPECT_EQ(settings.valueForKeyPath(u"pageListWidth"), Value(2.5));

    settings.setObjectForKeyedSubscript(Value(false), u"showGrid");   // a built-in key
    // The subscript form reaches the real property for a built-in key. A copy among the other
    // properties would be a second value that could drift from it.
    settings.setObjectForKeyedSubscript(Value(true), u"snapToGrid");
    EXPECT_TRUE(settings.snapToGrid());
    EXPECT_FALSE(settings.otherProperties().contains(QStringLiteral("snapToGrid")));
    EXPECT_EQ(settings.objectForKeyedSubscript(u"zoomLevel"), Value(1.0f));

    // Setting nil removes the entry instead of storing an empty value, so the dictionary is empty
    // again.
    settings.setValueForKey(Value(), u"pageListWidth");
    EXPECT_TRUE(settings.otherProperties().isEmpty());
    EXPECT_TRUE(settings.objectForKeyedSubscript(u"pageListWidth").isNil());

    EXPECT_TRUE(ViewSettings::isBuiltinProperty(u"showAlignmentGuides"));
    // The dictionary's own key counts as built in, so that it is not filed inside itself.
    EXPECT_TRUE(ViewSettings::isBuiltinProperty(u"otherProperties"));
    EXPECT_FALSE(ViewSettings::isBuiltinProperty(u"pageListWidth"));
}

TEST_F(ViewSettingsTest, GuideEditsAreAnnouncedOneByOne)
{
    auto settings = std::make_shared<ViewSettings>();
    settings->addHorizontalGuide(10);
    settings->addHorizontalGuide(20);
    settings->addHorizontalGuide(30);
    settings->addVerticalGuide(5);
    // This replaces 20 by 25 in place, and the neighbours keep their positions.
    settings->setHorizontalGuideAtIndex(1, 25);
    EXPECT_EQ(settings->horizontalGuides(), (ValueList{Value(10.0f), Value(25.0f), Value(30.0f)}));
    settings->removeHorizontalGuideAtIndex(0);
    EXPECT_EQ(settings->horizontalGuides(), (ValueList{Value(25.0f), Value(30.0f)}));
    // The horizontal guides are now 25, 30 and 40. With the single vertical guide that makes the
    // four removals counted below.
    settings->addHorizontalGuide(40);

    auto recorder = std::make_shared<ChangeRecorder>();
    for (const char16_t* key : {u"horizontalGuides", u"verticalGuides"})
        settings->addObserver(recorder.get(), key, platform::KeyValueObservingOptionOld, nullptr);
    settings->clearManualGuides();
    // This has to be an assertion, because the loop below indexes four entries.
    ASSERT_EQ(recorder->changes.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        const auto& change = recorder->changes[i].change;
        EXPECT_EQ(recorder->changes[i].keyPath, i < 3 ? "horizontalGuides" : "verticalGuides");
        EXPECT_EQ(change.kind, platform::KeyValueChangeKind::Removal);
        // Guides are taken from the front one at a time, so each removal is at index 0, and the
        // horizontal ones go before the vertical one.
        EXPECT_EQ(change.indexes, platform::IndexList{0});
    }
    EXPECT_EQ(recorder->changes[0].change.oldValue, Value(ValueList{Value(25.0f)}));
    // The counts are unsigned, so their sum is 0 just when both lists are empty.
    EXPECT_EQ(settings->countOfHorizontalGuides() + settings->countOfVerticalGuides(), 0u);
    for (const char16_t* key : {u"horizontalGuides", u"verticalGuides"})
        settings->removeObserver(recorder.get(), key);
}

}  // namespace
