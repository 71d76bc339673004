// The chrome's small views: divider thickness, the styles header's title rectangle,
// the drag strip's press-move-release on its own events, and where their lines fall in
// device pixels at ratios 1 and 2.

#include <tests/Application/UI/Chrome/ChromeTestSupport.h>

#include <Application/UI/Chrome/ChromeDrawing.h>
#include <Application/UI/Chrome/TFColorScheme.h>
#include <Application/UI/Chrome/TFElementWellBackgroundView.h>
#include <Application/UI/Chrome/TFFormatBarSeparator.h>
#include <Application/UI/Chrome/TFSplitDragView.h>
#include <Application/UI/Chrome/TFSplitView.h>
#include <Application/UI/Chrome/TFStylesTexturedLabelCell.h>
#include <Application/UI/Chrome/TFTabSplitView.h>
#include <Application/UI/Chrome/TFTexturedBackgroundView.h>

#include <ZVAppKit/Theme/ZVAppTheme.h>

#include <QCoreApplication>
#include <QMouseEvent>
#include <QSplitterHandle>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

namespace {

using platform::Point;

TEST(SmallViews, LinesFallOnTheRowsOfTheirCoordinates)
{
    const QSizeF size(40, 10);
    struct Case {
        Point from, to;
        bool flipped;
        QRectF covered;
    };
    const Case cases[] = {
        {Point(0, 0), Point(40, 0), false, QRectF(0, 9, 40, 1)},      // y up: y = 0 is the bottom row
        {Point(0, 9), Point(40, 9), false, QRectF(0, 0, 40, 1)},      // y + h - 1 is the top row
        {Point(0, 0), Point(40, 0), true, QRectF(0, 0, 40, 1)},       // flipped: y = 0 is the top row
        {Point(5, 3.5), Point(9, 3.5), true, QRectF(5, 4, 4, 1)},     // halves round away from zero
        {Point(39, 0), Point(39, 10), false, QRectF(39, 0, 1, 10)},   // the right column
        {Point(7.5, 2), Point(7.5, 6), false, QRectF(8, 4, 1, 4)},    // y up, from y = 2 to 6
    };
    for (const Case& c : cases)
        EXPECT_EQ(ToonfoldUI::sharpLineRect(size, c.from, c.to, c.flipped), c.covered)
            << c.from.x << "," << c.from.y << " flipped " << c.flipped;
}

TEST(SmallViews, DividerThickness)
{
    TFSplitView plain;
    TFTabSplitView tabs;
    EXPECT_EQ(plain.dividerThickness(), 0);
    EXPECT_EQ(plain.handleWidth(), 0);
    EXPECT_EQ(tabs.dividerThickness(), 12);
    EXPECT_EQ(tabs.handleWidth(), 12);
    // Laid out, the panes meet edge to edge in the one and leave 12 points in the other.
    for (QSplitter* split : {static_cast<QSplitter*>(&plain), static_cast<QSplitter*>(&tabs)}) {
        split->addWidget(new QWidget());
        split->addWidget(new QWidget());
        split->resize(200, 200);
        split->show();
        QCoreApplication::processEvents();
        const bool stacked = split->orientation() == Qt::Vertical;
        const QRect a = split->widget(0)->geometry(), b = split->widget(1)->geometry();
        const int gap = stacked ? b.top() - a.bottom() - 1 : b.left() - a.right() - 1;
        EXPECT_EQ(gap, split == &plain ? 0 : 12);
    }
}

TEST(SmallViews, StylesHeaderCentresItsTitleOnX76)
{
    TFStylesTexturedLabelCell header(QStringLiteral("Styles"));
    TFTexturedLabelCell plain(QStringLiteral("Pages"));
    for (double width : {60.0, 152.0, 260.0}) {
        const QRectF bounds(0, 0, width, 22);
        const QRectF base = plain.titleRectForBounds(bounds);
        EXPECT_EQ(base, QRectF(2, 0, width - 4, 22));
        const QRectF title = header.titleRectForBounds(bounds);
        EXPECT_DOUBLE_EQ(title.center().x(), 76);
        EXPECT_EQ(title.size(), base.size());
        EXPECT_EQ(title.y(), base.y());
    }
}

// ---- The drag strip

void send(QWidget& target, QEvent::Type type, QPointF global, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, target.mapFromGlobal(global), global, button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(&target, &event);
}

struct DragFixture {
    explicit DragFixture(Qt::Orientation orientation) : split(orientation)
    {
        auto* first = new QWidget();
        auto* column = new QVBoxLayout(first);
        column->setContentsMargins(0, 0, 0, 0);
        strip = new TFSplitDragView();
        strip->setFixedSize(20, 20);
        column->addWidget(strip, 0, Qt::AlignRight | Qt::AlignBottom);
        split.addWidget(first);
        split.addWidget(new QWidget());
        split.resize(400, 400);
        split.setSizes({200, 200});
        split.show();
        QCoreApplication::processEvents();
    }
    // A point of the split view, in global coordinates: `along` its direction.
    QPointF global(double along, double across = 10) const
    {
        const QPointF local = split.orientation() == Qt::Horizontal ? QPointF(along, across) : QPointF(across, along);
        return split.mapToGlobal(local);
    }
    int dividerPosition() const { return split.sizes()[0]; }
    void drag(double to, double releaseAt)
    {
        const QPointF inStrip = strip->mapToGlobal(QPointF(10, 10));
        send(*strip, QEvent::MouseButtonPress, inStrip, Qt::LeftButton, Qt::LeftButton);
        send(*strip, QEvent::MouseMove, global(to), Qt::NoButton, Qt::LeftButton);
        send(*strip, QEvent::MouseButtonRelease, global(releaseAt), Qt::LeftButton, Qt::NoButton);
    }

    TFSplitView split;
    TFSplitDragView* strip = nullptr;
};

QRgb centreOf(TFSplitDragView& strip, int dx, int dy)
{
    const QImage image = chrometest::grabbed(strip);
    return image.pixel(10 + dx, 10 + dy);
}

TEST(SplitDragView, InactiveShowsNoGripSetsNoCursorAndIgnoresTheMouse)
{
    DragFixture f(Qt::Horizontal);
    EXPECT_FALSE(f.strip->active());
    EXPECT_FALSE(f.strip->testAttribute(Qt::WA_SetCursor));
    // Where the active grip has its grey and white lines, the plain gradient.
    EXPECT_EQ(centreOf(*f.strip, -1, 0), centreOf(*f.strip, -4, 0));
    EXPECT_EQ(centreOf(*f.strip, 0, 0), centreOf(*f.strip, -4, 0));
    f.drag(120, 120);
    EXPECT_EQ(f.dividerPosition(), 200);
    EXPECT_FALSE(f.strip->isTracking());
}

TEST(SplitDragView, ActiveDragsDividerZeroAlongItsSplitView)
{
    for (Qt::Orientation orientation : {Qt::Horizontal, Qt::Vertical}) {
        DragFixture f(orientation);
        f.strip->setActive(true);
        ASSERT_TRUE(f.strip->testAttribute(Qt::WA_SetCursor));
        EXPECT_EQ(f.strip->cursor().shape(), orientation == Qt::Horizontal ? Qt::SizeHorCursor : Qt::SizeVerCursor);
        const QPointF inStrip = f.strip->mapToGlobal(QPointF(10, 10));
        send(*f.strip, QEvent::MouseButtonPress, inStrip, Qt::LeftButton, Qt::LeftButton);
        EXPECT_TRUE(f.strip->isTracking());
        send(*f.strip, QEvent::MouseMove, f.global(150), Qt::NoButton, Qt::LeftButton);
        EXPECT_EQ(f.dividerPosition(), 150);
        send(*f.strip, QEvent::MouseMove, f.global(250), Qt::NoButton, Qt::LeftButton);
        EXPECT_EQ(f.dividerPosition(), 250);
        // A release far outside the strip ends the drag where the last move put it.
        send(*f.strip, QEvent::MouseButtonRelease, f.global(390, 390), Qt::LeftButton, Qt::NoButton);
        EXPECT_FALSE(f.strip->isTracking());
        EXPECT_EQ(f.dividerPosition(), 250);
        send(*f.strip, QEvent::MouseMove, f.global(100), Qt::NoButton, Qt::NoButton);
        EXPECT_EQ(f.dividerPosition(), 250);
        // A drag whose release is lost (the grab goes elsewhere) ends there too.
        send(*f.strip, QEvent::MouseButtonPress, inStrip, Qt::LeftButton, Qt::LeftButton);
        QEvent ungrab(QEvent::UngrabMouse);
        QCoreApplication::sendEvent(f.strip, &ungrab);
        EXPECT_FALSE(f.strip->isTracking());
        send(*f.strip, QEvent::MouseMove, f.global(120), Qt::NoButton, Qt::LeftButton);
        EXPECT_EQ(f.dividerPosition(), 250);
        // Made inactive, it gives the cursor back.
        f.strip->setActive(false);
        EXPECT_FALSE(f.strip->testAttribute(Qt::WA_SetCursor));
    }
}

// ---- Device pixels at ratios 1 and 2

QColor edgeColour()
{
    return ToonfoldUI::themeColor(ZVAppThemeEdgeColor);
}

struct PixelCase {
    const char* view;
    std::function<QWidget*(QWidget* holder)> make;   // placed at (0, 0) of the holder
    QPoint point;                                    // widget point (y down) of the expected colour
    std::function<QColor()> colour;
};

QWidget* fixed(QWidget* view, int w, int h)
{
    view->setGeometry(0, 0, w, h);
    return view;
}

QSplitterHandle* gripDivider(QWidget* holder)
{
    auto* split = new TFTabSplitView(Qt::Vertical, holder);
    split->addWidget(new QWidget());
    split->addWidget(new QWidget());
    split->setGeometry(0, 0, 100, 112);
    split->setSizes({50, 50});
    return split->handle(1);
}

QWidget* activeStrip(QWidget* holder)
{
    auto* split = new TFSplitView(Qt::Horizontal, holder);
    auto* strip = new TFSplitDragView();
    split->addWidget(strip);
    split->addWidget(new QWidget());
    split->setGeometry(0, 0, 60, 20);
    split->setSizes({20, 40});
    strip->setActive(true);
    return strip;
}

const QColor kGrey = QColor::fromRgbF(0.5f, 0.5f, 0.5f);

TEST(SmallViews, LinesAtDevicePixels)
{
    // Grip of the tab split view's 12-point divider (100 wide: centre 50, 6): grey rows at
    // 6 - 1.5 and 6 + 1.5, white ones half a point lower, all rounded to whole rows.
    // Drag strip 20 x 20, side by side: grey columns at 10 - 1.5 and 10 + 1.5, white ones
    // half a point to the right, from y 5 to 15; its edge along the bottom.
    const PixelCase cases[] = {
        {"tab divider top edge", gripDivider, QPoint(10, 0), edgeColour},
        {"tab divider bottom edge", gripDivider, QPoint(10, 11), edgeColour},
        {"tab divider grip grey 1", gripDivider, QPoint(50, 5), [] { return kGrey; }},
        {"tab divider grip white 1", gripDivider, QPoint(50, 6), [] { return QColor(Qt::white); }},
        {"tab divider grip grey 2", gripDivider, QPoint(45, 8), [] { return kGrey; }},
        {"tab divider grip white 2", gripDivider, QPoint(54, 9), [] { return QColor(Qt::white); }},
        {"drag strip grip grey 1", activeStrip, QPoint(9, 10), [] { return kGrey; }},
        {"drag strip grip white 1", activeStrip, QPoint(10, 10), [] { return QColor(Qt::white); }},
        {"drag strip grip grey 2", activeStrip, QPoint(12, 5), [] { return kGrey; }},
        {"drag strip grip white 2", activeStrip, QPoint(13, 14), [] { return QColor(Qt::white); }},
        {"drag strip bottom edge", activeStrip, QPoint(2, 19), edgeColour},
        {"format bar separator", [](QWidget* h) { return fixed(new TFFormatBarSeparator(h), 9, 24); }, QPoint(4, 12),
         [] { return kGrey; }},
        {"element well top edge", [](QWidget* h) { return fixed(new TFElementWellBackgroundView(h), 60, 30); },
         QPoint(5, 0), edgeColour},
        {"element well background", [](QWidget* h) { return fixed(new TFElementWellBackgroundView(h), 60, 30); },
         QPoint(5, 1), [] { return ToonfoldUI::themeColor(TFDragSourceBackgroundColor); }},
        {"textured background top edge", [](QWidget* h) { return fixed(new TFTexturedBackgroundView(h), 60, 30); },
         QPoint(5, 0), edgeColour},
        {"textured label top line", [](QWidget* h) { return fixed(new TFTexturedLabelCell(QString(), h), 120, 22); },
         QPoint(10, 0), [] { return QColor(Qt::white); }},
        {"textured label bottom line", [](QWidget* h) { return fixed(new TFTexturedLabelCell(QString(), h), 120, 22); },
         QPoint(10, 21), edgeColour},
        {"textured label right line", [](QWidget* h) { return fixed(new TFTexturedLabelCell(QString(), h), 120, 22); },
         QPoint(119, 10), edgeColour},
    };
    for (const char* screen : {"Display1", "Display2"}) {
        for (const PixelCase& c : cases) {
            QWidget holder;
            holder.resize(200, 200);
            QWidget* view = c.make(&holder);
            ASSERT_TRUE(chrometest::showOnScreen(holder, screen));
            const QImage image = chrometest::grabbed(*view);
            const int ratio = int(image.devicePixelRatio());
            const QColor expected = c.colour();
            // Every device pixel of the point has the colour; one-point lines are exactly
            // `ratio` pixels thick, so the point's own pixels are all of it.
            for (int dy = 0; dy < ratio; ++dy) {
                for (int dx = 0; dx < ratio; ++dx) {
                    const QColor actual = image.pixelColor(c.point.x() * ratio + dx, c.point.y() * ratio + dy);
                    EXPECT_NEAR(actual.red(), expected.red(), 2) << c.view << " on " << screen;
                    EXPECT_NEAR(actual.green(), expected.green(), 2) << c.view << " on " << screen;
                    EXPECT_NEAR(actual.blue(), expected.blue(), 2) << c.view << " on " << screen;
                }
            }
        }
    }
}

// The grip's lines are one point thick: the row between the two grooves is neither.
TEST(SmallViews, GripGroovesAreOnePointThick)
{
    for (const char* screen : {"Display1", "Display2"}) {
        QWidget holder;
        holder.resize(200, 200);
        QSplitterHandle* divider = gripDivider(&holder);
        ASSERT_TRUE(chrometest::showOnScreen(holder, screen));
        const QImage image = chrometest::grabbed(*divider);
        const int ratio = int(image.devicePixelRatio());
        const QColor between = image.pixelColor(50 * ratio, 7 * ratio);
        EXPECT_GT(between.red(), kGrey.red() + 40) << screen;
        EXPECT_LT(between.red(), 250) << screen;
        // The last device row of the white line and the first below it differ.
        EXPECT_NE(image.pixelColor(50 * ratio, 7 * ratio - 1), image.pixelColor(50 * ratio, 7 * ratio)) << screen;
    }
}

}  // namespace
