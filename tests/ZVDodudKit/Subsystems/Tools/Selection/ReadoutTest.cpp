/*
 * Checks the texts that lengths and on-canvas read-outs give in different units and locales. Each
 * test gets its own world of comic, view and tool, and a scope object sets the units preference
 * and the default locale that the formatters read. The read-outs are attached to the tool or to
 * the stamp's editor, then asked for their text after the stamp or the preference has changed, so
 * stale values would show. The last test also follows a text through the editor's interface, which
 * measures it and records it when drawn.
 */
#include <tests/ZVDodudKit/Subsystems/Tools/Selection/SelectionFixtures.h>
#include <tests/support/ModelTestSupport.h>

#include <ZVDodudKit/Subsystems/DodudEditing/Editors/HVElementEditorFactory.h>
#include <ZVDodudKit/Subsystems/DodudEditing/Readouts/HVEditorMatchSizeDecoration.h>
#include <ZVDodudKit/Subsystems/DodudEditing/Readouts/HVOperatorAngleDecoration.h>
#include <ZVDodudKit/Subsystems/DodudEditing/Readouts/HVOperatorCenterDecoration.h>
#include <ZVDodudKit/Subsystems/DodudEditing/Readouts/HVOperatorSizeDecoration.h>
#include <ZVDodudKit/Subsystems/DodudEditing/Readouts/HVSelectionAppKitToolGuidelineDecoration.h>
#include <ZVDodudKit/Subsystems/DodudEditing/Readouts/HVSelectionToolMovingDecoration.h>

#include <ZVDodudKit/Model/Formats/HVUnitsFormatter.h>
#include <ZVDodudKit/Model/Pages/Page.h>
#include <ZVDodudKit/Model/Stamps/Stamp.h>
#include <ZVFoundation/Services/ZVReferrerCenter.h>

#include <Platform/Core/UserDefaults.h>

#include <gtest/gtest.h>

#include <QLocale>

#include <cmath>
#include <limits>

using namespace platform;
using namespace selectiontest;

namespace {

// The units preference and the default locale for the scope.
class UnitsAndLocale {
public:
    UnitsAndLocale(int units, const QLocale& locale = QLocale::c())
    {
        setUnits(units);
        QLocale::setDefault(locale);
    }
    // Removes the preference and goes back to the C locale rather than to the values found at the
    // start. Scopes must therefore not nest: the end of an inner one would also undo the outer
    // one's settings.
    ~UnitsAndLocale()
    {
        UserDefaults::standard().removeObject(ZVDodudModel::PageSizeUnitsPreferenceKey);
        QLocale::setDefault(QLocale::c());
    }
    UnitsAndLocale(const UnitsAndLocale&) = delete;
    UnitsAndLocale& operator=(const UnitsAndLocale&) = delete;
    // Changes the unit in the middle of a scope and leaves the locale alone. The cleanup stays
    // with the living scope object.
    static void setUnits(int units) { UserDefaults::standard().setInteger(ZVDodudModel::PageSizeUnitsPreferenceKey, units); }
};

// Makes a decoration and ties it to its operator in three steps: it learns its owner, is
// registered as a referrer to it, and is added to it. The key "operator" is the one
// SelectionView::select uses for interfaces.
template <class Decoration>
std::shared_ptr<Decoration> readOut(const std::shared_ptr<HVOperator>& owner)
{
    auto decoration = std::make_shared<Decoration>();
    decoration->initWithOperator(owner);
    ZVReferrerCenter::defaultCenter().addReferrer(decoration.get(), owner.get(), QStringLiteral("operator"));
    owner->addDecoration(decoration);
    return decoration;
}

class ReadoutTest : public modeltest::ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        world = std::make_unique<SelectionWorld>();
        stamp = world->comic.first<Stamp>(0);
    }
    std::unique_ptr<SelectionWorld> world;
    std::shared_ptr<Stamp> stamp;
};

TEST_F(ReadoutTest, TheFormatterWritesLengthsInTheUsersUnitAndLocale)
{
    struct Case {
        int units;
        bool comma;
        double points;
        const char* text;
    };
    // 72 points make an inch, so 7200 points are 100 inches or 2540 mm. In points, a half goes
    // towards zero: 2.5 gives 2, 3.5 gives 3 and -2.5 gives -2, while 2.51 goes up to 3. A small
    // negative such as -0.4 loses its sign.
    const Case cases[] = {
        {0, false, 72, "1.000 in"},  {0, true, 72, "1,000 in"},   {1, false, 72, "25 mm"},    {1, false, 7200, "2540 mm"},
        {2, false, 72, "2.54 cm"},   {2, true, 144, "5,08 cm"},   {7, false, 144, "144 pt"},  {3, false, 0, "0 pt"},
        {7, false, 2.5, "2 pt"},     {7, false, 3.5, "3 pt"},     {7, false, 2.51, "3 pt"},   {7, false, -2.5, "-2 pt"},
        {7, false, -0.4, "0 pt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The scope must come before the formatter, because a formatter that doesn't observe keeps
        // the unit it started with.
        UnitsAndLocale scope(c.units, c.comma ? QLocale(QLocale::German, QLocale::Germany) : QLocale::c());
        HVUnitsFormatter formatter(false);
        EXPECT_EQ(formatter.stringForObjectValue(Value(c.points)), QString::fromUtf8(c.text));
    }
    UnitsAndLocale scope(7);
    HVUnitsFormatter formatter(false);
    // QString compares null and empty as equal, so this only asks for no text. The next two checks
    // are stricter: a missing value and a string, even one that reads as a number, must give a
    // null string.
    EXPECT_EQ(formatter.stringForObjectValue(Value(std::numeric_limits<double>::quiet_NaN())), QString(""));
    EXPECT_TRUE(formatter.stringForObjectValue(Value()).isNull());
    EXPECT_TRUE(formatter.stringForObjectValue(Value(QStringLiteral("72"))).isNull());
}

TEST_F(ReadoutTest, AnObservingFormatterFollowsTheUnitsPreferenceAndANonObservingOneDoesNot)
{
    UnitsAndLocale scope(7);
    auto observing = std::make_shared<HVUnitsFormatter>();
    auto fixed = std::make_shared<HVUnitsFormatter>();
    fixed->initWithObserving(false);
    EXPECT_TRUE(observing->isObserving());
    EXPECT_FALSE(fixed->isObserving());
    // 36 points are half an inch. Only the observing formatter may switch; the other stays with
    // the points it was set up in.
    UnitsAndLocale::setUnits(0);
    EXPECT_EQ(observing->stringForObjectValue(Value(36.0)), QStringLiteral("0.500 in"));
    EXPECT_EQ(fixed->stringForObjectValue(Value(36.0)), QStringLiteral("36 pt"));
    // A formatter gone takes its observation with it.
    observing.reset();
    // Another change with the observing formatter destroyed: an observation left behind would be
    // triggered here.
    UnitsAndLocale::setUnits(1);
    EXPECT_EQ(fixed->stringForObjectValue(Value(36.0)), QStringLiteral("36 pt"));
}

TEST_F(ReadoutTest, TheMovingReadOutShowsTheCentreOfMovementInEveryUnit)
{
    // Move the stamp so that the moved extent's origin lands on (72, 144).
    world->view->select({stamp});
    auto editor = world->tool->editors().front();
    const Rect extent = stamp->extent();
    // Whole coordinates keep the step below a whole number of points. The test stops here if the
    // comic's layout no longer gives them.
    ASSERT_EQ(extent.origin, Point(std::round(extent.origin.x), std::round(extent.origin.y)));
    const Point from = world->inView(stamp->center());
    // stepTo sets only the current point, so the start of the step has to be given here.
    world->tool->setLastPoint(from);
    // Adds a page distance to a view point, which relies on both having the same scale and
    // direction. An extent at (460, 460), for example, would need a step of (-388, -316).
    world->stepTo(editor, Point(from.x + 72 - extent.origin.x, from.y + 144 - extent.origin.y));
    ASSERT_EQ(world->tool->centerOfMovement(), Point(72, 144));
    auto moving = readOut<HVSelectionToolMovingDecoration>(world->tool);
    EXPECT_EQ(moving->tool(), world->tool);
    auto angle = readOut<HVOperatorAngleDecoration>(editor);
    // Rotated after the step and after both read-outs were made. The angle must be read when the
    // text is asked for, while the centre of movement must stay at the step's result.
    stamp->rotateByDegrees(45);

    struct Case {
        int units;
        bool comma;
        const char* text;
    };
    // 144 points are 50.8 mm, shown as 51, and 72 points are 25.4 mm, shown as 25.
    const Case cases[] = {
        {0, false, "x: 1.000 in y: 2.000 in"}, {1, false, "x: 25 mm y: 51 mm"},    {2, false, "x: 2.54 cm y: 5.08 cm"},
        {7, false, "x: 72 pt y: 144 pt"},      {0, true, "x: 1,000 in y: 2,000 in"}, {2, true, "x: 2,54 cm y: 5,08 cm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        UnitsAndLocale scope(c.units, c.comma ? QLocale(QLocale::German, QLocale::Germany) : QLocale::c());
        EXPECT_EQ(moving->text(), QString::fromUtf8(c.text));
        // The angle keeps its decimal point under the German locale too, unlike the lengths.
        EXPECT_EQ(angle->text(), QStringLiteral("45.0°"));
    }
}

TEST_F(ReadoutTest, ReadOutsOfTheOperatorsGeometry)
{
    UnitsAndLocale scope(7);
    world->view->select({stamp});
    auto editor = world->tool->editors().front();
    // The cast holds because SelectionView::select gives each editor a RecordingInterface.
    auto interface = std::static_pointer_cast<RecordingInterface>(editor->platformInterface());

    // A selection at the origin shows 0 pt for both coordinates.
    auto origin = readOut<HVSelectionToolMovingDecoration>(world->tool);
    // The zeros come from the tool, which has made no move step yet; the stamp's own centre is at
    // (500, 500), as checked below.
    EXPECT_EQ(origin->text(), QStringLiteral("x: 0 pt y: 0 pt"));

    // The size read-out keeps its one observing formatter; a change of units shows at once.
    auto size = readOut<HVOperatorSizeDecoration>(editor);
    EXPECT_EQ(size->text(), QStringLiteral("w: 80 pt h: 80 pt"));
    const auto formatter = size->formatter();
    ASSERT_NE(formatter, nullptr);
    UnitsAndLocale::setUnits(0);
    // 80 / 72 is 1.111. The formatter must still be the same object afterwards, so the new unit
    // has to reach it by observation and not by a replacement.
    EXPECT_EQ(size->text(), QStringLiteral("w: 1.111 in h: 1.111 in"));
    EXPECT_EQ(size->formatter(), formatter);
    UnitsAndLocale::setUnits(7);

    auto center = readOut<HVOperatorCenterDecoration>(editor);
    EXPECT_EQ(center->text(), QStringLiteral("x: 500 pt y: 500 pt"));
    auto matchSize = readOut<HVEditorMatchSizeDecoration>(editor);
    EXPECT_EQ(matchSize->text(), QStringLiteral("Match Size"));
    auto guide = readOut<HVSelectionAppKitToolGuidelineDecoration>(world->tool);
    guide->setGuidelineOffset(108);
    UnitsAndLocale::setUnits(0);
    EXPECT_EQ(guide->text(), QStringLiteral("1.500 in"));
    // Back to points, since the centre read-out is measured and drawn in that unit below.
    UnitsAndLocale::setUnits(7);

    // The interface measures and draws the text at the read-out's location.
    center->setLocation(Point(10, 20));
    // RecordingInterface counts 7 points for each character and 14 for the height, so these 19
    // characters are 133 wide.
    EXPECT_EQ(center->extent(), Rect(10, 20, 7.0 * center->text().size(), 14));
    center->draw();
    EXPECT_EQ(interface->drawnTexts, QStringList{"x: 500 pt y: 500 pt"});

    // Without a platform interface: no extent, nothing drawn.
    auto bare = HVElementEditorFactory::editorForElement(stamp, world->tool->asEditorDelegate());
    // An editor straight from the factory has no interface; select is what attaches one.
    auto lonely = readOut<HVOperatorSizeDecoration>(bare);
    EXPECT_EQ(lonely->extent(), RectZero);
    lonely->draw();
    // Still only the centre read-out's text.
    EXPECT_EQ(interface->drawnTexts.size(), 1);
}

}  // namespace
