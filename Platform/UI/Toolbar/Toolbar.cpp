/*
 * Builds a toolbar's actions from string identifiers and keeps their set, order and display
 * settings alike among live toolbars of one identifier and, with autosaving on, in the user
 * defaults. Nothing is made until items are first asked for: loadItems then picks a configuration,
 * and setItemIdentifiers makes the actions through makeItem and places them through addMadeItem.
 * The bar's own action list is the record of what it holds, so indexes count separators and spaces
 * too. Inserting, removing and moving alter this bar alone; configurationDidChange is what stores
 * the result and hands it to the others.
 */
#include <Platform/UI/Toolbar/Toolbar.h>

#include <Platform/Core/Bundle.h>
#include <Platform/Core/UserDefaults.h>
#include <Platform/UI/Actions/ActionRouter.h>
#include <Platform/UI/Toolbar/ToolbarCustomizationPalette.h>
#include <Platform/UI/Windows/Application.h>
#include <Platform/UI/Windows/Window.h>

#include <QAction>
#include <QIcon>
#include <QVariant>
#include <QWidget>
#include <QWidgetAction>

#include <algorithm>

namespace platform {

namespace {

// Kept as dynamic properties, so a plain QAction from a delegate can carry them without a
// subclass.
constexpr const char* kItemIdentifierProperty = "platform.itemIdentifier";
constexpr const char* kPaletteLabelProperty = "platform.paletteLabel";

// These keys serve both the saved defaults and the dictionaries passed between live toolbars;
// renaming one makes earlier saved settings unreadable.
const QString kItemIdentifiersKey = QStringLiteral("TB Item Identifiers");
const QString kDisplayModeKey = QStringLiteral("TB Display Mode");
const QString kSizeModeKey = QStringLiteral("TB Size Mode");
const QString kIsShownKey = QStringLiteral("TB Is Shown");

// Every toolbar alive, so that toolbars of one identifier show the same set.
QList<QPointer<Toolbar>>& liveToolbars()
{
    // Never destroyed, so a toolbar that goes away during static destruction still finds the list
    // to leave.
    static auto* toolbars = new QList<QPointer<Toolbar>>();   // kept for the process
    return *toolbars;
}

QString localized(const QString& text)
{
    return Bundle::mainBundle().localizedString(text, QString());
}

// A space: a fixed gap, or one that takes what the other items leave.
QAction* makeSpaceItem(bool flexible, QObject* parent)
{
    auto* action = new QWidgetAction(parent);
    auto* gap = new QWidget();
    // Presses on the gap fall through to the toolbar beneath it.
    gap->setAttribute(Qt::WA_TransparentForMouseEvents);
    if (flexible)
        gap->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    else
        gap->setFixedWidth(32);
    // The action takes ownership of the gap, so deleting the item frees both.
    action->setDefaultWidget(gap);
    return action;
}

QAction* makeStandardItem(const QString& identifier, QObject* parent)
{
    // Holds references, not copies: the identifier and command constants must live as long as the
    // static table below.
    struct Standard {
        const QString& identifier;
        const char* label;
        const char* paletteLabel;
        const QString& command;
        const char* themeIcon;
    };
    static const Standard standards[] = {
        {NSToolbarPrintItemIdentifier, "Print", "Print", PrintDocumentAction, "document-print"},
        {NSToolbarShowColorsItemIdentifier, "Colors", "Colors", OrderFrontColorPanelAction, "color-management"},
        {NSToolbarShowFontsItemIdentifier, "Fonts", "Fonts", OrderFrontFontPanelAction, "preferences-desktop-font"},
        {NSToolbarCustomizeToolbarItemIdentifier, "Customize", "Customize", RunToolbarCustomizationPaletteAction,
         "configure"},
    };
    for (const Standard& s : standards) {
        if (s.identifier != identifier)
            continue;
        auto* action = new QAction(localized(QString::fromLatin1(s.label)), parent);
        action->setToolTip(action->text());
        action->setIcon(QIcon::fromTheme(QString::fromLatin1(s.themeIcon)));
        Toolbar::setItemPaletteLabel(action, localized(QString::fromLatin1(s.paletteLabel)));
        // The command is also what makes validateVisibleItems pick this item up later.
        ActionRouter::setCommand(action, s.command);
        return action;
    }
    if (identifier == NSToolbarSeparatorItemIdentifier) {
        auto* action = new QAction(parent);
        action->setSeparator(true);
        // A separator has no text for itemPaletteLabel to fall back on, so it needs a label of its
        // own; the spaces below do too.
        Toolbar::setItemPaletteLabel(action, localized(QStringLiteral("Separator")));
        return action;
    }
    if (identifier == NSToolbarSpaceItemIdentifier || identifier == NSToolbarFlexibleSpaceItemIdentifier) {
        const bool flexible = identifier == NSToolbarFlexibleSpaceItemIdentifier;
        QAction* action = makeSpaceItem(flexible, parent);
        Toolbar::setItemPaletteLabel(action, localized(flexible ? QStringLiteral("Flexible Space") : QStringLiteral("Space")));
        return action;
    }
    // An unknown identifier yields null, which makeItem passes on and its callers here skip.
    return nullptr;
}

}  // namespace

Toolbar::Toolbar(const QString& identifier, QWidget* parent) : QToolBar(parent), m_identifier(identifier)
{
    setObjectName(identifier);
    setMovable(false);
    setFloatable(false);
    // The toolbar's own context menu lists Qt's dock actions; it has none here.
    setContextMenuPolicy(Qt::PreventContextMenu);
    setDisplayMode(ToolbarDisplayModeDefault);
    setSizeMode(ToolbarSizeModeDefault);
    // Joining before the items are loaded is harmless: the searches through this list pass over
    // toolbars whose m_loaded is unset.
    liveToolbars().append(this);
}

Toolbar::~Toolbar()
{
    liveToolbars().removeAll(this);
    // Entries of toolbars already destroyed read as null and are swept out here.
    liveToolbars().removeAll(nullptr);
}

void Toolbar::setDisplayMode(int mode)
{
    // The raw value is kept even when the switch falls to its default, so an unrecognised mode
    // shows icons with text yet is written back unchanged.
    m_displayMode = mode;
    switch (mode) {
    case ToolbarDisplayModeIconOnly: setToolButtonStyle(Qt::ToolButtonIconOnly); break;
    case ToolbarDisplayModeLabelOnly: setToolButtonStyle(Qt::ToolButtonTextOnly); break;
    default: setToolButtonStyle(Qt::ToolButtonTextUnderIcon); break;
    }
}

void Toolbar::setSizeMode(int mode)
{
    m_sizeMode = mode;
    // Any mode but small gives 32-pixel icons.
    const int side = mode == ToolbarSizeModeSmall ? 24 : 32;
    setIconSize(QSize(side, side));
}

void Toolbar::setAutosavesConfiguration(bool flag)
{
    m_autosavesConfiguration = flag;
    // Before loading there is nothing to store yet, and storing would force the load, since
    // configurationDictionary asks for the items.
    if (flag && m_loaded)
        storeConfiguration();
}

// ---- Items

QList<QAction*> Toolbar::items()
{
    loadItems();
    return actions();
}

QStringList Toolbar::itemIdentifiers()
{
    QStringList identifiers;
    for (QAction* item : items())
        identifiers.append(itemIdentifier(item));
    return identifiers;
}

QStringList Toolbar::defaultItemIdentifiers()
{
    return m_delegate ? m_delegate->toolbarDefaultItemIdentifiers(this) : QStringList();
}

QStringList Toolbar::allowedItemIdentifiers()
{
    return m_delegate ? m_delegate->toolbarAllowedItemIdentifiers(this) : QStringList();
}

// The delegate is asked first, so it can replace a standard item; makeStandardItem only fills in
// for what it declines.
QAction* Toolbar::makeItem(const QString& identifier, bool willBeInsertedIntoToolbar)
{
    if (identifier.isEmpty())
        return nullptr;
    QAction* item = m_delegate ? m_delegate->itemForItemIdentifier(this, identifier, willBeInsertedIntoToolbar) : nullptr;
    if (!item)
        item = makeStandardItem(identifier, this);
    if (!item)
        return nullptr;
    // The toolbar owns the item whoever made it, and removal deletes it. A delegate must therefore
    // return a new action on each call, not one it keeps.
    item->setParent(this);
    setItemIdentifier(item, identifier);
    // The palette's copies are dressed like the items themselves (the delegate gives the
    // standard items their pictures there).
    if (!willBeInsertedIntoToolbar && m_delegate)
        m_delegate->toolbarWillAddItem(this, item);
    return item;
}

// Sends the delegate the notice that makeItem leaves out for items bound for the bar, so each is
// announced once. The index is clamped: with three items, 1 inserts before the second, while 7
// becomes 3 and appends.
void Toolbar::addMadeItem(QAction* item, int index)
{
    if (m_delegate)
        m_delegate->toolbarWillAddItem(this, item);
    const QList<QAction*> present = actions();
    index = std::clamp(index, 0, int(present.size()));
    if (index < present.size())
        insertAction(present[index], item);
    else
        addAction(item);
}

void Toolbar::insertItemWithItemIdentifier(const QString& identifier, int index)
{
    // Loading has to come first: a later load would clear the bar and the new item with it.
    loadItems();
    if (QAction* item = makeItem(identifier, true))
        addMadeItem(item, index);
}

void Toolbar::removeItemAtIndex(int index)
{
    loadItems();
    const QList<QAction*> present = actions();
    if (index < 0 || index >= present.size())
        return;
    QAction* item = present[index];
    // Taken off the bar before it is deleted; an index out of range has already returned without
    // effect.
    removeAction(item);
    delete item;
}

void Toolbar::moveItemAtIndex(int from, int to)
{
    loadItems();
    QList<QAction*> present = actions();
    if (from < 0 || from >= present.size())
        return;
    QAction* item = present[from];
    removeAction(item);
    // The target index counts positions after the item is lifted out. Moving A from 0 to 2 in A B
    // C D leaves B C D, inserts before D and gives B C A D, with A at 2.
    present = actions();
    to = std::clamp(to, 0, int(present.size()));
    if (to < present.size())
        insertAction(present[to], item);
    else
        addAction(item);
}

void Toolbar::setItemIdentifiers(const QStringList& identifiers)
{
    // Set before anything is made, so a delegate that asks for the items meanwhile does not start
    // a load, and a set given explicitly is not replaced by the defaults later.
    m_loaded = true;
    for (QAction* item : actions()) {
        removeAction(item);
        delete item;
    }
    // Identifiers that yield no item are skipped without leaving a hole: of A, unknown, B, the bar
    // gets A at 0 and B at 1, and a configuration taken afterwards lists just those two.
    for (const QString& identifier : identifiers)
        if (QAction* item = makeItem(identifier, true))
            addMadeItem(item, int(actions().size()));
    validateVisibleItems();
}

void Toolbar::loadItems()
{
    if (m_loaded)
        return;
    // Marked before the work, because the steps below call the delegate, which may ask for the
    // items and come back here.
    m_loaded = true;
    // Another loaded toolbar of the same identifier shows the set in use.
    for (const QPointer<Toolbar>& other : liveToolbars()) {
        if (other && other != this && other->m_identifier == m_identifier && other->m_loaded) {
            setConfigurationFromDictionary(other->configurationDictionary());
            return;
        }
    }
    if (m_autosavesConfiguration) {
        const ValueMap saved = UserDefaults::standard().dictionaryForKey(configurationDefaultsKey(m_identifier));
        // Presence decides, not content: a saved empty list keeps the bar empty, while a
        // dictionary without the list is passed over, modes included, for the delegate's defaults.
        if (saved.contains(kItemIdentifiersKey)) {
            setConfigurationFromDictionary(saved);
            return;
        }
    }
    setItemIdentifiers(defaultItemIdentifiers());
}

void Toolbar::validateVisibleItems()
{
    // Items without a command keep whatever enabled state they were given.
    for (QAction* item : actions())
        if (!ActionRouter::commandOf(item).isEmpty())
            ActionRouter::shared().validateAction(item);
}

// ---- Configuration

QString Toolbar::configurationDefaultsKey(const QString& identifier)
{
    return QStringLiteral("NSToolbar Configuration ") + identifier;
}

ValueMap Toolbar::configurationDictionary()
{
    ValueList identifiers;
    // The identifiers must be read before the modes: asking for them may load a saved
    // configuration, which changes the modes and visibility recorded below.
    for (const QString& identifier : itemIdentifiers())
        identifiers.append(Value(identifier));
    ValueMap configuration;
    configuration.insert(kItemIdentifiersKey, Value(identifiers));
    configuration.insert(kDisplayModeKey, Value(qint64(m_displayMode)));
    configuration.insert(kSizeModeKey, Value(qint64(m_sizeMode)));
    // isHidden tells of the toolbar itself, so hiding its window after it was shown does not
    // record the bar as hidden.
    configuration.insert(kIsShownKey, Value(!isHidden()));
    return configuration;
}

// Keys that are absent leave the current setting alone, so a partial dictionary is allowed.
void Toolbar::setConfigurationFromDictionary(const ValueMap& configuration)
{
    if (configuration.contains(kDisplayModeKey))
        setDisplayMode(int(configuration.value(kDisplayModeKey).toInt64()));
    if (configuration.contains(kSizeModeKey))
        setSizeMode(int(configuration.value(kSizeModeKey).toInt64()));
    if (configuration.contains(kIsShownKey))
        setHidden(!configuration.value(kIsShownKey).toBool());
    if (configuration.contains(kItemIdentifiersKey)) {
        QStringList identifiers;
        for (const Value& identifier : configuration.value(kItemIdentifiersKey).toList())
            identifiers.append(identifier.toString());
        setItemIdentifiers(identifiers);
    }
}

void Toolbar::storeConfiguration()
{
    UserDefaults::standard().setObject(configurationDefaultsKey(m_identifier), Value(configurationDictionary()));
}

void Toolbar::configurationDidChange()
{
    // A bar being synchronised must not report back, and one not yet loaded has no set to share.
    if (m_syncing || !m_loaded)
        return;
    if (m_autosavesConfiguration)
        storeConfiguration();
    // Visibility is part of this, so hiding one bar hides its loaded namesakes as well. Those not
    // loaded are skipped below and pick the set up in loadItems.
    const ValueMap configuration = configurationDictionary();
    for (const QPointer<Toolbar>& other : liveToolbars()) {
        if (!other || other == this || other->m_identifier != m_identifier || !other->m_loaded)
            continue;
        // While this is set, a configurationDidChange on the other bar returns at once, so the two
        // do not echo each other or store the same change twice.
        other->m_syncing = true;
        other->setConfigurationFromDictionary(configuration);
        other->m_syncing = false;
    }
}

// ---- Customisation

Window* Toolbar::platformWindow() const
{
    // Null when the top-level widget is not a platform Window.
    return dynamic_cast<Window*>(QToolBar::window());
}

ToolbarCustomizationPalette* Toolbar::customizationPalette() const
{
    // The static cast holds because runCustomizationPalette stores nothing but this type in
    // m_palette.
    return static_cast<ToolbarCustomizationPalette*>(m_palette.data());
}

void Toolbar::runCustomizationPalette(QObject*)
{
    if (m_palette || !m_allowsUserCustomization)
        return;
    // The items must exist before the palette opens on this toolbar.
    loadItems();
    auto* palette = new ToolbarCustomizationPalette(this);
    m_palette = palette;
    // deleteLater lets the code ending the sheet return before the palette is destroyed; the
    // result code is ignored.
    Application::sharedApplication().beginSheet(palette, platformWindow(), [palette](int) { palette->deleteLater(); });
}

// ---- Item properties

QString Toolbar::itemIdentifier(const QAction* item)
{
    return item ? item->property(kItemIdentifierProperty).toString() : QString();
}

void Toolbar::setItemIdentifier(QAction* item, const QString& identifier)
{
    if (item)
        item->setProperty(kItemIdentifierProperty, identifier);
}

QString Toolbar::itemPaletteLabel(const QAction* item)
{
    if (!item)
        return QString();
    const QString label = item->property(kPaletteLabelProperty).toString();
    // Items given no palette label show their ordinary text.
    return label.isEmpty() ? item->text() : label;
}

void Toolbar::setItemPaletteLabel(QAction* item, const QString& label)
{
    if (item)
        item->setProperty(kPaletteLabelProperty, label);
}

bool Toolbar::isSpacingItemIdentifier(const QString& identifier)
{
    // The three that makeStandardItem builds without text or a command.
    return identifier == NSToolbarSeparatorItemIdentifier || identifier == NSToolbarSpaceItemIdentifier
           || identifier == NSToolbarFlexibleSpaceItemIdentifier;
}

}  // namespace platform
