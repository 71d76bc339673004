// The platform toolbar: items made by its delegate in the delegate's default order, the
// standard items and their commands through the action router, the customisation
// dialog driven through its widgets, and the configuration shared and kept under the
// toolbar's identifier.

#include <Platform/Core/UserDefaults.h>
#include <Platform/UI/Actions/ActionRouter.h>
#include <Platform/UI/Toolbar/Toolbar.h>
#include <Platform/UI/Toolbar/ToolbarCustomizationPalette.h>
#include <Platform/UI/Toolbar/ToolbarItemStrip.h>
#include <Platform/UI/Windows/Application.h>
#include <Platform/UI/Windows/Window.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDropEvent>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QWidgetAction>

#include <gtest/gtest.h>

#include <memory>

using namespace platform;

// Lists of identifiers print as their text.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QStringList& list, std::ostream* os)
{
    *os << list.join(QStringLiteral(", ")).toStdString();
}
QT_END_NAMESPACE

namespace {

const QString kSave = QStringLiteral("SaveItem");
const QString kExport = QStringLiteral("ExportItem");
const QString kView = QStringLiteral("ViewItem");
const QString kUnknown = QStringLiteral("NobodyKnowsThisItem");

class TestDelegate : public ToolbarDelegate {
public:
    QAction* itemForItemIdentifier(Toolbar*, const QString& identifier, bool willBeInserted) override
    {
        asked.append(identifier + (willBeInserted ? QString() : QStringLiteral(" (palette)")));
        if (identifier == kSave || identifier == kExport) {
            auto* item = new QAction(identifier == kSave ? QStringLiteral("Save") : QStringLiteral("Export"));
            ActionRouter::setCommand(item, identifier == kSave ? QStringLiteral("saveDocument:") : QStringLiteral("export:"));
            return item;
        }
        if (identifier == kView) {
            auto* item = new QWidgetAction(nullptr);
            auto* button = new QToolButton();
            button->setText(QStringLiteral("View"));
            item->setDefaultWidget(button);
            item->setText(QStringLiteral("View"));
            return item;
        }
        return nullptr;
    }
    QStringList toolbarDefaultItemIdentifiers(Toolbar*) override
    {
        return {kSave, NSToolbarPrintItemIdentifier, kUnknown, NSToolbarFlexibleSpaceItemIdentifier, kExport,
                NSToolbarShowColorsItemIdentifier};
    }
    QStringList toolbarAllowedItemIdentifiers(Toolbar*) override
    {
        return {kSave, kExport, kView, NSToolbarPrintItemIdentifier, NSToolbarShowColorsItemIdentifier,
                NSToolbarShowFontsItemIdentifier, NSToolbarCustomizeToolbarItemIdentifier,
                NSToolbarSeparatorItemIdentifier, NSToolbarSpaceItemIdentifier, NSToolbarFlexibleSpaceItemIdentifier};
    }
    void toolbarWillAddItem(Toolbar*, QAction* item) override { added.append(Toolbar::itemIdentifier(item)); }

    QStringList asked;
    QStringList added;
};

const QStringList kDefaultSet = {kSave, NSToolbarPrintItemIdentifier, NSToolbarFlexibleSpaceItemIdentifier, kExport,
                                 NSToolbarShowColorsItemIdentifier};

// A document window that answers a few of the standard items' commands.
class CommandWindow : public Window {
public:
    CommandWindow() : Window(Rect(100, 100, 640, 300), TitledWindowMask | ClosableWindowMask | ResizableWindowMask)
    {
        registerAction(QStringLiteral("printDocument:"), [this](QObject*) { performed.append(QStringLiteral("print")); });
        registerAction(QStringLiteral("orderFrontFontPanel:"), [this](QObject*) { performed.append(QStringLiteral("fonts")); });
        registerAction(QStringLiteral("saveDocument:"), [this](QObject*) { performed.append(QStringLiteral("save")); });
        setContentView(new QWidget());
    }
    bool validateUserInterfaceItem(UserInterfaceItem& item) override
    {
        // Fonts are answered here but refused (nothing to set a font on).
        if (item.action() == u"orderFrontFontPanel:")
            return false;
        return Window::validateUserInterfaceItem(item);
    }
    QStringList performed;
};

// A toolbar of a fresh window, with the identifier and the test's delegate.
struct ToolbarWindow {
    ToolbarWindow(const QString& identifier, TestDelegate& delegate) : window(std::make_unique<CommandWindow>())
    {
        toolbar = new Toolbar(identifier);
        toolbar->setDelegate(&delegate);
        toolbar->setAllowsUserCustomization(true);
        toolbar->setAutosavesConfiguration(true);
        window->setToolbar(toolbar);
    }
    std::unique_ptr<CommandWindow> window;
    Toolbar* toolbar = nullptr;
};

QAction* itemOf(Toolbar& toolbar, const QString& identifier)
{
    for (QAction* item : toolbar.items())
        if (Toolbar::itemIdentifier(item) == identifier)
            return item;
    return nullptr;
}

// Drops what a drag of `identifier` from `sourceRow` carries onto the strip at the
// point, as the strip's drop handler takes it.
void dropOn(ToolbarItemStrip* strip, const QString& identifier, int sourceRow, QPoint at)
{
    std::unique_ptr<QMimeData> data(ToolbarItemStrip::mimeDataForItem(identifier, sourceRow));
    EXPECT_TRUE(strip->takeDrop(data.get(), at));
}

QPoint startOfRow(ToolbarItemStrip* strip, int row)
{
    strip->doItemsLayout();
    return strip->visualItemRect(strip->item(row)).topLeft() + QPoint(1, 1);
}

QPoint pastTheEnd(ToolbarItemStrip* strip)
{
    strip->doItemsLayout();
    return strip->visualItemRect(strip->item(strip->count() - 1)).topRight() + QPoint(4, 1);
}

TEST(Toolbar, DefaultItemsInOrderAboveTheContent)
{
    TestDelegate delegate;
    ToolbarWindow tw(QStringLiteral("ToolbarDefaults"), delegate);
    // The unknown identifier makes no item; the standard ones are the toolbar's own.
    EXPECT_EQ(tw.toolbar->itemIdentifiers(), kDefaultSet);
    EXPECT_EQ(delegate.added, kDefaultSet);
    EXPECT_TRUE(delegate.asked.contains(kUnknown));
    EXPECT_EQ(itemOf(*tw.toolbar, kSave)->text(), QStringLiteral("Save"));
    EXPECT_EQ(ActionRouter::commandOf(itemOf(*tw.toolbar, NSToolbarPrintItemIdentifier)), QStringLiteral("printDocument:"));
    EXPECT_EQ(ActionRouter::commandOf(itemOf(*tw.toolbar, NSToolbarShowColorsItemIdentifier)),
              QStringLiteral("orderFrontColorPanel:"));
    EXPECT_TRUE(qobject_cast<QWidgetAction*>(itemOf(*tw.toolbar, NSToolbarFlexibleSpaceItemIdentifier)));

    // Above the content view, and shown or hidden by the window's toggle, whose title follows.
    tw.window->show();
    QCoreApplication::processEvents();
    EXPECT_LE(tw.toolbar->geometry().bottom(), tw.window->contentView()->geometry().top());
    UserInterfaceItem toggle(ToggleToolbarShownAction, 0, QString(), ControlState::Off);
    EXPECT_TRUE(tw.window->validateUserInterfaceItem(toggle));
    EXPECT_EQ(toggle.title(), QStringLiteral("Hide Toolbar"));
    tw.window->tryToPerform(ToggleToolbarShownAction, nullptr);
    EXPECT_TRUE(tw.toolbar->isHidden());
    EXPECT_TRUE(tw.window->validateUserInterfaceItem(toggle));
    EXPECT_EQ(toggle.title(), QStringLiteral("Show Toolbar"));
    tw.window->tryToPerform(ToggleToolbarShownAction, nullptr);
    EXPECT_FALSE(tw.toolbar->isHidden());
}

TEST(Toolbar, StandardItemsGoThroughTheRouterAndAreValidatedThere)
{
    TestDelegate delegate;
    ToolbarWindow tw(QStringLiteral("ToolbarStandardItems"), delegate);
    tw.toolbar->setItemIdentifiers({kSave, NSToolbarPrintItemIdentifier, NSToolbarShowColorsItemIdentifier,
                                    NSToolbarShowFontsItemIdentifier, NSToolbarCustomizeToolbarItemIdentifier,
                                    kExport});
    tw.window->show();
    tw.window->makeKeyAndOrderFront();
    ASSERT_EQ(Application::sharedApplication().keyWindow(), tw.window.get());
    tw.toolbar->validateVisibleItems();
    struct Case {
        QString identifier;
        bool enabled;
    };
    const Case cases[] = {
        {kSave, true},                                     // the window answers
        {NSToolbarPrintItemIdentifier, true},              // the window answers
        {NSToolbarShowColorsItemIdentifier, true},         // the application shows its colour panel
        {NSToolbarShowFontsItemIdentifier, false},         // answered, and refused there
        {NSToolbarCustomizeToolbarItemIdentifier, true},   // the window runs its toolbar's dialog
        {kExport, false},                                  // nobody answers
    };
    for (const Case& c : cases)
        EXPECT_EQ(itemOf(*tw.toolbar, c.identifier)->isEnabled(), c.enabled) << c.identifier.toStdString();

    itemOf(*tw.toolbar, NSToolbarPrintItemIdentifier)->trigger();
    itemOf(*tw.toolbar, NSToolbarShowFontsItemIdentifier)->trigger();   // refused: nothing is sent
    itemOf(*tw.toolbar, kSave)->trigger();
    EXPECT_EQ(tw.window->performed, (QStringList{QStringLiteral("print"), QStringLiteral("save")}));

    // Customise opens the dialog once: while it is open the item is disabled.
    itemOf(*tw.toolbar, NSToolbarCustomizeToolbarItemIdentifier)->trigger();
    ASSERT_TRUE(tw.toolbar->customizationPaletteIsRunning());
    EXPECT_TRUE(tw.toolbar->customizationPalette()->isVisible());
    EXPECT_EQ(tw.toolbar->customizationPalette()->parentWidget(), tw.window.get());
    tw.toolbar->validateVisibleItems();
    EXPECT_FALSE(itemOf(*tw.toolbar, NSToolbarCustomizeToolbarItemIdentifier)->isEnabled());
    tw.toolbar->customizationPalette()->doneButton()->click();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(tw.toolbar->customizationPaletteIsRunning());
}

TEST(Toolbar, CustomisedSetIsSharedAndKeptUnderTheIdentifier)
{
    const QString identifier = QStringLiteral("ToolbarCustomised");
    TestDelegate delegate;
    auto first = std::make_unique<ToolbarWindow>(identifier, delegate);
    first->window->show();
    first->toolbar->runCustomizationPalette();
    ToolbarCustomizationPalette* palette = first->toolbar->customizationPalette();
    ASSERT_TRUE(palette);
    ToolbarItemStrip* allowed = palette->allowedItemsStrip();
    ToolbarItemStrip* items = palette->toolbarItemsStrip();
    EXPECT_EQ(allowed->identifiers(), delegate.toolbarAllowedItemIdentifiers(nullptr));
    EXPECT_EQ(items->identifiers(), kDefaultSet);
    EXPECT_EQ(palette->defaultSetStrip()->identifiers(), kDefaultSet);

    // Out: Export (row 3) dragged back into the palette. In: a flexible space before row 1.
    // Along: Save from the front to the end.
    dropOn(allowed, kExport, 3, QPoint(10, 10));
    dropOn(items, NSToolbarFlexibleSpaceItemIdentifier, -1, startOfRow(items, 1));
    dropOn(items, kSave, 0, pastTheEnd(items));
    const QStringList customised = {NSToolbarFlexibleSpaceItemIdentifier, NSToolbarPrintItemIdentifier,
                                    NSToolbarFlexibleSpaceItemIdentifier, NSToolbarShowColorsItemIdentifier, kSave};
    EXPECT_EQ(first->toolbar->itemIdentifiers(), customised);
    EXPECT_EQ(items->identifiers(), customised);
    // Icons only, chosen in the dialog.
    palette->displayModePopUp()->setCurrentIndex(palette->displayModePopUp()->findData(ToolbarDisplayModeIconOnly));
    emit palette->displayModePopUp()->activated(palette->displayModePopUp()->currentIndex());
    EXPECT_EQ(first->toolbar->displayMode(), ToolbarDisplayModeIconOnly);

    // A second window with the same identifier gets the same set and mode.
    ToolbarWindow second(identifier, delegate);
    EXPECT_EQ(second.toolbar->itemIdentifiers(), customised);
    EXPECT_EQ(second.toolbar->displayMode(), ToolbarDisplayModeIconOnly);

    // After a restart (no toolbar of that identifier alive, the defaults written and read
    // again) the stored configuration comes back.
    first.reset();
    second.window.reset();
    UserDefaults::standard().synchronize();
    const ValueMap stored = UserDefaults::standard().dictionaryForKey(Toolbar::configurationDefaultsKey(identifier));
    ASSERT_TRUE(stored.contains(QStringLiteral("TB Item Identifiers")));
    EXPECT_EQ(stored.value(QStringLiteral("TB Display Mode")).toInt64(), ToolbarDisplayModeIconOnly);
    ToolbarWindow third(identifier, delegate);
    EXPECT_EQ(third.toolbar->itemIdentifiers(), customised);

    // "Use Default Set" restores the delegate's defaults, here and in what is stored.
    third.window->show();
    third.toolbar->runCustomizationPalette();
    ASSERT_TRUE(third.toolbar->customizationPalette());
    EXPECT_EQ(third.toolbar->customizationPalette()->useDefaultSetButton()->text(), QStringLiteral("Use Default Set"));
    third.toolbar->customizationPalette()->useDefaultSetButton()->click();
    EXPECT_EQ(third.toolbar->itemIdentifiers(), kDefaultSet);
    EXPECT_EQ(third.toolbar->customizationPalette()->toolbarItemsStrip()->identifiers(), kDefaultSet);
    ToolbarWindow fourth(identifier, delegate);
    EXPECT_EQ(fourth.toolbar->itemIdentifiers(), kDefaultSet);
}

TEST(Toolbar, ViewItemsKeepTheirWidgetWhenMoved)
{
    TestDelegate delegate;
    ToolbarWindow tw(QStringLiteral("ToolbarViewItem"), delegate);
    tw.toolbar->setItemIdentifiers({kView, kSave, kExport});
    auto* view = qobject_cast<QWidgetAction*>(itemOf(*tw.toolbar, kView));
    ASSERT_TRUE(view);
    QWidget* button = view->defaultWidget();
    tw.toolbar->moveItemAtIndex(0, 2);
    EXPECT_EQ(tw.toolbar->itemIdentifiers(), (QStringList{kSave, kExport, kView}));
    EXPECT_EQ(qobject_cast<QWidgetAction*>(itemOf(*tw.toolbar, kView))->defaultWidget(), button);
    // Out-of-range indexes change nothing.
    tw.toolbar->removeItemAtIndex(7);
    tw.toolbar->moveItemAtIndex(-1, 0);
    EXPECT_EQ(tw.toolbar->itemIdentifiers(), (QStringList{kSave, kExport, kView}));
}

}  // namespace
