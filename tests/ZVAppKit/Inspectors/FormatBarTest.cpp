// The format bar: the window grows downwards by the bar's height when it shows and
// shrinks back when it hides (the top edge stays), the bar lies along the top of the
// content with the pseudo content view below; the menu items; the background's spacing
// table and colours that follow the window's main status; the palette's "..." overflow.

#include "InspectorTestSupport.h"

#include <ZVAppKit/FormatBar/ZVFormatBar.h>
#include <ZVAppKit/FormatBar/ZVFormatBarBackgroundView.h>
#include <ZVAppKit/FormatBar/ZVFormatBarPaletteView.h>
#include <ZVAppKit/FormatBar/ZVWindowWithFormatBar.h>

#include <Platform/UI/Controls/Button.h>
#include <Platform/UI/Windows/Application.h>

#include <QCoreApplication>
#include <QLayout>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

using platform::Rect;

namespace {

struct FormatBarWindow {
    FormatBarWindow() : window(Rect(100, 100, 640, 600), platform::TitledWindowMask | platform::ResizableWindowMask)
    {
        inspectortest::registerFormatBarForm();
        content = new QWidget();
        bar = std::make_shared<ZVFormatBar>(QStringLiteral("TestFormatBar"), &document);
        // Shown: Qt lays out and resizes hidden widgets only when they show.
        window.show();
    }
    inspectortest::Document document;
    ZVWindowWithFormatBar window;
    QWidget* content;
    std::shared_ptr<ZVFormatBar> bar;
};

platform::UserInterfaceItem item(const QString& action)
{
    return platform::UserInterfaceItem(action, 0, QString(), platform::ControlState::Off);
}

TEST(FormatBar, TheWindowGrowsByTheBarsHeightAndKeepsItsTopEdge)
{
    FormatBarWindow f;
    ASSERT_NE(f.bar->view(), nullptr);
    EXPECT_EQ(f.bar->formatBarHeight(), 30.0f);
    EXPECT_FALSE(f.bar->isVisible());
    const Rect before = f.window.frame();   // 600 and the window manager's frame
    ASSERT_EQ(f.window.geometry().height(), 600);

    f.window.setFormatBar(f.bar, f.content);
    EXPECT_TRUE(f.window.formatBarIsVisible());
    EXPECT_EQ(f.window.frame().height(), before.height() + 30);
    EXPECT_EQ(f.window.frame().maxY(), before.maxY());
    EXPECT_EQ(f.window.frame().minX(), before.minX());
    // The bar along the top of the content, the content below it.
    EXPECT_EQ(f.bar->view()->geometry(), QRect(0, 0, 640, 30));
    EXPECT_EQ(f.content->geometry(), QRect(0, 30, 640, 600));

    // Showing again changes nothing.
    f.window.showFormatBar(nullptr);
    EXPECT_EQ(f.window.geometry().height(), 630);

    f.window.hideFormatBar(nullptr);
    EXPECT_FALSE(f.bar->isVisible());
    EXPECT_EQ(f.window.frame(), before);
    EXPECT_EQ(f.content->geometry(), QRect(0, 0, 640, 600));
    f.window.hideFormatBar(nullptr);
    EXPECT_EQ(f.window.frame(), before);

    // The layout follows the window: a wider window, a wider bar.
    f.window.showFormatBar(nullptr);
    f.window.resize(700, 630);
    f.window.layout()->activate();
    EXPECT_EQ(f.bar->view()->geometry(), QRect(0, 0, 700, 30));
    EXPECT_EQ(f.content->geometry(), QRect(0, 30, 700, 600));
}

TEST(FormatBar, TheToggleAndItsMenuItems)
{
    FormatBarWindow f;
    // Without a bar: every item disabled, the actions do nothing.
    for (const QString& action : {ZVWindowWithFormatBar::ToggleFormatBarShownAction, ZVWindowWithFormatBar::ShowFormatBarAction,
                                  ZVWindowWithFormatBar::HideFormatBarAction}) {
        platform::UserInterfaceItem menuItem = item(action);
        EXPECT_FALSE(f.window.validateUserInterfaceItem(menuItem)) << action.toStdString();
        EXPECT_TRUE(f.window.tryToPerform(action, nullptr));
    }
    EXPECT_EQ(f.window.geometry().height(), 600);

    struct Delegate : ZVWindowWithFormatBarDelegate {
        int toggles = 0;
        ZVFormatBar* last = nullptr;
        void windowDidToggleFormatBar(platform::Window*, ZVFormatBar* bar) override
        {
            ++toggles;
            last = bar;
        }
    } delegate;
    f.window.setDelegate(&delegate);
    f.window.setFormatBar(f.bar, f.content);
    platform::UserInterfaceItem toggle = item(ZVWindowWithFormatBar::ToggleFormatBarShownAction);
    EXPECT_TRUE(f.window.validateUserInterfaceItem(toggle));
    EXPECT_EQ(toggle.title(), QStringLiteral("Hide Format Bar"));

    f.window.tryToPerform(ZVWindowWithFormatBar::ToggleFormatBarShownAction, nullptr);
    EXPECT_FALSE(f.window.formatBarIsVisible());
    EXPECT_EQ(f.window.geometry().height(), 600);
    EXPECT_TRUE(f.window.validateUserInterfaceItem(toggle));
    EXPECT_EQ(toggle.title(), QStringLiteral("Show Format Bar"));
    EXPECT_EQ(delegate.toggles, 1);
    EXPECT_EQ(delegate.last, f.bar.get());

    f.window.toggleFormatBarShown(nullptr);
    EXPECT_EQ(f.window.geometry().height(), 630);
    EXPECT_EQ(delegate.toggles, 2);
}

TEST(FormatBar, ReplacingTheBarHidesTheOldOneFirst)
{
    FormatBarWindow f;
    f.window.setFormatBar(f.bar, f.content);
    auto other = std::make_shared<ZVFormatBar>(QStringLiteral("TestFormatBar"), &f.document);
    other->view()->resize(300, 44);
    f.window.setFormatBar(f.bar, nullptr);   // the same bar: the view argument is ignored
    EXPECT_EQ(f.window.pseudoContentView(), f.content);

    f.window.setFormatBar(other, f.content);
    EXPECT_FALSE(f.bar->isVisible());
    EXPECT_TRUE(other->isVisible());
    EXPECT_EQ(f.window.geometry().height(), 644);
    EXPECT_EQ(f.content->geometry(), QRect(0, 44, 640, 600));

    f.window.setFormatBar(nullptr, f.content);
    EXPECT_EQ(f.window.geometry().height(), 600);
    EXPECT_FALSE(f.window.formatBarIsVisible());
    EXPECT_EQ(f.window.formatBarHeight(), 0.0f);

    // Closing the controller lets go of the document; the view stays until it goes.
    other->close();
    EXPECT_EQ(other->document(), nullptr);
    EXPECT_NE(other->view(), nullptr);
}

TEST(FormatBarBackground, SpacingOfItsControls)
{
    ZVFormatBarBackgroundView background;
    background.resize(100, 30);
    for (int i = 0; i < 3; ++i)
        (new QWidget(&background))->setGeometry(60 * i, 4, 40, 22);
    background.awakeFromNib();
    background.show();
    EXPECT_EQ(background.minWidth(), 140.0f);

    struct Case {
        int width;
        int gap;
    };
    for (const Case c : {Case{200, 15}, Case{170, 10}, Case{141, 5}, Case{140, 5}, Case{120, 5}, Case{1000, 15}}) {
        background.resize(c.width, 30);
        const QList<QWidget*> controls = background.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        // The first one starts at the gap, each next one a gap after the one before.
        int x = 0;
        for (const QWidget* control : controls) {
            x += c.gap;
            EXPECT_EQ(control->x(), x) << "width " << c.width;
            EXPECT_EQ(control->y(), 4);
            x += control->width();
        }
    }
}

TEST(FormatBarBackground, TheControlsKeepTheirLeftToRightOrder)
{
    ZVFormatBarBackgroundView background;
    background.resize(100, 30);
    auto* right = new QWidget(&background);
    right->setGeometry(120, 4, 40, 22);
    auto* left = new QWidget(&background);
    left->setGeometry(10, 4, 60, 22);
    background.awakeFromNib();
    background.show();
    EXPECT_EQ(background.minWidth(), 115.0f);
    background.resize(155, 30);   // (155 - 115) / 2 = 20, limited to 15
    EXPECT_EQ(left->x(), 15);
    EXPECT_EQ(right->x(), 15 + 60 + 15);
}

TEST(FormatBarBackground, LighterWhenItsWindowIsNotMain)
{
    FormatBarWindow f;
    struct Counting : ZVFormatBarBackgroundView {
        int draws = 0;
        void drawRect(const Rect& rect) override
        {
            ++draws;
            ZVFormatBarBackgroundView::drawRect(rect);
        }
    };
    auto* background = new Counting();
    background->resize(640, 30);
    auto bar = std::make_shared<ZVFormatBar>(QString(), &f.document);
    bar->_view = background;
    f.window.setFormatBar(bar, f.content);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.window));
    platform::Application::sharedApplication().setMainWindow(&f.window);
    ASSERT_TRUE(f.window.isMainWindow());

    const auto pixel = [&](int y) { return QColor(background->grab().toImage().pixel(320, y)); };
    EXPECT_EQ(background->backgroundColor(), platform::Color::colorWithCalibratedWhite(0.6, 1));
    EXPECT_EQ(pixel(15).red(), 153);
    EXPECT_EQ(pixel(0).red(), 204);   // the top line, white 0.8
    EXPECT_EQ(pixel(29).red(), 102);  // the bottom line, white 0.4

    QCoreApplication::processEvents();
    const int draws = background->draws;
    platform::Application::sharedApplication().setMainWindow(nullptr);
    QTest::qWait(20);
    EXPECT_GT(background->draws, draws);   // redisplayed on the change
    EXPECT_EQ(pixel(15).red(), 204);
    EXPECT_EQ(pixel(0).red(), 230);
    EXPECT_EQ(pixel(29).red(), 153);
    f.window.hide();
}

TEST(FormatBarPalette, ControlsThatDoNotFitGiveWayToAnEllipsis)
{
    // The palette is 300 wide, its clip (the superview) 165: controls of 50 at 0, 60,
    // 120 and 180.
    QWidget clip;
    clip.resize(165, 30);
    auto* palette = new ZVFormatBarPaletteView(&clip);
    palette->setGeometry(0, 0, 300, 30);
    std::vector<QWidget*> controls;
    for (int i = 0; i < 4; ++i) {
        auto* control = new QWidget(palette);
        control->setGeometry(60 * i, 4, i == 2 ? 45 : 50, 22);
        controls.push_back(control);
    }
    EXPECT_EQ(palette->visibleRect(), Rect(0, 0, 165, 30));

    struct Case {
        int clipWidth;
        bool hidden[4];
    };
    for (const Case& c : {Case{300, {false, false, false, false}}, Case{230, {false, false, false, false}},
                          Case{229, {false, false, false, true}}, Case{165, {false, false, false, true}},
                          Case{164, {false, false, true, true}}, Case{40, {true, true, true, true}}}) {
        clip.resize(c.clipWidth, 30);
        palette->updateHiddenSubviews();
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(controls[std::size_t(i)]->isHidden(), c.hidden[i]) << "clip " << c.clipWidth << " control " << i;
    }

    // Drawn: "..." where the first hidden control begins, nothing where none is hidden.
    const auto darkPixels = [&](int fromX, int toX) {
        const QImage picture = palette->grab().toImage();
        int dark = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = fromX; x < toX; ++x)
                dark += qAlpha(picture.pixel(x, y)) > 128 && qRed(picture.pixel(x, y)) < 128;
        return dark;
    };
    clip.resize(164, 30);
    clip.show();
    EXPECT_GT(darkPixels(120, 140), 0);
    EXPECT_EQ(darkPixels(0, 119), 0);
    clip.resize(300, 30);
    EXPECT_EQ(darkPixels(0, 300), 0);
    EXPECT_FALSE(controls[3]->isHidden());   // shown again when there is room
}

}  // namespace
