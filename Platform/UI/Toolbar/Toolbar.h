#pragma once

// The platform's toolbar: a Qt tool bar with an identifier, display and size modes, and
// items made by its delegate. Items are actions (QAction, or a QWidgetAction for a view
// item); each carries its item identifier. Items whose commands go through the action
// router (ActionRouter::setCommand) are validated there when the focus moves
// (ActionRouter::watchToolbar, which Window::setToolbar calls).
//
// The set of items is loaded when the toolbar is first put in a window: the autosaved
// configuration under the identifier when the toolbar autosaves and one is stored, else
// the delegate's default identifiers. Identifiers the delegate makes no item for (and
// that are no standard items) are left out. Every toolbar with the same identifier
// shows the same set: a change to one (customisation, "Use Default Set") goes to the
// others that are loaded, and, when autosaving, into the user defaults.
//
// Standard items: print, colours, fonts and customise send their commands through the
// action router to the first responder that answers them; separator, space and flexible
// space are views. Their identifiers and commands are the constants below.
//
// Main thread only.

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QToolBar>

#include <Platform/Core/Value.h>

class QAction;

namespace platform {

class Toolbar;
class ToolbarCustomizationPalette;
class Window;

// The platform's display modes and size modes, by their numbers.
enum : int {
    ToolbarDisplayModeDefault = 0,
    ToolbarDisplayModeIconAndLabel = 1,
    ToolbarDisplayModeIconOnly = 2,
    ToolbarDisplayModeLabelOnly = 3,
};
enum : int { ToolbarSizeModeDefault = 0, ToolbarSizeModeRegular = 1, ToolbarSizeModeSmall = 2 };

// The standard items' identifiers.
inline const QString NSToolbarPrintItemIdentifier = QStringLiteral("NSToolbarPrintItem");
inline const QString NSToolbarShowColorsItemIdentifier = QStringLiteral("NSToolbarShowColorsItem");
inline const QString NSToolbarShowFontsItemIdentifier = QStringLiteral("NSToolbarShowFontsItem");
inline const QString NSToolbarCustomizeToolbarItemIdentifier = QStringLiteral("NSToolbarCustomizeToolbarItem");
inline const QString NSToolbarSeparatorItemIdentifier = QStringLiteral("NSToolbarSeparatorItem");
inline const QString NSToolbarSpaceItemIdentifier = QStringLiteral("NSToolbarSpaceItem");
inline const QString NSToolbarFlexibleSpaceItemIdentifier = QStringLiteral("NSToolbarFlexibleSpaceItem");

// The commands of the standard items (and of the window's toolbar menu items).
inline const QString PrintDocumentAction = QStringLiteral("printDocument:");
inline const QString OrderFrontColorPanelAction = QStringLiteral("orderFrontColorPanel:");
inline const QString OrderFrontFontPanelAction = QStringLiteral("orderFrontFontPanel:");
inline const QString RunToolbarCustomizationPaletteAction = QStringLiteral("runToolbarCustomizationPalette:");
inline const QString ToggleToolbarShownAction = QStringLiteral("toggleToolbarShown:");

// The toolbar's delegate. Every request has a default, so a delegate answers only what
// it needs. Further optional requests are separate interfaces the delegate may also
// implement (the toolbar asks by a cast whether it does, as ZVToolbar does).
class ToolbarDelegate {
public:
    virtual ~ToolbarDelegate() = default;
    // A new item for the identifier, or null when the delegate knows none. The toolbar
    // takes it. `willBeInsertedIntoToolbar` is false for the customisation palette's
    // copies, which are shown but never triggered.
    virtual QAction* itemForItemIdentifier(Toolbar*, const QString& /*identifier*/, bool /*willBeInsertedIntoToolbar*/)
    {
        return nullptr;
    }
    // The identifiers of a new toolbar, in order.
    virtual QStringList toolbarDefaultItemIdentifiers(Toolbar*) { return {}; }
    // Every identifier the user may put into the toolbar, in the palette's order.
    virtual QStringList toolbarAllowedItemIdentifiers(Toolbar*) { return {}; }
    // Told of every item (standard ones too) just before it joins the toolbar, and of
    // the customisation palette's copies as they are made.
    virtual void toolbarWillAddItem(Toolbar*, QAction* /*item*/) {}
};

class Toolbar : public QToolBar {
public:
    explicit Toolbar(const QString& identifier, QWidget* parent = nullptr);
    ~Toolbar() override;

    const QString& identifier() const { return m_identifier; }
    ToolbarDelegate* delegate() const { return m_delegate; }
    void setDelegate(ToolbarDelegate* delegate) { m_delegate = delegate; }

    int displayMode() const { return m_displayMode; }
    // Icons with labels, icons only or labels only (the default: icons with labels).
    virtual void setDisplayMode(int mode);
    int sizeMode() const { return m_sizeMode; }
    // 32-point icons, or 24 for the small size.
    virtual void setSizeMode(int mode);

    bool allowsUserCustomization() const { return m_allowsUserCustomization; }
    void setAllowsUserCustomization(bool flag) { m_allowsUserCustomization = flag; }
    bool autosavesConfiguration() const { return m_autosavesConfiguration; }
    // Stores the configuration at once when the items are loaded already.
    void setAutosavesConfiguration(bool flag);

    // ---- Items
    // The items in order (loading them first when they are not yet).
    QList<QAction*> items();
    QStringList itemIdentifiers();
    // Inserts the item of the identifier at the index (clamped); nothing for an
    // identifier that makes no item.
    void insertItemWithItemIdentifier(const QString& identifier, int index);
    void removeItemAtIndex(int index);
    // Moves an item, keeping it (a view item keeps its state); `to` is the index it gets.
    void moveItemAtIndex(int from, int to);
    // Replaces every item by the items of the identifiers (those that make one).
    void setItemIdentifiers(const QStringList& identifiers);
    // The delegate's lists, empty without a delegate.
    QStringList defaultItemIdentifiers();
    QStringList allowedItemIdentifiers();
    // A new item for the identifier: the delegate's, else a standard one; null when
    // there is none. Palette copies are told apart by `willBeInsertedIntoToolbar`.
    QAction* makeItem(const QString& identifier, bool willBeInsertedIntoToolbar);
    // Loads the items when they are not yet (Window::setToolbar calls it).
    void loadItems();
    bool itemsAreLoaded() const { return m_loaded; }

    // Validates every item that sends a command through the action router.
    void validateVisibleItems();

    // ---- Configuration: "TB Item Identifiers", "TB Display Mode", "TB Size Mode",
    // "TB Is Shown"; stored under "NSToolbar Configuration <identifier>".
    ValueMap configurationDictionary();
    void setConfigurationFromDictionary(const ValueMap& configuration);
    static QString configurationDefaultsKey(const QString& identifier);

    // ---- Customisation: a window-modal dialog on the toolbar's window.
    void runCustomizationPalette(QObject* sender = nullptr);
    bool customizationPaletteIsRunning() const { return m_palette != nullptr; }
    ToolbarCustomizationPalette* customizationPalette() const;
    // The platform window the toolbar is in (null when it is in none).
    Window* platformWindow() const;

    // The item identifier of a toolbar item (one of the toolbar's actions); empty for
    // an action without one.
    static QString itemIdentifier(const QAction* item);
    static void setItemIdentifier(QAction* item, const QString& identifier);
    // The item's name in the customisation palette; its label (text) when none was set.
    static QString itemPaletteLabel(const QAction* item);
    static void setItemPaletteLabel(QAction* item, const QString& label);
    // Whether the identifier is one of the separator, space and flexible space.
    static bool isSpacingItemIdentifier(const QString& identifier);

    // Called after the user changed the set, the modes or the shown state (the palette,
    // the window's toggle): stores it when autosaving and brings every other loaded
    // toolbar with the same identifier to the same set and modes.
    void configurationDidChange();

private:
    void addMadeItem(QAction* item, int index);
    void storeConfiguration();

    QString m_identifier;
    ToolbarDelegate* m_delegate = nullptr;
    int m_displayMode = ToolbarDisplayModeDefault;
    int m_sizeMode = ToolbarSizeModeDefault;
    bool m_allowsUserCustomization = false;
    bool m_autosavesConfiguration = false;
    bool m_loaded = false;
    bool m_syncing = false;
    QPointer<QWidget> m_palette;   // the open customisation dialog
};

}  // namespace platform
