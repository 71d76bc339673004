// The gradient panel: stops added, moved and removed in the strip (the last one kept),
// the angle and centre in the square, the type and reverse controls, the edit flow to
// the active well and its bound model, and the presets and their export.

#include "InspectorFixtures.h"

#include <tests/support/Screenshots.h>

#include <ZVAppKit/Gradients/ZVGradientColorEditor.h>
#include <ZVAppKit/Gradients/ZVGradientPanel.h>
#include <ZVAppKit/Gradients/ZVGradientPositionEditor.h>
#include <ZVAppKit/Gradients/ZVGradientWell.h>
#include <ZVAppKit/Gradients/ZVGradientsView.h>

#include <ZVGraphicsKit/Colour/ZVColorStop.h>
#include <ZVGraphicsKit/Colour/ZVGradient.h>

#include <Platform/Core/Bundle.h>
#include <Platform/Core/PropertyListSerialization.h>
#include <Platform/UI/Controls/Button.h>
#include <Platform/UI/Controls/ColorWell.h>
#include <Platform/UI/Controls/SegmentedControl.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using namespace platform;
using tftest::sendMouse;

namespace {

std::vector<float> offsets(const ZVGradient& g)
{
    std::vector<float> result;
    for (const auto& stop : g.colorStops())
        result.push_back(stop->offset());
    return result;
}

class GradientPanel : public testing::Test {
protected:
    void SetUp() override
    {
        panel = ZVGradientPanel::sharedGradientPanel();
        ASSERT_TRUE(panel);
        panel->setGradientWell(nullptr);
        panel->setTarget(nullptr);
        panel->setAction(QString());
        auto g = ZVGradient::gradientWithColorsAndLocations(
            {{Color::colorWithCalibratedRed(1, 0, 0), 0.0}, {Color::colorWithCalibratedRed(0, 0, 1), 1.0}});
        panel->setGradient(g);
        strip = panel->_colorEditor;
        square = panel->_positionEditor;
        ASSERT_TRUE(strip && square);
    }
    // The strip is 206 points wide: stop offsets run over x 12 to 194, markers below.
    static Point onMarker(double offset) { return Point(12 + offset * 182, 10); }

    ZVGradientPanel* panel = nullptr;
    ZVGradientColorEditor* strip = nullptr;
    ZVGradientPositionEditor* square = nullptr;
};

}  // namespace

TEST_F(GradientPanel, StopsAreMovedAddedAndRemovedButTheLastStays)
{
    ZVGradient& g = *panel->gradient();
    ASSERT_EQ(strip->gradient().get(), &g);
    EXPECT_FALSE(panel->_saveButton);   // the export has no way in

    // Dragging the first marker moves its stop; leaving sideways does not count as off.
    tftest::dragThrough(*strip, {onMarker(0), onMarker(0.25), onMarker(0.5), Point(400, 10)});
    EXPECT_EQ(offsets(g), (std::vector<float>{1.0f, 1.0f}));

    // Option-drag: a copy of the pressed stop, appended and moved; the original stays.
    tftest::dragThrough(*strip, {onMarker(1), onMarker(0.3)}, AlternateKeyMask);
    ASSERT_EQ(g.countOfColorStops(), 3u);
    EXPECT_FLOAT_EQ(g.colorStops()[2]->offset(), 0.3f);
    EXPECT_EQ(g.colorStops()[2]->color(), g.colorStops()[0]->color());   // the pressed (first) stop's colour
    EXPECT_EQ(strip->selectedColorStop(), 2u);

    // A double click beside the markers adds a stop with the well's colour.
    strip->colorWell()->setColor(Color::colorWithCalibratedRed(0, 1, 0));
    sendMouse(*strip, EventType::LeftMouseDown, onMarker(0.75), 0, 2);
    sendMouse(*strip, EventType::LeftMouseUp, onMarker(0.75), 0, 2);
    ASSERT_EQ(g.countOfColorStops(), 4u);
    EXPECT_NEAR(g.colorStops()[3]->offset(), 0.75f, 1e-6);
    EXPECT_EQ(g.colorStops()[3]->color(), Color::colorWithCalibratedRed(0, 1, 0));

    // Dragged below the strip and released there: gone. Brought back first: kept.
    tftest::dragThrough(*strip, {onMarker(0.3), Point(onMarker(0.3).x, -30), onMarker(0.3)});
    EXPECT_EQ(g.countOfColorStops(), 4u);
    tftest::dragThrough(*strip, {onMarker(0.3), Point(onMarker(0.3).x, -30)});
    EXPECT_EQ(g.countOfColorStops(), 3u);

    // The delete key removes the selected stop, never the last one.
    for (int i = 0; i < 4; ++i) {
        sendMouse(*strip, EventType::LeftMouseDown, onMarker(offsets(g).front()));
        sendMouse(*strip, EventType::LeftMouseUp, onMarker(offsets(g).front()));
        panel->keyDown(Event::keyEvent(EventType::KeyDown, QString(QChar(0x7F)), Qt::Key_Backspace, 0, 0, panel));
    }
    ASSERT_EQ(g.countOfColorStops(), 1u);
    tftest::dragThrough(*strip, {onMarker(offsets(g).front()), Point(50, -40)});
    EXPECT_EQ(g.countOfColorStops(), 1u);
    // One stop left: the type and reverse controls are off, the square takes no edits.
    EXPECT_FALSE(panel->_segmentCtrl->isEnabled());
    EXPECT_FALSE(panel->_reverseButton->isEnabled());
    const float angle = g.angle();
    tftest::dragThrough(*square, {Point(120, 95), Point(200, 95)});
    EXPECT_EQ(g.angle(), angle);
}

TEST_F(GradientPanel, AngleCentreTypeAndReverse)
{
    ZVGradient& g = *panel->gradient();
    // The square is 190 points, centred at (120, 95); y down. The arrow points at the pointer.
    struct Case {
        Point pointer;
        std::uint64_t flags;
        float angle;
    } cases[] = {
        {{200, 95}, 0, 0},                        // right
        {{120, 10}, 0, -90},                      // up
        {{120, 180}, 0, 90},                      // down
        {{40, 95}, 0, 180},                       // left
        {{190, 60}, ShiftKeyMask, -30},           // 26.6 degrees above the right: 30 with Shift
        {{200, 99}, ShiftKeyMask, 0},
    };
    for (const Case& c : cases) {
        tftest::dragThrough(*square, {Point(130, 95), c.pointer}, c.flags);
        EXPECT_NEAR(g.angle(), c.angle, 1e-3) << c.pointer.x << ", " << c.pointer.y;
        if (c.flags) {
            EXPECT_EQ(std::fmod(g.angle() + 90 + 360, 15.0f), 0.0f);
        }
    }
    sendMouse(*square, EventType::LeftMouseDown, Point(10, 10), 0, 2);
    EXPECT_EQ(g.angle(), -90);

    // Radial: the cross follows the pointer, also outside the square.
    panel->_segmentCtrl->segmentedCell()->setSelectedSegment(1);
    panel->setType(panel->_segmentCtrl);
    EXPECT_EQ(g.type(), ZVGradient::Radial);
    tftest::dragThrough(*square, {Point(120, 95), Point(120 + 47.5, 95 - 95 * 1.5)});
    EXPECT_NEAR(g.offset().x, 0.5, 1e-6);
    EXPECT_NEAR(g.offset().y, -1.5, 1e-6);
    sendMouse(*square, EventType::LeftMouseDown, Point(10, 10), 0, 2);
    EXPECT_EQ(g.offset(), Point(0, 0));

    // Reverse: offsets mirrored, the order kept; twice restores them.
    g.addColorStopWithColor(Color::whiteColor(), 0.2f);
    const auto before = offsets(g);
    panel->reverse(nullptr);
    EXPECT_EQ(offsets(g), (std::vector<float>{1.0f, 0.0f, 0.8f}));
    panel->reverse(nullptr);
    for (std::size_t i = 0; i < before.size(); ++i)
        EXPECT_NEAR(offsets(g)[i], before[i], 1e-7);   // 1 - (1 - o) in single precision
}

TEST_F(GradientPanel, EditsReachTheWellAndItsModelAtEveryStepWithoutReloading)
{
    auto undo = std::make_shared<UndoManager>();
    tftest::DocumentWindow window(undo);
    window.setContentView(new QWidget());
    auto* well = new ZVGradientWell(window.contentView());
    well->setGeometry(10, 10, 40, 24);
    window.show();
    window.makeMainWindow();
    auto model = std::make_shared<tftest::FillSettings>(undo);
    model->setFillGradient(tftest::twoStopGradient(1, 0));
    undo->removeAllActions();
    well->bind(QStringLiteral("gradient"), model, QStringLiteral("fill_gradient"));
    well->setIsEnabled(true);

    well->activate(true);
    ASSERT_EQ(panel->gradientWell(), well);
    const std::shared_ptr<ZVGradient> edited = panel->gradient();
    EXPECT_NE(edited, model->fillGradient());   // the panel edits its own copy
    EXPECT_TRUE(edited->isEqual(*model->fillGradient()));

    // Every drag step of a marker reaches the model; the panel keeps its own object.
    model->writes = 0;
    std::vector<float> seen;
    sendMouse(*strip, EventType::LeftMouseDown, onMarker(0));
    for (double o : {0.1, 0.2, 0.3}) {
        sendMouse(*strip, EventType::LeftMouseDragged, onMarker(o));
        seen.push_back(model->fillGradient()->colorStops()[0]->offset());
    }
    sendMouse(*strip, EventType::LeftMouseUp, onMarker(0.3));
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_NEAR(seen[0], 0.1, 1e-6);
    EXPECT_NEAR(seen[2], 0.3, 1e-6);
    EXPECT_EQ(panel->gradient(), edited);
    EXPECT_NE(model->fillGradient(), edited);
    // The drag in the panel is one undo step of the document window (the panel never
    // becomes main).
    EXPECT_EQ(tftest::undoSteps(*undo), 1);

    // A change of the model from elsewhere replaces what the panel shows.
    model->setFillGradient(tftest::twoStopGradient(0, 0.5));
    EXPECT_NE(panel->gradient(), edited);
    EXPECT_TRUE(panel->gradient()->isEqual(*model->fillGradient()));

    // Another well takes over: the first is deactivated.
    auto* second = new ZVGradientWell(window.contentView());
    second->activate(true);
    EXPECT_FALSE(well->isActive());
    EXPECT_EQ(panel->gradientWell(), second);
    EXPECT_EQ(panel->target(), second);
    // Closing the panel lets the well go.
    panel->close();
    EXPECT_FALSE(second->isActive());
    EXPECT_EQ(panel->gradientWell(), nullptr);
    EXPECT_EQ(panel->target(), nullptr);

    // A well destroyed while active leaves nothing behind in the panel.
    well->activate(true);
    delete well;
    EXPECT_EQ(panel->gradientWell(), nullptr);
    EXPECT_EQ(panel->target(), nullptr);
    panel->updateTarget();   // nothing to send to
}

TEST(GradientPresets, LoadAndRoundTrip)
{
    const QDir folder(Bundle::mainBundle().resourcePath() + QStringLiteral("/gradients"));
    const QStringList files = folder.entryList({QStringLiteral("*.gradient")}, QDir::Files, QDir::Name);
    ASSERT_EQ(files.size(), 120);
    const auto presets = ZVGradientsView::loadGradients();
    ASSERT_EQ(presets.size(), 120u);
    int radial = 0;
    for (int i = 0; i < files.size(); ++i) {
        const Value plist = PropertyListSerialization::propertyListWithContentsOfFile(folder.filePath(files[i]));
        ASSERT_EQ(plist.kind(), Value::Kind::Map) << files[i].toStdString();
        EXPECT_GE(presets[i]->countOfColorStops(), 2u) << files[i].toStdString();
        // Read back from its own dictionary: the same gradient and the same dictionary.
        const ValueMap dictionary = presets[i]->dictionary();
        const auto again = ZVGradient::gradientWithDictionary(dictionary);
        EXPECT_TRUE(again->isEqual(*presets[i])) << files[i].toStdString();
        EXPECT_EQ(Value(again->dictionary()), Value(dictionary)) << files[i].toStdString();
        // And what the file says, up to single precision.
        const ValueList stops = plist.toMap().value(QStringLiteral("GradientColorStops")).toList();
        ASSERT_EQ(std::size_t(stops.size()), presets[i]->countOfColorStops());
        for (int s = 0; s < stops.size(); ++s)
            EXPECT_NEAR(presets[i]->colorStops()[s]->offset(),
                        stops[s].toMap().value(QStringLiteral("ColorStopOffset")).toDouble(), 1e-6);
        EXPECT_EQ(dictionary.value(QStringLiteral("GradientOffset")),
                  plist.toMap().value(QStringLiteral("GradientOffset")));
        radial += presets[i]->type() == ZVGradient::Radial;
    }
    EXPECT_GT(radial, 5);

    // The panel's export writes a preset that reads back equal.
    ZVGradientPanel* panel = ZVGradientPanel::sharedGradientPanel();
    ASSERT_TRUE(panel);
    panel->setGradientWell(nullptr);
    panel->setGradient(presets[66]);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("New Gradient.gradient"));
    EXPECT_FALSE(panel->gradientSavePanelDidEnd(path, 0));
    EXPECT_FALSE(QFile::exists(path));
    ASSERT_TRUE(panel->gradientSavePanelDidEnd(path, 1));
    const Value written = PropertyListSerialization::propertyListWithContentsOfFile(path);
    EXPECT_TRUE(ZVGradient::gradientWithDictionary(written.toMap())->isEqual(*presets[66]));

    // A damaged file is an empty cell; the rest of the grid is filled with dark grey.
    QTemporaryDir resources;
    QDir(resources.path()).mkdir(QStringLiteral("gradients"));
    QFile damaged(resources.filePath(QStringLiteral("gradients/broken.gradient")));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("not a property list");
    damaged.close();
    const QByteArray saved = qgetenv("TF_RESOURCES_DIR");
    qputenv("TF_RESOURCES_DIR", resources.path().toUtf8());
    const auto padded = ZVGradientsView::loadGradients();
    qputenv("TF_RESOURCES_DIR", saved);
    ASSERT_EQ(padded.size(), 120u);
    EXPECT_EQ(padded[0]->countOfColorStops(), 0u);
    EXPECT_TRUE(padded[1]->isSingleColorGradient());
}

TEST_F(GradientPanel, Screenshot)
{
    auto g = ZVGradient::gradientWithColorsAndLocations({{Color::colorWithCalibratedRed(1, 0.85, 0.2), 0.0},
                                                         {Color::colorWithCalibratedRed(0.95, 0.3, 0.2), 0.55},
                                                         {Color::colorWithCalibratedRed(0.35, 0.1, 0.5), 1.0}});
    g->setAngle(-60);
    panel->setGradient(g);
    panel->show();
    QCoreApplication::processEvents();
    tftest::saveScreenshot(panel->grab().toImage(), QStringLiteral("ui-gradient-panel"));
    panel->_segmentCtrl->segmentedCell()->setSelectedSegment(1);
    panel->setType(panel->_segmentCtrl);
    panel->gradient()->setOffset(Point(-0.3, -0.3));
    tftest::saveScreenshot(panel->grab().toImage(), QStringLiteral("ui-gradient-panel-radial"));
    panel->hide();
}
