/*
 * Builds the customisation dialog and turns what the user does in it into calls on the toolbar.
 * The strips are only a view: an edit goes to the toolbar first, then changed() validates,
 * announces and rebuilds the toolbar's row from it. So a row number in that strip serves directly
 * as an index into the toolbar's items. Drops and double clicks arrive through dropOnToolbarItems,
 * removals through removeToolbarItem. The toolbar is held by a guarded pointer that turns null
 * when it is destroyed, so the entry points test it before use.
 */
#include <Platform/UI/Toolbar/ToolbarCustomizationPalette.h>

#include <Platform/Core/Bundle.h>
#include <Platform/UI/Toolbar/Toolbar.h>
#include <Platform/UI/Toolbar/ToolbarItemStrip.h>
#include <Platform/UI/Windows/Application.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace platform {

namespace {

// The English text is itself the key looked up in the main bundle.
QString localized(const QString& text)
{
    return Bundle::mainBundle().localizedString(text, QString());
}

// The pictures of the spacing items, drawn in the palette's text colour at two pixels
// per point so they stay sharp on either screen.
QIcon spacingIcon(const QString& identifier, const QColor& ink)
{
    // 64 pixels at two per point leave 32 by 32 points to draw in, centred on 16. The separator
    // from 15.5 to 16.5 covers exactly two whole pixels (31 to 33), so it stays crisp without
    // antialiasing.
    QPixmap pixmap(64, 64);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing, false);
    QColor faint = ink;
    faint.setAlphaF(0.6f);
    if (identifier == NSToolbarSeparatorItemIdentifier) {
        painter.fillRect(QRectF(15.5, 4, 1, 24), faint);
    } else {
        QPen pen(faint, 1, Qt::DashLine);
        painter.setPen(pen);
        const bool flexible = identifier == NSToolbarFlexibleSpaceItemIdentifier;
        // Both boxes are centred on 16: the flexible one runs from 1.5 to 30.5, the fixed one from
        // 7.5 to 24.5.
        const QRectF box = flexible ? QRectF(1.5, 9.5, 29, 13) : QRectF(7.5, 9.5, 17, 13);
        painter.drawRect(box);
        if (flexible) {
            painter.setPen(QPen(faint, 1));
            painter.drawLine(QPointF(6, 16), QPointF(26, 16));
            painter.drawLine(QPointF(6, 16), QPointF(9, 13));
            painter.drawLine(QPointF(6, 16), QPointF(9, 19));
            painter.drawLine(QPointF(26, 16), QPointF(23, 13));
            painter.drawLine(QPointF(26, 16), QPointF(23, 19));
        }
    }
    return QIcon(pixmap);
}

}  // namespace

ToolbarCustomizationPalette::ToolbarCustomizationPalette(Toolbar* toolbar)
    : Window(Rect(0, 0, 680, 440), TitledWindowMask, Qt::Dialog), m_toolbar(toolbar)
{
    setObjectName(QStringLiteral("NSToolbarConfigPanel"));
    setWindowTitle(localized(QStringLiteral("Customize Toolbar")));

    auto* content = new QWidget();
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(8);

    column->addWidget(new QLabel(localized(QStringLiteral("Drag your favorite items into the toolbar…"))));
    m_allowed = new ToolbarItemStrip(ToolbarItemStrip::Role::AllowedItems);
    m_allowed->setMinimumHeight(150);
    // The stretch factor gives this strip the spare height; the other two keep their fixed 96.
    column->addWidget(m_allowed, 1);

    column->addWidget(new QLabel(localized(QStringLiteral("… or drag the default set into the toolbar."))));
    m_defaultSet = new ToolbarItemStrip(ToolbarItemStrip::Role::DefaultSet);
    m_defaultSet->setFixedHeight(96);
    column->addWidget(m_defaultSet);

    column->addWidget(new QLabel(localized(QStringLiteral("The toolbar: drag items along it, or out of it to remove them."))));
    m_items = new ToolbarItemStrip(ToolbarItemStrip::Role::ToolbarItems);
    m_items->setFixedHeight(96);
    column->addWidget(m_items);

    auto* bottom = new QHBoxLayout();
    bottom->addWidget(new QLabel(localized(QStringLiteral("Show"))));
    m_displayMode = new QComboBox();
    m_displayMode->addItem(localized(QStringLiteral("Icon and Text")), ToolbarDisplayModeIconAndLabel);
    m_displayMode->addItem(localized(QStringLiteral("Icon Only")), ToolbarDisplayModeIconOnly);
    m_displayMode->addItem(localized(QStringLiteral("Text Only")), ToolbarDisplayModeLabelOnly);
    bottom->addWidget(m_displayMode);
    bottom->addSpacing(12);
    m_smallSize = new QCheckBox(localized(QStringLiteral("Use small size")));
    bottom->addWidget(m_smallSize);
    bottom->addStretch(1);
    m_useDefaultSet = new QPushButton(localized(QStringLiteral("Use Default Set")));
    bottom->addWidget(m_useDefaultSet);
    bottom->addSpacing(6);
    m_done = new QPushButton(localized(QStringLiteral("Done")));
    m_done->setDefault(true);
    bottom->addWidget(m_done);
    column->addLayout(bottom);
    setContentView(content);
    // The keyboard starts on Done, so Delete removes nothing until the user moves the focus into
    // the toolbar's row.
    m_done->setFocus();

    // The controls take the toolbar's state before any signal is connected. QCheckBox::toggled
    // also fires for setChecked, so with the connection made first, merely opening the dialog on a
    // small toolbar would set its size mode again and announce a change.
    if (m_toolbar) {
        fillStrips();
        // The pop-up has no entry for the default mode, so 0 is shown as 1, icon and text. A mode
        // that findData does not know gives -1, which the max turns into the first entry.
        const int mode = m_toolbar->displayMode() == ToolbarDisplayModeDefault ? ToolbarDisplayModeIconAndLabel
                                                                               : m_toolbar->displayMode();
        m_displayMode->setCurrentIndex(std::max(0, m_displayMode->findData(mode)));
        m_smallSize->setChecked(m_toolbar->sizeMode() == ToolbarSizeModeSmall);
    }

    // Allowed items carry source row -1 and the default set carries its flag, so dropping either
    // back here changes nothing.
    m_allowed->onDrop = [this](const ToolbarItemStrip::DraggedItem& dragged, int) {
        // An item of the toolbar dropped back into the palette leaves the toolbar.
        if (!dragged.defaultSet && dragged.sourceRow >= 0)
            removeToolbarItem(dragged.sourceRow);
    };
    m_items->onDrop = [this](const ToolbarItemStrip::DraggedItem& dragged, int row) {
        dropOnToolbarItems(dragged.identifier, dragged.sourceRow, dragged.defaultSet, row);
    };
    m_items->onDragOff = [this](int row) { removeToolbarItem(row); };
    // A double click appends: source row -1 means a new item, and the strip's count is the index
    // after the last one.
    QObject::connect(m_allowed, &QListWidget::itemDoubleClicked, m_allowed, [this](QListWidgetItem* item) {
        dropOnToolbarItems(m_allowed->identifierAt(m_allowed->row(item)), -1, false, m_items->count());
    });
    QObject::connect(m_useDefaultSet, &QPushButton::clicked, m_useDefaultSet, [this] { useDefaultSet(); });
    // Unlike currentIndexChanged, activated fires only for a choice by the user.
    QObject::connect(m_displayMode, &QComboBox::activated, m_displayMode, [this](int index) {
        if (!m_toolbar)
            return;
        m_toolbar->setDisplayMode(m_displayMode->itemData(index).toInt());
        changed();
    });
    QObject::connect(m_smallSize, &QCheckBox::toggled, m_smallSize, [this](bool small) {
        if (!m_toolbar)
            return;
        m_toolbar->setSizeMode(small ? ToolbarSizeModeSmall : ToolbarSizeModeRegular);
        changed();
    });
    QObject::connect(m_done, &QPushButton::clicked, m_done, [this] { Application::sharedApplication().endSheet(this, 0); });
}

void ToolbarCustomizationPalette::fillStrip(ToolbarItemStrip* strip, const QStringList& identifiers)
{
    strip->clear();
    const QColor ink = palette().color(QPalette::WindowText);
    for (const QString& identifier : identifiers) {
        if (Toolbar::isSpacingItemIdentifier(identifier)) {
            // The copy only supplies the label; it never joins the toolbar, so it is deleted here.
            QAction* copy = m_toolbar->makeItem(identifier, false);
            strip->addItemRow(identifier, Toolbar::itemPaletteLabel(copy), spacingIcon(identifier, ink));
            delete copy;
            continue;
        }
        QAction* copy = m_toolbar->makeItem(identifier, false);
        // An identifier that makes no item gets no row, so this strip can be shorter than the list
        // it was given.
        if (!copy)
            continue;
        strip->addItemRow(identifier, Toolbar::itemPaletteLabel(copy), copy->icon());
        delete copy;
    }
}

void ToolbarCustomizationPalette::fillStrips()
{
    if (!m_toolbar)
        return;
    fillStrip(m_allowed, m_toolbar->allowedItemIdentifiers());
    fillStrip(m_defaultSet, m_toolbar->defaultItemIdentifiers());
    reloadToolbarItems();
}

void ToolbarCustomizationPalette::changeEvent(QEvent* event)
{
    Window::changeEvent(event);
    // A change event can arrive while the constructor is still running. m_items is the last of the
    // three strips to be created, so once it is set the other two exist as well.
    if (event->type() == QEvent::PaletteChange && m_items)
        fillStrips();
}

void ToolbarCustomizationPalette::reloadToolbarItems()
{
    if (!m_toolbar)
        return;
    // Every toolbar item gets a row, in order and without skipping, because drops and removals use
    // the row as the toolbar's index.
    m_items->clear();
    const QColor ink = palette().color(QPalette::WindowText);
    for (QAction* item : m_toolbar->items()) {
        const QString identifier = Toolbar::itemIdentifier(item);
        const QIcon icon = Toolbar::isSpacingItemIdentifier(identifier) ? spacingIcon(identifier, ink) : item->icon();
        m_items->addItemRow(identifier, Toolbar::itemPaletteLabel(item), icon);
    }
}

void ToolbarCustomizationPalette::dropOnToolbarItems(const QString& identifier, int sourceRow, bool defaultSet, int row)
{
    if (!m_toolbar)
        return;
    // The default set replaces everything, so neither the identifier nor the drop row matters.
    if (defaultSet) {
        useDefaultSet();
        return;
    }
    // With the item at 1 dropped before row 4, the target is 3, since taking it out shifts the
    // later ones down by one. Dropped from 3 before row 1, it goes to 1 unchanged. Dropping an
    // item at 2 before row 2 or row 3 gives 2 both times, so it stays put.
    if (sourceRow >= 0) {
        // Moving along: the row given counts the item itself while it is still there.
        m_toolbar->moveItemAtIndex(sourceRow, row > sourceRow ? row - 1 : row);
    } else {
        m_toolbar->insertItemWithItemIdentifier(identifier, row);
    }
    changed();
}

void ToolbarCustomizationPalette::removeToolbarItem(int row)
{
    if (!m_toolbar)
        return;
    m_toolbar->removeItemAtIndex(row);
    changed();
}

void ToolbarCustomizationPalette::useDefaultSet()
{
    if (!m_toolbar)
        return;
    m_toolbar->setItemIdentifiers(m_toolbar->defaultItemIdentifiers());
    changed();
}

// Runs after every edit made here. Callers have already tested m_toolbar, which is used below
// without a check.
void ToolbarCustomizationPalette::changed()
{
    // Items just made have not been through the validation that a focus move brings, so they are
    // validated now.
    m_toolbar->validateVisibleItems();
    m_toolbar->configurationDidChange();
    // Rebuilding from the toolbar, rather than patching the strip, shows what it really holds, for
    // instance when an insertion made no item.
    reloadToolbarItems();
}

void ToolbarCustomizationPalette::keyPressEvent(QKeyEvent* event)
{
    // The current row alone is not enough: it remains set after the focus has gone elsewhere, and
    // Delete must then leave the toolbar alone.
    if ((event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) && m_items->hasFocus()
        && m_items->currentRow() >= 0) {
        removeToolbarItem(m_items->currentRow());
        event->accept();
        return;
    }
    // Edits are already applied, so Escape closes just as Done does and reverts nothing.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        Application::sharedApplication().endSheet(this, 0);
        event->accept();
        return;
    }
    Window::keyPressEvent(event);
}

}  // namespace platform
