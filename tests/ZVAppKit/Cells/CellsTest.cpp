// The themed cells and small views, read back from their pixels: a gradient button
// takes the tint of the area it sits on (grey on a plain one), its corners follow the
// height and bezel style, its title turns white or stays dark by the title's own alpha,
// a check box shows its white mark only when on; a gradient text field turns white
// with black text while edited and back when done; the segmented cell's background;
// the simple pop-up's title; the high-quality image cell's interpolation; and a
// picture of them all on a panel.

#include <ZVAppKit/Cells/ZVGradientButtonCell.h>
#include <ZVAppKit/Cells/ZVGradientTextFieldCell.h>
#include <ZVAppKit/Cells/ZVHQImageCell.h>
#include <ZVAppKit/Cells/ZVSegmentedCell.h>
#include <ZVAppKit/Cells/ZVSimpleTextPopUpButtonCell.h>
#include <ZVAppKit/Views/ZVGradientView.h>
#include <ZVAppKit/Views/ZVSmoothBorderView.h>
#include <ZVAppKit/Views/ZVSolidColorView.h>

#include <Platform/Graphics/BitmapContext.h>
#include <Platform/Graphics/GraphicsContext.h>
#include <Platform/Text/TextAttributes.h>
#include <Platform/UI/Controls/Button.h>
#include <Platform/UI/Controls/ImageView.h>
#include <Platform/UI/Controls/PopUpButton.h>
#include <Platform/UI/Controls/SegmentedControl.h>
#include <Platform/UI/Controls/TextField.h>
#include <Platform/UI/Images/Image.h>
#include <Platform/UI/Windows/Window.h>

#include <tests/support/Screenshots.h>

#include <QGuiApplication>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

using platform::Color;
using platform::Rect;

namespace {

// The parent owns the button. An empty title keeps text off the pixels that a test samples.
platform::Button* gradientButton(QWidget* parent, const QString& title, QRect geometry)
{
    auto* button = new platform::Button(std::make_unique<ZVGradientButtonCell>(), parent);
    button->setTitle(title);
    button->setGeometry(geometry);
    return button;
}

// The cast is unchecked, so the button must be one that was made with a gradient cell.
ZVGradientButtonCell* cellOf(platform::Button* button)
{
    return static_cast<ZVGradientButtonCell*>(button->cell());
}

// What the widget draws, over transparency (not over its window's background).
QImage shot(QWidget* widget)
{
    // A new QImage has undefined contents, so it is cleared before drawing. The flags leave out
    // the window background, so whatever the widget does not paint stays at alpha 0, and the
    // corner test depends on that. The conversion at the end leaves premultiplied storage, so
    // colour is kept apart from alpha.
    QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image.convertToFormat(QImage::Format_ARGB32);
}

// Pixels of the picture in the rectangle that are near white and near black.
struct Count {
    int light = 0, dark = 0;
};
// Pixels count only with an alpha above 200: light is a grey value over 225, dark is one under 90,
// and tones between go into neither. The bottom and right of a QRect are inclusive, so QRect(5, 8,
// 9, 9) covers columns 5 to 13 and rows 8 to 16. The area must lie inside the picture.
Count countIn(const QImage& image, QRect area)
{
    Count c;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            const int l = qGray(p);
            if (qAlpha(p) > 200 && l > 225)
                ++c.light;
            if (qAlpha(p) > 200 && l < 90)
                ++c.dark;
        }
    return c;
}

TEST(GradientButtonCell, TakesTheTintOfItsArea)
{
    ZVSolidColorView area;
    area.resize(200, 60);
    area.setColor(Color::blueColor());
    platform::Button* button = gradientButton(&area, QString(), QRect(10, 10, 120, 24));
    EXPECT_EQ(cellOf(button)->color(), Color::blueColor());
    // The centre of the 120 by 24 button. The shading changes the exact colour, so the test asks
    // only that blue leads red by a clear margin.
    const QRgb tinted = shot(button).pixel(60, 12);
    EXPECT_GT(qBlue(tinted), qRed(tinted) + 80);

    QWidget plain;   // no tinted ancestor
    // The new parent also takes over ownership, so plain deletes the button and area no longer
    // does. The cell must now find its colour afresh, with nothing tinted above it.
    button->setParent(&plain);
    EXPECT_EQ(cellOf(button)->color(), Color::grayColor());
    const QRgb grey = shot(button).pixel(60, 12);
    EXPECT_NEAR(qBlue(grey), qRed(grey), 3);
    EXPECT_NEAR(qGreen(grey), qRed(grey), 3);
}

TEST(GradientButtonCell, CornersFollowHeightAndBezelStyle)
{
    struct Case {
        int height;
        int bezel;
        double radius;
        bool cornerPainted;   // the pixel 2 in from the top left corner
    };
    // The rounded bezel takes half the height up to a limit: 24 gives 12, while 60 gives 20 and
    // not 30. For a shape that fills the frame, the centre of pixel (2, 2) is at 2.5, about 13.4
    // from the arc centre at (12, 12) and so outside a radius of 12. With radius 20 it is about
    // 24.7 away, outside again. With radius 3 it is 0.7 away, inside and painted.
    const Case cases[] = {
        {24, platform::RoundedBezelStyle, 12, false},
        {60, platform::RoundedBezelStyle, 20, false},
        {24, platform::TexturedSquareBezelStyle, 3, true},
    };
    for (const Case& c : cases) {
        // The trace number holds both inputs: a height of 24 gives 2400 plus the bezel style.
        SCOPED_TRACE(c.height * 100 + c.bezel);
        QWidget plain;
        platform::Button* button = gradientButton(&plain, QString(), QRect(0, 0, 120, c.height));
        button->setBezelStyle(c.bezel);
        EXPECT_EQ(cellOf(button)->bezelCornerRadiusForFrame(Rect(0, 0, 120, c.height)), c.radius);
        EXPECT_EQ(qAlpha(shot(button).pixel(2, 2)) > 128, c.cornerPainted);
    }
}

TEST(GradientButtonCell, TitleWhiteUnlessItsOwnColourIsTranslucent)
{
    struct Case {
        double alpha;
        int bezel;
        bool white;
    };
    // An opaque title colour gives way to white and a half transparent one is kept, except that
    // the recessed bezel turns even that one white.
    const Case cases[] = {
        {1.0, platform::RoundedBezelStyle, true},
        {0.5, platform::RoundedBezelStyle, false},
        {0.5, platform::RecessedBezelStyle, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alpha * 100 + c.bezel);
        QWidget plain;
        platform::Button* button = gradientButton(&plain, QString(), QRect(0, 0, 160, 40));
        button->setBezelStyle(c.bezel);
        platform::ValueMap attributes;
        attributes.insert(platform::NSFontAttributeName, platform::Font::systemFontOfSize(26).toValue());
        // The title is black in every case, so light pixels can only come from the cell putting
        // white in its place.
        attributes.insert(platform::NSForegroundColorAttributeName, Color::colorWithCalibratedWhite(0, c.alpha).toValue());
        button->cell()->setAttributedTitle(platform::AttributedString(QStringLiteral("MWM"), attributes));
        // The middle of the 160 by 40 button, 30 in from either end and 8 from the top and bottom,
        // which keeps the rounded ends out of the count.
        const Count count = countIn(shot(button), QRect(30, 8, 100, 24));
        if (c.white) {
            EXPECT_GT(count.light, 40);
        } else {
            EXPECT_EQ(count.light, 0);
            EXPECT_GT(count.dark, 40);   // black at half alpha over the dark shading
        }
    }
}

TEST(GradientButtonCell, ACheckBoxShowsItsMarkOnlyWhenOn)
{
    QWidget plain;
    platform::Button* box = gradientButton(&plain, QString(), QRect(0, 0, 24, 24));
    box->setButtonType(platform::ButtonType::Switch);
    ASSERT_TRUE(cellOf(box)->isToggle());
    // The box: 12 wide, 3 in from the 18-point picture frame centred at the left.
    const QRect inside(5, 8, 9, 9);
    // The picture frame starts at (24 - 18) / 2 = 3 down, so the box covers columns 3 to 14 and
    // rows 6 to 17. The counted area, columns 5 to 13 and rows 8 to 16, stays inside its outline,
    // so light pixels there belong to the mark.
    box->setState(platform::ControlState::Off);
    EXPECT_EQ(countIn(shot(box), inside).light, 0);
    box->setState(platform::ControlState::On);
    EXPECT_GT(countIn(shot(box), inside).light, 6);

    platform::Button* push = gradientButton(&plain, QStringLiteral("OK"), QRect(0, 30, 80, 24));
    EXPECT_FALSE(cellOf(push)->isToggle());
    EXPECT_TRUE(cellOf(push)->isPushButton());
    // A click turns a check box over.
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(12, 12));
    // The state was set to On above, so a single click has to bring it to Off.
    EXPECT_EQ(box->state(), platform::ControlState::Off);
}

TEST(GradientTextFieldCell, WhiteWithBlackTextWhileEdited)
{
    platform::Window window(Rect(100, 100, 240, 80), platform::TitledWindowMask);
    auto* area = new ZVSolidColorView();
    area->setColor(Color::colorWithCalibratedRed(0.2, 0.3, 0.7));
    window.setContentView(area);
    auto* field = new platform::TextField(std::make_unique<ZVGradientTextFieldCell>(), area);
    field->setGeometry(20, 20, 160, 24);
    field->setEditable(true);
    field->setStringValue(QStringLiteral("Page 12"));
    window.makeKeyAndOrderFront();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto* cell = static_cast<ZVGradientTextFieldCell*>(field->cell());

    EXPECT_FALSE(cell->isActive());
    // Column 150 of 160 lies past the end of the short text, so it shows the background alone,
    // while the text is counted in the area at the left. The same column is read again during and
    // after the edit.
    QImage idle = shot(field);
    EXPECT_GT(qBlue(idle.pixel(150, 12)), qRed(idle.pixel(150, 12)) + 60);   // the tint, shaded
    EXPECT_GT(countIn(idle, QRect(4, 4, 60, 16)).light, 4);                  // white text
    EXPECT_EQ(cell->textColor(), Color::whiteColor());

    field->beginEditing();
    // Asserted and not just expected, because the editor is dereferenced further down.
    ASSERT_TRUE(field->currentEditor());
    EXPECT_TRUE(cell->isActive());
    EXPECT_EQ(cell->color(), Color::whiteColor());
    const QImage editing = shot(field);
    EXPECT_GT(qGray(editing.pixel(150, 12)), 240);   // white, no shading
    EXPECT_EQ(cell->textColor(), Color::blackColor());
    // The editor is a line edit with a palette of its own, so black has to reach it as well as the
    // cell.
    EXPECT_EQ(field->currentEditor()->palette().color(QPalette::Text), QColor(Qt::black));

    // The new text goes into the editor only; ending the edit is what must carry it over to the
    // field's value.
    field->currentEditor()->setText(QStringLiteral("Page 13"));
    field->endEditing();
    EXPECT_FALSE(cell->isActive());
    EXPECT_EQ(field->stringValue(), QStringLiteral("Page 13"));
    const QImage done = shot(field);
    EXPECT_GT(qBlue(done.pixel(150, 12)), qRed(done.pixel(150, 12)) + 60);
    EXPECT_EQ(cell->textColor(), Color::whiteColor());
}

TEST(SegmentedCell, BackgroundWhiteWhenEnabledGreyWhenDisabled)
{
    QWidget plain;
    auto* control = new platform::SegmentedControl(std::make_unique<ZVSegmentedCell>(), &plain);
    control->setGeometry(0, 0, 120, 24);
    control->segmentedCell()->setSegmentCount(2);
    // The segments have no labels, so column 30, in the first of the two, shows nothing but
    // background.
    EXPECT_EQ(qGray(shot(control).pixel(30, 12)), 255);
    control->setEnabled(false);
    EXPECT_NEAR(qGray(shot(control).pixel(30, 12)), 128, 3);
    auto* cell = static_cast<ZVSegmentedCell*>(control->cell());
    // A red part of 0.9 is about 230 of 255, well over the limit of 200, while the default grey of
    // 128 would fail.
    cell->setDisabledBackgroundColor(Color::colorWithCalibratedRed(0.9, 0.2, 0.2));
    EXPECT_GT(qRed(shot(control).pixel(30, 12)), 200);
}

TEST(SimpleTextPopUpButtonCell, ChoosingAnItemMakesItTheTitle)
{
    QWidget plain;
    auto* popUp = new platform::PopUpButton(std::make_unique<ZVSimpleTextPopUpButtonCell>(), &plain);
    popUp->addItemWithTitle(QStringLiteral("Comic Neue"));
    popUp->addItemWithTitle(QStringLiteral("DejaVu Sans"));
    // Indexes start at 0, so this chooses the second item; the title must follow the choice and
    // not the order of adding.
    popUp->selectItemAtIndex(1);
    EXPECT_EQ(popUp->cell()->title(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(popUp->indexOfSelectedItem(), 1);
}

TEST(HQImageCell, DrawsWithHighInterpolation)
{
    auto bitmap = platform::BitmapContext::create(20, 20, 1);
    // Makes the bitmap the current context until the end of the test, so the cell draws into it
    // although it is given no view.
    platform::GraphicsContext::CurrentScope scope(bitmap.get());
    ZVHQImageCell cell;
    // The cell has no picture, so there are no pixels to judge. What is checked is the quality
    // setting that drawing leaves behind on the context.
    cell.drawInteriorWithFrame(Rect(0, 0, 20, 20), nullptr);
    EXPECT_EQ(bitmap->interpolationQuality(), platform::InterpolationQuality::High);
}

TEST(SmoothBorderView, DefaultsAndBands)
{
    ZVSmoothBorderView view;
    EXPECT_TRUE(view.showLeftBorder());
    EXPECT_TRUE(view.showRightBorder());
    EXPECT_EQ(view.borderWidth(), 14);
    EXPECT_EQ(view.color(), Color::grayColor());
    ZVGradientView gradient;
    EXPECT_FALSE(gradient.showRightBorder());
    ZVSolidColorView solid;
    EXPECT_EQ(solid.color(), Color::redColor());

    // With a border width of 14 the bands cover columns 0 to 13 and 86 to 99 of the 100. Columns 4
    // and 96 fall inside them and column 50 lies far from both.
    view.resize(100, 40);
    const QImage image = shot(&view);
    // The band lightens the grey near the left and right edges, not the middle.
    EXPECT_GT(qGray(image.pixel(4, 20)), qGray(image.pixel(50, 20)) + 10);
    EXPECT_GT(qGray(image.pixel(96, 20)), qGray(image.pixel(50, 20)) + 10);
    EXPECT_NEAR(qGray(image.pixel(50, 20)), 128, 2);
}

// A panel of the program in its flat, tinted style with every cell of the kit.
TEST(ThemedCells, Screenshot)
{
    // Holds a blue-grey panel above a red strip, so the same button cell can be seen taking its
    // tint from two different areas.
    QWidget holder;
    holder.resize(460, 300);
    auto* panel = new ZVGradientView(&holder);
    panel->setGeometry(0, 0, 460, 240);
    panel->setColor(Color::colorWithCalibratedRed(0.36, 0.43, 0.52));
    auto* strip = new ZVSolidColorView(&holder);
    strip->setGeometry(0, 240, 460, 60);
    strip->setColor(Color::colorWithCalibratedRed(0.62, 0.25, 0.22));

    gradientButton(panel, QStringLiteral("Push"), QRect(16, 16, 96, 24));
    platform::Button* pressed = gradientButton(panel, QStringLiteral("Pressed"), QRect(120, 16, 96, 24));
    // Set on the cell directly, which gives the pressed look without a mouse button being held.
    pressed->cell()->setHighlighted(true);
    platform::Button* on = gradientButton(panel, QStringLiteral("On"), QRect(224, 16, 96, 24));
    on->setButtonType(platform::ButtonType::PushOnPushOff);
    on->setState(platform::ControlState::On);
    platform::Button* off = gradientButton(panel, QStringLiteral("Disabled"), QRect(328, 16, 112, 24));
    off->setEnabled(false);
    platform::Button* across = gradientButton(panel, QStringLiteral("Horizontal"), QRect(16, 52, 120, 24));
    cellOf(across)->setHorizontalGradient(true);
    platform::Button* square = gradientButton(panel, QStringLiteral("Square"), QRect(144, 52, 96, 24));
    square->setBezelStyle(platform::TexturedSquareBezelStyle);
    // The first box, at 252, is off and the second, 30 further right, is on.
    for (int i = 0; i < 2; ++i) {
        platform::Button* box = gradientButton(panel, QString(), QRect(252 + i * 30, 52, 24, 24));
        box->setButtonType(platform::ButtonType::Switch);
        box->setState(i ? platform::ControlState::On : platform::ControlState::Off);
    }

    auto* idle = new platform::TextField(std::make_unique<ZVGradientTextFieldCell>(), panel);
    idle->setGeometry(16, 92, 150, 24);
    idle->setEditable(true);
    idle->setStringValue(QStringLiteral("Issue 3"));
    auto* editing = new platform::TextField(std::make_unique<ZVGradientTextFieldCell>(), panel);
    editing->setGeometry(176, 92, 150, 24);
    editing->setEditable(true);
    editing->setStringValue(QStringLiteral("Editing"));

    auto* segmented = new platform::SegmentedControl(std::make_unique<ZVSegmentedCell>(), panel);
    segmented->setGeometry(16, 132, 180, 24);
    segmented->segmentedCell()->setSegmentCount(3);
    for (int i = 0; i < 3; ++i)
        segmented->segmentedCell()->setLabel(QStringList{QStringLiteral("Left"), QStringLiteral("Centre"), QStringLiteral("Right")}[i], i);
    segmented->segmentedCell()->setSelectedSegment(1);
    auto* disabled = new platform::SegmentedControl(std::make_unique<ZVSegmentedCell>(), panel);
    disabled->setGeometry(208, 132, 120, 24);
    disabled->segmentedCell()->setSegmentCount(2);
    disabled->segmentedCell()->setLabel(QStringLiteral("On"), 0);
    disabled->segmentedCell()->setLabel(QStringLiteral("Off"), 1);
    disabled->setEnabled(false);

    auto* font = new platform::PopUpButton(std::make_unique<ZVSimpleTextPopUpButtonCell>(), panel);
    font->setGeometry(16, 172, 150, 22);
    font->addItemWithTitle(QStringLiteral("Comic Neue"));
    font->selectItemAtIndex(0);
    QImage swatch(64, 48, QImage::Format_ARGB32_Premultiplied);
    {
        // The painter lives in a block of its own so that it has finished before the swatch is
        // turned into an image. The gradient fills the whole rectangle, which also covers the
        // undefined contents of the new picture.
        QPainter p(&swatch);
        QLinearGradient g(0, 0, 64, 48);
        g.setColorAt(0, QColor(250, 210, 80));
        g.setColorAt(1, QColor(200, 60, 40));
        p.fillRect(swatch.rect(), g);
        p.setPen(QPen(Qt::white, 3));
        p.drawEllipse(QRect(14, 8, 36, 32));
    }
    auto* picture = new platform::ImageView(std::make_unique<ZVHQImageCell>(), panel);
    picture->setGeometry(360, 100, 80, 60);
    picture->setImage(platform::Image::imageWithCGImage(swatch));

    gradientButton(strip, QStringLiteral("On red"), QRect(16, 18, 100, 24));

    // At two pixels per point where there is such a screen (the offscreen test screens).
    for (QScreen* screen : QGuiApplication::screens()) {
        // The holder is placed before it is shown, so it opens at the scale of that screen. If
        // several screens qualify, the last one wins.
        if (screen->devicePixelRatio() > 1) {
            holder.setScreen(screen);
            holder.move(screen->geometry().topLeft() + QPoint(40, 40));
        }
    }
    holder.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&holder));
    // Editing starts only after the window is exposed, and this is the sole difference in state
    // between the two text fields. The short wait then lets pending events and repaints run before
    // the picture is taken.
    editing->beginEditing();
    holder.activateWindow();
    QTest::qWait(50);
    // The name follows the ratio the window really has, so pictures at the two scales do not
    // overwrite each other.
    const QString name = holder.devicePixelRatioF() > 1 ? QStringLiteral("ui-themed-cells@2x") : QStringLiteral("ui-themed-cells");
    tftest::saveScreenshot(holder.grab().toImage(), name);
}

}  // namespace
