// The document windows' chrome: the toolbar band's pattern and its cache, the light
// labels on it, and the dark customisation dialog (a plain window's stays the desktop's).

#include <tests/Application/UI/Chrome/ChromeTestSupport.h>

#include <Application/UI/Chrome/CustomWindow.h>

#include <Platform/UI/Toolbar/Toolbar.h>
#include <Platform/UI/Toolbar/ToolbarCustomizationPalette.h>
#include <Platform/UI/Windows/Window.h>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

constexpr unsigned kDocumentStyle = platform::TitledWindowMask | platform::ClosableWindowMask
                                    | platform::ResizableWindowMask;

// Names only standard identifiers, so it needs no itemForItemIdentifier of its own.
class Delegate : public platform::ToolbarDelegate {
public:
    QStringList toolbarDefaultItemIdentifiers(platform::Toolbar*) override
    {
        return {platform::NSToolbarPrintItemIdentifier, platform::NSToolbarFlexibleSpaceItemIdentifier,
                platform::NSToolbarCustomizeToolbarItemIdentifier};
    }
    QStringList toolbarAllowedItemIdentifiers(platform::Toolbar* toolbar) override
    {
        return toolbarDefaultItemIdentifiers(toolbar);
    }
};

TEST(CustomWindow, ToolbarColourIsCachedPerHeight)
{
    CustomWindow window(platform::Rect(100, 100, 400, 300), kDocumentStyle);
    const auto first = window.colorForToolbarHeight(52);
    ASSERT_TRUE(first);
    const auto again = window.colorForToolbarHeight(52);
    ASSERT_TRUE(again);
    // Two QImages have the same cache key only when they share their data, so this shows that the
    // picture was reused and not drawn again with equal pixels.
    EXPECT_EQ(again->textureImage().cacheKey(), first->textureImage().cacheKey());
    const auto taller = window.colorForToolbarHeight(78);
    ASSERT_TRUE(taller);
    EXPECT_NE(taller->textureImage().cacheKey(), first->textureImage().cacheKey());
    const QImage pattern = taller->textureImage();
    // The pattern is a tile 32 points wide and exactly as tall as the toolbar. It can repeat
    // sideways, but another height needs another picture, which is why the height is the cache's
    // key.
    EXPECT_EQ(pattern.deviceIndependentSize(), QSizeF(32, 78));
    // The gradient at 90 degrees: its first colour at the bottom, its second at the top.
    EXPECT_NEAR(qRed(pattern.pixel(0, pattern.height() - 1)), 0x13, 3);
    // Image rows count downwards, so row 0 is the top. The tolerance leaves room for the end rows
    // lying a little inside the gradient: half a row in 78 is about 0.6 percent of the way.
    EXPECT_NEAR(qBlue(pattern.pixel(0, 0)), 0x57, 3);
    // A height of zero or less gives no colour at all, so callers have to check the result.
    EXPECT_FALSE(window.colorForToolbarHeight(0));
    EXPECT_FALSE(window.colorForToolbarHeight(-5));
    EXPECT_FALSE(window.isMovableByWindowBackground());
}

TEST(CustomWindow, LightLabelsOnTheDarkBand)
{
    CustomWindow window(platform::Rect(100, 100, 500, 300), kDocumentStyle);
    Delegate delegate;
    auto* toolbar = new platform::Toolbar(QStringLiteral("ChromeLabels"));
    toolbar->setDelegate(&delegate);
    window.setToolbar(toolbar);
    // Read before the window is shown: the label colours must already be in place once the toolbar
    // is attached.
    const QPalette labels = toolbar->palette();
    EXPECT_EQ(labels.color(QPalette::Active, QPalette::ButtonText), QColor(Qt::white));
    EXPECT_EQ(labels.color(QPalette::Disabled, QPalette::ButtonText), QColor(128, 128, 128));
    ASSERT_TRUE(chrometest::showOnScreen(window, "Display1"));
    // The band fills the toolbar: dark at its bottom row, lighter at its top.
    const QImage band = chrometest::grabbed(*toolbar);
    const QRgb top = band.pixel(band.width() / 2, 0), bottom = band.pixel(band.width() / 2, band.height() - 1);
    EXPECT_LT(qBlue(bottom), qBlue(top));
    // The top row is the lightest, so keeping it below 100 of 255 keeps the whole band dark enough
    // for white labels.
    EXPECT_LT(qGray(top), 100);
}

// The dialog's window colour: the dark palette's for a CustomWindow, the desktop's for
// any other window.
TEST(CustomWindow, CustomisationDialogIsDarkOnlyThere)
{
    // Shared by both cases and declared outside the loop, so it outlives each window.
    Delegate delegate;
    struct Case {
        bool custom;
        QColor windowColour;
    };
    // The second row is the control: without it, a dark palette applied to every customisation
    // dialog would go unnoticed.
    const Case cases[] = {
        {true, CustomWindow::darkPalette().color(QPalette::Window)},
        {false, QApplication::palette().color(QPalette::Window)},
    };
    for (const Case& c : cases) {
        std::unique_ptr<platform::Window> window;
        if (c.custom)
            window = std::make_unique<CustomWindow>(platform::Rect(100, 100, 500, 300), kDocumentStyle);
        else
            window = std::make_unique<platform::Window>(platform::Rect(100, 100, 500, 300), kDocumentStyle);
        auto* toolbar = new platform::Toolbar(QStringLiteral("ChromePalette"));
        toolbar->setDelegate(&delegate);
        toolbar->setAllowsUserCustomization(true);
        window->setToolbar(toolbar);
        // A plain show() is enough, because the palette and the modality are read without grabbing
        // pixels.
        window->show();
        toolbar->runCustomizationPalette();
        platform::ToolbarCustomizationPalette* dialog = toolbar->customizationPalette();
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->palette().color(QPalette::Window), c.windowColour) << (c.custom ? "custom" : "plain");
        EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
        dialog->doneButton()->click();
        // Deferred deletes wait for an event loop, which this test does not run. Flushing them
        // here lets whatever the Done button scheduled go before the window does and before the
        // next case starts.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

}  // namespace
