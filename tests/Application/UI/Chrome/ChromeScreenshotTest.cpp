// Screenshots for a person to look at: a document window with the dark toolbar band
// (enabled and disabled items), a format bar, both split views and every small view of
// the chrome, at ratios 1 and 2; and the toolbar's dark customisation dialog.

#include <tests/Application/UI/Chrome/ChromeTestSupport.h>
#include <tests/support/Screenshots.h>
#include <tests/support/TestPaths.h>

#include <Application/UI/Chrome/CustomWindow.h>
#include <Application/UI/Chrome/ChromeDrawing.h>
#include <Application/UI/Chrome/TFColorScheme.h>
#include <Application/UI/Chrome/TFElementWellBackgroundView.h>
#include <Application/UI/Chrome/TFFormatBarSeparator.h>
#include <Application/UI/Chrome/TFScrollView.h>
#include <Application/UI/Chrome/TFSplitDragView.h>
#include <Application/UI/Chrome/TFSplitView.h>
#include <Application/UI/Chrome/TFStylesTexturedLabelCell.h>
#include <Application/UI/Chrome/TFTabSplitView.h>
#include <Application/UI/Chrome/TFTexturedBackgroundView.h>
#include <Application/UI/Chrome/TFWhiteBox.h>

#include <ZVAppKit/FormatBar/ZVFormatBar.h>
#include <ZVAppKit/FormatBar/ZVFormatBarBackgroundView.h>

#include <Platform/UI/Actions/ActionRouter.h>
#include <Platform/UI/Controls/Button.h>
#include <Platform/UI/Controls/ButtonCell.h>
#include <Platform/UI/Interface/InterfaceLoader.h>
#include <Platform/UI/Interface/InterfaceRegistry.h>
#include <Platform/UI/Toolbar/Toolbar.h>
#include <Platform/UI/Toolbar/ToolbarCustomizationPalette.h>
#include <Platform/UI/Windows/Application.h>

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Toolbar pictures drawn here: a rounded tile with a simple mark, white on the band.
QIcon tile(const QString& mark)
{
    // The pixmap holds 64 device pixels at ratio 2, so the painter works in a square of 32 points.
    // The tile runs from 3.5 to 28.5 and leaves the same 3.5 points free on each side. The ratio
    // has to be set before the painter opens, or these coordinates would count device pixels and
    // fill only a quarter of the picture.
    QPixmap pixmap(64, 64);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(255, 255, 255, 220), 1.5));
    p.setBrush(QColor(255, 255, 255, 40));
    p.drawRoundedRect(QRectF(3.5, 3.5, 25, 25), 5, 5);
    QFont font = p.font();
    font.setPixelSize(13);
    font.setBold(true);
    p.setFont(font);
    p.drawText(QRectF(3.5, 3.5, 25, 25), Qt::AlignCenter, mark);
    return QIcon(pixmap);
}

// Serves the toolbars of both tests. Items with an entry in its table are built in
// itemForItemIdentifier; the standard ones have no entry there and get just their picture, in
// toolbarWillAddItem.
class ShotDelegate : public platform::ToolbarDelegate {
public:
    QAction* itemForItemIdentifier(platform::Toolbar*, const QString& identifier, bool) override
    {
        struct Item {
            const char* identifier;
            const char* label;
            const char* mark;
            const char* command;
        };
        static const Item items[] = {
            {"Save", "Save", "S", "saveDocument:"},          {"NewPage", "New Page", "+", "addNewPage:"},
            {"ZoomIn", "Zoom In", "Z", "zoomIn:"},           {"ZoomOut", "Zoom Out", "z", "zoomOut:"},
            {"Front", "Front", "F", "bringToFront:"},        {"Back", "Back", "B", "sendToBack:"},
            {"Export", "Export", "E", "exportFromToolbar:"}, {"Inspector", "Inspector", "i", "showInspectorPanels:"},
        };
        // A match makes a new action without a parent on each call, so asking twice for "Save"
        // gives two separate actions and the caller has to take each one over.
        for (const Item& item : items) {
            if (identifier != QLatin1String(item.identifier))
                continue;
            auto* action = new QAction(tile(QString::fromLatin1(item.mark)), QString::fromLatin1(item.label));
            // The command string has to match a name that ShotWindow registers for the item to be
            // answered. bringToFront:, sendToBack: and exportFromToolbar: are not registered
            // there, which makes Front, Back and Export the disabled items in the picture.
            platform::ActionRouter::setCommand(action, QString::fromLatin1(item.command));
            return action;
        }
        // Standard identifiers such as the print item end up here, as does any unknown one.
        return nullptr;
    }
    QStringList toolbarDefaultItemIdentifiers(platform::Toolbar*) override
    {
        using namespace platform;
        return {QStringLiteral("Save"), NSToolbarPrintItemIdentifier, NSToolbarFlexibleSpaceItemIdentifier,
                QStringLiteral("NewPage"), NSToolbarFlexibleSpaceItemIdentifier, QStringLiteral("ZoomIn"),
                QStringLiteral("ZoomOut"), NSToolbarSeparatorItemIdentifier, QStringLiteral("Front"),
                QStringLiteral("Back"), NSToolbarFlexibleSpaceItemIdentifier, QStringLiteral("Export"),
                QStringLiteral("Inspector"), NSToolbarShowColorsItemIdentifier, NSToolbarShowFontsItemIdentifier};
    }
    QStringList toolbarAllowedItemIdentifiers(platform::Toolbar* toolbar) override
    {
        using namespace platform;
        // The default list names the flexible space three times and the separator once. Removing
        // both leaves 11 of its 15 entries, and adding them back once below, with the customise
        // item and the plain space, gives 15 different identifiers with no duplicates.
        QStringList allowed = toolbarDefaultItemIdentifiers(toolbar);
        allowed.removeAll(NSToolbarFlexibleSpaceItemIdentifier);
        allowed.removeAll(NSToolbarSeparatorItemIdentifier);
        return allowed + QStringList{NSToolbarCustomizeToolbarItemIdentifier, NSToolbarSeparatorItemIdentifier,
                                     NSToolbarSpaceItemIdentifier, NSToolbarFlexibleSpaceItemIdentifier};
    }
    void toolbarWillAddItem(platform::Toolbar*, QAction* item) override
    {
        // The delegate's own items match no branch and keep the tile they were built with.
        const QString identifier = platform::Toolbar::itemIdentifier(item);
        if (identifier == platform::NSToolbarPrintItemIdentifier)
            item->setIcon(tile(QStringLiteral("P")));
        else if (identifier == platform::NSToolbarShowColorsItemIdentifier)
            item->setIcon(tile(QStringLiteral("C")));
        else if (identifier == platform::NSToolbarShowFontsItemIdentifier)
            item->setIcon(tile(QStringLiteral("A")));
        else if (identifier == platform::NSToolbarCustomizeToolbarItemIdentifier)
            item->setIcon(tile(QStringLiteral("…")));
    }
};

// The document window in the screenshot answers some of the commands, so the band shows
// enabled and disabled items side by side.
class ShotWindow : public CustomWindow {
public:
    ShotWindow() : CustomWindow(platform::Rect(40, 40, 980, 600), platform::TitledWindowMask | platform::ClosableWindowMask | platform::ResizableWindowMask)
    {
        // The handlers do nothing: registering them is enough for the window to answer the
        // command. printDocument: is the one name here that the delegate's table does not use.
        for (const char* command : {"saveDocument:", "printDocument:", "addNewPage:", "zoomIn:", "zoomOut:",
                                    "showInspectorPanels:"})
            registerAction(QString::fromLatin1(command), [](QObject*) {});
        setWindowTitle(QStringLiteral("Untitled Comic"));
    }
};

// Stores a builder under a name; nothing is built until an interface of that name is loaded. The
// name must stay equal to the one the window test passes to ZVFormatBar.
void registerFormatBar()
{
    platform::InterfaceRegistry::shared().registerInterface(QStringLiteral("ChromeTestFormatBar"),
                                                            [](platform::InterfaceLoader& load) {
        auto* bar = new ZVFormatBarBackgroundView();
        bar->resize(600, 30);
        int x = 8;
        const char* groups[][3] = {{"B", "I", "U"}, {"Left", "Centre", "Right"}};
        for (const auto& group : groups) {
            for (const char* title : group) {
                auto* button = new platform::Button(bar);
                button->cell()->setTitle(QString::fromLatin1(title));
                // One-letter titles get the narrow button, longer ones the wide one.
                const int w = int(std::strlen(title)) > 1 ? 58 : 28;
                button->setGeometry(x, 4, w, 22);
                x += w + 4;
            }
            // The loop variable is a reference into the array, so comparing addresses tells the
            // first group from the last and puts a separator between the two, with none at the
            // end.
            if (&group == &groups[0]) {
                auto* separator = new TFFormatBarSeparator(bar);
                separator->setGeometry(x + 2, 3, 9, 24);
                x += 16;
            }
        }
        // Called by hand because the view is made in code, and only after its children are in
        // place, so that it sees the complete bar.
        bar->awakeFromNib();
        load.addTopLevelObject(bar);
        load.connectOutlet(&ZVFormatBar::_view, static_cast<QWidget*>(bar));
    });
}

// Stands in for the panes that have no view of their own here: a flat colour, with a comic page on
// top when the pane is wide enough.
class FilledView : public QWidget {
public:
    // The attribute tells Qt not to clear the background first, so paintEvent must cover the whole
    // rectangle; its first fillRect does that.
    explicit FilledView(QColor colour) : m_colour(colour) { setAttribute(Qt::WA_OpaquePaintEvent); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), m_colour);
        // A page on the comic view's grey, so the backgrounds read as what they are.
        if (width() > 300) {
            // The page is 240 wide, so the limit of 300 keeps it out of the styles pane, which is
            // laid out about 220 wide, and lets it into the comic pane at about 760. The shadow is
            // painted before the page, 4 points lower, so just its bottom strip stays visible.
            const QRectF page(width() / 2.0 - 120, 30, 240, 320);
            p.fillRect(page.translated(0, 4), QColor(0, 0, 0, 40));
            p.fillRect(page, Qt::white);
            p.setPen(QPen(Qt::black, 2));
            // Three panels inside a margin of 14: the upper one ends at 320 - 180 = 140 and the
            // lower two start at 154. Those are 100 and 102 wide with a gap of 10, so the right
            // one ends at 226, again 14 from the page's edge.
            p.drawRect(page.adjusted(14, 14, -14, -180));
            p.drawRect(QRectF(page.left() + 14, page.top() + 154, 100, 150));
            p.drawRect(QRectF(page.left() + 124, page.top() + 154, 102, 150));
        }
    }

private:
    QColor m_colour;
};

// Styles the label and hands it back as a plain widget, so that it can be made and added to a
// layout in one expression.
QWidget* header(TFTexturedLabelCell* cell)
{
    cell->setFixedHeight(22);
    QFont font = cell->font();
    font.setPixelSize(11);
    font.setBold(true);
    cell->setFont(font);
    return cell;
}

// Plain pointers into the tree that makeContent builds. Qt parents own the widgets, so the
// pointers are good only while the root split view lives.
struct ShotParts {
    TFSplitView* split = nullptr;
    TFTabSplitView* tabs = nullptr;
    TFSplitDragView* drag = nullptr;
};

// Pages and styles on the left (a tab split view with its grip bar), the comic on the
// right with the element well below it; a strip with the drag handle under the panes.
QWidget* makeContent(ShotParts& parts)
{
    // Widgets are created without a parent throughout this function; adding them to a splitter or
    // to an installed layout gives them one. The caller therefore takes over a single object, the
    // returned split view.
    parts.split = new TFSplitView(Qt::Horizontal);

    auto* left = new QWidget();
    auto* leftColumn = new QVBoxLayout(left);
    leftColumn->setContentsMargins(0, 0, 0, 0);
    leftColumn->setSpacing(0);
    parts.tabs = new TFTabSplitView(Qt::Vertical);
    auto* pages = new QWidget();
    auto* pagesColumn = new QVBoxLayout(pages);
    pagesColumn->setContentsMargins(0, 0, 0, 0);
    pagesColumn->setSpacing(0);
    auto* pagesHeader = new TFTexturedLabelCell(QStringLiteral("Pages"));
    pagesHeader->setAlignment(Qt::AlignCenter);
    pagesColumn->addWidget(header(pagesHeader));
    auto* scroll = new TFScrollView();
    scroll->setHasHorizontalScroller(false);
    auto* thumbnails = new TFWhiteBox();
    // At 600 points the document is taller than its pane in a window of 600, so there is something
    // to scroll vertically.
    thumbnails->resize(200, 600);
    scroll->setDocumentView(thumbnails);
    pagesColumn->addWidget(scroll, 1);
    parts.tabs->addWidget(pages);
    auto* styles = new QWidget();
    auto* stylesColumn = new QVBoxLayout(styles);
    stylesColumn->setContentsMargins(0, 0, 0, 0);
    stylesColumn->setSpacing(0);
    stylesColumn->addWidget(header(new TFStylesTexturedLabelCell(QStringLiteral("Styles"))));
    stylesColumn->addWidget(new FilledView(ToonfoldUI::themeColor(TFSidebarBackgroundColor)), 1);
    parts.tabs->addWidget(styles);
    leftColumn->addWidget(parts.tabs, 1);
    auto* strip = new TFTexturedBackgroundView();
    strip->setFixedHeight(24);
    auto* stripRow = new QHBoxLayout(strip);
    // One point of margin plus the handle's 23 make up the strip's 24, which keeps the handle off
    // the strip's top edge line.
    stripRow->setContentsMargins(0, 1, 0, 0);
    // The stretch pushes the handle to the right end, next to the divider it moves.
    stripRow->addStretch(1);
    parts.drag = new TFSplitDragView();
    parts.drag->setFixedSize(22, 23);
    // An inactive handle draws no grip, so it would be missing from the picture.
    parts.drag->setActive(true);
    stripRow->addWidget(parts.drag);
    leftColumn->addWidget(strip);
    parts.split->addWidget(left);

    auto* right = new QWidget();
    auto* rightColumn = new QVBoxLayout(right);
    rightColumn->setContentsMargins(0, 0, 0, 0);
    rightColumn->setSpacing(0);
    // The stretch factor gives this pane all the height that the fixed well below leaves over.
    rightColumn->addWidget(new FilledView(ToonfoldUI::themeColor(TFDodudEditorBackgroundColor)), 1);
    auto* well = new TFElementWellBackgroundView();
    well->setFixedHeight(64);
    rightColumn->addWidget(well);
    parts.split->addWidget(right);
    // Sizes go by pane index, so they are set once both panes have been added. 220 + 760 is the
    // window's width of 980; where the real extent differs, as it does for the 260 and 200 below,
    // the splitter keeps the proportion.
    parts.split->setSizes({220, 760});
    parts.tabs->setSizes({260, 200});
    return parts.split;
}

TEST(ChromeScreenshots, DocumentWindowOnBothScreens)
{
    // Has to come before the first ZVFormatBar is made, since that looks the interface up by name.
    registerFormatBar();
    // The delegate and the document are declared outside the loop so that they outlive the windows
    // that refer to them.
    ShotDelegate delegate;
    platform::Responder document;
    for (const char* screen : {"Display1", "Display2"}) {
        ShotWindow window;
        auto* toolbar = new platform::Toolbar(QStringLiteral("ChromeScreenshot"));
        toolbar->setDelegate(&delegate);
        toolbar->setAllowsUserCustomization(true);
        window.setToolbar(toolbar);
        ShotParts parts;
        QWidget* content = makeContent(parts);
        auto bar = std::make_shared<ZVFormatBar>(QStringLiteral("ChromeTestFormatBar"), &document);
        window.setFormatBar(bar, content);
        ASSERT_TRUE(chrometest::showOnScreen(window, screen));
        window.makeKeyAndOrderFront();
        // Under X11 (the screenshots' Xvfb run) the window asks for the dark title bar.
        EXPECT_EQ(window.asksForDarkTitleBar(), QGuiApplication::platformName() == QLatin1String("xcb"));
        // Item states are brought up to date by hand, and the short wait lets the repaints run, so
        // that the grab shows the disabled items as disabled.
        toolbar->validateVisibleItems();
        QTest::qWait(30);
        const QImage image = window.grab().toImage();
        const int ratio = int(image.devicePixelRatio());
        // Other platforms need not have screens of these names, and showOnScreen then leaves the
        // window where it is, so the ratio is demanded only here.
        if (QGuiApplication::platformName() == QLatin1String("offscreen"))   // the two test screens
            EXPECT_EQ(ratio, QLatin1String(screen) == QLatin1String("Display2") ? 2 : 1);
        EXPECT_TRUE(image.save(tftest::testOutputPath(QStringLiteral("shell/chrome@%1x.png").arg(ratio))));
        // The bar is taken off while the window, its content and the bar itself all still exist;
        // the local reference to the bar goes before the window at the end of the pass.
        window.hideFormatBar(nullptr);
    }
}

TEST(ChromeScreenshots, DarkCustomisationDialog)
{
    // Declared before the window, so it is destroyed after it.
    ShotDelegate delegate;
    ShotWindow window;
    auto* toolbar = new platform::Toolbar(QStringLiteral("ChromeScreenshotCustomise"));
    toolbar->setDelegate(&delegate);
    toolbar->setAllowsUserCustomization(true);
    window.setToolbar(toolbar);
    // Display1 has ratio 1, which the fixed "@1x" in the file name below relies on.
    ASSERT_TRUE(chrometest::showOnScreen(window, "Display1"));
    toolbar->runCustomizationPalette();
    // Fetched only after the palette has been run, and checked before it is used.
    platform::ToolbarCustomizationPalette* dialog = toolbar->customizationPalette();
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    QTest::qWait(30);
    EXPECT_TRUE(dialog->grab().toImage().save(tftest::testOutputPath(QStringLiteral("shell/toolbar-customize@1x.png"))));
    // Ends the customisation the way a user would, before the window under the dialog is
    // destroyed.
    dialog->doneButton()->click();
}

}  // namespace
