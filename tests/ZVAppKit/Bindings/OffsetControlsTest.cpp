// The offset controls bound to an element's shadow: values arrive from the model, a
// press and every drag step write both offsets back (clamped to the bounds) as one undo
// step, an unchanged value writes nothing, nil values are ignored, and bounds that are
// equal give the bound instead of NaN. The box variant and the halftone preview draw.

#include "InspectorFixtures.h"

#include <ZVAppKit/Gradients/ZVGradientPanel.h>
#include <ZVAppKit/Offsets/ZVBoxOffsetView.h>
#include <ZVAppKit/Offsets/ZVHalftonePreview.h>
#include <ZVAppKit/Offsets/ZVXYOffsetView.h>

#include <ZVGraphicsKit/Colour/ZVGradient.h>

#include <Platform/Core/KeyValueCoding.h>
#include <Platform/UI/Bindings/BindingNames.h>
#include <Platform/UI/Bindings/ObjectController.h>

#include <QImage>

#include <tests/support/Screenshots.h>

#include <gtest/gtest.h>

#include <cmath>

using namespace platform;
using tftest::FillSettings;
using tftest::sendMouse;

namespace {

class OffsetControl : public testing::Test {
protected:
    void SetUp() override
    {
        window.setContentView(new QWidget());
        view = new ZVXYOffsetView(window.contentView());
        view->setGeometry(0, 0, 84, 84);   // the field: 80 points for 40 units, 2 points a unit
        model->setShadowX(3);
        model->setShadowY(-4);
        undo->removeAllActions();
        model->writes = 0;
        view->bind(QStringLiteral("xOffsetValue"), model, QStringLiteral("shadowX"));
        view->bind(QStringLiteral("yOffsetValue"), model, QStringLiteral("shadowY"));
        view->bind(QStringLiteral("isEnabled"), model, QStringLiteral("shadowEnabled"));
    }

    std::shared_ptr<UndoManager> undo = std::make_shared<UndoManager>();
    std::shared_ptr<FillSettings> model = std::make_shared<FillSettings>(undo);
    tftest::DocumentWindow window{undo};
    ZVXYOffsetView* view = nullptr;
};

}  // namespace

TEST_F(OffsetControl, ModelValuesArriveAndADragWritesEveryStepAsOneUndoStep)
{
    EXPECT_EQ(view->xOffsetValue(), 3);
    EXPECT_EQ(view->yOffsetValue(), -4);
    EXPECT_TRUE(view->isEnabled());
    model->setShadowX(7);
    EXPECT_EQ(view->xOffsetValue(), 7);
    undo->removeAllActions();
    model->writes = 0;

    // View (2, 2) is (-20, -20); each point is half a unit.
    const std::vector<Point> path{{42, 42}, {44, 46}, {50, 50}, {60, 40}};
    sendMouse(*view, EventType::LeftMouseDown, path[0]);
    EXPECT_EQ(model->shadowX(), 0);   // the press itself sets the value
    EXPECT_EQ(model->shadowY(), 0);
    std::vector<std::pair<double, double>> seen;
    for (std::size_t i = 1; i < path.size(); ++i) {
        sendMouse(*view, EventType::LeftMouseDragged, path[i]);
        seen.emplace_back(model->shadowX(), model->shadowY());
    }
    sendMouse(*view, EventType::LeftMouseUp, Point(70, 70));   // the release is not a step
    EXPECT_EQ(seen, (std::vector<std::pair<double, double>>{{1, 2}, {4, 4}, {9, -1}}));
    EXPECT_EQ(model->writes, 8);   // each offset once per step: the value coming back writes nothing
    EXPECT_EQ(view->xOffsetValue(), 9);
    EXPECT_EQ(tftest::undoSteps(*undo), 1);
    undo->undo();
    EXPECT_EQ(model->shadowX(), 7);
    EXPECT_EQ(model->shadowY(), -4);
    EXPECT_EQ(view->xOffsetValue(), 7);   // and the control follows the undo

    // A press where the value already is writes nothing and leaves no undo step.
    undo->removeAllActions();
    model->writes = 0;
    tftest::dragThrough(*view, {{56, 34}});
    EXPECT_EQ(model->writes, 0);
    EXPECT_FALSE(undo->canUndo());
}

TEST_F(OffsetControl, PointerIsClampedToTheBounds)
{
    struct Case {
        Point press;
        double x, y;
    } cases[] = {
        {{2, 2}, -20, -20},      // the lower left of the field is the minimum
        {{82, 82}, 20, 20},      // its upper right the maximum
        {{-50, 42}, -20, 0},     // beyond the field the value is pinned
        {{42, 500}, 0, 20},
        {{42, 42}, 0, 0},
    };
    for (const Case& c : cases) {
        tftest::dragThrough(*view, {c.press});
        EXPECT_EQ(model->shadowX(), c.x) << c.press.x << ", " << c.press.y;
        EXPECT_EQ(model->shadowY(), c.y) << c.press.x << ", " << c.press.y;
    }
}

TEST_F(OffsetControl, DisabledNilAndEqualBounds)
{
    // Disabled: the mouse does nothing.
    model->setShadowEnabled(false);
    EXPECT_FALSE(view->isEnabled());
    model->writes = 0;
    tftest::dragThrough(*view, {{10, 10}, {70, 70}});
    EXPECT_EQ(model->writes, 0);
    model->setShadowEnabled(true);

    // Nil set by key (a binding of a nil value) leaves the value.
    view->keyValueObject().setValueForKey(Value(), u"xOffsetValue");
    EXPECT_EQ(view->xOffsetValue(), 3);
    EXPECT_EQ(view->keyValueObject().exposedBindings().size(), 7);

    // Equal bounds: no NaN into the model, the bound is the only value.
    view->setXOffsetMinimumValue(5);
    view->setXOffsetMaximumValue(5);
    tftest::dragThrough(*view, {{30, 42}, {60, 42}});
    EXPECT_EQ(model->shadowX(), 5);
    EXPECT_FALSE(std::isnan(view->horizontalAxis().positionOfValue(5)));
    EXPECT_EQ(view->horizontalAxis().positionOfValue(5), 42);   // drawn on the middle
}

TEST_F(OffsetControl, MultipleSelectionLeavesTheValueAndAnEditWritesEveryObject)
{
    auto other = std::make_shared<FillSettings>(undo);
    other->setShadowX(-8);
    other->setShadowY(-4);
    auto controller = std::make_shared<ObjectController>();
    controller->setSelectedObjects({Value(model), Value(other)});
    view->bind(QStringLiteral("xOffsetValue"), controller, QStringLiteral("selection.shadowX"));
    view->bind(QStringLiteral("yOffsetValue"), controller, QStringLiteral("selection.shadowY"));
    EXPECT_EQ(view->xOffsetValue(), 3);   // several values: the view keeps what it shows
    EXPECT_EQ(view->yOffsetValue(), -4);

    tftest::dragThrough(*view, {{62, 22}});
    EXPECT_EQ(model->shadowX(), 10);
    EXPECT_EQ(other->shadowX(), 10);
    EXPECT_EQ(other->shadowY(), -10);
}

TEST(OffsetDrawing, CrossesAndBoxesSitOnTheirValues)
{
    // Drawn into a picture: the value cross is black, the origin cross white on top.
    ZVXYOffsetView xy;
    xy.resize(84, 84);
    xy.setIsEnabled(true);
    xy.setXOffsetValue(10);
    xy.setYOffsetValue(10);
    QImage picture = xy.grab().toImage();
    // y up: (62, 62) in the view is (62, 22) in the picture.
    EXPECT_LT(qGray(picture.pixel(62, 22)), 40);
    EXPECT_GT(qGray(picture.pixel(42, 42)), 220);
    // The origin cross lies on top where the two coincide.
    xy.setXOffsetValue(0);
    xy.setYOffsetValue(0);
    picture = xy.grab().toImage();
    EXPECT_GT(qGray(picture.pixel(42, 42)), 220);

    // Disabled: only the field, no marks.
    xy.setIsEnabled(false);
    picture = xy.grab().toImage();
    EXPECT_GT(qGray(picture.pixel(42, 42)), 120);
    EXPECT_LT(qGray(picture.pixel(42, 42)), 220);

    ZVBoxOffsetView box;
    box.resize(84, 84);
    box.setIsEnabled(true);
    box.setXOffsetValue(20);
    box.setYOffsetValue(-20);
    picture = box.grab().toImage();
    // The dark box sits at the lower right corner, the white box in the middle.
    EXPECT_LT(qGray(picture.pixel(76, 76)), 110);
    EXPECT_GT(qGray(picture.pixel(42, 42)), 200);
}

TEST(HalftonePreview, ClickingMakesItThePanelsWellAndEditsComeBack)
{
    auto model = std::make_shared<FillSettings>();
    model->setFillGradient(tftest::twoStopGradient(0, 1));
    ZVHalftonePreview preview;
    preview.resize(60, 40);
    preview.bind(QStringLiteral("gradient"), model, QStringLiteral("fill_gradient"));
    preview.setIsEnabled(true);
    preview.keyValueObject().setValueForKey(
        Value(ZVGradient::gradientWithSingleColor(Color::colorWithCalibratedRed(0, 0, 1))), u"halftoneColor");
    preview.keyValueObject().setValueForKey(Value(ZVGradient::gradientWithSingleColor(Color::whiteColor())),
                                            u"halftoneBackground");
    preview.keyValueObject().setValueForKey(Value(), u"halftoneColor");   // nil is ignored
    ASSERT_TRUE(preview.halftoneColor());
    preview.setDotSize(8);

    // Blue dots on white.
    const QImage picture = preview.grab().toImage();
    int blue = 0;
    for (int y = 5; y < 35; ++y)
        for (int x = 5; x < 55; ++x)
            if (qBlue(picture.pixel(x, y)) > 200 && qRed(picture.pixel(x, y)) < 60)
                ++blue;
    EXPECT_GT(blue, 20);

    sendMouse(preview, EventType::LeftMouseDown, Point(30, 20));
    ZVGradientPanel* panel = ZVGradientPanel::existingSharedGradientPanel();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->gradientWell(), &preview);
    EXPECT_TRUE(preview.isActive());
    panel->gradient()->setAngle(45);
    panel->updateTarget();
    EXPECT_EQ(model->fillGradient()->angle(), 45);
    panel->close();
    EXPECT_FALSE(preview.isActive());
}

TEST(OffsetDrawing, Screenshot)
{
    QWidget strip;
    strip.resize(290, 100);
    auto* xy = new ZVXYOffsetView(&strip);
    xy->setGeometry(8, 8, 84, 84);
    xy->setIsEnabled(true);
    xy->setXOffsetValue(8);
    xy->setYOffsetValue(-6);
    auto* box = new ZVBoxOffsetView(&strip);
    box->setGeometry(100, 8, 84, 84);
    box->setIsEnabled(true);
    box->setXOffsetValue(8);
    box->setYOffsetValue(-6);
    auto* preview = new ZVHalftonePreview(&strip);
    preview->setGeometry(192, 8, 90, 84);
    preview->setIsEnabled(true);
    preview->setGradient(ZVGradient::gradientWithStartingColor(Color::blackColor(), Color::whiteColor()));
    preview->setHalftoneColor(ZVGradient::gradientWithSingleColor(Color::colorWithCalibratedRed(0.1, 0.2, 0.7)));
    preview->setHalftoneBackgound(ZVGradient::gradientWithSingleColor(Color::colorWithCalibratedRed(1, 0.95, 0.8)));
    preview->setDotSize(8);
    tftest::saveScreenshot(strip.grab().toImage(), QStringLiteral("ui-offset-controls"));
}
