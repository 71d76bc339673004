/*
 * Exercises the style model from its static tables up to a stylesheet living in a comic. The early
 * tests compare the default values, required fragments and fallback font with expectations written
 * out by hand. The middle ones take a comic's stylesheet and check naming, lookup, notifications
 * and undo, where value changes have to sit inside an undo group to be taken back as one step. The
 * later ones send stylesheets through the archiver, whole, incomplete or damaged, and check which
 * defaults are filled in on reading. Tests that need a comic call makeComic() first, since the
 * three shared pointers of the fixture are null until then.
 */
#include <tests/support/LogCapture.h>
#include <tests/support/ModelTestSupport.h>
#include <tests/support/ZVLoggingLevelScope.h>

#include <ZVDodudKit/Model/Dodud/Dodud.h>
#include <ZVDodudKit/Model/Elements/Element.h>
#include <ZVDodudKit/Model/Styles/StyleDef.h>
#include <ZVDodudKit/Model/Styles/StyleDefaults.h>
#include <ZVDodudKit/Model/Styles/StyleKeys.h>
#include <ZVDodudKit/Model/Styles/StyleNotifications.h>
#include <ZVDodudKit/Model/Styles/Stylesheet.h>
#include <ZVFoundation/Services/ZVCoalescingUndoManager.h>
#include <ZVGraphicsKit/Colour/ZVGradient.h>
#include <ZVGraphicsKit/Type/ZVFontPortability.h>

#include <Platform/Graphics/Color.h>
#include <Platform/Text/Font.h>

using namespace platform;

namespace {

// The base fixture supplies the archive helper read(), which the later tests use to decode a
// stylesheet from bytes.
class StylesheetTest : public modeltest::ModelTest {
protected:
    // A stylesheet of a comic with an undo manager that groups only when told to.
    void makeComic()
    {
        // Every call replaces all three members, so a test can call this again midway to go on
        // with a fresh comic and an empty undo history.
        comic = Dodud::newDodud();
        undo = std::make_shared<ZVCoalescingUndoManager>();
        comic->setUndoManager(undo);
        // The pointer is fetched once. After replaceStylesheet() on the comic it still refers to
        // the former stylesheet, not to the new one.
        sheet = comic->stylesheet();
    }
    std::shared_ptr<Dodud> comic;
    std::shared_ptr<ZVCoalescingUndoManager> undo;
    std::shared_ptr<Stylesheet> sheet;
};

// Builds a gradient object of its own for an expected value. The comparison with a style's
// gradient therefore relies on Value equality looking at the content, because the two are never
// the same object.
Value gradient(std::vector<std::pair<Color, double>> stops)
{
    return Value(ZVGradient::gradientWithColorsAndLocations(stops));
}

}  // namespace

// The vocabulary, row by row, as a letterer would read it off the table.
TEST_F(StylesheetTest, EveryKeyHasItsTypeAndDefault)
{
    const Value white = Color::whiteColor().toValue(), black = Color::blackColor().toValue();
    const Value red = Color::redColor().toValue(), blue = Color::blueColor().toValue();
    // The rows stand in the order of the table under test, because both are walked with the same
    // index. A key added to the table needs its row at the same position here.
    const struct {
        const char* fragment;
        const char* key;
        // The C++ type of the number is part of the expectation: Value(1.0f), Value(0) and
        // Value(true) stand for a float, an int and a boolean, and writing 1 for 1.0f would make
        // the kind check fail.
        Value value;   // nil: no default
        // Tells whether keysInFragment() reports the key. It is false for font_enabled alone,
        // which has a default and is set in styles although the fragment's key list leaves it out.
        bool listed;
    } rows[] = {
        {"composite", "composite_opacity", Value(1.0f), true},
        {"composite", "composite_mode", Value(0), true},
        {"fill", "fill_enabled", Value(true), true},
        {"fill", "fill_type", Value(1), true},
        {"fill", "fill_gradient", gradient({{Color::whiteColor(), 0}, {Color::blackColor(), 1}}), true},
        {"fill", "fill_imageID", Value(), true},
        {"fill", "fill_imageMode", Value(0), true},
        {"fill", "fill_imageTintOpacity", Value(0.5f), true},
        {"fill", "fill_opacity", Value(1.0f), true},
        {"fill", "fill_halftoneDotSize", Value(10.0f), true},
        {"fill", "fill_halftoneColor", Value(ZVGradient::gradientWithSingleColor(Color::redColor())), true},
        {"fill", "fill_halftoneGradient", gradient({{Color::whiteColor(), 0}, {Color::blackColor(), 1}}), true},
        {"texture", "texture_enabled", Value(false), true},
        {"texture", "texture_imageID", Value(), true},
        {"texture", "texture_blendMode", Value(1), true},
        {"font", "font_enabled", Value(true), false},
        {"font", "font_font", ZVDodudModel::defaultStyleFont(QStringLiteral("Lint McCree Intl BB")), true},
        {"font", "font_color", black, true},
        {"font", "font_underlined", Value(false), true},
        {"text", "text_verticalJustification", Value(1), true},
        {"text", "text_horizontalJustification", Value(1), true},
        {"text", "text_margin", Value(2.0f), true},
        {"shadow", "shadow_enabled", Value(false), true},
        {"shadow", "shadow_color", black, true},
        {"shadow", "shadow_opacity", Value(0.75f), true},
        {"shadow", "shadow_blurRadius", Value(10.0f), true},
        {"shadow", "shadow_xOffset", Value(4.0f), true},
        {"shadow", "shadow_yOffset", Value(-4.0f), true},
        {"stroke", "stroke_enabled", Value(true), true},
        {"stroke", "stroke_type", Value(1), true},
        {"stroke", "stroke_color", black, true},
        {"stroke", "stroke_width", Value(1.5f), true},
        {"stroke", "stroke_joinStyle", Value(0), true},
        {"stroke", "stroke_capStyle", Value(0), true},
        {"stroke", "stroke_outlineCount", Value(1), true},
        {"stroke", "stroke_outlineAltColor", red, true},
        {"stroke", "stroke_outlineCompact", Value(false), true},
        {"stroke", "stroke_leftEndpointType", Value(0), true},
        {"stroke", "stroke_rightEndpointType", Value(0), true},
        {"balloon", "balloon_tailType", Value(0), true},
        {"balloon", "balloon_tailWidth", Value(10), true},
        {"image", "image_enabled", Value(false), true},
        {"image", "image_filterID", Value("None"), true},
        {"image", "image_filterParameter", Value(0.5f), true},
        {"image", "image_invert", Value(false), true},
        {"image", "image_colorize", Value(false), true},
        {"image", "image_color", blue, true},
        {"lettering", "lettering_joined", Value(true), true},
        {"lettering", "lettering_spacing", Value(0.0f), true},
        {"lettering", "lettering_baseline", Value(0.0f), true},
        {"shape", "shape_type", Value(0), true},
        {"shape", "shape_factor", Value(10.0f), true},
        {"3D", "3D_enabled", Value(false), true},
        {"3D", "3D_color", red, true},
        {"3D", "3D_edgesColor", black, true},
        {"3D", "3D_shouldShade", Value(true), true},
        {"3D", "3D_showEdges", Value(false), true},
        {"3D", "3D_xOffset", Value(-30.0f), true},
        {"3D", "3D_yOffset", Value(-30.0f), true},
        {"3D", "3D_lightAngle", Value(0.0f), true},
        {"3D", "3D_depth", Value(0.25f), true},
        {"3D", "3D_perspective", Value(0.25f), true},
    };
    const auto& table = ZVDodudModel::styleDefaults();
    // This has to stop the test on a mismatch, since the loop indexes rows by the size of the
    // table and a longer table would read past the end of the array.
    ASSERT_EQ(table.size(), std::size(rows));
    QStringList fragments;
    for (std::size_t i = 0; i < table.size(); ++i) {
        const auto& row = rows[i];
        const ZVDodudModel::StyleDefault& entry = table[i];
        const std::string key = row.key;
        EXPECT_EQ(entry.fragment, QString::fromUtf8(row.fragment)) << key;
        EXPECT_EQ(entry.key, QString::fromUtf8(row.key)) << key;
        EXPECT_EQ(entry.listed, row.listed) << key;
        // The fragment is the part of the key before the underscore, so "3D_xOffset" gives "3D".
        EXPECT_EQ(Stylesheet::fragmentOfKey(entry.key), entry.fragment) << key;

        // The default as a style of that fragment holds it, with its number kind.
        auto style = std::make_shared<StyleDef>();
        // The style starts out empty and receives the defaults of a single fragment. A key without
        // a default then reads as nil, which matches the Value() in its row.
        Stylesheet::_setDefaultValuesInStyle(*style, entry.fragment);
        const Value value = style->valueForKey(entry.key);
        EXPECT_EQ(value, row.value) << key;
        // The kind is checked apart from the value, so that an int default stored as a float, or a
        // boolean stored as a plain number, fails here even if equality accepts it.
        if (row.value.isNumber()) {
            EXPECT_EQ(value.typeCode(), row.value.typeCode()) << key;
            EXPECT_EQ(value.isBoolean(), row.value.isBoolean()) << key;
        }
        const QStringList* listed = Stylesheet::keysInFragment(entry.fragment);
        // An unknown fragment gives a null pointer, so this check has to come before the list is
        // dereferenced.
        ASSERT_TRUE(listed) << key;
        EXPECT_EQ(listed->contains(entry.key), row.listed) << key;
        // Each fragment is noted at its first appearance. The comparison after the loop therefore
        // checks the order of the fragment names as well as the set.
        if (!fragments.contains(entry.fragment))
            fragments << entry.fragment;
    }
    EXPECT_EQ(fragments, ZVDodudModel::styleFragmentNames());
    EXPECT_EQ(*Stylesheet::keysInFragment(QStringLiteral("balloon")), (QStringList{"balloon_tailType", "balloon_tailWidth"}));
    // The two lookups treat unknown input differently: a fragment that does not exist gives null,
    // while a key without an underscore is returned whole as its own fragment.
    EXPECT_EQ(Stylesheet::keysInFragment(QStringLiteral("sparkle")), nullptr);
    EXPECT_EQ(Stylesheet::fragmentOfKey(u"nofragment"), QStringLiteral("nofragment"));

    // Each default style gets gradients of its own.
    auto a = Stylesheet::defaultStyleForType(QStringLiteral("Panel"));
    // The pointers are compared here, not the content. If two styles, or two keys of one style,
    // shared a gradient object, an edit made through one would show up in the other.
    auto b = Stylesheet::defaultStyleForType(QStringLiteral("Panel"));
    EXPECT_NE(a->valueForKey(StyleFillGradient).toObject(), b->valueForKey(StyleFillGradient).toObject());
    EXPECT_NE(a->valueForKey(StyleFillGradient).toObject(), a->valueForKey(StyleFillHalftoneGradient).toObject());
}

TEST_F(StylesheetTest, EachClassRequiresItsFragments)
{
    // The lists are compared with their order, which differs between classes: a shape has its fill
    // before its stroke, a balloon has its stroke and shadow first.
    const struct {
        const char* cls;
        QStringList fragments;
    } rows[] = {
        {"Element", {}},
        {"Page", {"fill", "texture"}},
        {"Panel", {"composite", "fill", "texture", "shape", "stroke", "shadow"}},
        {"ArtPanel", {"composite", "shape", "stroke", "shadow"}},
        {"Image", {"composite", "fill", "texture", "stroke", "shadow", "image"}},
        {"Shape", {"composite", "fill", "texture", "stroke", "shadow"}},
        {"Stamp", {"composite", "fill", "texture", "stroke", "shadow"}},
        {"Caption", {"composite", "fill", "texture", "stroke", "shadow", "font", "text", "shape"}},
        {"Balloon", {"composite", "stroke", "shadow", "fill", "texture", "font", "text", "image", "balloon"}},
        {"Bubble", {"font", "text", "image"}},
        {"Lettering", {"composite", "stroke", "shadow", "fill", "texture", "font", "lettering", "3D"}},
    };
    for (const auto& row : rows)
        EXPECT_EQ(ZVDodudModel::requiredStyleFragmentsOfClass(QString::fromUtf8(row.cls)), row.fragments) << row.cls;
    // Element, ArtPanel and Bubble have a row above but are missing here: they answer a fragment
    // list, yet a stylesheet keeps no styles under their names.
    EXPECT_EQ(Stylesheet::styleTypes(), (QStringList{"Caption", "Panel", "Image", "Balloon", "Page", "Lettering", "Shape", "Stamp"}));
    EXPECT_EQ(Stylesheet::readableTypes(), QStringList{"comicss"});
}

TEST_F(StylesheetTest, TheDefaultBalloonStyleHoldsItsNineFragments)
{
    // The scope holds the logging level for the whole test. A count of zero missing-default
    // warnings means something only while the logger lets such messages through.
    tftest::ZVLoggingLevelScope level(3);
    tftest::LogCapture log;
    auto style = Stylesheet::defaultStyleForType(QStringLiteral("Balloon"));
    EXPECT_EQ(style->name(), StyleNameDefault);
    QStringList expected;
    // The expected keys are derived from the same lists the other tests pin down: all listed keys
    // of the nine fragments, less the two picture keys, which have no default and so never enter
    // the style.
    for (const QString& fragment : ZVDodudModel::requiredStyleFragmentsOfClass(QStringLiteral("Balloon")))
        for (const QString& key : *Stylesheet::keysInFragment(fragment))
            if (key != StyleFillImageID && key != StyleTextureImageID)
                expected << key;
    // The key lists do not report font_enabled, so it has to be added by hand.
    expected << StyleFontEnabled;
    // The keys of a style come back sorted, while the list built here follows the fragments.
    expected.sort();
    EXPECT_EQ(style->keys(), expected);
    EXPECT_EQ(log.count(QStringLiteral("Missing default value")), 0) << "the picture keys have no default, without warning";
    EXPECT_EQ(style->valueForKey(StyleBalloonTailWidth), Value(10));
}

TEST_F(StylesheetTest, AMissingLetteringFontFallsBackToTheUserFont)
{
    tftest::ZVLoggingLevelScope level(3);
    tftest::LogCapture log;
    // A family that cannot be found still yields a usable font, together with one log line that
    // names the family asked for.
    const Font font = Font::fromValue(ZVDodudModel::defaultStyleFont(QStringLiteral("No Such Letters BB")));
    EXPECT_FALSE(font.isNull());
    EXPECT_EQ(font.pointSize(), 9.0);
    // The fallback differs in size as well as in family: 9 points here, against 10 when the
    // lettering family is found.
    EXPECT_EQ(font, zvUserFontOfSize(9));
    EXPECT_EQ(log.count(QStringLiteral("unable to specify font: 'No Such Letters BB' - defaulting to system font")), 1);

    // Where the lettering family is installed (the tests carry a stand-in) it is used at 10 points.
    const Font lettering = Font::fromValue(ZVDodudModel::defaultStyleFont(ZVDodudModel::DefaultStyleFontFamily));
    EXPECT_EQ(lettering.familyName(), QStringLiteral("Lint McCree Intl BB"));
    EXPECT_EQ(lettering.pointSize(), 10.0);
}

TEST_F(StylesheetTest, UserStyleNamesTakeTheFirstFreeNumber)
{
    makeComic();
    // A new user style carries a name and nothing else, so it has no value of its own until a key
    // is set. The test puts it into the sheet itself.
    auto first = sheet->newUserDefinedStyle();
    EXPECT_EQ(first->name(), QStringLiteral("UserStyle0000"));
    EXPECT_TRUE(first->keys().isEmpty());
    sheet->addStyle(first, QStringLiteral("Caption"));
    auto third = std::make_shared<StyleDef>();
    third->setName(QStringLiteral("UserStyle0002"));
    sheet->addStyle(third, QStringLiteral("Shape"));   // names are free across every type
    // With 0000 taken under Caption and 0002 under Shape, the search stops at the gap and gives
    // 0001, not 0003. It looks for the first free number rather than counting on from the highest.
    EXPECT_EQ(sheet->_generateStyleName(), QStringLiteral("UserStyle0001"));
    EXPECT_TRUE(sheet->_hasStyleNamed(QStringLiteral("UserStyle0002")));
    EXPECT_FALSE(sheet->_hasStyleNamed(QStringLiteral("UserStyle0001")));
}

TEST_F(StylesheetTest, StylesAreFoundByNameTypeAndIdentity)
{
    makeComic();
    auto panelDefault = sheet->styleWithName(StyleNameDefault, QStringLiteral("Panel"));
    ASSERT_TRUE(panelDefault);
    EXPECT_EQ(sheet->typeOfStyle(*panelDefault), QStringLiteral("Panel"));
    EXPECT_TRUE(sheet->hasStyle(*panelDefault));
    // Membership is a matter of identity: a copy with the same name and values is not in the
    // sheet.
    EXPECT_FALSE(sheet->hasStyle(*copyOf(*panelDefault)));
    // A type without styles gives a null pointer rather than an empty list, so callers have to
    // check before they dereference.
    EXPECT_EQ(sheet->stylesForType(QStringLiteral("Stamp")), nullptr) << "a new comic has no stamp style";
    // The map hands out its keys sorted. Seven types are present in a new comic, one fewer than
    // styleTypes() names.
    EXPECT_EQ(sheet->styles().keys(),
              (QStringList{"Balloon", "Caption", "Image", "Lettering", "Page", "Panel", "Shape"}));
    EXPECT_EQ(sheet->dodud(), comic);
}

TEST_F(StylesheetTest, AddingAndRemovingAreAnnouncedAndUndoneAsOneStep)
{
    makeComic();
    auto style = std::make_shared<StyleDef>();
    style->setName(QStringLiteral("Whisper"));
    modeltest::NotificationRecorder posted({StylesheetAddedStyleNotification, StylesheetRemovedStyleNotification});
    auto observer = std::make_shared<modeltest::ChangeRecorder>();
    // The observer is registered by raw pointer, so it must be removed again while the shared
    // pointer still keeps it alive. The last line of the test does that.
    sheet->addObserver(observer.get(), u"styles", KeyValueObservingOptionNew, nullptr);

    // Adding a style is done with undo tracking switched on in the comic. Changes to the values
    // inside a style do not need this, as the next test shows.
    comic->beginUndoTracking();
    // The group makes the addition one step, so that a single undo() takes all of it back.
    undo->beginUndoGrouping();
    sheet->addStyle(style, QStringLiteral("Balloon"));
    undo->endUndoGrouping();
    // The list must hold exactly one entry before the next lines index it, hence the assertion
    // that stops the test.
    ASSERT_EQ(posted.names(), QStringList{StylesheetAddedStyleNotification});
    EXPECT_EQ(posted.notifications[0].object(), sheet);
    EXPECT_EQ(posted.notifications[0].userInfo().value(QStringLiteral("style")).toObject(), style);
    EXPECT_EQ(posted.notifications[0].userInfo().value(QStringLiteral("type")), Value("Balloon"));
    EXPECT_EQ(observer->changes.size(), 1u);
    EXPECT_TRUE(comic->isDirty());

    undo->undo();
    EXPECT_FALSE(sheet->hasStyle(*style));
    // Undo goes through a real removal, so listeners hear about it just as they would if the style
    // had been removed by hand.
    EXPECT_EQ(posted.names().last(), StylesheetRemovedStyleNotification);
    undo->redo();
    // Redo puts back the very same object at the end of its list, not a copy, so pointers held
    // elsewhere stay valid.
    EXPECT_EQ(sheet->stylesForType(QStringLiteral("Balloon"))->back(), style);

    // Removal also goes by identity. The copy has the same name and content, yet the style in the
    // list stays.
    sheet->removeStyle(copyOf(*style), QStringLiteral("Balloon"));   // not in the list: nothing
    EXPECT_TRUE(sheet->hasStyle(*style));
    sheet->removeObserver(observer.get(), u"styles");
}

TEST_F(StylesheetTest, StyleChangesAreRecordedOncePerGroupWithTheFirstOldValue)
{
    makeComic();
    auto style = sheet->styleWithName(StyleNameDefault, QStringLiteral("Panel"));
    // Both names are recorded so that the check after the undo can also show that a stroke width
    // raises no filter notification.
    modeltest::NotificationRecorder posted({StyleValueChangedNotification, FilterStyleChangedNotification});
    const Value before = style->valueForKey(StyleStrokeWidth);
    // The general table gives a stroke width of 1.5. The default style for panels overrides it
    // with 1.
    ASSERT_EQ(before, Value(1.0f)) << "the panel's own default";

    undo->beginUndoGrouping();
    // The width goes from 1 to 3 to 5 within one group. Undo must return to 1, not to the 3 in
    // between, so the old value of the first write is kept and that of the second is dropped. Redo
    // brings back the last value, 5.
    style->setFloatValue(3.0f, StyleStrokeWidth);
    style->setFloatValue(5.0f, StyleStrokeWidth);
    undo->endUndoGrouping();
    // Drops what the two writes posted, so that the next check sees the undo alone.
    posted.notifications.clear();
    undo->undo();
    EXPECT_EQ(style->valueForKey(StyleStrokeWidth), before);
    EXPECT_EQ(posted.names(), QStringList{StyleValueChangedNotification}) << "undo is a notified write";
    undo->redo();
    EXPECT_EQ(style->valueForKey(StyleStrokeWidth), Value(5.0f));

    // The value it already has records nothing; tracking does not matter for styles.
    undo->removeAllActions();
    undo->beginUndoGrouping();
    // The redo above left the width at 5, so this write changes nothing and the group stays empty.
    // The history was emptied first because the earlier step would otherwise keep canUndo() true.
    style->setFloatValue(5.0f, StyleStrokeWidth);
    undo->endUndoGrouping();
    EXPECT_FALSE(undo->canUndo());
}

TEST_F(StylesheetTest, FilterChangesAreAnnouncedForTheImageFragmentOnly)
{
    makeComic();
    auto style = sheet->styleWithName(StyleNameDefault, QStringLiteral("Image"));
    // Stops here if the default image style lacks the fragment, since the filter key written below
    // belongs to it.
    ASSERT_TRUE(style->includesFragmentNamed(QStringLiteral("image")));
    modeltest::NotificationRecorder posted({FilterStyleChangedNotification});
    style->setFloatValue(0.9f, StyleImageFilterParameter);
    ASSERT_EQ(posted.notifications.size(), 1);
    EXPECT_EQ(posted.notifications[0].object(), style);
    // The fill opacity belongs to another fragment of the same style, so the count stays at the
    // one notification from before.
    style->setFloatValue(0.3f, StyleFillOpacity);
    EXPECT_EQ(posted.notifications.size(), 1);
}

TEST_F(StylesheetTest, ACleanStylesheetRecordsNothingMore)
{
    makeComic();
    auto style = sheet->styleWithName(StyleNameDefault, QStringLiteral("Shape"));
    // Cleaning twice must do no harm: the second call finds nothing left to release.
    sheet->clean();
    sheet->clean();
    EXPECT_TRUE(sheet->isClean());
    undo->beginUndoGrouping();
    // The style is still alive and can be written, but its sheet no longer listens, so the change
    // leaves no undo step.
    style->setFloatValue(4.0f, StyleStrokeWidth);
    undo->endUndoGrouping();
    EXPECT_FALSE(undo->canUndo());

    // Replacing a comic's stylesheet cleans and unlinks the old one.
    makeComic();
    // Keeps the former stylesheet alive past the replacement, so that its state can be examined
    // afterwards.
    auto old = sheet;
    // The replacement has to move the back link along with the sheet: the former one loses its
    // comic and the new one gains it.
    comic->replaceStylesheet(Stylesheet::defaultStylesheetForTypes({QStringLiteral("Page")}));
    EXPECT_TRUE(old->isClean());
    EXPECT_EQ(old->dodud(), nullptr);
    EXPECT_EQ(comic->stylesheet()->dodud(), comic);
}

TEST_F(StylesheetTest, TheStylesheetAndEveryStyleSurviveARoundTrip)
{
    makeComic();
    auto shout = Stylesheet::defaultStyleForType(QStringLiteral("Balloon"));
    shout->setName(QStringLiteral("Shout"));
    shout->changeFloatValue(3.5f, StyleStrokeWidth);
    sheet->addStyle(shout, QStringLiteral("Balloon"));
    // A new comic has no stamp style, and reading a stylesheet adds a default for each missing
    // type. Without this line the decoded sheet would have eight types against seven here, and the
    // comparison of the keys would fail.
    sheet->addStyle(Stylesheet::defaultStyleForType(QStringLiteral("Stamp")), QStringLiteral("Stamp"));

    // These bytes are kept for a second comparison: writing the decoded sheet again must give them
    // exactly, which also covers order and other details the style by style check passes over.
    const QByteArray first = write(Value(sheet));
    QList<ZVXMLUnarchiver::Warning> warnings;
    auto back = read(first, &warnings).objectAs<Stylesheet>();
    ASSERT_TRUE(back);
    EXPECT_TRUE(warnings.isEmpty()) << warningTypes(warnings).join(u", ").toStdString();
    EXPECT_EQ(back->styles().keys(), sheet->styles().keys());
    for (auto it = sheet->styles().cbegin(); it != sheet->styles().cend(); ++it) {
        const auto& mine = it.value();
        const auto& theirs = back->styles().value(it.key());
        ASSERT_EQ(theirs.size(), mine.size()) << it.key().toStdString();
        for (std::size_t i = 0; i < mine.size(); ++i) {
            // Equality is asked in both directions, so that a key held by just one of the two
            // styles cannot slip through.
            EXPECT_TRUE(theirs[i]->isEqualToStyleDef(*mine[i]) && mine[i]->isEqualToStyleDef(*theirs[i]))
                << it.key().toStdString() << " " << mine[i]->name().toStdString();
            for (const QString& key : mine[i]->keys())
                if (mine[i]->valueForKey(key).isNumber()) {
                    // The archive must keep the kind of each number: an int that came back as a
                    // float of the same value would change what is written the next time.
                    EXPECT_EQ(theirs[i]->valueForKey(key).typeCode(), mine[i]->valueForKey(key).typeCode()) << key.toStdString();
                }
        }
    }
    EXPECT_EQ(write(Value(back)), first);

    // The decoded stylesheet observes its styles: with a comic, changes record undo.
    auto other = std::make_shared<Dodud>();
    auto otherUndo = std::make_shared<ZVCoalescingUndoManager>();
    // With grouping by event turned off, an undo group exists only between the explicit begin and
    // end below.
    otherUndo->setGroupsByEvent(false);
    other->setUndoManager(otherUndo);
    // A decoded stylesheet belongs to no comic yet. The link gives it the undo manager it records
    // to.
    back->setDodud(other);
    otherUndo->beginUndoGrouping();
    // The width was stored as 3.5, so writing 1 is a real change. Writing the value already held
    // would record nothing and prove nothing.
    back->styleWithName(QStringLiteral("Shout"), QStringLiteral("Balloon"))->setFloatValue(1, StyleStrokeWidth);
    otherUndo->endUndoGrouping();
    EXPECT_TRUE(otherUndo->canUndo());
}

TEST_F(StylesheetTest, DecodingCompletesOlderStylesheets)
{
    // A stylesheet as an older version stored it: a balloon style without its tail width,
    // a panel style without its shadow, and no stamp style at all.
    auto balloon = Stylesheet::defaultStyleForType(QStringLiteral("Balloon"));
    // Setting a nil value is how a key is taken out of a style before it is written.
    balloon->changeValue(Value(), StyleBalloonTailWidth);
    auto panel = Stylesheet::defaultStyleForType(QStringLiteral("Panel"));
    for (const QString& key : *Stylesheet::keysInFragment(QStringLiteral("shadow")))
        panel->changeValue(Value(), key);
    // The panel now lacks things at two levels: the shadow fragment as a whole, and one key of a
    // stroke fragment that is otherwise complete. Both must be filled in.
    panel->changeValue(Value(), StyleStrokeCapStyle);
    // A stylesheet made directly starts without any styles, so the archive holds the two types
    // added here and no others.
    auto old = std::make_shared<Stylesheet>();
    old->addStyle(balloon, QStringLiteral("Balloon"));
    old->addStyle(panel, QStringLiteral("Panel"));
    const QByteArray stored = write(Value(old));

    // The recorder is created after the two additions above, which would otherwise be counted
    // among the notifications of the decoding.
    modeltest::NotificationRecorder posted({StylesheetAddedStyleNotification});
    auto sheet = read(stored).objectAs<Stylesheet>();
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(posted.notifications.isEmpty()) << "the added default styles are not announced";
    for (const QString& type : Stylesheet::styleTypes())
        EXPECT_TRUE(sheet->styleWithName(StyleNameDefault, type)) << type.toStdString();
    ASSERT_TRUE(sheet->stylesForType(QStringLiteral("Stamp")));
    EXPECT_EQ(sheet->stylesForType(QStringLiteral("Stamp"))->size(), 1u);

    auto decodedBalloon = sheet->styleWithName(StyleNameDefault, QStringLiteral("Balloon"));
    // This differs from the table on purpose: a newly made balloon style starts with a tail width
    // of 10, but a stored one without the key reads as 0. Filling in 10 would change how existing
    // balloons look.
    EXPECT_EQ(decodedBalloon->valueForKey(StyleBalloonTailWidth), Value(0)) << "old balloons had no tail width";
    EXPECT_EQ(decodedBalloon->valueForKey(StyleBalloonTailWidth).typeCode(), 'i');
    auto decodedPanel = sheet->styleWithName(StyleNameDefault, QStringLiteral("Panel"));
    EXPECT_EQ(decodedPanel->valueForKey(StyleShadowOpacity), Value(0.75f)) << "the whole shadow fragment";
    EXPECT_EQ(decodedPanel->valueForKey(StyleShadowYOffset), Value(-4.0f));
    EXPECT_TRUE(decodedPanel->includesFragmentNamed(QStringLiteral("shadow")));
    EXPECT_EQ(decodedPanel->valueForKey(StyleStrokeCapStyle), Value(0)) << "a single missing key";

    // An element of that style now reads the defaults through its style.
    auto e = std::make_shared<Element>(Size(1, 1), decodedPanel);
    // The element sets no blur radius of its own, so the lookup goes on to its style and finds the
    // 10 that decoding added.
    EXPECT_EQ(e->valueForKey(StyleShadowBlurRadius), Value(10.0f));
}

TEST_F(StylesheetTest, DamagedStylesheetsKeepWhatCanBeRead)
{
    // The root element is left open, so that the test can append either a damaged body or the
    // closing tag at once.
    const QByteArray head = "<tf:Stylesheet zva:oid=\"1\" xmlns:tf=\"http://www.zorvane.com/xml/tf\" "
                            "xmlns:zv=\"http://www.zorvane.com/xml/zv\" xmlns:zva=\"http://www.zorvane.com/xml/zva\">";
    // The Shape list mixes one readable style with a string and an element of an unknown kind. The
    // Panel entry holds a number where a list belongs.
    const QByteArray body =
        head
        + "<tf:Styles><zv:property-map zva:version=\"3\">"
          "<zv:property zva:value=\"Shape\"><zv:array><tf:StyleDef zva:oid=\"2\"><tf:_name><zv:string zva:string=\"Tall\"/>"
          "</tf:_name></tf:StyleDef><zv:string zva:string=\"not a style\"/><tf:Bogus zva:oid=\"3\"/></zv:array></zv:property>"
          "<zv:property zva:value=\"Panel\"><zv:number zva:number=\"1\" zva:type=\"i\"/></zv:property>"
          "</zv:property-map></tf:Styles></tf:Stylesheet>";
    QList<ZVXMLUnarchiver::Warning> warnings;
    auto sheet = read(document(body), &warnings).objectAs<Stylesheet>();
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(warningTypes(warnings).contains(QStringLiteral("Invalid object")));
    // The two entries are the readable style, first, and the default that decoding adds because no
    // default was stored for Shape. The string and the unknown element are left out instead of
    // becoming null entries.
    ASSERT_EQ(sheet->stylesForType(QStringLiteral("Shape"))->size(), 2u);
    EXPECT_EQ(sheet->stylesForType(QStringLiteral("Shape"))->front()->name(), QStringLiteral("Tall"));
    EXPECT_EQ(sheet->stylesForType(QStringLiteral("Panel"))->size(), 1u) << "just the default";

    auto empty = read(document(head + "</tf:Stylesheet>")).objectAs<Stylesheet>();
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->styles().size(), Stylesheet::styleTypes().size()) << "every type gets its default";
}

TEST_F(StylesheetTest, CommonFragmentsAreThoseEveryObjectHas)
{
    auto panel = Stylesheet::defaultStyleForType(QStringLiteral("Panel"));
    auto page = Stylesheet::defaultStyleForType(QStringLiteral("Page"));
    auto caption = Stylesheet::defaultStyleForType(QStringLiteral("Caption"));
    // With one object the result is simply that object's own fragments.
    EXPECT_EQ(Stylesheet::commonFragmentsForObjects({panel.get()}), panel->styleFragments());
    // Listing the panel twice changes nothing. The page has just fill and texture, so these two
    // are what remains.
    EXPECT_EQ(Stylesheet::commonFragmentsForObjects({panel.get(), page.get(), panel.get()}),
              (QStringList{"fill", "texture"}));
    // The result is sorted by name and does not follow the order in which a class requires its
    // fragments.
    EXPECT_EQ(Stylesheet::commonFragmentsForObjects({caption.get(), panel.get()}),
              (QStringList{"composite", "fill", "shadow", "shape", "stroke", "texture"}));
    // With no objects nothing can speak against a fragment, so it counts as common.
    EXPECT_TRUE(Stylesheet::_fragmentIsCommonToObjects(QStringLiteral("fill"), {}));
    auto element = std::make_shared<Element>(Size(1, 1), panel);
    // The element uses the panel style but still contributes no fragments, and one such object
    // empties the result for the whole selection.
    EXPECT_TRUE(Stylesheet::commonFragmentsForObjects({panel.get(), element.get()}).isEmpty()) << "elements answer none";
}

TEST_F(StylesheetTest, PicturesOfEveryStyleAreFound)
{
    makeComic();
    auto handle = std::make_shared<ImageHandle>(nullptr, QStringLiteral("paper"));
    sheet->styleWithName(StyleNameDefault, QStringLiteral("Page"))->changeValue(Value(handle), StyleTextureImageID);
    // The handle asked about is a different object from the one in the style. They match because
    // both name the picture "paper".
    EXPECT_TRUE(sheet->isUsingImage(ImageHandle(nullptr, QStringLiteral("paper"))));
    EXPECT_FALSE(sheet->isUsingImage(ImageHandle(nullptr, QStringLiteral("other"))));
    // The text after the prefix is an address that changes from run to run, so just the start is
    // compared.
    EXPECT_TRUE(sheet->description().startsWith(QStringLiteral("Stylesheet [0x")));
}
